#pragma once
// The companion and tool windows of the QSO window by the numbers the program
// keeps them under, and the WindowPos record of the configuration each keeps its
// place and its open flag in.

#include "config/configrecord.h"

#include <array>
#include <cstddef>

namespace vellum {

/// The companion and tool windows. The numbers are fixed: the configuration
/// stores whether each was open through them (CompanionPosition).
enum class CompanionId : int {
    Country = 0,
    Zone = 1,
    State = 2,
    Iota = 3,
    SameCall = 4,
    Logbook = 5,
    External = 6,
    Sun = 7,
    Grid = 8,
    MasterCalls = 9,
    World = 10,
    Wpx = 11,
    Psk31 = 12,
    County = 13,
};
inline constexpr int CompanionCount = 14;

/// The WindowPos record of the configuration a companion window keeps its place in.
constexpr int CompanionPosition(CompanionId id)
{
    constexpr std::array<int, CompanionCount> positions = {
        WindowIndex::CTY,   WindowIndex::ZONE, WindowIndex::STATE, WindowIndex::IOTA, WindowIndex::CALL,
        WindowIndex::LOGB,  WindowIndex::EXT,  WindowIndex::SUN,   WindowIndex::GRID, WindowIndex::MASTR,
        WindowIndex::WORLD, WindowIndex::WPX,  WindowIndex::PSK31, WindowIndex::CNTY};
    return positions[static_cast<std::size_t>(id)];
}

} // namespace vellum
