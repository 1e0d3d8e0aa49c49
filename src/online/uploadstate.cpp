#include "online/uploadstate.h"

namespace vellum {

std::string_view UploadStatusField(OnlineService service)
{
    switch (service) {
    case OnlineService::ClubLog: return "CLUBLOG_QSO_UPLOAD_STATUS";
    case OnlineService::Qrz: return "QRZCOM_QSO_UPLOAD_STATUS";
    case OnlineService::Wavelog: return "APP_VELLUM_WAVELOG_QSO_UPLOAD_STATUS";
    }
    return "";
}

std::string_view UploadDateField(OnlineService service)
{
    switch (service) {
    case OnlineService::ClubLog: return "CLUBLOG_QSO_UPLOAD_DATE";
    case OnlineService::Qrz: return "QRZCOM_QSO_UPLOAD_DATE";
    case OnlineService::Wavelog: return "APP_VELLUM_WAVELOG_QSO_UPLOAD_DATE";
    }
    return "";
}

UploadStatus ReadUploadStatus(const ExtraFields &extra, OnlineService service)
{
    auto value = extra.Find(UploadStatusField(service));
    if (!value)
        return UploadStatus::NotUploaded;
    if (*value == "Y" || *value == "y")
        return UploadStatus::Uploaded;
    if (*value == "N" || *value == "n")
        return UploadStatus::DoNotUpload;
    if (*value == "M" || *value == "m")
        return UploadStatus::Modified;
    return UploadStatus::Unrecognised;
}

std::string_view ReadUploadDate(const ExtraFields &extra, OnlineService service)
{
    return extra.Value(UploadDateField(service));
}

bool WantsUpload(const ExtraFields &extra, OnlineService service)
{
    UploadStatus status = ReadUploadStatus(extra, service);
    return status != UploadStatus::Uploaded && status != UploadStatus::DoNotUpload;
}

void SetUploaded(ExtraFields &extra, OnlineService service, std::string_view date)
{
    extra.Set(UploadStatusField(service), "Y");
    extra.Set(UploadDateField(service), date);
}

void SetDoNotUpload(ExtraFields &extra, OnlineService service) { extra.Set(UploadStatusField(service), "N"); }

void MarkChangedAfterUpload(ExtraFields &extra)
{
    for (OnlineService service : AllOnlineServices)
        if (ReadUploadStatus(extra, service) == UploadStatus::Uploaded)
            extra.Set(UploadStatusField(service), "M");
}

} // namespace vellum
