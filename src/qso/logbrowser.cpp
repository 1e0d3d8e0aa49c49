#include "logbrowser.h"

#include "logstore/qsodata.h"
#include "logstore/qsoorders.h"

#include <algorithm>
#include <filesystem>

namespace vellum {

LogBrowser::LogBrowser(TQsoData &log, QsoNavigator::Admits isShown) : m_log(log), m_isShown(std::move(isShown)) {}

QsoNavigator LogBrowser::navigator() const { return QsoNavigator(m_log.ViewIndex(), m_isShown); }

const TQsoRec *LogBrowser::At(std::int32_t position) const
{
    return Holds(position) ? m_log.ViewIndex().Get(position) : nullptr;
}

std::int32_t LogBrowser::PositionOf(const TQsoRec *rec) const { return rec ? m_log.ViewIndex().PositionOf(rec) : -1; }

std::int32_t LogBrowser::Count() const { return m_log.ViewIndex().Count(); }

void LogBrowser::KeepWithinLog()
{
    if (m_position >= Count())
        m_position = Count() - 1;
}

std::optional<std::int32_t> LogBrowser::Step(std::int32_t from, int step) const { return navigator().Step(from, step); }
std::optional<std::int32_t> LogBrowser::First() const { return navigator().First(); }
std::optional<std::int32_t> LogBrowser::Last() const { return navigator().Last(); }

std::int32_t LogBrowser::Toward(std::int32_t target) const
{
    int step = target > m_position ? 1 : -1;
    return Step(target - step, step).value_or(m_position);
}

std::optional<std::int32_t> LogBrowser::StepSorted(int step) const
{
    SortKey key = m_log.CurrentSortKey();
    if (key == SortKey::CustAwd)
        return std::nullopt;
    return navigator().StepSorted(m_position, step,
                                  [key](const TQsoRec *a, const TQsoRec *b) { return ComparePrimaryKey(key, a, b); });
}

void LogBrowser::SetSortOrder(SortKey key) { m_log.SetSortKey(key, m_position); }

std::string LogBrowser::Caption() const
{
    std::string name = std::filesystem::path(m_log.LogFileName()).stem().string();
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    std::string caption = name + " sorted by " + SortOrderTable[static_cast<std::size_t>(m_log.CurrentSortKey())].name;
    if (m_log.CurSelIndex() != 0)
        caption += "  Selection: " + m_log.CurSelection().Name.str();
    return caption;
}

} // namespace vellum
