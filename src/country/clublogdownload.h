#pragma once
// The download of Club Log's country data without Qt in sight (vellum_country_io):
// its settings, SAVE/CLUBLOG.CFG ("key=value" lines, mode 0600 as it holds the API
// key, the address configurable), and a download that waits for its answer.

#include <cstdint>
#include <string>
#include <vector>

namespace vellum {

inline constexpr const char *DefaultClubLogCtyUrl = "https://cdn.clublog.org/cty.php";

struct ClubLogSettings {
    std::string apiKey;
    std::string url; ///< empty: DefaultClubLogCtyUrl
    int timeoutSeconds = 120;

    std::string Url() const { return url.empty() ? DefaultClubLogCtyUrl : url; }
};

std::string ClubLogSettingsFileName();
/// The settings of the file; the defaults for a file that is missing.
ClubLogSettings LoadClubLogSettings(const std::string &fileName);
/// Throws EFileError when the file cannot be written.
void SaveClubLogSettings(const ClubLogSettings &settings, const std::string &fileName);

/// The bytes of a download, or (bytes empty) why there are none.
struct ClubLogFetch {
    std::vector<std::uint8_t> bytes;
    std::string failure;
};

/// Downloads with settings and waits for the answer, for the command line (a Qt
/// application object is made when the program has none).
ClubLogFetch WaitForClubLogDownload(const ClubLogSettings &settings);

} // namespace vellum
