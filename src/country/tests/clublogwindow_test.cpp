// The "Club Log Country Data" window offscreen: a file read on the worker, stored,
// put in force and the open log resolved again, with the list of what moved saved;
// a damaged file changes nothing.

#include "testsupport/Flocalhttpserver.h"
#include "testsupport/qsobuilder.h"
#include "testsupport/tempdir.h"

#include "country/Fclublog.h"
#include "country/countryfile.h"
#include "country/resolver.h"

#include "logstore/daytime.h"
#include "logstore/fileio.h"
#include "logstore/paths.h"
#include "logstore/qsodata.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>

namespace vellum {
namespace {

// Each sample path is built by appending a file name to this prefix, so the trailing slash must
// stay; for example Samples + "small.xml.gz" names the compressed sample.
const QString Samples = QStringLiteral(VELLUM_CLUBLOG_SAMPLE "/");

// Both file dialogs draw from one queue in call order, so a single list can answer an open and
// then a later save; once the queue is empty both return an empty QString.
class ScriptedChooser : public TextFileChooser {
public:
    QStringList files;
    QString OpenFile(QWidget *, const QString &, const QString &, const QString &) override { return next(); }
    QString SaveFile(QWidget *, const QString &, const QString &, const QString &) override { return next(); }

private:
    // takeFirst removes the name it returns, so no queued name is handed out twice.
    QString next() { return files.isEmpty() ? QString() : files.takeFirst(); }
};

std::string fileText(const std::string &name)
{
    std::vector<std::uint8_t> bytes = test::ReadFile(name);
    return std::string(bytes.begin(), bytes.end());
}

class ClubLogWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The program directory must be set before CreateProgramDirs so that the directories are
        // made inside the test's temporary directory.
        SetProgramDir(temp.file("program"));
        CreateProgramDirs();
        // The countries are read before the first QSO is added, because resolver refers to
        // countries and resolves each QSO as it is built.
        TBufferedFileStream stream(VELLUM_DEFAULT_COUNTRY_FILE, FileMode::Read);
        ReadCountryData(stream, countries);
        services.resolver = &resolver;
        log = std::make_unique<TQsoData>(services);
        log->NewLog(temp.file("L.VLL"));
        // Two K1N contacts on different days and one W1AW contact; the tests later expect K1N
        // twice in the moves list and W1AW not at all.
        for (int dayOfMonth : {10, 11})
            test::QsoBuilder("K1N").day(*DayNumber(2015, 2, dayOfMonth)).resolvedBy(resolver).addTo(*log);
        test::QsoBuilder("W1AW").day(*DayNumber(2015, 2, 10)).resolvedBy(resolver).addTo(*log);
    }
    std::unique_ptr<TClubLogDialog> dialog()
    {
        // The callback both installs the dated records in the resolver and takes ownership of them
        // in inForce, so a test reads inForce to learn whether a file was put in force.
        ClubLogTargets targets{resolver,
                               [this](std::unique_ptr<ClubLogResolution> dated) {
                                   // The raw pointer is passed before the move, because after
                                   // std::move the parameter dated is empty while inForce keeps
                                   // the object alive for the resolver.
                                   resolver.UseDatedRecords(dated.get());
                                   inForce = std::move(dated);
                               },
                               log.get()};
        return std::make_unique<TClubLogDialog>(std::move(targets),
                                                ReferenceServices{notes, settings, nullptr, &chooser});
    }
    /// Until the worker's answer was taken (at most 20 s).
    static void waitUntilRead(TClubLogDialog &window)
    {
        // 2000 polls of 10 ms give the 20 s bound, and the loop stops at the first poll where Busy
        // is false.
        for (int i = 0; i < 2000 && window.Busy(); ++i)
            QTest::qWait(10);
        // A worker that never answers shows up as this failure rather than as a hung test.
        EXPECT_FALSE(window.Busy());
    }

