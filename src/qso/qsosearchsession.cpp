#include "qsosearchsession.h"

#include "qsologic.h"

#include "config/configrecord.h"
#include "country/countrydata.h"
#include "logstore/daytime.h"
#include "logstore/qsodata.h"

namespace vellum {

namespace {

/// What a search needs from the country data, the notes and the manager table.
class EntrySearchContext : public SearchContext {
public:
    EntrySearchContext(const TCountryData &countries, const TQsoData &log, const QsoLookups &lookups,
                       const QsoSearchSession::DateRangeAsker &asker)
        : m_countries(countries), m_log(log), m_lookups(lookups), m_asker(asker)
    {
    }
    std::string CountryPrefix(const TQsoRec &rec) const override
    {
        return std::string(m_countries.CountryPrefix(rec.Country));
    }
    std::string StateAbbreviation(const TQsoRec &rec) const override
    {
        return std::string(m_countries.StateAbbreviation(rec.State));
    }
    std::string CountyName(const TQsoRec &rec) const override
    {
        return rec.State && rec.County ? m_countries.CountyName(rec.State, rec.County) : std::string();
    }
    std::string CallNote(const TQsoRec &rec) const override { return m_log.Notes().NoteOf(rec.Call.view()); }
    std::string Manager(const TQsoRec &rec) const override { return m_lookups.ManagerOf(rec.Call.view(), rec.Date); }
    std::pair<std::uint16_t, std::uint16_t> DateRange(std::uint16_t around) override
    {
        return m_asker ? m_asker(around) : std::pair<std::uint16_t, std::uint16_t>{around, OpenEndDate};
    }

private:
    const TCountryData &m_countries;
    const TQsoData &m_log;
    const QsoLookups &m_lookups;
    const QsoSearchSession::DateRangeAsker &m_asker;
};

} // namespace

QsoSearchSession::QsoSearchSession(const TCountryData &countries, const TQsoData &log, const QsoLookups &lookups,
                                   const TConfigRecord &config)
    : m_config(config), m_context(std::make_unique<EntrySearchContext>(countries, log, lookups, m_dateRangeAsker))
{
}

QsoSearchSession::~QsoSearchSession() = default;

QsoFilter QsoSearchSession::FilterOf(std::vector<SearchCondition> conditions) const
{
    QsoFilter filter;
    filter.Conditions = std::move(conditions);
    filter.CallKind = m_config.DefQSO_CallSearch >= 1 && m_config.DefQSO_CallSearch <= 4
                          ? static_cast<CallSearch>(m_config.DefQSO_CallSearch)
                          : CallSearch::Exact;
    filter.DateKind = m_config.DefQSO_DateSearch >= 1 && m_config.DefQSO_DateSearch <= 3
                          ? static_cast<DateSearch>(m_config.DefQSO_DateSearch)
                          : DateSearch::Exact;
    return filter;
}

bool QsoSearchSession::Matches(const QsoFilter &filter, const TQsoRec &rec) const
{
    return filter.Matches(rec, *m_context);
}

void QsoSearchSession::Run(const QsoFormValues &form, std::vector<SearchCondition> conditions)
{
    m_previous = form;
    m_filter = FilterOf(std::move(conditions));
}

} // namespace vellum
