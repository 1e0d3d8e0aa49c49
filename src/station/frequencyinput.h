#pragma once
// A frequency as the user types it in kHz: a point or a decimal comma as the
// decimal mark, commas as thousands separators where they group digits by three.

#include <optional>
#include <string_view>

namespace vellum {

/// The kHz of a typed frequency: "7030", "7030.5", "7030,5" (a decimal comma),
/// "7,030" and "14,074.5" (thousands: one to three digits, then groups of three
/// after each comma). Blanks around it are ignored. Nothing for any other text,
/// and for a number that no band holds.
std::optional<double> ParseTypedKiloHertz(std::string_view text);

} // namespace vellum
