#include "online/outbox.h"

#include "logstore/fileio.h"
#include "online/tests/outboxtesting.h"
#include "testsupport/tempdir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

namespace vellum {
namespace {

using test::AddOf;
using test::KeyOf;
using test::RecordOf;

class OutboxTest : public ::testing::Test {
protected:
    test::TempDir dir{"outbox"};
    std::string file = OutboxFileName(dir.file("QQ0QQ.VLL"), OnlineService::ClubLog);
};

TEST_F(OutboxTest, FileNameIsBesideTheLog)
{
    EXPECT_EQ(OutboxFileName("/p/SAVE/QQ0QQ.VLL", OnlineService::Qrz), "/p/SAVE/QQ0QQ.qrz.outbox");
    EXPECT_EQ(OutboxFileName("LOG", OnlineService::Wavelog), "LOG.wavelog.outbox");
}

TEST_F(OutboxTest, QueuedEntriesComeBackWithEverythingAfterReopening)
{
    {
        Outbox outbox(file, OnlineService::ClubLog);
        ASSERT_EQ(outbox.Enqueue(AddOf(1), 1000), 1u);
        // Bytes that a line-based file must carry through: tabs, line ends, backslashes, cp1252.
        OutboxRequest odd{OutboxAction::Add, KeyOf(2), {}, "<COMMENT:9>a\tb\nc\\d\xe9 <EOR>"};
        ASSERT_EQ(outbox.Enqueue(odd, 1001), 2u);
        ASSERT_EQ(outbox.Enqueue({OutboxAction::Change, KeyOf(3, "40M"), KeyOf(3), RecordOf(3)}, 1002), 3u);
    }
    Outbox reopened(file, OnlineService::ClubLog);
    EXPECT_TRUE(reopened.Recovered().empty());
    auto entries = reopened.Entries();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].record, RecordOf(1));
    EXPECT_EQ(entries[0].key, KeyOf(1));
    EXPECT_EQ(entries[0].queuedAt, 1000);
    EXPECT_EQ(entries[1].record, "<COMMENT:9>a\tb\nc\\d\xe9 <EOR>");
    EXPECT_EQ(entries[2].action, OutboxAction::Change);
    EXPECT_EQ(entries[2].key, KeyOf(3, "40M"));
    EXPECT_EQ(entries[2].previousKey, KeyOf(3));
    EXPECT_EQ(reopened.Counts().queued, 3u);
    // New entries never take an id given before.
    EXPECT_EQ(reopened.Enqueue(AddOf(4), 1003), 4u);
}

TEST_F(OutboxTest, RefusesAnotherServicesOutboxAndOtherFilesWithoutTouchingThem)
{
    {
        Outbox outbox(file, OnlineService::ClubLog);
    }
    EXPECT_THROW(Outbox(file, OnlineService::Qrz), EFileError);
    std::string other = dir.file("notes.txt");
    test::WriteFile(other, std::string_view("my notes\n"));
    EXPECT_THROW(Outbox(other, OnlineService::Qrz), EFileError);
    auto bytes = test::ReadFile(other);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "my notes\n");
    // An empty file holds nothing to lose: it becomes an outbox.
    std::string empty = dir.file("empty.qrz.outbox");
    test::WriteFile(empty, std::string_view());
    Outbox(empty, OnlineService::Qrz).Enqueue(AddOf(1), 0);
    EXPECT_EQ(Outbox(empty, OnlineService::Qrz).Counts().queued, 1u);
}

TEST_F(OutboxTest, OneOutboxIsOpenOnceAtATime)
{
    auto first = std::make_unique<Outbox>(file, OnlineService::ClubLog);
    first->Enqueue(AddOf(1), 0);
    try {
        Outbox second(file, OnlineService::ClubLog);
        ADD_FAILURE() << "a second writer opened the outbox";
    } catch (const EFileError &error) {
        EXPECT_NE(std::string(error.what()).find("in use"), std::string::npos) << error.what();
    }
    first.reset();
    Outbox second(file, OnlineService::ClubLog);
    EXPECT_EQ(second.Counts().queued, 1u);
}

TEST_F(OutboxTest, RetryDelaysGrowFromOneMinuteToOneHour)
{
    EXPECT_EQ(OutboxRetryDelay(1), 60);
    EXPECT_EQ(OutboxRetryDelay(2), 120);
    EXPECT_EQ(OutboxRetryDelay(3), 240);
    EXPECT_EQ(OutboxRetryDelay(6), 1920);
    EXPECT_EQ(OutboxRetryDelay(7), 3600);
    EXPECT_EQ(OutboxRetryDelay(1000), 3600);

    std::uint64_t id = 0;
    OutboxTime now = 0;
    {
        Outbox outbox(file, OnlineService::ClubLog);
        id = *outbox.Enqueue(AddOf(1), 0);
        for (int attempt = 1; attempt <= 3; ++attempt) {
            const OutboxEntry *due = outbox.NextDue(now);
            ASSERT_NE(due, nullptr) << attempt;
            outbox.MarkSending(id);
            EXPECT_EQ(outbox.NextDue(now), nullptr) << "an entry being sent is not handed out twice";
            outbox.MarkFailed(id, "no network", OutboxFailure::Temporary, now);
            EXPECT_EQ(outbox.NextDue(now + OutboxRetryDelay(attempt) - 1), nullptr);
            now += OutboxRetryDelay(attempt);
            EXPECT_EQ(outbox.NextAttemptTime(), now);
        }
    }
    Outbox reopened(file, OnlineService::ClubLog);
    const OutboxEntry *entry = reopened.Find(id);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->attempts, 3);
    EXPECT_EQ(entry->nextAttempt, now);
    EXPECT_EQ(entry->lastError, "no network");
    EXPECT_EQ(entry->state, OutboxState::Queued);
}

