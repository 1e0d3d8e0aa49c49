#include "config/settingschannel.h"

#include <utility>
#include <vector>

namespace vellum {

SettingsChannel::Listening::Listening(Listening &&other) noexcept
    : m_channel(std::exchange(other.m_channel, nullptr)), m_id(other.m_id)
{
}

SettingsChannel::Listening &SettingsChannel::Listening::operator=(Listening &&other) noexcept
{
    if (this != &other) {
        Stop();
        m_channel = std::exchange(other.m_channel, nullptr);
        m_id = other.m_id;
    }
    return *this;
}

void SettingsChannel::Listening::Stop()
{
    if (m_channel)
        m_channel->m_listeners.erase(m_id);
    m_channel = nullptr;
}

void SettingsChannel::Changed(const TConfigRecord &record)
{
    Publish(record);
    // A listener may stop listening (its own or another's) while being told.
    std::vector<int> ids;
    for (const auto &[id, listener] : m_listeners)
        ids.push_back(id);
    for (int id : ids) {
        auto found = m_listeners.find(id);
        if (found != m_listeners.end()) {
            Listener listener = found->second;
            listener(record);
        }
    }
}

SettingsChannel::Listening SettingsChannel::Listen(Listener listener)
{
    const int id = m_nextId++;
    m_listeners.emplace(id, std::move(listener));
    return Listening(this, id);
}

} // namespace vellum
