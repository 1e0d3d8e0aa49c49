#include "lotwupload.h"

#include "logstore/selection.h"

#include <array>

namespace vellum {

std::vector<const TQsoRec *> QsosNotUploaded(const TQsoData &log, bool selectedOnly)
{
    std::vector<const TQsoRec *> qsos;
    for (const TQsoRec *qso : log) {
        if (selectedOnly && !InSelection(log, *qso))
            continue;
        char sent = QslState(qso->Extra, QslService::Lotw, false);
        if (sent != 'Y' && sent != 'I')
            qsos.push_back(qso);
    }
    return qsos;
}

std::string UploadAdif(const std::vector<const TQsoRec *> &qsos, const AdifSources &sources)
{
    std::string out = AdifHeaderLine() + "\n";
    for (const TQsoRec *qso : qsos)
        WriteAdifRecord(out, *qso, sources);
    return out;
}

std::vector<std::string> TqslArguments(const std::string &stationLocation, const std::string &adifFile)
{
    return {"-d", "-u", "-a", "compliant", "-x", "-l", stationLocation, adifFile};
}

TqslOutcome TqslResult(int exitCode, std::size_t qsoCount)
{
    static const std::array<const char *, 12> Messages = {
        "uploaded to LoTW",
        "the upload was cancelled",
        "LoTW rejected the upload",
        "LoTW gave an unexpected answer",
        "tqsl failed",
        "tqsl's signing library failed (is the callsign certificate installed?)",
        "tqsl could not open the upload file",
        "tqsl could not write its output file",
        "every QSO was a duplicate or outside the station location's date range: nothing was uploaded",
        "some QSOs were duplicates or outside the date range; the others were uploaded",
        "tqsl did not understand its command line (is the station location right?)",
        "tqsl could not connect to LoTW",
    };
    TqslOutcome outcome;
    if (exitCode < 0 || exitCode >= static_cast<int>(Messages.size())) {
        outcome.message = "tqsl ended with the unknown status " + std::to_string(exitCode);
        return outcome;
    }
    outcome.message = Messages[static_cast<std::size_t>(exitCode)];
    outcome.markSent = exitCode == 0 || exitCode == 9;
    outcome.failed = !outcome.markSent;
    if (exitCode == 0)
        outcome.message = std::to_string(qsoCount) + " QSO" + (qsoCount == 1 ? "" : "s") + " " + outcome.message;
    return outcome;
}

QsoKey KeyOf(const TQsoRec &qso) { return {qso.Date, qso.Time, qso.Call.str(), qso.Band, qso.Mode}; }

std::int64_t MarkUploaded(TQsoData &log, const std::set<QsoKey> &keys, std::uint16_t today)
{
    return log.ChangeQsos([&](TQsoRec &qso) {
        if (!keys.count(KeyOf(qso)))
            return false;
        SetQslState(qso.Extra, QslService::Lotw, false, 'Y');
        SetQslServiceDate(qso.Extra, QslService::Lotw, false, today);
        return true;
    });
}

} // namespace vellum