TEST_F(OutboxTest, SentAndPermanentFailuresAreCountedAndRetryQueuesTheFailedAgain)
{
    {
        Outbox outbox(file, OnlineService::ClubLog);
        for (int n = 1; n <= 4; ++n)
            outbox.Enqueue(AddOf(n), 0);
        outbox.MarkSending(1);
        outbox.MarkSent(1, 50);
        outbox.MarkSending(2); // the service answers "duplicate": counts as sent
        outbox.MarkSent(2, 51);
        outbox.MarkSending(3);
        outbox.MarkFailed(3, "invalid callsign", OutboxFailure::Permanent, 52);
    }
    {
        Outbox outbox(file, OnlineService::ClubLog);
        OutboxCounts counts = outbox.Counts();
        EXPECT_EQ(counts.sent, 2u);
        EXPECT_EQ(counts.failed, 1u);
        EXPECT_EQ(counts.queued, 1u);
        EXPECT_EQ(outbox.Find(1)->sentAt, 50);
        EXPECT_EQ(outbox.Find(3)->lastError, "invalid callsign");
        ASSERT_NE(outbox.NextDue(1000), nullptr);
        EXPECT_EQ(outbox.NextDue(1000)->id, 4u) << "sent and failed entries are not handed out";

        EXPECT_EQ(outbox.Retry(), 1u);
    }
    Outbox reopened(file, OnlineService::ClubLog);
    EXPECT_EQ(reopened.Counts().failed, 0u);
    EXPECT_EQ(reopened.Counts().queued, 2u);
    EXPECT_EQ(reopened.Find(3)->state, OutboxState::Queued);
    EXPECT_EQ(reopened.Find(3)->attempts, 0);
}

TEST_F(OutboxTest, AnEntryBeingSentWhenTheProgramEndedIsQueuedAgain)
{
    {
        Outbox outbox(file, OnlineService::ClubLog);
        outbox.Enqueue(AddOf(1), 0);
        outbox.MarkSending(1);
    }
    Outbox reopened(file, OnlineService::ClubLog);
    ASSERT_NE(reopened.NextDue(0), nullptr);
    EXPECT_EQ(reopened.NextDue(0)->id, 1u);
    EXPECT_TRUE(reopened.NextDue(0)->handedOver);
}

TEST_F(OutboxTest, ADeleteCancelsAnAddTheServiceNeverSaw)
{
    {
        Outbox outbox(file, OnlineService::ClubLog);
        outbox.Enqueue(AddOf(1), 0);
        outbox.Enqueue(AddOf(2), 0);
        EXPECT_EQ(outbox.Enqueue({OutboxAction::Delete, KeyOf(1), {}, RecordOf(1)}, 1), std::nullopt);
        EXPECT_EQ(outbox.Counts().queued, 1u);
    }
    Outbox reopened(file, OnlineService::ClubLog);
    ASSERT_EQ(reopened.Entries().size(), 1u);
    EXPECT_EQ(reopened.Entries()[0].key, KeyOf(2));
}

TEST_F(OutboxTest, ADeleteAfterAnAddThatWasHandedOverIsSentAfterIt)
{
    Outbox outbox(file, OnlineService::ClubLog);
    outbox.Enqueue(AddOf(1), 0);
    outbox.MarkSending(1);
    outbox.MarkFailed(1, "timeout", OutboxFailure::Temporary, 0); // the service may have it
    auto deleted = outbox.Enqueue({OutboxAction::Delete, KeyOf(1), {}, RecordOf(1)}, 1);
    ASSERT_TRUE(deleted.has_value());
    outbox.Enqueue(AddOf(2), 1);
    // The delete waits for the add; another QSO's entry does not.
    EXPECT_EQ(outbox.NextDue(10)->id, 3u);
    EXPECT_EQ(outbox.NextDue(60)->id, 1u);
    outbox.MarkSending(1);
    outbox.MarkSent(1, 60);
    EXPECT_EQ(outbox.NextDue(60)->id, *deleted);
}

