#pragma once
// Searching the log from the QSO window: the search in force while filtered, the
// form of the previous search ("Search Using Old Filter"), the QSO shown before
// the search began, and what a search needs to know of a QSO beyond its record.

#include "qsosearch.h"
#include "workingqso.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace vellum {

class QsoLookups;
class TCountryData;
class TQsoData;
struct TConfigRecord;

class QsoSearchSession {
public:
    /// Asks the date range of a Range date search around a date.
    using DateRangeAsker = std::function<std::pair<std::uint16_t, std::uint16_t>(std::uint16_t)>;

    QsoSearchSession(const TCountryData &countries, const TQsoData &log, const QsoLookups &lookups,
                     const TConfigRecord &config);
    ~QsoSearchSession();
    QsoSearchSession(const QsoSearchSession &) = delete;
    QsoSearchSession &operator=(const QsoSearchSession &) = delete;

    /// Without one the range of a Range date search is [date, open end].
    void SetDateRangeAsker(DateRangeAsker asker) { m_dateRangeAsker = std::move(asker); }

    /// A filter of the conditions, searching calls and dates as set up.
    QsoFilter FilterOf(std::vector<SearchCondition> conditions) const;
    bool Matches(const QsoFilter &filter, const TQsoRec &rec) const;

    /// Search entry begins with the QSO at this position shown.
    void Began(std::int32_t position) { m_positionBefore = position; }
    std::int32_t PositionBefore() const { return m_positionBefore; }
    /// Puts the search in force and keeps its form for the next "Search Using Old Filter".
    void Run(const QsoFormValues &form, std::vector<SearchCondition> conditions);
    const std::optional<QsoFormValues> &Previous() const { return m_previous; }
    /// The search in force.
    const QsoFilter &Filter() const { return m_filter; }
    bool MatchesFilter(const TQsoRec &rec) const { return Matches(m_filter, rec); }

private:
    const TConfigRecord &m_config;
    DateRangeAsker m_dateRangeAsker;
    std::unique_ptr<SearchContext> m_context;
    QsoFilter m_filter;
    std::optional<QsoFormValues> m_previous;
    std::int32_t m_positionBefore = -1;
};

} // namespace vellum
