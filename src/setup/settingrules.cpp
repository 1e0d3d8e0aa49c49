#include "setup/settingrules.h"

#include "config/configrecord.h"
#include "geo/bearing.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

namespace vellum {

namespace {

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    return text;
}

bool letter(char c) { return c >= 'A' && c <= 'Z'; }
bool digit(char c) { return c >= '0' && c <= '9'; }

constexpr std::size_t OwnCallCapacity = decltype(TConfigRecord::Personal_Callsign)::capacity;

const std::array<std::pair<std::string_view, TextRule>, 2> Rules = {{
    {"Personal_Callsign", {OwnCallText, OwnCallProblem}},
    {"Personal_grid", {HomeLocatorText, HomeLocatorProblem}},
}};

} // namespace

const TextRule *TextRuleOf(std::string_view setting)
{
    const auto at = std::find_if(Rules.begin(), Rules.end(), [&](const auto &rule) { return rule.first == setting; });
    return at != Rules.end() ? &at->second : nullptr;
}

std::string OwnCallText(std::string_view typed)
{
    std::string call(trimmed(typed));
    for (char &c : call)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return call;
}

std::optional<std::string> OwnCallProblem(std::string_view call)
{
    if (call.empty())
        return std::nullopt;
    const auto refused = [] {
        return std::optional<std::string>("a callsign is 3 to " + std::to_string(OwnCallCapacity) +
                                          " letters and digits (with at least one of each), parts joined by \"/\"");
    };
    if (call.size() < 3 || call.size() > OwnCallCapacity || call.front() == '/' || call.back() == '/' ||
        call.find("//") != std::string_view::npos)
        return refused();
    if (!std::all_of(call.begin(), call.end(), [](char c) { return letter(c) || digit(c) || c == '/'; }))
        return refused();
    if (std::none_of(call.begin(), call.end(), letter) || std::none_of(call.begin(), call.end(), digit))
        return refused();
    return std::nullopt;
}

std::string HomeLocatorText(std::string_view typed) { return FormatGrid(trimmed(typed)); }

std::optional<std::string> HomeLocatorProblem(std::string_view grid)
{
    if (grid.empty())
        return std::nullopt;
    const bool extended = grid.size() == 8 && digit(grid[6]) && digit(grid[7]);
    if ((grid.size() == 4 || grid.size() == 6 || extended) &&
        ValidGrid(grid.substr(0, std::min<std::size_t>(grid.size(), 6))))
        return std::nullopt;
    return "a grid locator is 4, 6 or 8 characters: two letters A-R, two digits, two letters A-X, two digits (JO62qm)";
}

} // namespace vellum
