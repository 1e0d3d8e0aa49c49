#include "testsupport/environment.h"

#include <cstdlib>

namespace vellum::test {

ScopedEnvironment::ScopedEnvironment(const std::vector<std::string> &names, const Values &values)
{
    for (const std::string &name : names) {
        const char *old = std::getenv(name.c_str());
        m_saved.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        const auto value = values.find(name);
        if (value == values.end())
            ::unsetenv(name.c_str());
        else
            ::setenv(name.c_str(), value->second.c_str(), 1);
    }
}

ScopedEnvironment::~ScopedEnvironment()
{
    for (const auto &[name, value] : m_saved) {
        if (value)
            ::setenv(name.c_str(), value->c_str(), 1);
        else
            ::unsetenv(name.c_str());
    }
}

} // namespace vellum::test
