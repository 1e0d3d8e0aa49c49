#pragma once
// How a change of the program's settings reaches those who follow it: worker
// threads read published copies of the record, subsystems are told after a
// change and read their typed settings again.

#include "config/configfile.h"

#include <functional>
#include <map>
#include <memory>

namespace vellum {

class SettingsChannel {
public:
    using Listener = std::function<void(const TConfigRecord &)>;

    /// Ends a listener's hearing when it goes (or on Stop); movable, not copyable.
    class Listening {
    public:
        Listening() = default;
        Listening(Listening &&other) noexcept;
        Listening &operator=(Listening &&other) noexcept;
        Listening(const Listening &) = delete;
        Listening &operator=(const Listening &) = delete;
        ~Listening() { Stop(); }
        void Stop();

    private:
        friend class SettingsChannel;
        Listening(SettingsChannel *channel, int id) : m_channel(channel), m_id(id) {}
        SettingsChannel *m_channel = nullptr;
        int m_id = 0;
    };

    explicit SettingsChannel(const TConfigRecord &record) : m_published(record) {}
    SettingsChannel(const SettingsChannel &) = delete;
    SettingsChannel &operator=(const SettingsChannel &) = delete;

    /// Makes a copy of record what the worker threads read from now on.
    void Publish(const TConfigRecord &record) { m_published.Publish(record); }
    /// Publish, then tell every listener (in the order they began to listen).
    void Changed(const TConfigRecord &record);
    /// The record as last published; safe from any thread.
    std::shared_ptr<const TConfigRecord> Snapshot() const { return m_published.Snapshot(); }
    /// Listener is told after every Changed until the result goes. The channel must
    /// outlive the result.
    [[nodiscard]] Listening Listen(Listener listener);

private:
    ConfigPublisher m_published;
    std::map<int, Listener> m_listeners;
    int m_nextId = 1;
};

} // namespace vellum