TEST_F(OutboxTest, AChangeOfAnUnsentAddBecomesAnAddOfTheQsoAsItIsNow)
{
    {
        Outbox outbox(file, OnlineService::ClubLog);
        outbox.Enqueue(AddOf(1), 0);
        outbox.Enqueue({OutboxAction::Change, KeyOf(1, "40M"), KeyOf(1), "<CALL:5>K1AA <BAND:3>40M <EOR>"}, 1);
    }
    Outbox reopened(file, OnlineService::ClubLog);
    auto entries = reopened.Entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].action, OutboxAction::Add);
    EXPECT_EQ(entries[0].key, KeyOf(1, "40M"));
    EXPECT_TRUE(entries[0].previousKey.empty());
    EXPECT_EQ(entries[0].record, "<CALL:5>K1AA <BAND:3>40M <EOR>");
}

TEST_F(OutboxTest, AChangeWaitsForTheEntriesOfTheQsoItChanges)
{
    Outbox outbox(file, OnlineService::ClubLog);
    outbox.Enqueue(AddOf(1), 0);
    outbox.MarkSending(1); // handed over: the change cannot replace it
    outbox.MarkFailed(1, "server error 500", OutboxFailure::Temporary, 0);
    outbox.Enqueue({OutboxAction::Change, KeyOf(1, "40M"), KeyOf(1), RecordOf(1)}, 0);
    outbox.Enqueue({OutboxAction::Delete, KeyOf(1, "40M"), {}, RecordOf(1)}, 0);
    EXPECT_EQ(outbox.NextDue(30), nullptr);
    EXPECT_EQ(outbox.NextDue(60)->id, 1u);
    outbox.MarkSending(1);
    outbox.MarkSent(1, 60);
    EXPECT_EQ(outbox.NextDue(60)->id, 2u);
    outbox.MarkSending(2);
    EXPECT_EQ(outbox.NextDue(60), nullptr) << "the delete waits for the change";
}

TEST_F(OutboxTest, CompactionKeepsWhatIsPendingAndCountsTheSentItDrops)
{
    constexpr int total = 3000;
    std::string qrzFile = OutboxFileName(dir.file("QQ0QQ.VLL"), OnlineService::Qrz);
    {
        Outbox outbox(qrzFile, OnlineService::Qrz);
        for (int n = 1; n <= total; ++n) {
            auto id = outbox.Enqueue(AddOf(n), n);
            if (n % 3 != 0) {
                outbox.MarkSending(*id);
                outbox.MarkSent(*id, n);
            }
        }
    }
    auto bytes = test::ReadFile(qrzFile);
    EXPECT_LT(std::count(bytes.begin(), bytes.end(), '\n'), 3 * total) << "the file was compacted";
    OutboxCounts counts;
    {
        Outbox outbox(qrzFile, OnlineService::Qrz);
        counts = outbox.Counts();
        EXPECT_EQ(counts.queued, static_cast<std::size_t>(total / 3));
        EXPECT_EQ(counts.sent, static_cast<std::size_t>(total - total / 3));
        EXPECT_LT(outbox.Entries().size(), static_cast<std::size_t>(total)) << "older sent entries were dropped";
        outbox.Compact();
        EXPECT_EQ(outbox.Entries().size(), total / 3 + Outbox::KeptSentEntries);
        for (int n = 3; n <= total; n += 3)
            ASSERT_NE(outbox.Find(static_cast<std::uint64_t>(n)), nullptr) << n;
        EXPECT_EQ(outbox.Find(total - 1)->state, OutboxState::Sent) << "the newest sent entries are kept";
        EXPECT_EQ(outbox.Enqueue(AddOf(total + 1), 0), static_cast<std::uint64_t>(total + 1));
    }
    Outbox reopened(qrzFile, OnlineService::Qrz);
    EXPECT_EQ(reopened.Counts().sent, counts.sent);
    EXPECT_EQ(reopened.Counts().queued, counts.queued + 1);
}

TEST_F(OutboxTest, ATornLastLineIsDroppedReportedAndTheFileWrittenWholeAgain)
{
    {
        Outbox outbox(file, OnlineService::ClubLog);
        outbox.Enqueue(AddOf(1), 0);
        outbox.Enqueue(AddOf(2), 0);
    }
    auto bytes = test::ReadFile(file);
    bytes.resize(bytes.size() - 7);
    test::WriteFile(file, bytes);
    {
        Outbox outbox(file, OnlineService::ClubLog);
        EXPECT_NE(outbox.Recovered().find("a cut-off last line dropped"), std::string::npos) << outbox.Recovered();
        EXPECT_EQ(outbox.Entries().size(), 1u);
        outbox.Enqueue(AddOf(3), 0);
    }
    Outbox reopened(file, OnlineService::ClubLog);
    EXPECT_TRUE(reopened.Recovered().empty()) << "the next entry did not join the torn line";
    ASSERT_EQ(reopened.Entries().size(), 2u);
    EXPECT_EQ(reopened.Entries()[1].key, KeyOf(3));
}

} // namespace
} // namespace vellum
