/*
 * Tests the journal that records each change to an open log so that a crash can be undone by
 * replaying it onto the last saved file. logImage turns a log into one comparable text,
 * fillSavedLog builds the saved baseline, and JournaledLog with changeEveryKind appends one entry
 * of every kind beside the matching change. The round-trip tests read the journal back, replay it
 * onto a log holding the saved state, compare images, and replay again to see every entry skipped.
 * The reader tests cut, flip or re-length the bytes to reach each JournalState, and the last tests
 * check the log-file identity and how the writer fails.
 */
#include "logstore/bytes.h"
#include "logstore/fileio.h"
#include "logstore/journal.h"
#include "logstore/qsodata.h"
#include "testsupport/qsobuilder.h"
#include "testsupport/tempdir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <sstream>

namespace vellum {
namespace {

/// Everything a log holds that the journal carries, as one comparable text.
std::string logImage(const TQsoData &log)
{
    // The image lists each QSO as its stored bytes plus note and WPX prefix, then the notes, all
    // SWL records, the group names, the selections and the current selection index, so two logs
    // compare equal only when all of these agree.
    std::ostringstream out;
    std::array<std::uint8_t, QsoStoredSize> stored{};
    for (const TQsoRec *qso : log) {
        StoreQso(*qso, stored);
        // The note and prefix are appended after the stored bytes so that a difference in either
        // also shows in the image.
        out << "Q " << std::string(stored.begin(), stored.end()) << '|' << qso->QsoNote.text() << '|'
            << qso->WpxPfx.view() << '\n';
    }
    for (const TNoteRec *note : log.Notes())
        out << "N " << note->Call.view() << '|' << note->Text << '\n';
    // All SWL records are stored into one buffer and emitted as a single "S" line.
    std::vector<std::uint8_t> swl;
    ByteWriter swlOut(swl);
    for (const TSwlRec *rec : log.SwlList())
        StoreSwl(*rec, swlOut);
    out << "S " << std::string(swl.begin(), swl.end()) << '\n';
    for (const std::string &name : log.GroupNames())
        out << "G " << name << '\n';
    std::array<std::uint8_t, SelectionStoredSize> selection{};
    for (const TSelection &s : log.Selections()) {
        StoreSelection(s, selection);
        out << "L " << std::string(selection.begin(), selection.end()) << '\n';
    }
    // The current selection index is part of the image, so a replayed SelectionsSet must restore
    // it as well as the list.
    out << "I " << log.CurSelIndex() << '\n';
    return out.str();
}

/// The log as last saved: a few QSOs, a note, an SWL record, groups and selections.
void fillSavedLog(TQsoData &log)
{
    // changeEveryKind finds G4AAA and K1XX by exactly the date, time, band and mode given here, so
    // changing these fields breaks its lookups.
    log.SetSelections({AllQsosSelection()});
    log.SetGroupNames({"Club", "Contest"});
    test::QsoBuilder("DL1ABC").date(2020, 5, 1).time(12, 30).band(5).mode(4).addTo(log);
    test::QsoBuilder("K1XX").date(2020, 5, 2).time(8, 0).band(6).mode(1).group(1).addTo(log);
    test::QsoBuilder("G4AAA").date(2020, 5, 3).time(9, 15).band(5).mode(4).addTo(log);
    log.SetNote("K1XX", "Bob");
    TSwlRec swl;
    swl.Call = "ONL123";
    swl.Date = 43000;
    log.AddSwl(swl);
}

/// A log whose every change is appended to a journal, the way the log will call the writer.
struct JournaledLog {
    TQsoData log;
    JournalWriter writer;

