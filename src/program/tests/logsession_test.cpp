#include "program/logsession.h"
#include "program/programcontext.h"

#include "testsupport/qsobuilder.h"
#include "testsupport/tempdir.h"
#include "testsupport/testcountry.h"

#include "config/configdefaults.h"
#include "config/configrecord.h"
#include "country/countrydata.h"
#include "country/countryfile.h"
#include "logstore/paths.h"
#include "logstore/qsodata.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace vellum {
namespace {

/// Records what the session asks of the windows.
class RecordingEvents : public LogSessionEvents {
public:
    std::vector<std::string> told;
    void backupCountdownStops() override { told.push_back("countdown stops"); }
    void backupCountdownStarts() override { told.push_back("countdown starts"); }
    void logClosing() override { told.push_back("log closing"); }
    void continueLogging() override { told.push_back("continue logging"); }
    void countryDataLost() override { told.push_back("country data lost"); }
};

class LogSessionTest : public ::testing::Test {
protected:
    LogSessionTest()
    {
        SetProgramDir(dir.path());
        CreateProgramDirs();
        test::BuildTestCountryData(countries);
        // The country file of the program directory, as the program's start leaves it.
        EXPECT_TRUE(SaveCountryFile(countries, CountryTarget::MainFile, false, notifier));
    }

    bool told(const std::string &event) const
    {
        return std::find(events.told.begin(), events.told.end(), event) != events.told.end();
    }
    std::string logFile() const { return dir.file("SAVE/A.VLL"); }
    /// A log with one QSO, saved in its file.
    void openSavedLog()
    {
        session.StartNew(logFile());
        test::QsoBuilder("DL1ABC").date(2020, 5, 1).band(5).mode(4).addTo(*session.Log());
        session.Save();
    }

