// cty clublog --download: Club Log's country data fetched with the API key and the
// address of SAVE/CLUBLOG.CFG (the window stores the key there).

#include "cli.h"
#include "clublogcli.h"

#include "country/clublogdownload.h"

namespace vellum::cli {

namespace {

void offerDownload(CliContext &)
{
    ClubLogDownloadFetcher() = [] {
        ClubLogFetch fetched = WaitForClubLogDownload(LoadClubLogSettings(ClubLogSettingsFileName()));
        if (!fetched.failure.empty())
            throw CliError(fetched.failure);
        return std::move(fetched.bytes);
    };
}
VELLUM_CLI_SETUP(21, offerDownload);

} // namespace

} // namespace vellum::cli
