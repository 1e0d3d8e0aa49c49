#pragma once
// The accounts at the online logbooks: SAVE/LOGBOOKS.CFG ("key=value" lines,
// written readable by the user only, mode 0600, as it holds passwords and keys)
// and Club Log's application key, which lives in SAVE/CLUBLOG.CFG ("api_key")
// because the country-data download uses the same key.
//
// Keys of LOGBOOKS.CFG: clublog_enabled, clublog_email, clublog_password,
// clublog_callsign, clublog_url; qrz_enabled, qrz_key, qrz_url; wavelog_enabled,
// wavelog_url, wavelog_key, wavelog_station_id; timeout (seconds per request).

#include "online/onlineservice.h"
#include "online/outboxcall.h"

#include <string>
#include <string_view>
#include <vector>

namespace vellum {

struct LogbookSettings {
    bool clubLogEnabled = false;
    bool qrzEnabled = false;
    bool wavelogEnabled = false;
    ClubLogCredentials clubLog;
    std::string clubLogUrl; ///< empty: ClubLogDefaultAddress
    QrzCredentials qrz;
    std::string qrzUrl; ///< empty: QrzLogbookDefaultAddress
    WavelogCredentials wavelog;
    int timeoutSeconds = 30;
    bool operator==(const LogbookSettings &) const = default;

    /// The user wants QSOs sent to the service.
    bool Enabled(OnlineService service) const;
    void SetEnabled(OnlineService service, bool enabled);
    /// What the account still lacks, for the user ("the e-mail address, the
    /// application password"); empty when the service can be called.
    std::string Missing(OnlineService service) const;
    /// Enabled with nothing missing: the program sends to it.
    bool Active(OnlineService service) const { return Enabled(service) && Missing(service).empty(); }
    OnlineAccount AccountFor(OnlineService service) const;
};

/// SAVE/LOGBOOKS.CFG and SAVE/CLUBLOG.CFG of the program directory.
std::string LogbookSettingsFileName();
std::string ClubLogKeyFileName();

/// The settings of the two files; defaults for what is missing.
LogbookSettings LoadLogbookSettings(const std::string &fileName, const std::string &clubLogKeyFile);
/// Writes both files (mode 0600; CLUBLOG.CFG keeps its other lines). Throws
/// EFileError when a file cannot be written.
void SaveLogbookSettings(const LogbookSettings &settings, const std::string &fileName,
                         const std::string &clubLogKeyFile);

/// The setting names a service takes on the command line ("email", "password",
/// "callsign", "api_key", "url", "enabled" for Club Log; "key", "url", "enabled"
/// for QRZ.com; "url", "key", "station_id", "enabled" for Wavelog).
std::vector<std::string_view> LogbookSettingNames(OnlineService service);
/// Sets one of them; the reason when the name or the value is refused (empty: set).
std::string SetLogbookSetting(LogbookSettings &settings, OnlineService service, std::string_view name,
                              std::string_view value);
/// The value of one of them ("1" or "0" for enabled); empty for another name.
std::string LogbookSettingValue(const LogbookSettings &settings, OnlineService service, std::string_view name);
/// Whether the setting is a secret (never shown).
bool IsSecretSetting(OnlineService service, std::string_view name);

} // namespace vellum
