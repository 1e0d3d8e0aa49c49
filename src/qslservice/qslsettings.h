#pragma once
// The settings of the QSL services: the LoTW login and password, the eQSL user
// and password, the tqsl station location, the services' addresses and where the
// last download of each ended. The file SAVE/QSLSERV.CFG ("key=value" lines)
// holds passwords, so it is written readable by the user only (mode 0600).

#include <string>

namespace vellum {

inline constexpr const char *DefaultLotwReportUrl = "https://lotw.arrl.org/lotwuser/lotwreport.adi";
inline constexpr const char *DefaultEqslInboxUrl = "https://www.eQSL.cc/qslcard/DownloadInBox.cfm";

struct QslServiceSettings {
    std::string lotwUser;
    std::string lotwPassword;
    std::string eqslUser;
    std::string eqslPassword;
    std::string eqslNickname;    ///< QTHNickname of the eQSL account; may be empty
    std::string stationLocation; ///< the tqsl station location the uploads are signed for
    std::string tqslProgram = "tqsl";
    std::string lotwUrl;         ///< empty: DefaultLotwReportUrl
    std::string eqslUrl;         ///< empty: DefaultEqslInboxUrl
    /// Where the last LoTW download ended: the report's APP_LoTW_LASTQSL
    /// ("YYYY-MM-DD HH:MM:SS") or the day of the download ("YYYY-MM-DD"); empty: never.
    std::string lotwSince;
    /// When the last eQSL download began (RcvdSince's YYYYMMDDHHMM, UTC); empty: never.
    std::string eqslSince;
    int timeoutSeconds = 120;    ///< the most a download or an upload may take
    bool operator==(const QslServiceSettings &) const = default;

    std::string LotwUrl() const { return lotwUrl.empty() ? DefaultLotwReportUrl : lotwUrl; }
    std::string EqslUrl() const { return eqslUrl.empty() ? DefaultEqslInboxUrl : eqslUrl; }
};

std::string QslSettingsFileName();
/// The settings of the file; the defaults for a file that is missing or unreadable.
QslServiceSettings LoadQslSettings(const std::string &fileName);
/// Throws EFileError when the file cannot be written.
void SaveQslSettings(const QslServiceSettings &settings, const std::string &fileName);

} // namespace vellum
