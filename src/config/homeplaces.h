#pragma once
// A home position for a new configuration: a representative place of the
// country the user's locale names, so that bearings and distances make sense
// before the user types the station's own locator.

#include <span>
#include <string_view>

namespace vellum {

/// A place that stands for a territory (the principal city of its time zone).
struct HomePlace {
    std::string_view territory; ///< ISO 3166 code: "DE"
    std::string_view grid;      ///< its 6-character locator, as stored ("JO62qm")
    double latitude;            ///< degrees, North positive
    double longitude;           ///< degrees, East positive
};

/// Every territory with its place, sorted by territory.
std::span<const HomePlace> HomePlaces();

/// The place of a territory code ("US", any case); null for an unknown code.
const HomePlace *HomePlaceOf(std::string_view territory);

} // namespace vellum