    test::TempDir dir{"log-session"};
    TConfigRecord config = NewConfig(96);
    TCountryData countries;
    RecordingNotifier notifier;
    ProgramContext context{config, countries, notifier, ""};
    RecordingEvents events;
    LogSession session{context, events};
};

TEST_F(LogSessionTest, ANewLogIsOnDiskAtOnceAndTheUserLogsInIt)
{
    session.StartNew(logFile());
    ASSERT_NE(session.Log(), nullptr);
    EXPECT_TRUE(std::filesystem::exists(logFile()));
    EXPECT_TRUE(told("continue logging"));
    EXPECT_FALSE(session.HasUnsavedChanges());
}

TEST_F(LogSessionTest, ClosingWithSaveWritesTheLogAndTheChangedCountryData)
{
    openSavedLog();
    test::QsoBuilder("DL2XYZ").date(2020, 5, 2).band(5).mode(4).addTo(*session.Log());
    countries.CountryModified = true;
    EXPECT_TRUE(session.HasUnsavedChanges());
    events.told.clear();

    session.Close(true);
    EXPECT_EQ(session.Log(), nullptr);
    EXPECT_FALSE(countries.CountryDataNeedsSaving()) << "saved with the log";
    EXPECT_EQ(events.told, (std::vector<std::string>{"countdown stops", "log closing"}));
    ASSERT_TRUE(session.Open(logFile()));
    EXPECT_EQ(session.Log()->Count(), 2);
}

TEST_F(LogSessionTest, ClosingWithoutSaveDropsTheCountryDataChangesByReadingItsFileAgain)
{
    openSavedLog();
    const std::int32_t countriesOnFile = countries.CountryCount();
    ASSERT_GT(countriesOnFile, 0);
    countries.FreeCountryData();
    countries.CountryModified = true;

    session.Close(false);
    EXPECT_FALSE(countries.CountryDataNeedsSaving());
    EXPECT_EQ(countries.CountryCount(), countriesOnFile) << "read again from its file";
    EXPECT_FALSE(session.CountryDataLost());
    EXPECT_FALSE(told("country data lost"));
}

TEST_F(LogSessionTest, ACountryFileThatCannotBeReadAgainIsLostAndNeverWritten)
{
    openSavedLog();
    countries.CountryModified = true;
    std::filesystem::remove(CountryFileName());

    session.Close(false);
    EXPECT_TRUE(session.CountryDataLost());
    EXPECT_TRUE(told("country data lost"));
    // Nothing writes the emptied tables over the country file from now on.
    countries.CountryModified = true;
    session.SaveCountryData();
    EXPECT_FALSE(session.Backup());
    EXPECT_FALSE(std::filesystem::exists(CountryFileName()));
    EXPECT_FALSE(std::filesystem::exists(CountryAutosaveFileName()));
}

TEST_F(LogSessionTest, OnlyALogWithAFileDecidesAboutTheCountryData)
{
    context.MakeLog(); // never named: nothing was read or is to be saved
    countries.CountryModified = true;
    std::filesystem::remove(CountryFileName());
    session.Close(false);
    EXPECT_EQ(session.Log(), nullptr);
    EXPECT_TRUE(countries.CountryModified) << "neither saved nor read again";
    EXPECT_FALSE(session.CountryDataLost());
}

TEST_F(LogSessionTest, ALogThatCannotBeReadLeavesNoLogOpen)
{
    test::WriteFile(logFile(), "not a log");
    EXPECT_FALSE(session.Open(logFile()));
    EXPECT_EQ(session.Log(), nullptr);
    EXPECT_TRUE(told("log closing"));
}

TEST_F(LogSessionTest, SaveAsWritesTheLogUnderItsNewNameInANewFolderAndRemembersIt)
{
    openSavedLog();
    const std::string renamed = dir.file("SAVE/NEW/B.VLL");
    session.SaveAs(renamed);
    EXPECT_TRUE(std::filesystem::exists(renamed));
    EXPECT_EQ(session.Log()->LogFileName(), renamed);
    EXPECT_EQ(std::string(config.LASTLOG.view()), NormalizeStoredPath(renamed).substr(0, 128));
}

TEST_F(LogSessionTest, ThePeriodicBackupWritesOnlyWhatChanged)
{
    openSavedLog();
    EXPECT_FALSE(session.Backup()) << "nothing changed";
    test::QsoBuilder("DL2XYZ").date(2020, 5, 2).band(5).mode(4).addTo(*session.Log());
    EXPECT_TRUE(session.Backup());
    EXPECT_TRUE(std::filesystem::exists(BackupFileName(BackupFile::Log)));
    countries.CountryModified = true;
    EXPECT_TRUE(session.Backup());
    EXPECT_TRUE(std::filesystem::exists(CountryAutosaveFileName()));
}

TEST_F(LogSessionTest, TheBackupLogOfAnAbnormalEndIsRescuedWithTheCountryCopyOrDropped)
{
    openSavedLog();
    test::QsoBuilder("DL2XYZ").date(2020, 5, 2).band(5).mode(4).addTo(*session.Log());
    countries.CountryModified = true;
    ASSERT_TRUE(session.Backup());
    session.Close(false);
    ASSERT_TRUE(LogSession::BackupLogFound());

    const std::string rescued = dir.file("SAVE/RESCUED/R.VLL");
    ASSERT_TRUE(session.RescueBackupLog(rescued));
    EXPECT_FALSE(LogSession::BackupLogFound());
    EXPECT_FALSE(std::filesystem::exists(CountryAutosaveFileName())) << "the copy became the country file";
    EXPECT_FALSE(session.CountryDataLost());
    ASSERT_TRUE(session.Open(rescued));
    EXPECT_EQ(session.Log()->Count(), 2);

    EXPECT_FALSE(session.RescueBackupLog(dir.file("SAVE/OTHER.VLL"))) << "no backup log left to rename";
    test::QsoBuilder("DL3AAA").date(2020, 5, 3).band(5).mode(4).addTo(*session.Log());
    countries.CountryModified = true;
    ASSERT_TRUE(session.Backup());
    LogSession::DropBackup();
    EXPECT_FALSE(LogSession::BackupLogFound());
    EXPECT_FALSE(std::filesystem::exists(CountryAutosaveFileName()));
}

} // namespace
} // namespace vellum
