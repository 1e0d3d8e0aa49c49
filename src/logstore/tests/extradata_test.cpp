// Extended QSO data: the fields themselves, and their file beside the log through
// save, load, Save as, backup, a log file written without them, damage and the journal.

#include "logstore/extrafile.h"
#include "logstore/fileio.h"
#include "logstore/journal.h"
#include "logstore/paths.h"
#include "logstore/qsodata.h"
#include "testsupport/qsobuilder.h"
#include "testsupport/tempdir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>

namespace vellum {
namespace {

using test::QsoBuilder;
using test::TempDir;

// --- the fields ---

TEST(ExtraFields, SetFindRemoveInAnyCaseAndTheEmptyStateHoldsNothing)
{
    ExtraFields fields;
    EXPECT_TRUE(fields.empty());
    EXPECT_TRUE(fields.Set("name", "Jürgen"));
    EXPECT_TRUE(fields.Set("APP_XYZ_Foo", "1"));
    EXPECT_TRUE(fields.Set(ExtraField::Qth, "Bonn"));
    EXPECT_EQ(fields.Value("NAME"), "Jürgen");
    EXPECT_EQ(fields.Value("app_xyz_foo"), "1");
    EXPECT_EQ(fields.size(), 3u);
    EXPECT_TRUE(fields.Set("NAME", "Hans")); // replaces, never doubles
    EXPECT_EQ(fields.size(), 3u);
    EXPECT_EQ(fields.Value("NAME"), "Hans");
    EXPECT_FALSE(fields.Has("COMMENT"));
    fields.Set("QTH", "  ");                  // a blank value removes
    fields.Remove("APP_XYZ_FOO");
    EXPECT_EQ(fields.Fields(), (std::vector<std::pair<std::string, std::string>>{{"NAME", "Hans"}}));
    fields.Remove("NAME");
    EXPECT_TRUE(fields.empty()) << "the last field removed frees the block";
}

TEST(ExtraFields, NamesThatAreNoAdifNamesAreRefusedAndValuesAreCutToTheirCapacity)
{
    ExtraFields fields;
    for (std::string_view bad : {"", "TWO WORDS", "A<B", "A:B", "A,B", "A>B", "NAME\n"})
        EXPECT_FALSE(fields.Set(bad, "x")) << bad;
    EXPECT_FALSE(fields.Set(std::string(65, 'A'), "x"));
    EXPECT_TRUE(fields.empty());
    fields.Set("COMMENT", std::string(70000, 'c'));
    EXPECT_EQ(fields.Value("COMMENT").size(), ExtraValueCapacity);
}

TEST(ExtraFields, CopiesAreDeepAndEqualityComparesEveryField)
{
    ExtraFields a;
    a.Set("NAME", "Ann");
    a.Set("FREQ", "7.0305");
    ExtraFields b = a;
    EXPECT_EQ(a, b);
    b.Set("NAME", "Bob");
    EXPECT_EQ(a.Value("NAME"), "Ann");
    EXPECT_FALSE(a == b);
    ExtraFields c;
    c.Set("FREQ", "7.0305"); // set in another order: the same block
    c.Set("NAME", "Ann");
    EXPECT_EQ(a, c);
}

TEST(ExtraFields, ABlockWithAnotherRunsNumbersIsRenumberedAndDamageIsRefused)
{
    ExtraFields source;
    source.Set("NAME", "Ann");
    source.Set("QTH", "Rome");
    std::vector<std::uint8_t> block(source.Block().begin(), source.Block().end());
    std::uint16_t name = *ExtraFieldNames::Find("NAME");
    std::uint16_t qth = *ExtraFieldNames::Find("QTH");
    // The same numbers: taken as they are.
    std::vector<std::uint16_t> same(std::max(name, qth) + 1);
    for (std::size_t i = 0; i < same.size(); ++i)
        same[i] = static_cast<std::uint16_t>(i);
    ExtraFields copy;
    ASSERT_TRUE(copy.AssignBlock(block, same));
    EXPECT_EQ(copy, source);
    // Swapped numbers: the fields follow their names.
    std::vector<std::uint16_t> swapped = same;
    std::swap(swapped[name], swapped[qth]);
    ASSERT_TRUE(copy.AssignBlock(block, swapped));
    EXPECT_EQ(copy.Value("NAME"), "Rome");
    EXPECT_EQ(copy.Value("QTH"), "Ann");
    // Cut anywhere, or a number beyond the table: refused, holding nothing.
    for (std::size_t cut = 1; cut < block.size(); ++cut) {
        std::span<const std::uint8_t> part(block.data(), cut);
        ExtraFields damaged;
        EXPECT_FALSE(damaged.AssignBlock(part, same) && damaged == source) << "cut at " << cut;
    }
    ExtraFields outOfRange;
    EXPECT_FALSE(outOfRange.AssignBlock(block, std::span<const std::uint16_t>(same.data(), 2)));
    EXPECT_TRUE(outOfRange.empty());
}

TEST(ExtraFields, FrequenciesInMHzAndKHzAsHamsWriteThem)
{
    EXPECT_EQ(ParseFrequencyMHz("14.074"), 14'074'000u);
    EXPECT_EQ(ParseFrequencyMHz(" 7,0305 "), 7'030'500u);
    EXPECT_EQ(ParseFrequencyMHz("1296.2"), 1'296'200'000u);
    EXPECT_EQ(ParseFrequencyMHz("10368.100123"), 10'368'100'123u);
    for (std::string_view bad : {"", "abc", "14.07.4", "0", "-7.0", "7 030"})
        EXPECT_FALSE(ParseFrequencyMHz(bad)) << bad;
    EXPECT_EQ(FormatFrequencyMHz(14'074'000), "14.074");
    EXPECT_EQ(FormatFrequencyMHz(144'000'000), "144.0");
    EXPECT_EQ(FormatFrequencyMHz(7'030'500), "7.0305");
    EXPECT_EQ(ParseFrequencyKHz("7030.5"), 7'030'500u);
    EXPECT_EQ(ParseFrequencyKHz("14074"), 14'074'000u);
    EXPECT_FALSE(ParseFrequencyKHz("7,030,5"));
    EXPECT_EQ(FormatFrequencyKHz(7'030'500), "7030.5");
    EXPECT_EQ(FormatFrequencyKHz(14'074'000), "14074");

    ExtraFields fields;
    fields.SetFrequencyHz(21'074'500);
    EXPECT_EQ(fields.Value("FREQ"), "21.0745");
    EXPECT_EQ(fields.FrequencyHz(), 21'074'500u);
    fields.SetFrequencyHz(std::nullopt);
    EXPECT_FALSE(fields.Has("FREQ"));
}

TEST(ExtraFields, OffTimeAndServiceStatesAndDates)
{
    ExtraFields fields;
    EXPECT_EQ(fields.TimeOff(), -1);
    EXPECT_EQ(fields.DateOff(), 0);
    fields.Set("TIME_OFF", "2359");
    fields.Set("QSO_DATE_OFF", "20240317");
    EXPECT_EQ(fields.TimeOff(), 23 * 3600 + 59 * 60);
    EXPECT_EQ(FormatAdifDate(fields.DateOff()), "20240317");
    fields.Set("TIME_OFF", "2460");
    fields.Set("QSO_DATE_OFF", "20240230");
    EXPECT_EQ(fields.TimeOff(), -1);
    EXPECT_EQ(fields.DateOff(), 0);

    EXPECT_FALSE(ConfirmedBy(fields, QslService::Lotw));
    SetQslState(fields, QslService::Lotw, true, 'Y');
    SetQslServiceDate(fields, QslService::Lotw, true, *ParseAdifDate("20240401"));
    fields.Set("EQSL_QSL_RCVD", "v");
    EXPECT_TRUE(ConfirmedBy(fields, QslService::Lotw));
    EXPECT_TRUE(ConfirmedBy(fields, QslService::Eqsl)) << "verified counts, in any case";
    EXPECT_EQ(fields.Value("LOTW_QSLRDATE"), "20240401");
    EXPECT_EQ(QslState(fields, QslService::Lotw, false), 0);
    SetQslState(fields, QslService::Lotw, true, 0);
    EXPECT_FALSE(fields.Has("LOTW_QSL_RCVD"));
}

// --- the file beside the log ---

TEST(ExtraFileName, TheExtensionsLastLetterBecomesXAndTheBackupsIsVBX)
{
    EXPECT_EQ(ExtraFileName("/a/SAVE/QQ0QQ.VLL"), "/a/SAVE/QQ0QQ.VLX");
    EXPECT_EQ(ExtraFileName("/a/log.vll"), "/a/log.vlx");
    EXPECT_EQ(ExtraFileName("/a/VELLUM.VLB"), "/a/VELLUM.VBX");
    EXPECT_EQ(ExtraFileName("/a.b/log"), "/a.b/log.VLX");
    EXPECT_EQ(ExtraFileName("/a/odd.VLX"), "/a/odd.VLX.VLX") << "never the log file itself";
}

class ExtraDataLog : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetProgramDir(m_dir.path());
        CreateProgramDirs();
        m_services.notifier = &notifier;
    }

    std::unique_ptr<TQsoData> newLog()
    {
        auto log = std::make_unique<TQsoData>(m_services);
        log->NewLog(logFile);
        return log;
    }

    std::unique_ptr<TQsoData> load(const std::string &file)
    {
        auto log = std::make_unique<TQsoData>(m_services);
        EXPECT_TRUE(log->ReadLog(file, LoadMode::Load, DuplicateMode::EmptyLog));
        return log;
    }

    /// A QSO whose extended fields say which QSO it is.
    static TQsoRec qso(int n, bool withExtras = true)
    {
        TQsoRec rec = QsoBuilder("DL" + std::to_string(n) + "AB")
                          .day(static_cast<std::uint16_t>(45000 + n % 50))
                          .seconds(n * 7 % 86400)
                          .band(static_cast<std::uint8_t>(1 + n % 9))
                          .mode(4)
                          .build();
        if (withExtras && n % 3 != 0) { // every third QSO has none
            rec.Extra.SetFrequencyHz(14'000'000u + static_cast<std::uint64_t>(n) * 100);
            rec.Extra.Set("NAME", "Op " + std::to_string(n));
            rec.Extra.Set("APP_OTHER_" + std::to_string(n % 4), "value " + std::to_string(n));
        }
        return rec;
    }

    static void fill(TQsoData &log, int count, bool withExtras = true)
    {
        for (int n = 1; n <= count; ++n)
            log.AddQso(std::make_unique<TQsoRec>(qso(n, withExtras)));
    }

    /// Every QSO's call with its extended fields, in log order.
    static std::vector<std::string> contents(const TQsoData &log)
    {
        std::vector<std::string> lines;
        for (const TQsoRec *rec : log) {
            std::string line = rec->Call.str();
            rec->Extra.ForEach([&](std::string_view name, std::string_view value) {
                line += " " + std::string(name) + "=" + std::string(value);
            });
            lines.push_back(line);
        }
        return lines;
    }

    bool warned(std::string_view text) const
    {
        for (const auto &shown : notifier.shown)
            if (shown.text.find(text) != std::string::npos)
                return true;
        return false;
    }

    TempDir m_dir{"extradata"};
    RecordingNotifier notifier;
    LogServices m_services;
    std::string logFile = m_dir.file("SAVE/EXT.VLL");
};

TEST_F(ExtraDataLog, SavedAndLoadedEveryFieldComesBackAndTheLogFileIsTheSameBytesAsWithout)
{
    auto log = newLog();
    fill(*log, 300);
    log->WriteLog(true);
    ASSERT_TRUE(std::filesystem::exists(ExtraFileName(logFile)));
    auto loaded = load(logFile);
    EXPECT_EQ(contents(*loaded), contents(*log));
    EXPECT_TRUE(notifier.shown.empty()) << notifier.shown.front().text;

    auto plain = newLog();
    plain->SetLogFileName(m_dir.file("SAVE/PLAIN.VLL"));
    fill(*plain, 300, false);
    plain->WriteLog(true);
    EXPECT_EQ(ReadWholeFile(logFile), ReadWholeFile(plain->LogFileName()))
        << "the log file keeps its format: the fields are all in the file beside it";
    EXPECT_FALSE(std::filesystem::exists(ExtraFileName(plain->LogFileName())));
}

TEST_F(ExtraDataLog, ALogThatLostItsLastExtendedFieldsDropsTheFileBesideIt)
{
    auto log = newLog();
    fill(*log, 10);
    log->WriteLog(true);
    log->ChangeQsos([](TQsoRec &rec) {
        bool had = !rec.Extra.empty();
        rec.Extra.Clear();
        return had;
    });
    log->WriteLog(true);
    EXPECT_FALSE(std::filesystem::exists(ExtraFileName(logFile)));
    auto loaded = load(logFile);
    EXPECT_EQ(contents(*loaded), contents(*log));
}

TEST_F(ExtraDataLog, SaveAsAndTheBackupWriteTheFieldsBesideTheirOwnFile)
{
    auto log = newLog();
    fill(*log, 40);
    log->WriteLog(true);
    log->SetLogFileName(m_dir.file("SAVE/COPY.VLL"));
    log->WriteLog(true);
    log->WriteLog(false);
    EXPECT_EQ(contents(*load(m_dir.file("SAVE/COPY.VLL"))), contents(*log));
    EXPECT_EQ(contents(*load(logFile)), contents(*log));
    std::string backup = BackupFileName(BackupFile::Log);
    ASSERT_TRUE(std::filesystem::exists(ExtraFileName(backup)));
    EXPECT_EQ(contents(*load(backup)), contents(*log));

    // The backup rescued under a new name takes its fields along.
    std::string rescued = m_dir.file("SAVE/RESCUED.VLL");
    ASSERT_TRUE(RenameLogFile(backup, rescued));
    EXPECT_FALSE(std::filesystem::exists(ExtraFileName(backup)));
    EXPECT_EQ(contents(*load(rescued)), contents(*log));
    RemoveLogFile(rescued);
    EXPECT_FALSE(std::filesystem::exists(rescued));
    EXPECT_FALSE(std::filesystem::exists(ExtraFileName(rescued)));
    EXPECT_TRUE(notifier.shown.empty());
}

TEST_F(ExtraDataLog, ALogFileWrittenWithoutItsCompanionIsToldAndMatchedByKey)
{
    auto log = newLog();
    fill(*log, 60);
    log->WriteLog(true);
    std::vector<std::uint8_t> companion = ReadWholeFile(ExtraFileName(logFile));

    // Another program rewrites the log: a QSO more in front, one deleted, no companion.
    auto other = newLog();
    fill(*other, 60, false);
    other->AddQso(QsoBuilder("AA1AA").day(44000).seconds(1).band(5).mode(4).make());
    other->DeleteQso(other->Get(other->Count() - 1));
    other->WriteLog(true);
    WriteWholeFile(ExtraFileName(logFile), companion, false);

    auto loaded = load(logFile);
    EXPECT_TRUE(warned("was not written together with this log file")) << "the user is told";
    EXPECT_TRUE(warned("found no QSO")) << "and how many entries found no QSO";
    int matched = 0;
    for (const TQsoRec *rec : *loaded) {
        const TQsoRec *original = log->FindQso(*rec);
        if (!original)
            continue;
        EXPECT_EQ(rec->Extra, original->Extra) << rec->Call.str();
        matched += !rec->Extra.empty();
    }
    EXPECT_GT(matched, 30);
}

TEST_F(ExtraDataLog, ADamagedCompanionNeverStopsTheLogFromLoading)
{
    auto log = newLog();
    fill(*log, 50);
    log->WriteLog(true);
    std::string extraFile = ExtraFileName(logFile);
    const std::vector<std::uint8_t> good = ReadWholeFile(extraFile);
    std::mt19937 random(36);
    for (int round = 0; round < 300; ++round) {
        std::vector<std::uint8_t> bytes = good;
        switch (round % 3) {
        case 0: bytes.resize(random() % bytes.size()); break;
        case 1: bytes[random() % bytes.size()] ^= static_cast<std::uint8_t>(1 + random() % 255); break;
        default:
            for (int i = 0; i < 8; ++i)
                bytes[random() % bytes.size()] = static_cast<std::uint8_t>(random());
        }
        WriteWholeFile(extraFile, bytes, false);
        notifier.shown.clear();
        auto loaded = load(logFile);
        ASSERT_EQ(loaded->Count(), log->Count()) << "round " << round;
        EXPECT_FALSE(notifier.shown.empty()) << "damage is told, round " << round;
    }
}

TEST_F(ExtraDataLog, AMergedLogBringsItsQsosExtendedFields)
{
    auto source = newLog();
    source->SetLogFileName(m_dir.file("SAVE/SOURCE.VLL"));
    fill(*source, 20);
    source->WriteLog(true);
    auto log = newLog();
    log->AddQso(QsoBuilder("ZZ9ZZ").day(40000).seconds(5).band(3).mode(1).make());
    ASSERT_TRUE(log->ReadLog(source->LogFileName(), LoadMode::Merge, DuplicateMode::Ignore));
    for (const TQsoRec *rec : *source)
        EXPECT_EQ(log->FindQso(*rec)->Extra, rec->Extra) << rec->Call.str();
}

// --- the journal ---

TEST_F(ExtraDataLog, ChangesOfTheFieldsAloneAreJournaledAndReplayedOnce)
{
    auto log = newLog();
    fill(*log, 12);
    log->WriteLog(true);
    log->StartJournal();
    TQsoRec edited = *log->Get(4);
    edited.Extra.Set("NAME", "Changed");
    edited.Extra.Set("LOTW_QSL_RCVD", "Y");
    log->ReplaceQso(edited, log->Get(4));
    log->ChangeQsos([](TQsoRec &rec) {
        if (rec.Extra.empty())
            return false;
        rec.Extra.Set("EQSL_QSL_RCVD", "Y");
        return true;
    });
    log->AddQso(std::make_unique<TQsoRec>(qso(99)));
    std::vector<std::string> expected = contents(*log);

    std::optional<PendingJournal> pending = FindPendingJournal(logFile);
    ASSERT_TRUE(pending);
    auto recovered = load(logFile);
    ReplayCounts counts = ReplayJournal(*recovered, pending->ToReplay);
    EXPECT_EQ(counts.Applied, 3);
    EXPECT_EQ(contents(*recovered), expected);
    EXPECT_EQ(ReplayJournal(*recovered, pending->ToReplay).Applied, 0) << "replaying again changes nothing";
    EXPECT_EQ(contents(*recovered), expected);
    log->StopJournal();
}

TEST(JournalVersions, AJournalWrittenBeforeExtendedFieldsIsStillRead)
{
    TQsoRec rec = QsoBuilder("OH2XX").day(45000).seconds(600).band(5).mode(4).build();
    rec.QsoNote.set("note");
    std::vector<std::uint8_t> header = EncodeJournalHeader({123, 456});
    header[4] = 1; // version 1
    std::vector<std::uint8_t> crcd(header.begin(), header.end() - 4);
    std::uint32_t crc = Crc32(crcd);
    for (int i = 0; i < 4; ++i)
        header[24 + i] = static_cast<std::uint8_t>(crc >> (8 * i));
    // A version 1 QSO is the version 2 one without its field count.
    std::vector<std::uint8_t> payload = EncodeJournalPayload(JournalEntry::QsoAdded(rec));
    payload.resize(payload.size() - 2);
    std::vector<std::uint8_t> bytes = header;
    std::vector<std::uint8_t> body;
    body.push_back(1); // sequence
    body.insert(body.end(), {0, 0, 0});
    body.insert(body.end(), payload.begin(), payload.end());
    auto put32 = [](std::vector<std::uint8_t> &out, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    put32(bytes, static_cast<std::uint32_t>(payload.size()));
    bytes.insert(bytes.end(), body.begin(), body.end());
    put32(bytes, Crc32(body));
    JournalContents contents = ReadJournal(bytes);
    ASSERT_EQ(contents.State, JournalState::Complete) << contents.Problem;
    ASSERT_EQ(contents.Entries.size(), 1u);
    EXPECT_EQ(contents.Entries[0].Qsos.at(0).Call.str(), "OH2XX");
    EXPECT_EQ(contents.Entries[0].Qsos.at(0).QsoNote.text(), "note");
    EXPECT_TRUE(contents.Entries[0].Qsos.at(0).Extra.empty());
}

TEST(JournalVersions, ABulkChangeWritesUnchangedFieldsOnceAndReadsThemBack)
{
    TQsoRec old = QsoBuilder("OH2XX").day(45000).seconds(600).band(5).mode(4).build();
    old.Extra.Set("NAME", std::string(200, 'n'));
    TQsoRec changed = old;
    changed.QslFlags = QslFlag::Cnfm;
    TQsoRec renamed = old;
    renamed.Extra.Set("NAME", std::string(200, 'm'));
    std::vector<std::uint8_t> same = EncodeJournalPayload(JournalEntry::BulkChange({{old, changed}}));
    std::vector<std::uint8_t> differ = EncodeJournalPayload(JournalEntry::BulkChange({{old, renamed}}));
    EXPECT_LT(same.size() + 150, differ.size()) << "fields a change left alone are not written twice";
    std::vector<std::uint8_t> file = EncodeJournalHeader({1, 2});
    for (std::uint32_t seq : {1u, 2u}) {
        std::vector<std::uint8_t> entry =
            EncodeJournalEntry(seq, JournalEntry::BulkChange({{old, seq == 1 ? changed : renamed}}));
        file.insert(file.end(), entry.begin(), entry.end());
    }
    JournalContents contents = ReadJournal(file);
    ASSERT_EQ(contents.State, JournalState::Complete) << contents.Problem;
    EXPECT_EQ(contents.Entries[0].Qsos.at(1).Extra, old.Extra);
    EXPECT_EQ(contents.Entries[0].Qsos.at(1).QslFlags, QslFlag::Cnfm);
    EXPECT_EQ(contents.Entries[1].Qsos.at(1).Extra.Value("NAME"), std::string(200, 'm'));
}

} // namespace
} // namespace vellum
