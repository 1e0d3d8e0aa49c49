#pragma once
// The download of `cty clublog --download`, set by clublogdownload.cpp in builds
// that have Qt Network (vellum_country_io); empty in builds without it.

#include <cstdint>
#include <functional>
#include <vector>

namespace vellum::cli {

/// Fetches the current Club Log file; throws CliError with the reason.
using ClubLogFetcher = std::function<std::vector<std::uint8_t>()>;
ClubLogFetcher &ClubLogDownloadFetcher();

} // namespace vellum::cli
