#include "nodxccnotes.h"

#include "country/clublogresolution.h"
#include "logstore/daytime.h"
#include "logstore/qsodata.h"
#include "logstore/selection.h"

namespace vellum {

std::vector<std::string> NoDxccNotes(const TQsoData &log, const ClubLogResolution *dated)
{
    std::vector<std::string> notes;
    if (!dated)
        return notes;
    notes.emplace_back(); // the heading, once the QSOs are counted
    for (const TQsoRec *qso : log) {
        // A QSO resolved before the data was taken in keeps its country and counts.
        if (qso->Country != 0 || !InSelection(log, *qso))
            continue;
        std::string why = NoDxccReason(dated, qso->Call.view(), qso->Date);
        if (!why.empty())
            notes.push_back(std::string(qso->Call.view()) + " " +
                            FormatDate(qso->Date, DateFormat::YearMonthDay, false) + ": " + why);
    }
    std::size_t count = notes.size() - 1;
    if (count == 0)
        return {};
    notes.front() = std::to_string(count) + (count == 1 ? " QSO counts" : " QSOs count") + " for no DXCC:";
    return notes;
}

} // namespace vellum
