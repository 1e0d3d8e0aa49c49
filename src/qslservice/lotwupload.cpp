#include "lotwupload.h"

#include "qsltext.h"

#include "logstore/selection.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>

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

std::int64_t UploadFile::QsoAtLine(std::int64_t line) const
{
    auto after = std::upper_bound(firstLines.begin(), firstLines.end(), line);
    return after == firstLines.begin() ? -1 : (after - firstLines.begin()) - 1;
}

UploadFile MakeUploadFile(const std::vector<const TQsoRec *> &qsos, const AdifSources &sources)
{
    UploadFile file;
    file.adif = AdifHeaderLine() + "\n";
    std::int64_t line = 1 + std::count(file.adif.begin(), file.adif.end(), '\n');
    for (const TQsoRec *qso : qsos) {
        std::size_t start = file.adif.size();
        WriteAdifRecord(file.adif, *qso, sources);
        // A blank line after each record: tqsl's reader may stand on the line after
        // the record's end when it names the record, and that line still belongs to it.
        file.adif += "\n";
        file.firstLines.push_back(line);
        line += std::count(file.adif.begin() + static_cast<std::ptrdiff_t>(start), file.adif.end(), '\n');
    }
    return file;
}

std::vector<std::string> TqslArguments(const std::string &stationLocation, const std::string &adifFile)
{
    return {"-d", "-u", "-a", "compliant", "-x", "-l", stationLocation, adifFile};
}

namespace {

/// The number written just before the text in the line ("12 QSO records were ..."), or -1.
std::int64_t numberBefore(std::string_view line, std::string_view text)
{
    std::size_t at = line.find(text);
    if (at == std::string_view::npos)
        return -1;
    std::size_t end = line.find_last_not_of(' ', at == 0 ? 0 : at - 1);
    std::size_t start = end;
    while (start != std::string_view::npos && start > 0 && std::isdigit(static_cast<unsigned char>(line[start - 1])))
        --start;
    if (end == std::string_view::npos || !std::isdigit(static_cast<unsigned char>(line[end])))
        return -1;
    return std::strtoll(std::string(line.substr(start, end - start + 1)).c_str(), nullptr, 10);
}

/// The N of "on line N", or -1.
std::int64_t lineNamed(std::string_view line)
{
    std::size_t at = line.rfind(" on line ");
    if (at == std::string_view::npos)
        return -1;
    std::string_view digits = line.substr(at + 9);
    std::size_t count = 0;
    while (count < digits.size() && std::isdigit(static_cast<unsigned char>(digits[count])))
        ++count;
    // tqsl ends its message with the line number; a record's text quoted after it does not.
    if (count == 0 || digits.find_first_not_of(" \r", count) != std::string_view::npos)
        return -1;
    return std::strtoll(std::string(digits.substr(0, count)).c_str(), nullptr, 10);
}

void readMessageLine(std::string_view line, const UploadFile &file, TqslMessages &messages)
{
    std::string text = LowerAscii(line);
    if (text.find("signing using callsign") != std::string::npos)
        messages.signing = true;
    if (std::int64_t outside = numberBefore(text, "qso records were outside the selected date range"); outside >= 0)
        messages.outsideRange += outside;
    if (text.find("attempting to upload one qso") != std::string::npos)
        messages.uploading = 1;
    else if (text.find("attempting to upload ") != std::string::npos)
        messages.uploading = std::max<std::int64_t>(
            0, std::strtoll(text.c_str() + text.find("attempting to upload ") + 21, nullptr, 10));
    std::int64_t named = lineNamed(text);
    std::int64_t qso = named < 0 ? -1 : file.QsoAtLine(named);
    if (qso < 0)
        return;
    bool duplicate = text.find("already uploaded") != std::string::npos || text.find("duplicate") != std::string::npos;
    (duplicate ? messages.duplicates : messages.refused).insert(static_cast<std::size_t>(qso));
}

/// The last lines tqsl printed, for a message box.
std::string tqslSaid(std::string_view output)
{
    constexpr std::size_t MostShown = 2000;
    std::string_view shown = output.size() > MostShown ? output.substr(output.size() - MostShown) : output;
    while (!shown.empty() && (shown.back() == '\n' || shown.back() == '\r' || shown.back() == ' '))
        shown.remove_suffix(1);
    return shown.empty() ? std::string() : "\n\ntqsl said:\n" + std::string(shown);
}

const char *statusMeaning(int exitCode)
{
    static const std::array<const char *, 14> Meanings = {
        "uploaded to LoTW",
        "the upload was cancelled in tqsl",
        "LoTW rejected the upload",
        "LoTW gave an unexpected answer",
        "tqsl failed",
        "tqsl's signing library failed (is the callsign certificate installed?)",
        "tqsl could not open the upload file",
        "tqsl could not write its output file",
        "tqsl signed nothing: every QSO was on LoTW already, outside the certificate's dates or invalid",
        "tqsl left some QSOs out: on LoTW already, outside the certificate's dates or invalid",
        "tqsl did not understand its command line (is the station location right?)",
        "tqsl could not connect to LoTW",
        "tqsl ended with an unknown error",
        "another copy of tqsl is running; try again when it has ended",
    };
    return exitCode >= 0 && exitCode < static_cast<int>(Meanings.size()) ? Meanings[static_cast<std::size_t>(exitCode)]
                                                                         : nullptr;
}

std::string qsoCount(std::size_t count) { return std::to_string(count) + " QSO" + (count == 1 ? "" : "s"); }

} // namespace

