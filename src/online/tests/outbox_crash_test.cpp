// An outbox killed with SIGKILL while entries are queued, handed over, failed
// and compacted: every entry whose Enqueue returned before the kill is there
// once after reopening, and nothing else but the one being queued at the kill.
// VELLUM_CRASH_POINTS sets how many kills.

#include "online/outbox.h"
#include "online/tests/outboxtesting.h"
#include "testsupport/tempdir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>
#include <sys/wait.h>
#include <unistd.h>

namespace vellum {
namespace {

/// The child: queues QSOs from first on and writes each one's number to the
/// pipe once Enqueue returned; hands some over, fails some, compacts now and then.
[[noreturn]] void runQueueing(const std::string &file, int first, int pipe)
{
    Outbox outbox(file, OnlineService::ClubLog);
    for (int n = first;; ++n) {
        std::uint64_t id = *outbox.Enqueue(test::AddOf(n), n);
        if (write(pipe, &n, sizeof n) != sizeof n)
            _exit(2);
        if (n % 5 == 0)
            outbox.MarkSending(id);
        if (n % 10 == 0)
            outbox.MarkFailed(id, "no network", OutboxFailure::Temporary, n);
        if (n % 97 == 0)
            outbox.Compact();
    }
}

/// Takes in the QSO numbers the child acknowledged until count came or the pipe ended.
void takeAcks(int pipe, int count, std::set<int> &acked)
{
    std::vector<int> numbers(static_cast<std::size_t>(count));
    std::size_t bytes = 0;
    const std::size_t wanted = numbers.size() * sizeof(int);
    while (bytes < wanted) {
        ssize_t got = read(pipe, reinterpret_cast<char *>(numbers.data()) + bytes, wanted - bytes);
        if (got <= 0)
            break;
        bytes += static_cast<std::size_t>(got);
    }
    acked.insert(numbers.begin(), numbers.begin() + static_cast<std::ptrdiff_t>(bytes / sizeof(int)));
}

/// The QSO number of an entry, from its call "K<n>AA".
int numberOf(const OutboxEntry &entry) { return std::atoi(entry.key.call.c_str() + 1); }

TEST(OutboxCrashTest, EveryAcknowledgedEntryIsThereOnceAfterAKill)
{
    test::TempDir dir{"outbox-crash"};
    std::string file = OutboxFileName(dir.file("QQ0QQ.VLL"), OnlineService::ClubLog);
    const char *points = std::getenv("VELLUM_CRASH_POINTS");
    int kills = points ? std::max(1, std::atoi(points)) : 10;
    std::mt19937 random(20260314);
    std::set<int> acked;
    int next = 1;
    for (int round = 0; round < kills; ++round) {
        int pipes[2];
        ASSERT_EQ(pipe(pipes), 0);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(pipes[0]);
            runQueueing(file, next, pipes[1]);
        }
        close(pipes[1]);
        takeAcks(pipes[0], 1 + static_cast<int>(random() % 250), acked);
        usleep(static_cast<useconds_t>(random() % 3000));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        // Acknowledgements already in the pipe belong to entries that were queued.
        takeAcks(pipes[0], 1 << 20, acked);
        close(pipes[0]);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended by itself in round " << round;

        Outbox outbox(file, OnlineService::ClubLog);
        std::map<int, int> seen;
        for (const OutboxEntry &entry : outbox.Entries()) {
            int n = numberOf(entry);
            ++seen[n];
            EXPECT_EQ(entry.record, test::RecordOf(n)) << "round " << round;
            EXPECT_NE(entry.state, OutboxState::Sending);
        }
        for (int n : acked)
            EXPECT_EQ(seen[n], 1) << "QSO " << n << " after round " << round;
        int lastAcked = *acked.rbegin();
        for (const auto &[n, times] : seen) {
            EXPECT_EQ(times, 1) << "QSO " << n;
            EXPECT_TRUE(acked.contains(n) || n == lastAcked + 1) << "QSO " << n << " was never queued";
        }
        // The one queued at the kill (written but not acknowledged) counts from now on.
        if (seen.contains(lastAcked + 1))
            acked.insert(lastAcked + 1);
        next = *acked.rbegin() + 1;
        ASSERT_FALSE(HasFailure()) << "round " << round;
    }
}

} // namespace
} // namespace vellum
