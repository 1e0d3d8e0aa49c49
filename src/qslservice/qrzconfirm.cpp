#include "qrzconfirm.h"

#include "logstore/trim.h"

#include <algorithm>
#include <charconv>

namespace vellum {

std::int64_t QrzLogIdOf(const QslReportRecord &record)
{
    auto field = record.fields.find(std::string(ExtraField::QrzLogId));
    if (field == record.fields.end())
        return 0;
    std::string_view text = Trim(field->second);
    std::int64_t id = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), id);
    if (error != std::errc() || end != text.data() + text.size() || id <= 0)
        return 0;
    return id;
}

bool KeepQrzLogId(ExtraFields &extra, const QslReportRecord &record)
{
    std::int64_t id = QrzLogIdOf(record);
    if (id == 0)
        return false;
    std::string text = std::to_string(id);
    if (extra.Value(ExtraField::QrzLogId) == text)
        return false;
    extra.Set(ExtraField::QrzLogId, text);
    return true;
}

std::string QrzFetchPages::NextOptions() const
{
    return "TYPE:ADIF,MAX:" + std::to_string(m_pageSize) + ",AFTERLOGID:" + std::to_string(m_lastId);
}

bool QrzFetchPages::fail(std::string problem)
{
    m_problem = "QRZ.com: " + std::move(problem) + "; nothing was merged";
    return false;
}

bool QrzFetchPages::Take(std::int64_t count, std::string_view adif)
{
    ++m_pages;
    if (Trim(adif).empty())
        return count > 0 ? fail("the answer announces " + std::to_string(count) + " QSOs and holds none") : false;
    QslReport page = ReadQslReport(adif, QslService::Qrz);
    std::int64_t held = static_cast<std::int64_t>(page.records.size()) + page.unreadable;
    if (!page.isAdif)
        return fail("the answer holds no ADIF records");
    if (std::string cut = ReportCutOff(page, QslService::Qrz, ReportSource::Service); !cut.empty())
        return fail(cut);
    if (held < count)
        return fail("the answer was cut off: it holds " + std::to_string(held) + " of the " + std::to_string(count) +
                    " QSOs it announces");
    m_report.isAdif = true;
    m_report.unreadable += page.unreadable;
    std::int64_t before = m_lastId;
    for (QslReportRecord &record : page.records) {
        std::int64_t id = QrzLogIdOf(record);
        if (id != 0 && id <= before)
            continue; // read on the page before
        m_lastId = std::max(m_lastId, id);
        m_report.records.push_back(std::move(record));
    }
    if (m_lastId == before)
        return false;
    if (m_pages >= QrzFetchMostPages)
        return fail("the logbook did not end after " + std::to_string(m_pages) + " pages");
    return true;
}

} // namespace vellum
