#pragma once
// A QRZ.com logbook for the tests, played by the local HTTP server: FETCH with
// the right KEY answers with the QSOs from OPTION's AFTERLOGID on (the id itself
// included), at most MAX and never more than two a page, as QRZ writes its
// answers (RESULT=OK&COUNT=n&ADIF=... with the ADIF's brackets as HTML entities);
// "no log entries found" when none is left; RESULT=AUTH for another key.

#include <QByteArray>
#include <QString>
#include <QUrlQuery>

#include <optional>
#include <string>
#include <vector>

namespace vellum::test {

struct QrzLogbookQso {
    long long logId;
    std::string call, band, mode, time, status; ///< status C (confirmed) or N
};

/// One QSO of the logbook as QRZ writes it, on 2024-03-01.
inline std::string QrzLogbookRecord(const QrzLogbookQso &qso)
{
    auto tag = [](const std::string &name, const std::string &value) {
        return "&lt;" + name + ":" + std::to_string(value.size()) + "&gt;" + value;
    };
    return tag("call", qso.call) + tag("band", qso.band) + tag("mode", qso.mode) + tag("qso_date", "20240301") +
           tag("time_on", qso.time) + tag("app_qrzlog_logid", std::to_string(qso.logId)) +
           tag("app_qrzlog_status", qso.status) + (qso.status == "C" ? tag("app_qrzlog_qsldate", "20240315") : "") +
           "&lt;eor&gt;\n";
}

/// The answer to one request (the form's fields as the query).
inline std::optional<QByteArray> QrzLogbookAnswer(const std::vector<QrzLogbookQso> &logbook, const QString &key,
                                                  const QUrlQuery &form)
{
    if (form.queryItemValue("KEY", QUrl::FullyDecoded) != key)
        return QByteArray("RESULT=AUTH&REASON=invalid api key&EXTENDED=");
    if (form.queryItemValue("ACTION") != "FETCH")
        return QByteArray("RESULT=FAIL&REASON=unknown action");
    long long after = 0;
    int most = 0;
    for (const QString &option : form.queryItemValue("OPTION", QUrl::FullyDecoded).split(',')) {
        if (option.startsWith("AFTERLOGID:"))
            after = option.mid(11).toLongLong();
        if (option.startsWith("MAX:"))
            most = option.mid(4).toInt();
    }
    std::string adif;
    int count = 0;
    for (const QrzLogbookQso &qso : logbook)
        if (qso.logId >= after && count < std::min(most, 2)) {
            adif += QrzLogbookRecord(qso);
            ++count;
        }
    if (count == 0)
        return QByteArray("RESULT=FAIL&REASON=no log entries found&COUNT=0");
    return QByteArray::fromStdString("RESULT=OK&COUNT=" + std::to_string(count) + "&ADIF=" + adif);
}

} // namespace vellum::test