    // The change is made on the log first and then journaled.
    void add(const TQsoRec &qso)
    {
        log.AddQso(std::make_unique<TQsoRec>(qso));
        writer.Append(JournalEntry::QsoAdded(qso));
    }
    // The entry is built while qso still points into the log, before DeleteQso is called.
    void remove(const TQsoRec *qso)
    {
        writer.Append(JournalEntry::QsoDeleted(*qso));
        log.DeleteQso(qso);
    }
    // The entry reads the old record before ReplaceQso is given its pointer.
    void replace(const TQsoRec *old, const TQsoRec &edited)
    {
        writer.Append(JournalEntry::QsoReplaced(*old, edited));
        log.ReplaceQso(edited, old);
    }
};

/// Makes one change of every kind on a journaled log started on the saved log.
void changeEveryKind(JournaledLog &j)
{
    // Twelve entries follow, in this order: QsoAdded, QsoDeleted, QsoReplaced, BulkChange,
    // NoteSet, NoteDeleted, SwlAdded, SwlDeleted, SwlsMarked, GroupNamesSet, SelectionsSet and
    // Checkpoint. The tests index Entries by this order.
    TQsoRec added = test::QsoBuilder("JA1ZZZ").date(2021, 1, 1).time(1, 2, 3).band(7).mode(2).build();
    added.QsoNote.set("first QSO of the year");
    j.add(added);
    j.remove(j.log.FindQso(test::QsoBuilder("G4AAA").date(2020, 5, 3).time(9, 15).band(5).mode(4).rec()));
    const TQsoRec *k1 = j.log.FindQso(test::QsoBuilder("K1XX").date(2020, 5, 2).time(8, 0).band(6).mode(1).rec());
    TQsoRec edited = *k1;
    edited.Call = "K1XY";
    edited.Iota = "NA001";
    j.replace(k1, edited);

    std::vector<std::pair<TQsoRec, TQsoRec>> changes;
    // The callback returns true for every QSO, so all of them move to group 2, and each one's
    // before and after states are kept for the BulkChange entry.
    j.log.ChangeQsos([&](TQsoRec &qso) {
        TQsoRec before = qso;
        qso.Group = 2;
        changes.emplace_back(before, qso);
        return true;
    });
    j.writer.Append(JournalEntry::BulkChange(std::move(changes)));

    j.log.SetNote("JA1ZZZ", "Taro");
    j.writer.Append(JournalEntry::NoteSet("JA1ZZZ", "Taro"));
    j.log.DeleteNote("K1XX");
    j.writer.Append(JournalEntry::NoteDeleted("K1XX"));

    TSwlRec swl;
    swl.Call = "DE1234";
    swl.Date = 44000;
    swl.Printed = 1;
    j.log.AddSwl(swl);
    j.writer.Append(JournalEntry::SwlAdded(swl));
    // After AddSwl, the saved ONL123 is at index 1 and DE1234 is at index 0; the assertion guards
    // the indexes used below.
    ASSERT_EQ(j.log.SwlList().Get(1)->Call.view(), "ONL123");
    TSwlRec onl = *j.log.SwlList().Get(1);
    j.log.DeleteSwl(1);
    j.writer.Append(JournalEntry::SwlDeleted(onl));
    // The entry carries the record as it is after the change, Printed 0, matching what
    // MarkSwlsPrinted(false) leaves in the log.
    TSwlRec unmarked = *j.log.SwlList().Get(0); // the label of DE1234 is to be printed again
    unmarked.Printed = 0;
    j.log.MarkSwlsPrinted({j.log.SwlList().Get(0)}, false);
    j.writer.Append(JournalEntry::SwlsMarked({unmarked}));

    // A name longer than a group name's 25 characters is cut on the way in.
    JournalEntry groups = JournalEntry::GroupNamesSet({"Club", "Contest", "A name far longer than twenty-five"});
    // The log gets the names as GroupNamesSet already cut them, so the log and the journal hold
    // the same 25-character name.
    j.log.SetGroupNames(groups.GroupNames);
    j.writer.Append(groups);

    TSelection mine = AllQsosSelection();
    mine.Name = "Group 2";
    mine.GroupActive = 1;
    mine.SetGroup(2, true);
    j.log.AddSelection(mine);
    // Index 1 is the selection just added, since index 0 is the all-QSOs selection from
    // fillSavedLog.
    SetCurrentSelection(j.log, 1);
    j.writer.Append(JournalEntry::SelectionsSet(j.log.Selections(), 1));
    // The checkpoint entry only names a file; replay counts it neither as applied nor as skipped.
    j.writer.Append(JournalEntry::Checkpoint("/tmp/backup.VLL"));
}

// Returns the raw bytes of a journal holding all twelve kinds of entry, for the reader tests to
// cut and damage.
std::vector<std::uint8_t> journalOfEveryKind(const test::TempDir &dir)
{
    JournaledLog j;
    fillSavedLog(j.log);
    // The writer is opened with an empty identity, since no log file exists here.
    j.writer.Open(dir.file("LOG.VLJ"), {});
    changeEveryKind(j);
    return test::ReadFile(dir.file("LOG.VLJ"));
}

// The last letter of the extension becomes J in the extension's own case. With no extension, and a
// dot inside a folder name does not count, ".VLJ" is appended; after a bare trailing dot, "VLJ" is
// appended.
TEST(JournalFileName, LastLetterOfTheExtensionBecomesJ)
{
    EXPECT_EQ(JournalFileName("QQ0QQ.VLL"), "QQ0QQ.VLJ");
    EXPECT_EQ(JournalFileName("/home/op/a.vll"), "/home/op/a.vlj");
    EXPECT_EQ(JournalFileName("/home/op.logs/LOG"), "/home/op.logs/LOG.VLJ");
    EXPECT_EQ(JournalFileName("LOG."), "LOG.VLJ");
}

TEST(JournalRoundTrip, EveryKindReplaysToTheChangedLogAndReplayingAgainChangesNothing)
{
    test::TempDir dir("journal");
    JournaledLog j;
    fillSavedLog(j.log);
    j.writer.Open(dir.file("LOG.VLJ"), {});
    changeEveryKind(j);
    // Twelve entries numbered from 1 leave 13 as the next sequence number.
    EXPECT_EQ(j.writer.NextSequence(), 13u);

    JournalContents contents = ReadJournalFile(dir.file("LOG.VLJ"));
    ASSERT_EQ(contents.State, JournalState::Complete) << contents.Problem;
    ASSERT_EQ(contents.Entries.size(), 12u);
    // Entry 9 is the GroupNamesSet entry; its long name was cut to 25 characters.
    EXPECT_EQ(contents.Entries[9].GroupNames.back(), "A name far longer than tw");
    EXPECT_EQ(contents.Entries[11].Text, "/tmp/backup.VLL");

    TQsoData recovered;
    fillSavedLog(recovered);
    // Of the 12 entries, 11 are applied; the checkpoint is in neither count.
    ReplayCounts first = ReplayJournal(recovered, contents.Entries);
    EXPECT_EQ(first.Applied, 11);
    EXPECT_EQ(first.Skipped, 0);
    EXPECT_EQ(logImage(recovered), logImage(j.log));
    EXPECT_EQ(recovered.CurSelection().Name.view(), "Group 2");

    // A second replay finds each change already present and skips all 11, leaving the image
    // unchanged.
    ReplayCounts again = ReplayJournal(recovered, contents.Entries);
    EXPECT_EQ(again.Applied, 0);
    EXPECT_EQ(again.Skipped, 11);
    EXPECT_EQ(logImage(recovered), logImage(j.log));

    // Entries the saved file already contains (saved after the changes) are skipped.
    ReplayCounts saved = ReplayJournal(j.log, contents.Entries);
    EXPECT_EQ(saved.Applied, 0);
}

TEST(JournalRoundTrip, SwlRecordsAddedAndDeletedByTheLogAreJournaled)
{
    test::TempDir dir("journal-swl");
    TQsoData log;
    test::QsoBuilder("DL1ABC").date(2021, 1, 1).band(5).mode(4).addTo(log);
    log.SetLogFileName(dir.file("LOG.VLL"));
    log.WriteLog(true);
    // From here the log journals its own SWL changes, with no JournaledLog involved: two adds and
    // a delete give three entries.
    log.StartJournal();
    TSwlRec first;
    first.Call = "ONL1";
    first.Date = 40000;
    TSwlRec second = first;
    second.Call = "ONL2";
    log.AddSwl(first);
    log.AddSwl(second);
    log.DeleteSwl(0);
    ASSERT_EQ(log.SwlList().Count(), 1);
    EXPECT_TRUE(log.IsModified());

    // The journal's name is derived from the log file's name.
    JournalContents contents = ReadJournalFile(JournalFileName(log.LogFileName()));
    ASSERT_EQ(contents.State, JournalState::Complete) << contents.Problem;
    ASSERT_EQ(contents.Entries.size(), 3u);
    EXPECT_EQ(contents.Entries[2].Kind, JournalKind::SwlDeleted);
    TQsoData recovered;
    ASSERT_TRUE(recovered.ReadLog(log.LogFileName(), LoadMode::Load, DuplicateMode::EmptyLog));
    // The replay goes onto the file as saved before StartJournal, so all three entries apply and
    // only ONL2 remains.
    EXPECT_EQ(ReplayJournal(recovered, contents.Entries).Applied, 3);
    ASSERT_EQ(recovered.SwlList().Count(), 1);
    EXPECT_EQ(recovered.SwlList().Get(0)->Call.view(), "ONL2");
    log.StopJournal();
}

TEST(JournalRoundTrip, ChangesPickedByAddressAndPrintedMarksAreJournaledAndReplayed)
{
    test::TempDir dir("journal-marks");
    TQsoData log;
    fillSavedLog(log);
    log.SetLogFileName(dir.file("LOG.VLL"));
    log.WriteLog(true);
    log.StartJournal();
    // A bulk command that picks its QSOs by address, as label runs and the state fill do.
    const TQsoRec *picked = log.Get(1);
    EXPECT_EQ(log.ChangeQsos([&](TQsoRec &qso) {
        if (&qso != picked)
            return false;
        qso.QslFlags = static_cast<std::uint8_t>(qso.QslFlags | QslFlag::Mark);
        return true;
    }), 1);
    EXPECT_NE(picked->QslFlags & QslFlag::Mark, 0) << "the log's own record changed";
    // Only the first mark is a change, so the journal gets one entry for the ChangeQsos call and
    // one SwlsMarked entry: two in all.
    EXPECT_EQ(log.MarkSwlsPrinted({log.SwlList().Get(0)}, true), 1);
    EXPECT_EQ(log.MarkSwlsPrinted({log.SwlList().Get(0)}, true), 0) << "a mark already set is no change";

    JournalContents contents = ReadJournalFile(JournalFileName(log.LogFileName()));
    ASSERT_EQ(contents.State, JournalState::Complete) << contents.Problem;
    ASSERT_EQ(contents.Entries.size(), 2u);
    EXPECT_EQ(contents.Entries[1].Kind, JournalKind::SwlsMarked);
    TQsoData recovered;
    ASSERT_TRUE(recovered.ReadLog(log.LogFileName(), LoadMode::Load, DuplicateMode::EmptyLog));
    EXPECT_EQ(ReplayJournal(recovered, contents.Entries).Applied, 2);
    EXPECT_EQ(logImage(recovered), logImage(log)) << "a crash after printing keeps the marks";
    EXPECT_EQ(ReplayJournal(recovered, contents.Entries).Applied, 0) << "replayed again: nothing left to do";
    log.StopJournal();
}

TEST(JournalRoundTrip, ALabelQueuedBehindAndAnOverwrittenQsoSurviveACrash)
{
    test::TempDir dir("journal-label-queue");
    TQsoData log;
    // Label numbers start as 1, 2, 3 and 0 for DL4DD, which is not queued; RecountHighestPrtSeqNr
    // makes the highest 3.
    const char *calls[] = {"DL1AA", "DL2BB", "DL3CC", "DL4DD"};
    for (std::uint16_t i = 0; i < 4; ++i) {
        TQsoRec rec = test::QsoBuilder(calls[i]).date(2021, 1, 1 + i).band(5).mode(4).build();
        rec.PrtSeqNr = i < 3 ? static_cast<std::uint16_t>(i + 1) : 0; // the last one is not queued
        log.AddQso(std::make_unique<TQsoRec>(rec));
    }
    log.RecountHighestPrtSeqNr();
    log.SetLogFileName(dir.file("LOG.VLL"));
    log.WriteLog(true);
    log.StartJournal();

    // The QSO window queues the unqueued QSO behind label 1: labels 2 and 3 move up.
    const TQsoRec *unqueued = log.Get(3);
    // Queueing behind label 1 returns 2 and moves the old labels 2 and 3 to 3 and 4. DL4DD then
    // gets 2, giving 1, 3, 4, 2 in log order, and a highest number of 4.
    const std::uint16_t number = log.QueueForLabel(1);
    ASSERT_EQ(number, 2);
    TQsoRec edited = *unqueued;
    edited.PrtSeqNr = number;
    log.ReplaceQso(edited, unqueued);
    // An import replaces a duplicate in place.
    TQsoRec overwritten = *log.Get(0);
    overwritten.QslMethod = 3;
    // OverwriteQso replaces the record in place and returns the same address.
    EXPECT_EQ(log.OverwriteQso(log.Get(0), overwritten), log.Get(0)) << "the record keeps its address";

    std::vector<std::uint16_t> numbers;
    for (const TQsoRec *qso : log)
        numbers.push_back(qso->PrtSeqNr);
    EXPECT_EQ(numbers, (std::vector<std::uint16_t>{1, 3, 4, 2}));

    JournalContents contents = ReadJournalFile(JournalFileName(log.LogFileName()));
    ASSERT_EQ(contents.State, JournalState::Complete) << contents.Problem;
    TQsoData recovered;
    ASSERT_TRUE(recovered.ReadLog(log.LogFileName(), LoadMode::Load, DuplicateMode::EmptyLog));
    ReplayJournal(recovered, contents.Entries);
    EXPECT_EQ(logImage(recovered), logImage(log)) << "no label number is given twice after a crash";
    EXPECT_EQ(recovered.Get(0)->QslMethod, 3);
    EXPECT_EQ(recovered.HighestPrtSeqNr(), 4) << "the next label queued follows the replayed ones";
    log.StopJournal();
}

TEST(JournalRoundTrip, QsosDeletedTogetherAreOneEntryAndReachTheFileOnlyWhenSaved)
{
    test::TempDir dir("journal-bulk-delete");
    TQsoData log;
    fillSavedLog(log);
    // 300 more QSOs are added on top of the 3 saved ones, 303 in all.
    for (int i = 0; i < 300; ++i)
        test::QsoBuilder("DL" + std::to_string(i % 40) + "X").date(2021, 1, 1 + i % 28).time(i % 24, i % 60)
            .band(static_cast<std::uint8_t>(1 + i % 9)).mode(4).addTo(log);
    // Get(12) is taken when the lambda is made. Since every third index is deleted below (0, 3, 6,
    // 9, 12, ...), this QSO is the fifth one deleted, which is why Qsos[4] carries the note.
    log.ChangeQsos([twelfth = log.Get(12)](TQsoRec &qso) { // the fifth QSO deleted
        if (&qso != twelfth)
            return false;
        qso.QsoNote.set("a note goes with its QSO");
        return true;
    });
    log.SetLogFileName(dir.file("LOG.VLL"));
    log.WriteLog(true);
    const std::vector<std::uint8_t> saved = test::ReadFile(log.LogFileName());
    log.StartJournal();
    std::vector<const TQsoRec *> doomed;
    // Indexes 0, 3, ... 302 mark 101 QSOs, which are all deleted in one call and journaled as one
    // QsosDeleted entry.
    for (std::int32_t i = 0; i < log.Count(); i += 3)
        doomed.push_back(log.Get(i));
    const auto count = static_cast<std::int64_t>(doomed.size());
    ASSERT_EQ(log.DeleteQsos(doomed), count);
    // The bulk delete writes only to the journal; the log file stays byte for byte as saved.
    EXPECT_EQ(test::ReadFile(log.LogFileName()), saved) << "nothing reaches the log file before a save";

    JournalContents contents = ReadJournalFile(JournalFileName(log.LogFileName()));
    ASSERT_EQ(contents.State, JournalState::Complete) << contents.Problem;
    ASSERT_EQ(contents.Entries.size(), 1u);
    EXPECT_EQ(contents.Entries[0].Kind, JournalKind::QsosDeleted);
    EXPECT_EQ(static_cast<std::int64_t>(contents.Entries[0].Qsos.size()), count);
    EXPECT_EQ(contents.Entries[0].Qsos[4].QsoNote.text(), "a note goes with its QSO");

    TQsoData recovered;
    ASSERT_TRUE(recovered.ReadLog(log.LogFileName(), LoadMode::Load, DuplicateMode::EmptyLog));
    ReplayCounts first = ReplayJournal(recovered, contents.Entries);
    EXPECT_EQ(first.Applied, 1);
    EXPECT_EQ(logImage(recovered), logImage(log));
    ReplayCounts again = ReplayJournal(recovered, contents.Entries);
    // On the second pass none of the listed QSOs is found, so the whole entry is skipped.
    EXPECT_EQ(again.Skipped, 1) << "a replay finds none of the deleted QSOs and skips the entry";
    EXPECT_EQ(logImage(recovered), logImage(log));
    log.StopJournal();
}

TEST(JournalRoundTrip, ReplaceWhoseOldAndNewAreBothMissingKeepsTheNewQso)
{
    TQsoData log;
    TQsoRec oldQso = test::QsoBuilder("DL1ABC").date(2020, 5, 1).build();
    TQsoRec newQso = test::QsoBuilder("DL1ABD").date(2020, 5, 1).build();
    // The log is empty, so neither the old nor the new QSO is in it; the replay still counts the
    // entry as applied and adds the new QSO.
    ReplayCounts counts = ReplayJournal(log, {JournalEntry::QsoReplaced(oldQso, newQso)});
    EXPECT_EQ(counts.Applied, 1);
    ASSERT_EQ(log.Count(), 1);
    EXPECT_EQ(log.Get(0)->Call.view(), "DL1ABD");
}

TEST(JournalReader, EveryCutOfTheLastEntryIsATornTailWithAllEarlierEntries)
{
    test::TempDir dir("journal");
    std::vector<std::uint8_t> bytes = journalOfEveryKind(dir);
    JournalContents whole = ReadJournal(bytes);
    ASSERT_EQ(whole.State, JournalState::Complete);
    std::size_t lastStart = JournalHeaderSize;
    JournalContents allButLast;
    // Cuts go down from one byte short of the whole file and stop above the header. Every cut
    // inside the last entry is TornTail with all earlier entries, and the first cut that reads
    // Complete is where the last entry starts.
    for (std::size_t cut = bytes.size() - 1; cut > JournalHeaderSize; --cut) {
        JournalContents read = ReadJournal(std::span(bytes).first(cut));
        if (read.State == JournalState::Complete) {
            lastStart = cut;
            allButLast = read;
            break;
        }
        ASSERT_EQ(read.State, JournalState::TornTail) << "cut at " << cut;
        ASSERT_EQ(read.Entries.size(), whole.Entries.size() - 1) << "cut at " << cut;
    }
    EXPECT_EQ(allButLast.Entries.size(), whole.Entries.size() - 1);
    // The valid length of the shorter journal is that start offset.
    EXPECT_EQ(allButLast.ValidLength, lastStart);

    // A tail of zeros (space the file system gave but the data never reached) is torn too.
    std::vector<std::uint8_t> zeros = bytes;
    // After 300 zero bytes, all entries are still read, and the valid length marks where the zeros
    // begin.
    zeros.resize(bytes.size() + 300, 0);
    JournalContents zeroTail = ReadJournal(zeros);
    EXPECT_EQ(zeroTail.State, JournalState::TornTail);
    EXPECT_EQ(zeroTail.Entries.size(), whole.Entries.size());
    EXPECT_EQ(zeroTail.ValidLength, bytes.size());
}

TEST(JournalReader, ABadEntryInTheMiddleIsDamageAndReadingStopsThere)
{
    test::TempDir dir("journal");
    std::vector<std::uint8_t> bytes = journalOfEveryKind(dir);
    // The third entry: skip the header and two entries by their lengths.
    std::size_t offset = JournalHeaderSize;
    // Each entry takes the length stored in its first four bytes plus 12 more bytes, so two steps
    // land on the start of the third entry.
    for (int i = 0; i < 2; ++i)
        offset += loadU32(bytes.data() + offset) + 12;
    std::vector<std::uint8_t> flipped = bytes;
    // A bit inside the third entry is flipped, so its CRC fails. Reading stops after two entries,
    // and the valid length is where the third entry starts.
    flipped[offset + 20] ^= 0x40;
    JournalContents read = ReadJournal(flipped);
    EXPECT_EQ(read.State, JournalState::Damaged);
    EXPECT_EQ(read.Entries.size(), 2u);
    EXPECT_EQ(read.ValidLength, offset);
    EXPECT_NE(read.Problem.find("CRC"), std::string::npos) << read.Problem;

    // A length damaged upwards but within the file's bytes left would look cut
    // off; the whole entries after it show it is damage.
    std::vector<std::uint8_t> longer = bytes;
    // The length becomes the size of the whole file; the reader still reports damage and keeps the
    // first two entries.
    storeU32(longer.data() + offset, static_cast<std::uint32_t>(bytes.size()));
    JournalContents longerRead = ReadJournal(longer);
    EXPECT_EQ(longerRead.State, JournalState::Damaged) << longerRead.Problem;
    EXPECT_EQ(longerRead.Entries.size(), 2u);

    // A length far above the sane maximum, with bytes after it.
    std::vector<std::uint8_t> huge = bytes;
    // The reader is called twice: once for the state and once for the entry count.
    storeU32(huge.data() + offset, 0xFFFFFFF0u);
    EXPECT_EQ(ReadJournal(huge).State, JournalState::Damaged);
    EXPECT_EQ(ReadJournal(huge).Entries.size(), 2u);
}

TEST(JournalReader, ASequenceNumberOutOfTurnIsDamage)
{
    // The header identity {1, 2} plays no part here; only the sequence numbers 1, 2, 4, 5 matter.
    // The 4 follows 2, so reading stops after two entries and the problem names 4.
    std::vector<std::uint8_t> bytes = EncodeJournalHeader({1, 2});
    auto append = [&](std::uint32_t sequence) {
        std::vector<std::uint8_t> entry = EncodeJournalEntry(sequence, JournalEntry::NoteDeleted("K1XX"));
        bytes.insert(bytes.end(), entry.begin(), entry.end());
    };
    append(1);
    append(2);
    append(4);
    append(5);
    JournalContents read = ReadJournal(bytes);
    EXPECT_EQ(read.State, JournalState::Damaged);
    EXPECT_EQ(read.Entries.size(), 2u);
    EXPECT_NE(read.Problem.find("sequence number 4"), std::string::npos) << read.Problem;
}

TEST(JournalReader, NoHeaderWhenTooShortOrNotAJournal)
{
    std::vector<std::uint8_t> header = EncodeJournalHeader({123, 456});
    // One byte short of a header is NoHeader, while a header with no entries is a Complete, empty
    // journal that gives its identity back.
    EXPECT_EQ(ReadJournal(std::span(header).first(JournalHeaderSize - 1)).State, JournalState::NoHeader);
    JournalContents empty = ReadJournal(header);
    EXPECT_EQ(empty.State, JournalState::Complete);
    EXPECT_EQ(empty.Identity, (JournalIdentity{123, 456}));
    // One changed bit in byte 10 makes the header unreadable, and so does an empty input.
    header[10] ^= 1;
    EXPECT_EQ(ReadJournal(header).State, JournalState::NoHeader);
    EXPECT_EQ(ReadJournal({}).State, JournalState::NoHeader);
}

TEST(JournalIdentity, AJournalNoLongerMatchesALogFileRewrittenSinceItStarted)
{
    test::TempDir dir("journal");
    std::string logFile = dir.file("LOG.VLL");
    // "the saved log" is 13 bytes, the size the identity records.
    test::WriteFile(logFile, "the saved log");
    JournalWriter writer;
    writer.Open(JournalFileName(logFile), LogFileIdentity(logFile));
    writer.Append(JournalEntry::NoteSet("K1XX", "Bob"));
    JournalContents read = ReadJournalFile(dir.file("LOG.VLJ"));
    EXPECT_EQ(read.Identity.Size, 13u);
    EXPECT_TRUE(JournalMatchesLog(read.Identity, logFile));

    // Another program writes a file of the same size: the time tells it apart.
    struct timespec times[2] = {{0, UTIME_OMIT}, {1000, 0}};
    test::WriteFile(logFile, "another log!!");
    ::utimensat(AT_FDCWD, logFile.c_str(), times, 0);
    EXPECT_FALSE(JournalMatchesLog(read.Identity, logFile));
    ::unlink(logFile.c_str());
    // A log file that no longer exists does not match either.
    EXPECT_FALSE(JournalMatchesLog(read.Identity, logFile));

    // Reset takes the identity of the now-missing file, starts the journal with no entries, and
    // that identity matches the missing file.
    writer.Reset(LogFileIdentity(logFile));
    JournalContents reset = ReadJournalFile(dir.file("LOG.VLJ"));
    EXPECT_TRUE(reset.Entries.empty());
    EXPECT_TRUE(JournalMatchesLog(reset.Identity, logFile));
    writer.Remove();
    // After Remove, reading the journal's path gives no bytes.
    EXPECT_TRUE(test::ReadFile(dir.file("LOG.VLJ")).empty());
}

TEST(JournalWriter, FailuresThrowAndLeaveTheWholeEntriesReadable)
{
    test::TempDir dir("journal");
    JournalWriter closed;
    // An Append on a writer that was never opened throws.
    EXPECT_THROW(closed.Append(JournalEntry::NoteDeleted("K1XX")), EFileError);

    // A file-size limit in a child: the entry that does not fit throws, the file
    // is cut back to the entries before it and appending goes on after it.
    std::string file = dir.file("LOG.VLJ");
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // With SIGXFSZ ignored, a write beyond the limit fails instead of killing the child.
        std::signal(SIGXFSZ, SIG_IGN);
        JournalWriter writer;
        writer.Open(file, {});
        writer.Append(JournalEntry::NoteSet("K1XX", "Bob"));
        rlimit limit{4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        // Forty replaced pairs make an entry too big for the 4096-byte limit. The next small entry
        // must still append, and the exit code is 0 only if the big one threw.
        std::vector<std::pair<TQsoRec, TQsoRec>> many(40, {test::QsoBuilder("K1XX").build(), TQsoRec{}});
        bool threw = false;
        try {
            writer.Append(JournalEntry::BulkChange(many));
        } catch (const EFileError &) {
            threw = true;
        }
        writer.Append(JournalEntry::NoteDeleted("K1XX"));
        ::_exit(threw ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the append beyond the size limit did not throw";
    // The file read back holds NoteSet and NoteDeleted, with nothing of the failed entry between
    // them.
    JournalContents read = ReadJournalFile(file);
    EXPECT_EQ(read.State, JournalState::Complete) << read.Problem;
    ASSERT_EQ(read.Entries.size(), 2u);
    EXPECT_EQ(read.Entries[1].Kind, JournalKind::NoteDeleted);

    // A folder the journal cannot be made in (root may write anyway: not checked then).
    if (::geteuid() != 0) {
        std::string locked = dir.file("locked");
        ::mkdir(locked.c_str(), 0555);
        JournalWriter writer;
        EXPECT_THROW(writer.Open(locked + "/LOG.VLJ", {}), EFileError);
        EXPECT_FALSE(writer.IsOpen());
    }
}

} // namespace
} // namespace vellum