TqslMessages ReadTqslMessages(std::string_view output, const UploadFile &file)
{
    TqslMessages messages;
    while (!output.empty()) {
        std::size_t end = output.find('\n');
        readMessageLine(output.substr(0, end), file, messages);
        output.remove_prefix(end == std::string_view::npos ? output.size() : end + 1);
    }
    return messages;
}

TqslOutcome TqslResult(const TqslRun &run, const UploadFile &file)
{
    TqslOutcome outcome;
    const std::size_t total = file.firstLines.size();
    if (run.cancelled) {
        outcome.failed = false;
        outcome.message = "The upload was cancelled and tqsl ended; no QSO was marked";
        return outcome;
    }
    const char *meaning = statusMeaning(run.exitCode);
    if (run.exitCode < 0 || !meaning) {
        outcome.message =
            (run.exitCode < 0 ? run.error : "tqsl ended with the unknown status " + std::to_string(run.exitCode)) +
            tqslSaid(run.output);
        return outcome;
    }
    bool left = run.exitCode == 8 || run.exitCode == 9;
    if (run.exitCode != 0 && !left) {
        outcome.message = meaning + tqslSaid(run.output);
        return outcome;
    }
    TqslMessages messages = ReadTqslMessages(run.output, file);
    bool onlyNamed = left && (!messages.signing || messages.outsideRange > 0);
    for (std::size_t qso = 0; qso < total; ++qso)
        if (onlyNamed ? messages.duplicates.count(qso) > 0 : messages.refused.count(qso) == 0)
            outcome.markSent.push_back(qso);
    outcome.failed = false;
    if (run.exitCode == 0 && outcome.markSent.size() == total) {
        outcome.message = qsoCount(total) + " " + meaning;
        return outcome;
    }
    outcome.message = meaning + std::string(": ") + std::to_string(outcome.markSent.size()) + " of " + qsoCount(total) +
                      " marked as uploaded";
    if (onlyNamed)
        outcome.message += messages.signing ? "; tqsl skipped QSOs outside the date range without naming them"
                                            : "; tqsl's messages do not say which QSOs it skipped";
    if (outcome.markSent.size() < total)
        outcome.message += "; the others are offered again with the next upload";
    outcome.message += tqslSaid(run.output);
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
