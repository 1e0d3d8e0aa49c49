#include "qslmatch.h"

#include "logstore/trim.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>

namespace vellum {

namespace {

constexpr std::array<std::string_view, 6> KeptEntitySuffixes = {"P", "M", "A", "QRP", "PORT", "QRPP"};

std::string upper(std::string_view text)
{
    std::string out(Trim(text));
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return out;
}

bool keepsEntity(std::string_view suffix)
{
    if (suffix.size() == 1 && std::isdigit(static_cast<unsigned char>(suffix[0])))
        return true;
    return std::find(KeptEntitySuffixes.begin(), KeptEntitySuffixes.end(), suffix) != KeptEntitySuffixes.end();
}

std::int64_t absoluteSeconds(std::uint16_t date, std::int32_t time)
{
    return static_cast<std::int64_t>(date) * 86400 + time;
}

bool modesFit(const TQsoRec &qso, const QslReportRecord &record, QslService service)
{
    if (service == QslService::Eqsl && qso.Mode != 0 && record.mode != 0)
        return qso.Mode == record.mode;
    return ModeGroupOfMode(qso.Mode) == record.group && record.group != ModeGroup::None;
}

} // namespace

std::string StationBaseCall(std::string_view call)
{
    std::string base = upper(call);
    while (true) {
        auto slash = base.rfind('/');
        if (slash == std::string::npos || !keepsEntity(std::string_view(base).substr(slash + 1)))
            return base;
        base.erase(slash);
    }
}

QsoMatcher::QsoMatcher(const TQsoData &log, QslService service) : m_service(service)
{
    for (const TQsoRec *qso : log)
        m_byBaseCall[StationBaseCall(qso->Call.view())].push_back(qso);
}

bool QsoMatcher::fits(const TQsoRec &qso, const QslReportRecord &record) const
{
    if (qso.Band != record.band || !modesFit(qso, record, m_service))
        return false;
    std::int64_t distance = absoluteSeconds(qso.Date, qso.Time) - absoluteSeconds(record.date, record.time);
    return std::llabs(distance) <= MatchWindowSeconds;
}

std::vector<MatchCandidate> QsoMatcher::qualifying(const std::vector<const TQsoRec *> &calls,
                                                   const QslReportRecord &record, bool exactCall) const
{
    std::vector<MatchCandidate> found;
    for (const TQsoRec *qso : calls) {
        bool sameCall = upper(qso->Call.view()) == record.call;
        if (sameCall != exactCall || !fits(*qso, record))
            continue;
        found.push_back(
            {qso, std::llabs(absoluteSeconds(qso->Date, qso->Time) - absoluteSeconds(record.date, record.time))});
    }
    return found;
}

std::vector<MatchCandidate> QsoMatcher::Candidates(const QslReportRecord &record) const
{
    auto it = m_byBaseCall.find(StationBaseCall(record.call));
    if (it == m_byBaseCall.end())
        return {};
    std::vector<MatchCandidate> exact = qualifying(it->second, record, true);
    if (!exact.empty() || m_service != QslService::Lotw)
        return exact;
    std::vector<MatchCandidate> other = qualifying(it->second, record, false);
    if (other.size() > 1)
        other.clear();
    return other;
}

} // namespace vellum
