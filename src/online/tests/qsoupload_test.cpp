// The accounts' settings files and the log's QSOs as outbox requests and upload states.

#include "online/logbooksettings.h"
#include "online/outboxcall.h"
#include "online/qsoupload.h"

#include "logstore/qsotables.h"
#include "testsupport/qsobuilder.h"
#include "testsupport/tempdir.h"
#include "testsupport/testcountry.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sys/stat.h>

using namespace vellum;
using namespace vellum::test;

namespace vellum {
/// Keys in failure messages as the user reads them.
inline void PrintTo(const QsoKey &key, std::ostream *out) { *out << key.Text(); }
} // namespace vellum

namespace {

std::string contentsOf(const std::string &file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

unsigned modeOf(const std::string &file)
{
    struct stat status {};
    EXPECT_EQ(::stat(file.c_str(), &status), 0) << file;
    return status.st_mode & 0777u;
}

TEST(LogbookSettingsFiles, SecretsStayPrivateAndClubLogsKeyFileKeepsItsOtherLines)
{
    TempDir dir;
    const std::string file = dir.file("LOGBOOKS.CFG"), keyFile = dir.file("CLUBLOG.CFG");
    {
        std::ofstream(keyFile) << "api_key=OLDKEY\nurl=https://cdn.example.org/cty.php\ntimeout=60\n";
    }
    LogbookSettings settings;
    settings.clubLogEnabled = true;
    settings.clubLog = {"NEWKEY", "op@example.org", "pa ss=wörd", "DL1ABC"};
    settings.qrz.apiKey = "ABCD-1234";
    settings.wavelog = {"https://log.example.org/index.php", "wl123", "2"};
    settings.wavelogEnabled = true;
    settings.timeoutSeconds = 45;
    SaveLogbookSettings(settings, file, keyFile);

    EXPECT_EQ(modeOf(file), 0600u);
    EXPECT_EQ(modeOf(keyFile), 0600u);
    EXPECT_EQ(contentsOf(keyFile), "api_key=NEWKEY\nurl=https://cdn.example.org/cty.php\ntimeout=60\n");
    const LogbookSettings back = LoadLogbookSettings(file, keyFile);
    EXPECT_EQ(back, settings);
    EXPECT_TRUE(back.Active(OnlineService::ClubLog));
    EXPECT_FALSE(back.Active(OnlineService::Qrz)); // set up, not switched on
    EXPECT_TRUE(back.Active(OnlineService::Wavelog));

    // A line break in a value cannot add a setting of its own.
    settings.clubLog.password = "x\nqrz_enabled=1";
    SaveLogbookSettings(settings, file, keyFile);
    EXPECT_FALSE(LoadLogbookSettings(file, keyFile).qrzEnabled);
}

TEST(LogbookSettingsFiles, CommandLineSettingsAreCheckedAndTheMissingOnesNamed)
{
    LogbookSettings settings;
    EXPECT_EQ(settings.Missing(OnlineService::ClubLog),
              "the e-mail address, the application password, the callsign, the API key");
    EXPECT_EQ(SetLogbookSetting(settings, OnlineService::ClubLog, "callsign", "dl1abc/p"), "");
    EXPECT_EQ(settings.clubLog.callsign, "DL1ABC/P");
    EXPECT_EQ(SetLogbookSetting(settings, OnlineService::ClubLog, "api_key", "K"), "");
    EXPECT_EQ(settings.clubLog.apiKey, "K");
    EXPECT_EQ(settings.Missing(OnlineService::ClubLog), "the e-mail address, the application password");

    const std::string unknown = SetLogbookSetting(settings, OnlineService::Qrz, "password", "x");
    EXPECT_NE(unknown.find("QRZ.com has no setting \"password\""), std::string::npos) << unknown;
    EXPECT_NE(unknown.find("key, url, enabled"), std::string::npos) << unknown;
    EXPECT_NE(SetLogbookSetting(settings, OnlineService::Wavelog, "url", "log.example.org"), "");
    EXPECT_NE(SetLogbookSetting(settings, OnlineService::Qrz, "enabled", "maybe"), "");
    EXPECT_NE(SetLogbookSetting(settings, OnlineService::Qrz, "key", "a\nb"), "");
    EXPECT_EQ(SetLogbookSetting(settings, OnlineService::Qrz, "enabled", "yes"), "");
    EXPECT_TRUE(settings.qrzEnabled);
    EXPECT_FALSE(settings.Active(OnlineService::Qrz));

    EXPECT_TRUE(IsSecretSetting(OnlineService::ClubLog, "password"));
    EXPECT_TRUE(IsSecretSetting(OnlineService::ClubLog, "api_key"));
    EXPECT_TRUE(IsSecretSetting(OnlineService::Wavelog, "key"));
    EXPECT_FALSE(IsSecretSetting(OnlineService::Wavelog, "station_id"));
}

class QsoUploadTest : public ::testing::Test {
protected:
    QsoUploadTest() { BuildTestCountryData(countries); }
    AdifSources Sources() const { return AdifSources{countries, log.Notes()}; }
    const TQsoRec *Add(std::string_view call, int minute = 3)
    {
        return QsoBuilder(call)
            .date(2026, 3, 14)
            .time(12, minute)
            .band(BandOfName("20m"))
            .mode(ModeOfName("CW"))
            .addTo(log);
    }

    TCountryData countries;
    TQsoData log;
};

TEST_F(QsoUploadTest, EachChangeOfTheLogQueuesWhatTheServiceNeeds)
{
    const TQsoRec *qso = Add("DL1ABC");
    const QsoKey key{"DL1ABC", "20260314", "120300", "20m", "CW"};
    EXPECT_EQ(UploadKeyOf(*qso), key);

    std::vector<OutboxRequest> added = RequestsForChange(OnlineService::Qrz, nullptr, qso, Sources());
    ASSERT_EQ(added.size(), 1u);
    EXPECT_EQ(added[0].action, OutboxAction::Add);
    EXPECT_EQ(added[0].key, key);
    EXPECT_NE(added[0].record.find("<call:6>DL1ABC"), std::string::npos) << added[0].record;
    EXPECT_EQ(added[0].record.substr(added[0].record.size() - 5), "<eor>");

    // Another mode: the same QSO, replaced at QRZ.com and Wavelog; at Club Log, whose
    // real-time upload keeps its own copy of a QSO it has, deleted and added again.
    TQsoRec edited = *qso;
    edited.Mode = static_cast<std::uint8_t>(ModeOfName("SSB"));
    for (OnlineService service : {OnlineService::Qrz, OnlineService::Wavelog}) {
        std::vector<OutboxRequest> changed = RequestsForChange(service, qso, &edited, Sources());
        ASSERT_EQ(changed.size(), 1u);
        EXPECT_EQ(changed[0].action, OutboxAction::Change);
        EXPECT_EQ(changed[0].previousKey, key);
        EXPECT_EQ(changed[0].key.mode, "SSB");
    }
    std::vector<OutboxRequest> atClubLog = RequestsForChange(OnlineService::ClubLog, qso, &edited, Sources());
    ASSERT_EQ(atClubLog.size(), 2u);
    EXPECT_EQ(atClubLog[0].action, OutboxAction::Delete);
    EXPECT_EQ(atClubLog[0].key, key);
    EXPECT_EQ(atClubLog[1].action, OutboxAction::Add);
    EXPECT_EQ(atClubLog[1].key.mode, "SSB");
    // Another time: at QRZ.com without its id, a replacement.
    edited = *qso;
    edited.Time += 60;
    EXPECT_EQ(RequestsForChange(OnlineService::Qrz, qso, &edited, Sources()).size(), 1u);

    std::vector<OutboxRequest> deleted = RequestsForChange(OnlineService::ClubLog, qso, nullptr, Sources());
    ASSERT_EQ(deleted.size(), 1u);
    EXPECT_EQ(deleted[0].action, OutboxAction::Delete);

    // "Not to be uploaded" at a service: nothing goes there, the others still get it.
    edited = *qso;
    SetDoNotUpload(edited.Extra, OnlineService::Qrz);
    EXPECT_TRUE(RequestsForChange(OnlineService::Qrz, nullptr, &edited, Sources()).empty());
    EXPECT_TRUE(RequestsForChange(OnlineService::Qrz, &edited, nullptr, Sources()).empty());
    EXPECT_EQ(RequestsForChange(OnlineService::ClubLog, nullptr, &edited, Sources()).size(), 1u);
}

TEST_F(QsoUploadTest, AQsoMovedAtQrzComIsDeletedByItsIdAndAddedAgain)
{
    TQsoRec qso =
        QsoBuilder("DL1ABC").date(2026, 3, 14).time(12, 3).band(BandOfName("20m")).mode(ModeOfName("CW")).build();
    TQsoRec later = qso;
    later.Time += 120;
    EXPECT_EQ(RequestsForChange(OnlineService::Qrz, &qso, &later, Sources()).size(), 1u) << "no id: REPLACE";
    qso.Extra.Set(QrzLogIdField, "98765");
    later.Extra.Set(QrzLogIdField, "98765");
    std::vector<OutboxRequest> moved = RequestsForChange(OnlineService::Qrz, &qso, &later, Sources());
    ASSERT_EQ(moved.size(), 2u);
    EXPECT_EQ(moved[0].action, OutboxAction::Delete);
    EXPECT_EQ(AdifRecordValue(moved[0].record, "app_qrzlog_logid"), "98765");
    EXPECT_EQ(moved[1].action, OutboxAction::Add);

    const std::string record = "<CALL:6>DL1ABC <APP_QRZLOG_LOGID:5>98765 <BAND:3>20m <EOR>";
    EXPECT_EQ(WithoutAdifField(record, QrzLogIdField), "<CALL:6>DL1ABC <BAND:3>20m <EOR>");
    EXPECT_EQ(WithoutAdifField(record, "QSL_VIA"), record);
    EXPECT_EQ(AdifRecordValue(record, "band"), "20m");
    EXPECT_EQ(AdifRecordValue("<CALL:60>DL1", "CALL"), "DL1") << "a length past the end";
}

TEST(WavelogChanges, ADuplicateAnswerToAChangeIsNoSuccess)
{
    OnlineAccount account;
    account.service = OnlineService::Wavelog;
    account.wavelog = {"https://log.example.org/index.php", "KEY", "1"};
    OutboxEntry entry;
    entry.record = "<CALL:6>DL1ABC <EOR>";
    const std::string duplicate = R"({"status":"failed","reason":"Duplicate for DL1ABC"})";
    entry.action = OutboxAction::Add;
    EXPECT_EQ(OutboxCallFor(account, entry).read(200, duplicate).kind, OutcomeKind::Duplicate) << "an add it has: sent";
    entry.action = OutboxAction::Change;
    const UploadOutcome changed = OutboxCallFor(account, entry).read(200, duplicate);
    EXPECT_EQ(changed.kind, OutcomeKind::Rejected) << "the change did not reach Wavelog";
    EXPECT_NE(changed.message.find("edit it in Wavelog"), std::string::npos) << changed.message;
    EXPECT_EQ(OutboxCallFor(account, entry).read(201, R"({"status":"created"})").kind, OutcomeKind::Sent);
}

TEST_F(QsoUploadTest, TheRecordCarriesTextBeyondAsciiAsUtf8)
{
    TQsoRec qso =
        QsoBuilder("R1ABC").date(2026, 3, 14).time(12, 3).band(BandOfName("20m")).mode(ModeOfName("CW")).build();
    qso.Extra.Set("NAME", "Jos\xe9"); // cp1252, as the log holds it
    const std::string record = UploadRecordOf(qso, Sources());
    EXPECT_NE(record.find("<NAME:5>Jos\xc3\xa9"), std::string::npos) << record;
}

TEST_F(QsoUploadTest, UploadStatesGoIntoTheQsosOfTheirKeysOnce)
{
    const TQsoRec *first = Add("DL1ABC", 3);
    Add("DL1ABC", 4);
    Add("K1ZZ", 5);
    const QsoKey key = UploadKeyOf(*first);
    std::vector<UploadStateChange> changes = {
        {OnlineService::ClubLog, key, true, "20260315"},
        {OnlineService::Qrz, key, true, "20260315"},
        {OnlineService::Wavelog, {"GONE", "20260314", "120300", "20m", "CW"}, true, "20260315"}};
    EXPECT_EQ(ApplyUploadStates(log, changes), 1);
    EXPECT_EQ(ApplyUploadStates(log, changes), 0); // nothing new the second time
    std::size_t uploaded = 0;
    for (const TQsoRec *qso : log) {
        if (ReadUploadStatus(qso->Extra, OnlineService::ClubLog) != UploadStatus::Uploaded)
            continue;
        ++uploaded;
        EXPECT_EQ(UploadKeyOf(*qso), key);
        EXPECT_EQ(ReadUploadDate(qso->Extra, OnlineService::ClubLog), "20260315");
        EXPECT_EQ(ReadUploadStatus(qso->Extra, OnlineService::Qrz), UploadStatus::Uploaded);
    }
    EXPECT_EQ(uploaded, 1u);
    EXPECT_EQ(QsosToUpload(log, OnlineService::ClubLog).size(), 2u);
    EXPECT_EQ(QsosToUpload(log, OnlineService::Wavelog).size(), 3u);

    // Changed after the upload: M where it was Y, nothing where it never went.
    EXPECT_EQ(ApplyUploadStates(log, {{OnlineService::Qrz, key, false, {}}, {OnlineService::Wavelog, key, false, {}}}),
              1);
    const TQsoRec *again = nullptr;
    for (const TQsoRec *qso : log)
        if (UploadKeyOf(*qso) == key)
            again = qso;
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(ReadUploadStatus(again->Extra, OnlineService::Qrz), UploadStatus::Modified);
    EXPECT_EQ(ReadUploadStatus(again->Extra, OnlineService::Wavelog), UploadStatus::NotUploaded);
    EXPECT_EQ(ReadUploadStatus(again->Extra, OnlineService::ClubLog), UploadStatus::Uploaded);
    EXPECT_EQ(UploadDateOf(0), "19700101");
    EXPECT_EQ(UploadDateOf(1781481600), "20260615");
}

} // namespace
