// The outbox file read from any bytes: cut at every length, with bytes changed
// at random, or random bytes altogether. The reader never fails; what it gives
// is always a part of what was written, and it says what it dropped.

#include "online/outbox.h"
#include "online/outboxfile.h"

#include "logstore/fileio.h"
#include "online/tests/outboxtesting.h"
#include "testsupport/tempdir.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace vellum {
namespace {

/// An outbox file of every kind of line: queued, sending, sent, failed, retried, cancelled.
std::string writtenOutbox(const test::TempDir &dir)
{
    std::string file = OutboxFileName(dir.file("QQ0QQ.VLL"), OnlineService::Wavelog);
    Outbox outbox(file, OnlineService::Wavelog);
    for (int n = 1; n <= 12; ++n)
        outbox.Enqueue(test::AddOf(n), n);
    outbox.MarkSending(1);
    outbox.MarkSent(1, 20);
    outbox.MarkSending(2);
    outbox.MarkFailed(2, "HTTP 500\tInternal\nerror", OutboxFailure::Permanent, 21);
    outbox.MarkSending(3);
    outbox.MarkFailed(3, "timeout", OutboxFailure::Temporary, 22);
    outbox.Retry();
    outbox.Enqueue({OutboxAction::Delete, test::KeyOf(4), {}, test::RecordOf(4)}, 23);
    outbox.Enqueue({OutboxAction::Change, test::KeyOf(5, "40M"), test::KeyOf(6), test::RecordOf(5)}, 24);
    auto bytes = test::ReadFile(file);
    return std::string(bytes.begin(), bytes.end());
}

/// Every entry the text ever queued: its Q lines read without the cancel lines.
OutboxContents everQueued(const std::string &text)
{
    std::string kept;
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find('\n', start);
        std::string line = text.substr(start, end == std::string::npos ? end : end - start + 1);
        if (!line.starts_with("X\t"))
            kept += line;
        start = end == std::string::npos ? text.size() : end + 1;
    }
    return ReadOutboxText(kept);
}

/// Every entry read is one that was queued, with its key and record unchanged.
void expectPartOf(const OutboxContents &read, const OutboxContents &written, const std::string &context)
{
    for (const auto &[id, entry] : read.entries) {
        auto original = written.entries.find(id);
        ASSERT_NE(original, written.entries.end()) << context << ": entry " << id << " was never written";
        EXPECT_EQ(entry.key, original->second.key) << context;
        EXPECT_EQ(entry.previousKey, original->second.previousKey) << context;
        EXPECT_EQ(entry.record, original->second.record) << context;
        EXPECT_EQ(entry.action, original->second.action) << context;
    }
}

TEST(OutboxFileTest, AFileCutAtAnyLengthGivesThePartBeforeTheCut)
{
    test::TempDir dir{"outbox-file"};
    std::string text = writtenOutbox(dir);
    OutboxContents written = ReadOutboxText(text);
    ASSERT_TRUE(written.isOutbox);
    ASSERT_TRUE(written.Clean());
    OutboxContents queued = everQueued(text);
    ASSERT_EQ(queued.entries.size(), 13u); // 12 adds and the add that replaced the add of 6
    EXPECT_EQ(written.serviceName, "wavelog");
    EXPECT_EQ(written.entries.size(), 11u); // the delete of 4 cancelled its add; the change of 6 replaced it
    EXPECT_EQ(written.entries.at(2).lastError, "HTTP 500\tInternal\nerror");
    std::size_t previousEntries = 0;
    for (std::size_t length = 0; length < text.size(); ++length) {
        OutboxContents read = ReadOutboxText(std::string_view(text).substr(0, length));
        std::string context = "cut at " + std::to_string(length);
        expectPartOf(read, queued, context);
        bool atLineEnd = length == 0 || text[length - 1] == '\n';
        EXPECT_EQ(read.tornTail, read.isOutbox && !atLineEnd) << context;
        EXPECT_EQ(read.damagedLines, 0u) << context;
        // Cancel lines take entries away; otherwise a longer file never holds fewer.
        if (read.entries.size() < previousEntries) {
            EXPECT_EQ(text.substr(text.rfind('\n', length - 2) + 1, 2), "X\t") << context;
        }
        previousEntries = read.entries.size();
    }
}

TEST(OutboxFileTest, ChangedBytesDropTheirLinesAndOpeningWritesTheFileAgain)
{
    test::TempDir dir{"outbox-file"};
    std::string text = writtenOutbox(dir);
    OutboxContents written = ReadOutboxText(text);
    OutboxContents queued = everQueued(text);
    std::string file = dir.file("damaged.wavelog.outbox");
    std::mt19937 random(52);
    for (int round = 0; round < 300; ++round) {
        std::string damaged = text;
        int changes = 1 + static_cast<int>(random() % 4);
        for (int i = 0; i < changes; ++i)
            damaged[random() % damaged.size()] = static_cast<char>(random() % 256);
        OutboxContents read = ReadOutboxText(damaged);
        std::string context = "round " + std::to_string(round);
        expectPartOf(read, queued, context);
        if (damaged != text && read.isOutbox) {
            EXPECT_TRUE(!read.Clean() || read.entries.size() == written.entries.size()) << context;
        }

        test::WriteFile(file, damaged);
        try {
            EXPECT_EQ(Outbox(file, OnlineService::Wavelog).Recovered().empty(), read.Clean()) << context;
            Outbox again(file, OnlineService::Wavelog);
            EXPECT_TRUE(again.Recovered().empty()) << context << ": the file was written whole again";
            EXPECT_EQ(again.Entries().size(), read.entries.size()) << context;
        } catch (const EFileError &error) {
            EXPECT_FALSE(read.isOutbox && read.serviceName == "wavelog") << context << ": " << error.what();
            auto left = test::ReadFile(file);
            EXPECT_EQ(std::string(left.begin(), left.end()), damaged) << "a file not read is left as it is";
        }
    }
}

TEST(OutboxFileTest, RandomBytesAreNoOutbox)
{
    std::mt19937 random(3);
    for (int round = 0; round < 500; ++round) {
        std::string bytes(random() % 400, '\0');
        for (char &c : bytes)
            c = static_cast<char>(random() % 256);
        if (round % 2)
            bytes = std::string(OutboxMagic) + "\t" + bytes; // a header's start, then garbage
        OutboxContents read = ReadOutboxText(bytes);
        EXPECT_FALSE(read.isOutbox) << round;
        EXPECT_TRUE(read.entries.empty()) << round;
    }
}

} // namespace
} // namespace vellum