    // The members are built in declaration order, so countries exists before resolver binds to it
    // and temp exists before SetUp uses it.
    test::TempDir temp{"clublog-window"};
    TCountryData countries;
    CountryResolver resolver{countries};
    LogServices services;
    std::unique_ptr<TQsoData> log;
    // This stays null until the dialog's callback hands over dated records, and it stays null
    // after a refused file.
    std::unique_ptr<ClubLogResolution> inForce;
    RecordingNotifier notes;
    LogSettings settings;
    ScriptedChooser chooser;
};

TEST_F(ClubLogWindowTest, AFileTakenInMovesTheLogsQsosAndTheListIsSaved)
{
    auto window = dialog();
    // The first name answers the open dialog behind openFile, and the second answers the save
    // dialog behind saveList further down.
    chooser.files = {Samples + "small.xml.gz", QString::fromStdString(temp.file("moved.txt"))};
    QTest::mouseClick(window->findChild<QPushButton *>("openFile"), Qt::LeftButton);
    waitUntilRead(*window);
    ASSERT_TRUE(inForce);
    EXPECT_TRUE(notes.shown.empty());
    QString moves = window->findChild<QPlainTextEdit *>("moves")->toPlainText();
    // The count is 2 because both K1N contacts moved, one line per QSO.
    EXPECT_EQ(moves.count(QStringLiteral("K1N")), 2) << moves.toStdString();
    EXPECT_TRUE(moves.contains(QStringLiteral("K United States of America  ->  KP1 Navassa Island")));
    EXPECT_FALSE(moves.contains(QStringLiteral("W1AW")));
    EXPECT_TRUE(window->findChild<QLabel *>("status")->text().contains(QStringLiteral("998 ATLANTIS")));
    // Only K1N records are checked, and each of them must now carry the country index of the KP1
    // prefix.
    for (const TQsoRec *qso : log->ByCall()) {
        if (qso->Call.view() == "K1N") {
            EXPECT_EQ(qso->Country, countries.CountryIndexOfPrefix("KP1"));
        }
    }
    // The file that was taken in is expected at ClubLogFileName, and its text must contain the
    // opening clublog tag.
    EXPECT_NE(fileText(ClubLogFileName()).find("<clublog "), std::string::npos);

    QPushButton *save = window->findChild<QPushButton *>("saveList");
    ASSERT_TRUE(save->isEnabled());
    QTest::mouseClick(save, Qt::LeftButton);
    // The saved file must equal the shown moves text exactly.
    EXPECT_EQ(QString::fromStdString(fileText(temp.file("moved.txt"))), moves);
}

TEST_F(ClubLogWindowTest, ADamagedFileIsShownAndChangesNothing)
{
    auto window = dialog();
    // TakeIn is called with a path directly, so the chooser queue is not used.
    window->TakeIn(Samples + "cut-short.xml");
    waitUntilRead(*window);
    EXPECT_FALSE(inForce);
    ASSERT_EQ(notes.shown.size(), 1u);
    // Exactly one note is shown, and its text must mention that the file was cut short.
    EXPECT_NE(notes.shown[0].text.find("cut short"), std::string::npos);
    // A refused file is not stored, nothing is put in force, and the list cannot be saved.
    EXPECT_FALSE(std::filesystem::exists(ClubLogFileName()));
    EXPECT_FALSE(window->findChild<QPushButton *>("saveList")->isEnabled());
    // No QSO of the log may have moved to the KP1 country.
    for (const TQsoRec *qso : log->ByCall())
        EXPECT_NE(qso->Country, countries.CountryIndexOfPrefix("KP1"));
}

