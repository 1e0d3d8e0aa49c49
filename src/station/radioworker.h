#pragma once
// The thread a radio's transactions run on: jobs run one at a time in the order
// queued, so the thread that queues them never waits on the radio.

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace vellum {

/// Runs a body on a new thread and gives back what joins that thread.
using ThreadStarter = std::function<std::function<void()>(std::function<void()> body)>;

class RadioWorker {
public:
    /// The thread is a std::thread unless start makes another kind (channels made on a
    /// Qt thread: ChannelThreadStarter in channels.h).
    explicit RadioWorker(const ThreadStarter &start = {});
    ~RadioWorker();
    RadioWorker(const RadioWorker &) = delete;
    RadioWorker &operator=(const RadioWorker &) = delete;

    void Queue(std::function<void()> job);
    /// Drops the jobs still waiting, runs last after the job in progress, and ends the
    /// thread (joined before it returns). Nothing more is queued afterwards.
    void Finish(std::function<void()> last = {});

private:
    void run();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_jobs;
    bool m_finishing = false;
    std::function<void()> m_join;
};

/// Functions queued from another thread and run by the owner's thread when it is told
/// (wake) to deliver them: the radio thread's results reach the user-interface thread here.
class RadioMailbox {
public:
    /// wake is called (on the posting thread) whenever a function arrives.
    void SetWake(std::function<void()> wake);
    void Post(std::function<void()> function);
    /// Runs what arrived, in order; false when nothing had.
    bool Deliver();
    void Clear();

private:
    std::mutex m_mutex;
    std::deque<std::function<void()>> m_waiting;
    std::function<void()> m_wake;
};

} // namespace vellum
