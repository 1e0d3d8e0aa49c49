#include "callbook/onlinecallbook.h"
#include "logstore/exacttext.h"

#include "testsupport/tempdir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace vellum {
namespace {

TEST(OnlineSettings, KeptInAFileOnlyTheUserCanRead)
{
    test::TempDir dir;
    std::string name = dir.file("CALLBOOK.CFG");
    OnlineCallbookSettings settings;
    settings.service = CallbookService::HamQthXml;
    settings.user = "qx1ab";
    settings.password = "se=cret\nx";
    settings.baseUrl = "http://127.0.0.1:8080/xml.php";
    settings.timeoutSeconds = 7;
    SaveOnlineSettings(settings, name);
    struct stat info {};
    ASSERT_EQ(stat(name.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    OnlineCallbookSettings read = LoadOnlineSettings(name);
    EXPECT_EQ(read.service, CallbookService::HamQthXml);
    EXPECT_EQ(read.user, "qx1ab");
    EXPECT_EQ(read.password, "se=cret x") << "a line break cannot start a new key";
    EXPECT_EQ(read.baseUrl, settings.baseUrl);
    EXPECT_EQ(read.timeoutSeconds, 7);
    test::WriteFile(name, "timeout=0\nservice=9\n");
    read = LoadOnlineSettings(name);
    EXPECT_EQ(read.timeoutSeconds, 15) << "an unusable time limit takes the default";
    EXPECT_EQ(read.service, CallbookService::QrzXml);
    EXPECT_EQ(LoadOnlineSettings(dir.file("missing")).user, "");
    EXPECT_THROW(SaveOnlineSettings(settings, dir.file("no/such/folder/file")), std::exception);
}

TEST(OnlineLines, BothServicesGiveTheSameKindOfLines)
{
    OnlineFields qrz{{"call", "qx1ab"}, {"fname", "Ann"},   {"name", "Example"}, {"addr1", "Main Street 1"},
                     {"addr2", "Springfield"}, {"state", "XS"}, {"zip", "12345"},     {"country", "Nowhere"},
                     {"grid", "FN31pr"}, {"qslmgr", "QX9MGR"}, {"lotw", "1"}, {"eqsl", "0"}};
    CallbookLines lines = OnlineResultLines(CallbookService::QrzXml, qrz);
    EXPECT_EQ(lines, (CallbookLines{"QX1AB", "Ann Example", "Main Street 1", "Springfield", "XS 12345", "Nowhere",
                                    "Grid: FN31pr", "QX1AB via QX9MGR", "LoTW: yes", "eQSL: no"}));
    EXPECT_EQ(ManagerFromLines(lines, "QX1AB"), "QX9MGR");
    OnlineFields hamqth{{"callsign", "qx1ab"}, {"nick", "Ann"}, {"adr_street1", "Main Street 1"},
                        {"adr_city", "Springfield"}, {"adr_zip", "12345"}, {"adr_country", "Nowhere"},
                        {"qsl_via", ""}, {"eqsl", "Y"}};
    EXPECT_EQ(OnlineResultLines(CallbookService::HamQthXml, hamqth),
              (CallbookLines{"QX1AB", "Ann", "Main Street 1", "12345 Springfield", "Nowhere", "eQSL: yes"}));

    // The operator's name, town and grid for the QSO.
    OnlineFound found = OnlineFoundData(CallbookService::QrzXml, qrz);
    EXPECT_EQ(found.name, "Ann Example");
    EXPECT_EQ(found.qth, "Springfield");
    EXPECT_EQ(found.grid, "FN31pr");
    found = OnlineFoundData(CallbookService::HamQthXml, hamqth);
    EXPECT_EQ(found.name, "Ann");
    EXPECT_EQ(found.qth, "Springfield") << "the city when the answer names no QTH";
    EXPECT_EQ(found.grid, "");
    hamqth["qth"] = "Shelbyville";
    hamqth["grid"] = "EM79";
    EXPECT_EQ(OnlineFoundData(CallbookService::HamQthXml, hamqth).qth, "Shelbyville");
    EXPECT_EQ(OnlineFoundData(CallbookService::HamQthXml, hamqth).grid, "EM79");
}

TEST(OnlineErrors, TextsOfTheServicesAreClassified)
{
    EXPECT_EQ(ClassifyOnlineError(""), OnlineError::None);
    EXPECT_EQ(ClassifyOnlineError("Not found: QX1AB"), OnlineError::NotFound);
    EXPECT_EQ(ClassifyOnlineError("Callsign not found"), OnlineError::NotFound);
    EXPECT_EQ(ClassifyOnlineError("Username/password incorrect"), OnlineError::BadLogin);
    EXPECT_EQ(ClassifyOnlineError("Wrong user name or password"), OnlineError::BadLogin);
    EXPECT_EQ(ClassifyOnlineError("Session Timeout"), OnlineError::SessionExpired);
    EXPECT_EQ(ClassifyOnlineError("Invalid session key"), OnlineError::SessionExpired);
    EXPECT_EQ(ClassifyOnlineError("Session does not exist or expired"), OnlineError::SessionExpired);
    EXPECT_EQ(ClassifyOnlineError("Database maintenance"), OnlineError::Other);
}

TEST(OnlineCache, KeepsAnswersForADay)
{
    OnlineCache cache;
    auto now = OnlineCache::Clock::now();
    cache.Store("QX1AB", {OnlineOutcome::Found, {"QX1AB", "Ann"}}, now);
    cache.Store("QX7ZZ", {OnlineOutcome::NotFound, {"QX7ZZ not found"}}, now);
    EXPECT_EQ(cache.Find("QX1AB", now + std::chrono::hours(23))->lines.size(), 2u);
    EXPECT_EQ(cache.Find("QX7ZZ", now)->outcome, OnlineOutcome::NotFound);
    EXPECT_FALSE(cache.Find("QX1AB", now + std::chrono::hours(24)));
    EXPECT_FALSE(cache.Find("QX1AB", now - std::chrono::hours(1))) << "a clock set back does not keep it forever";
    EXPECT_FALSE(cache.Find("QX2CD", now));
}

TEST(OnlineAnswerText, DecodedOnceAsDeclaredOrByTheRuleOfText)
{
    const std::string body = "<HamQTH><search><adr_name>I\xF1"
                             "aki \x80</adr_name></search></HamQTH>";
    // Declared ISO-8859-1 or windows-1252: read as cp1252, and the declaration says UTF-8 afterwards.
    for (const char *name : {"ISO-8859-1", "iso-8859-1", "windows-1252", "US-ASCII"})
        EXPECT_EQ(OnlineAnswerUtf8("<?xml version=\"1.0\" encoding='" + std::string(name) + "'?>" + body),
                  "<?xml version=\"1.0\" encoding='UTF-8'?><HamQTH><search><adr_name>I\xC3\xB1"
                  "aki \xE2\x82\xAC"
                  "</adr_name></search></HamQTH>")
            << name;
    // Declared UTF-8 (or nothing): UTF-8 as it is when it is UTF-8 ...
    const std::string utf8 =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?><x>Jos\xC3\xA9 \xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0</x>";
    EXPECT_EQ(OnlineAnswerUtf8(utf8), utf8);
    // ... and cp1252 when it is not, whatever it says.
    EXPECT_EQ(OnlineAnswerUtf8("<?xml version=\"1.0\" encoding=\"utf-8\"?><x>Jos\xE9</x>"),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?><x>Jos\xC3\xA9</x>");
    EXPECT_EQ(OnlineAnswerUtf8("<x>M\xFCller</x>"), "<x>M\xC3\xBCller</x>");
    // Other encodings are the XML reader's.
    const std::string utf16 = "<?xml version=\"1.0\" encoding=\"UTF-16\"?>\xFF";
    EXPECT_EQ(OnlineAnswerUtf8(utf16), utf16);
    EXPECT_EQ(ExactTextFieldName("NAME"), "APP_VELLUM_UTF8_NAME");
}

TEST(OnlineSettings, ASettingsFileInCp1252IsReadInUtf8)
{
    test::TempDir dir;
    std::string name = dir.file("CALLBOOK.CFG");
    test::WriteFile(name, "user=j\xFCrgen\r\npassword=gr\xFC\xDF"
                          "e\r\n");
    OnlineCallbookSettings read = LoadOnlineSettings(name);
    EXPECT_EQ(read.user, "j\xC3\xBCrgen");
    EXPECT_EQ(read.password, "gr\xC3\xBC\xC3\x9F"
                             "e")
        << "sent in UTF-8, as the settings dialog gives it";
    test::WriteFile(name, "\xEF\xBB\xBFuser=j\xC3\xBCrgen\n");
    EXPECT_EQ(LoadOnlineSettings(name).user, "j\xC3\xBCrgen");
}

} // namespace
} // namespace vellum