// The download: the key typed in the window is stored (mode 0600) and sent, never shown.
TEST_F(ClubLogWindowTest, TheDownloadFetchesWithTheStoredKeyFromTheConfiguredAddress)
{
    std::vector<std::uint8_t> packed = test::ReadFile(VELLUM_CLUBLOG_SAMPLE "/small.xml.gz");
    // Any request whose api query item is not KEY-123 gets a body that is not Club Log data, so a
    // wrong key would show up as a failed read.
    test::LocalHttpServer server([&packed](const QUrlQuery &query) -> std::optional<QByteArray> {
        if (query.queryItemValue(QStringLiteral("api")) != QStringLiteral("KEY-123"))
            return QByteArray("no such key");
        return QByteArray(reinterpret_cast<const char *>(packed.data()), static_cast<qsizetype>(packed.size()));
    });
    ClubLogSettings settings;
    // The settings pointing at the local server are saved before the dialog is made.
    settings.url = server.Url().toStdString();
    SaveClubLogSettings(settings, ClubLogSettingsFileName());

    auto window = dialog();
    // The typed key is expected to be cleared from the field afterwards and to be found in the
    // saved settings file.
    window->findChild<QLineEdit *>("apiKey")->setText(QStringLiteral("KEY-123"));
    QTest::mouseClick(window->findChild<QPushButton *>("download"), Qt::LeftButton);
    waitUntilRead(*window);
    EXPECT_TRUE(notes.shown.empty()) << (notes.shown.empty() ? "" : notes.shown[0].text);
    ASSERT_TRUE(inForce);
    ASSERT_EQ(server.Requests().size(), 1);
    EXPECT_EQ(server.Requests()[0].queryItemValue(QStringLiteral("api")), QStringLiteral("KEY-123"));
    EXPECT_TRUE(window->findChild<QLineEdit *>("apiKey")->text().isEmpty());
    EXPECT_EQ(LoadClubLogSettings(ClubLogSettingsFileName()).apiKey, "KEY-123");
    // Only the group and other permission bits are compared; the owner bits may have any value.
    auto mode = std::filesystem::status(ClubLogSettingsFileName()).permissions();
    EXPECT_EQ(mode & (std::filesystem::perms::group_all | std::filesystem::perms::others_all),
              std::filesystem::perms::none);
    EXPECT_EQ(window->findChild<QPlainTextEdit *>("moves")->toPlainText().count(QStringLiteral("K1N")), 2);
    EXPECT_NE(fileText(ClubLogFileName()).find("<clublog "), std::string::npos);
}

TEST_F(ClubLogWindowTest, AFailedDownloadIsShownWithoutTheKeyAndChangesNothing)
{
    // Every request gets the body "denied", with status 403 until the status is changed below.
    test::LocalHttpServer server([](const QUrlQuery &) -> std::optional<QByteArray> { return QByteArray("denied"); });
    server.SetStatus(403, "Forbidden");
    ClubLogSettings settings;
    settings.url = server.Url().toStdString();
    // The key comes only from the saved settings here, because Download is called without typing
    // into the field.
    settings.apiKey = "SECRET-9";
    SaveClubLogSettings(settings, ClubLogSettingsFileName());

    auto window = dialog();
    window->Download();
    waitUntilRead(*window);
    EXPECT_FALSE(inForce);
    ASSERT_EQ(notes.shown.size(), 1u);
    EXPECT_NE(notes.shown[0].text.find("HTTP 403"), std::string::npos) << notes.shown[0].text;
    // The note must not contain any part of the stored key text.
    EXPECT_EQ(notes.shown[0].text.find("SECRET"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(ClubLogFileName()));
    // After the failure the download button is enabled again, so a retry is possible.
    EXPECT_TRUE(window->findChild<QPushButton *>("download")->isEnabled());

    // An answer that is not Club Log's data is refused as a damaged file.
    server.SetStatus(200, "OK");
    // The second try gets status 200 with the same body, so the refusal now comes from reading the
    // data; the second note must name the clublog tag.
    window->Download();
    waitUntilRead(*window);
    EXPECT_FALSE(inForce);
    ASSERT_EQ(notes.shown.size(), 2u);
    EXPECT_NE(notes.shown[1].text.find("<clublog>"), std::string::npos) << notes.shown[1].text;
}

} // namespace
} // namespace vellum
