#pragma once
// The rules of the settings whose text has a form of its own: the station's own
// callsign and its home locator. The setup dialog, the INI merge and
// `vellum-cli config set` store them in one form and refuse the same values.

#include <optional>
#include <string>
#include <string_view>

namespace vellum {

/// A text setting's stored form and its check.
struct TextRule {
    /// The form stored of a typed text: blanks around removed, letter case as the setting keeps it.
    std::string (*stored)(std::string_view typed);
    /// Why a stored form is refused (one line); nothing when it is taken.
    std::optional<std::string> (*problem)(std::string_view stored);
};

/// The rule of the setting of that name (as "config show" and the setup dialog
/// name it: "Personal_Callsign", "Personal_grid"); null for a setting without one.
const TextRule *TextRuleOf(std::string_view setting);

/// The own callsign: upper case. Empty (no call set) is taken; otherwise 3 to 12
/// characters of A-Z, 0-9 and "/" with at least one letter and one digit, no "/"
/// first, last or twice in a row.
std::string OwnCallText(std::string_view typed);
std::optional<std::string> OwnCallProblem(std::string_view call);

/// The home locator: "JO62qm" (field letters upper case, subsquare letters lower
/// case). Empty is taken; otherwise a Maidenhead locator of 4, 6 or 8
/// characters: two letters A-R, two digits, two letters A-X, two digits (the
/// setting keeps the first 6).
std::string HomeLocatorText(std::string_view typed);
std::optional<std::string> HomeLocatorProblem(std::string_view grid);

} // namespace vellum
