#pragma once
// Environment variables set for one test and put back afterwards.

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace vellum::test {

/// Sets the named variables for its lifetime: each of names takes its value from
/// values, and is unset when values has none; the old values come back at the end.
class ScopedEnvironment {
public:
    using Values = std::map<std::string, std::string>;
    ScopedEnvironment(const std::vector<std::string> &names, const Values &values);
    ~ScopedEnvironment();
    ScopedEnvironment(const ScopedEnvironment &) = delete;
    ScopedEnvironment &operator=(const ScopedEnvironment &) = delete;

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
};

/// The locale variables (LC_ALL, LC_TIME, LC_MEASUREMENT, LANG) as values give them, the others unset.
class ScopedLocale : public ScopedEnvironment {
public:
    explicit ScopedLocale(const Values &values)
        : ScopedEnvironment({"LC_ALL", "LC_TIME", "LC_MEASUREMENT", "LANG"}, values)
    {
    }
};

} // namespace vellum::test
