#pragma once
// The services of the run, found by the interface they offer: the radio, the CW
// keyer, the spot list. A subsystem that owns one provides it while it runs and
// withdraws it before it goes; whoever needs it asks by type each time (a
// service may come and go while the program runs), never by a window's name.

#include <typeindex>
#include <unordered_map>

namespace vellum {

class ServiceRegistry {
public:
    template <class Interface>
    void Provide(Interface *service)
    {
        m_services[std::type_index(typeid(Interface))] = service;
    }
    /// Withdraws service; a different one provided since stays.
    template <class Interface>
    void Withdraw(const Interface *service)
    {
        auto found = m_services.find(std::type_index(typeid(Interface)));
        if (found != m_services.end() && found->second == service)
            m_services.erase(found);
    }
    /// The service offering Interface; null when none runs.
    template <class Interface>
    Interface *Find() const
    {
        auto found = m_services.find(std::type_index(typeid(Interface)));
        return found == m_services.end() ? nullptr : static_cast<Interface *>(found->second);
    }

private:
    std::unordered_map<std::type_index, void *> m_services;
};

} // namespace vellum
