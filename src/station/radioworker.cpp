#include "radioworker.h"

#include <memory>

namespace vellum {

RadioWorker::RadioWorker(const ThreadStarter &start)
{
    if (start) {
        m_join = start([this] { run(); });
        return;
    }
    auto thread = std::make_shared<std::thread>([this] { run(); });
    m_join = [thread] { thread->join(); };
}

RadioWorker::~RadioWorker() { Finish(); }

void RadioWorker::Queue(std::function<void()> job)
{
    {
        std::lock_guard lock(m_mutex);
        if (m_finishing)
            return;
        m_jobs.push_back(std::move(job));
    }
    m_wake.notify_one();
}

void RadioWorker::Finish(std::function<void()> last)
{
    {
        std::lock_guard lock(m_mutex);
        if (m_finishing)
            return;
        m_finishing = true;
        m_jobs.clear();
        if (last)
            m_jobs.push_back(std::move(last));
    }
    m_wake.notify_one();
    if (m_join)
        m_join();
    m_join = nullptr;
}

void RadioWorker::run()
{
    while (true) {
        std::function<void()> job;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_finishing || !m_jobs.empty(); });
            if (m_jobs.empty())
                return;
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        job();
    }
}

void RadioMailbox::SetWake(std::function<void()> wake)
{
    std::lock_guard lock(m_mutex);
    m_wake = std::move(wake);
}

void RadioMailbox::Post(std::function<void()> function)
{
    std::function<void()> wake;
    {
        std::lock_guard lock(m_mutex);
        m_waiting.push_back(std::move(function));
        wake = m_wake;
    }
    if (wake)
        wake();
}

bool RadioMailbox::Deliver()
{
    std::deque<std::function<void()>> arrived;
    {
        std::lock_guard lock(m_mutex);
        arrived.swap(m_waiting);
    }
    for (std::function<void()> &function : arrived)
        function();
    return !arrived.empty();
}

void RadioMailbox::Clear()
{
    std::lock_guard lock(m_mutex);
    m_waiting.clear();
}

} // namespace vellum
