#pragma once
// What the downloads ask the services and how their answers are read, without
// the network: the LoTW report's query (lotwreport.adi: login, password,
// qso_query=1, qso_qsl=yes, qso_qslsince, qso_qsldetail=yes, qso_mydetail=yes),
// the eQSL inbox query (DownloadInBox.cfm: UserName, Password, QTHNickname,
// RcvdSince), the link to the .adi file on eQSL's answer page, and what a page
// that is no report says went wrong.

#include "qslreport.h"
#include "qslsettings.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vellum {

/// How a download ended: the report's bytes, or why there are none.
struct QslDownload {
    bool ok = false;
    std::string error; ///< with !ok: what failed, for the user
    std::string bytes; ///< with ok: the ADIF (empty for an empty eQSL inbox)
    bool cancelled = false; ///< the user ended it (error says so)
};

using QueryItems = std::vector<std::pair<std::string, std::string>>;

/// The LoTW report query: the confirmations since the last download (all without one).
QueryItems LotwReportQuery(const QslServiceSettings &settings);
/// The eQSL inbox query: what arrived since the last download (everything without one).
QueryItems EqslInboxQuery(const QslServiceSettings &settings);

/// The address of the .adi file eQSL's answer page links (as written in the page,
/// maybe relative to it); empty when there is none.
std::string EqslInboxLink(std::string_view page);

/// Whether eQSL's answer page says there is nothing new (no records, no entries):
/// an empty inbox, not a failure.
bool EqslPageSaysEmpty(std::string_view page);

/// Why an answer of the service is no report, in a sentence for the user; empty
/// when the answer is a whole report. A report cut off (ReportCutOff) is refused:
/// nothing of it is merged. A page instead of ADIF is a refused login when it
/// speaks of the password or user name, else the page's own error text, else
/// "answered with a page instead of ...".
std::string AnswerProblem(QslService service, std::string_view body, const QslReport &report);

/// The LoTW download's new starting point: the report's APP_LoTW_LASTQSL, else today.
std::string NextLotwSince(const QslReport &report, std::uint16_t today);
/// The eQSL download's new starting point: the moment it began (YYYYMMDDHHMM).
std::string EqslSinceText(std::uint16_t day, std::int32_t seconds);

/// After a download that worked: the settings file (fileName) keeps the next download's
/// starting point - the report's APP_LoTW_LASTQSL (else today) for LoTW, the moment
/// the download began (startedText, YYYYMMDDHHMM) for eQSL. Throws EFileError when
/// the file cannot be written.
void KeepDownloadPoint(const std::string &fileName, QslService service, const QslReport &report,
                       const std::string &startedText, std::uint16_t today);

/// The service's name in messages: "LoTW", "eQSL", "QRZ.com".
std::string QslServiceName(QslService service);

} // namespace vellum
