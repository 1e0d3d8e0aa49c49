#include "online/uploadstate.h"

#include <gtest/gtest.h>

namespace vellum {
namespace {

TEST(UploadStateTest, EachServiceHasItsAdifFields)
{
    EXPECT_EQ(UploadStatusField(OnlineService::ClubLog), "CLUBLOG_QSO_UPLOAD_STATUS");
    EXPECT_EQ(UploadDateField(OnlineService::ClubLog), "CLUBLOG_QSO_UPLOAD_DATE");
    EXPECT_EQ(UploadStatusField(OnlineService::Qrz), "QRZCOM_QSO_UPLOAD_STATUS");
    EXPECT_EQ(UploadDateField(OnlineService::Qrz), "QRZCOM_QSO_UPLOAD_DATE");
    EXPECT_EQ(UploadStatusField(OnlineService::Wavelog), "APP_VELLUM_WAVELOG_QSO_UPLOAD_STATUS");
    EXPECT_EQ(UploadDateField(OnlineService::Wavelog), "APP_VELLUM_WAVELOG_QSO_UPLOAD_DATE");
}

TEST(UploadStateTest, ServicesHaveStableNames)
{
    for (OnlineService service : AllOnlineServices)
        EXPECT_EQ(OnlineServiceFromName(OnlineServiceName(service)), service);
    EXPECT_EQ(OnlineServiceFromName("ClubLog"), OnlineService::ClubLog);
    EXPECT_EQ(OnlineServiceFromName("qrz.com"), std::nullopt);
    EXPECT_EQ(OnlineServiceName(OnlineService::Wavelog), "wavelog");
}

TEST(UploadStateTest, UploadedQsosAreLeftOutUntilTheyChange)
{
    ExtraFields extra;
    extra.Set("NAME", "Hans");
    EXPECT_EQ(ReadUploadStatus(extra, OnlineService::ClubLog), UploadStatus::NotUploaded);
    EXPECT_TRUE(WantsUpload(extra, OnlineService::ClubLog));

    SetUploaded(extra, OnlineService::ClubLog, "20260314");
    SetDoNotUpload(extra, OnlineService::Qrz);
    EXPECT_EQ(extra.Value("CLUBLOG_QSO_UPLOAD_STATUS"), "Y");
    EXPECT_EQ(ReadUploadDate(extra, OnlineService::ClubLog), "20260314");
    EXPECT_FALSE(WantsUpload(extra, OnlineService::ClubLog));
    EXPECT_FALSE(WantsUpload(extra, OnlineService::Qrz));
    EXPECT_TRUE(WantsUpload(extra, OnlineService::Wavelog));

    MarkChangedAfterUpload(extra);
    EXPECT_EQ(ReadUploadStatus(extra, OnlineService::ClubLog), UploadStatus::Modified);
    EXPECT_EQ(ReadUploadDate(extra, OnlineService::ClubLog), "20260314") << "the date of the last upload stays";
    EXPECT_EQ(ReadUploadStatus(extra, OnlineService::Qrz), UploadStatus::DoNotUpload) << "N is the user's choice";
    EXPECT_EQ(ReadUploadStatus(extra, OnlineService::Wavelog), UploadStatus::NotUploaded);
    EXPECT_TRUE(WantsUpload(extra, OnlineService::ClubLog));
    EXPECT_EQ(extra.Value("NAME"), "Hans");
}

TEST(UploadStateTest, AnImportedStatusInAnyCaseOrUnknownIsRead)
{
    ExtraFields extra;
    extra.Set("QRZCOM_QSO_UPLOAD_STATUS", "y");
    EXPECT_EQ(ReadUploadStatus(extra, OnlineService::Qrz), UploadStatus::Uploaded);
    extra.Set("QRZCOM_QSO_UPLOAD_STATUS", "X");
    EXPECT_EQ(ReadUploadStatus(extra, OnlineService::Qrz), UploadStatus::Unrecognised);
    EXPECT_TRUE(WantsUpload(extra, OnlineService::Qrz));
    MarkChangedAfterUpload(extra);
    EXPECT_EQ(extra.Value("QRZCOM_QSO_UPLOAD_STATUS"), "X") << "a value the program does not know is kept";
}

} // namespace
} // namespace vellum
