#include "contestsession.h"

#include "qsochecks.h"

#include "program/programcontext.h"
#include "config/configrecord.h"
#include "logstore/daytime.h"
#include "logstore/qsodata.h"
#include "logstore/trim.h"

namespace vellum {

int ContestSession::ShownNumber(QsoWindowMode mode) const
{
    bool shown = mode == QsoWindowMode::AddRealTime && m_config.ContestEnabled && m_config.ContestNextNumber != 0;
    return shown ? static_cast<int>(m_config.ContestNextNumber) : 0;
}

void ContestSession::NumberTaken() { m_config.ContestNextNumber = m_config.ContestNextNumber + 1; }

std::string ContestSession::NoteWith(const std::string &note, QsoWindowMode mode, const StationState &station) const
{
    // The text belongs to the contest: with contest mode off no QSO gets it.
    std::string contestText(m_config.ContestNoteText.view());
    if (!m_config.ContestEnabled || contestText.empty())
        return note;
    if (ShownNumber(mode) != 0)
        if (auto at = contestText.find("##"); at != std::string::npos)
            contestText.replace(at, 2, std::to_string(static_cast<int>(m_config.ContestNextNumber)));
    if (auto at = contestText.find("$$"); at != std::string::npos && station.radioConnected)
        contestText.replace(at, 2, station.RadioFrequencyText());
    return note.empty() ? contestText : note + " " + contestText;
}

bool ContestSession::FindsDupes(QsoWindowMode mode) const
{
    return mode == QsoWindowMode::AddRealTime && m_config.ContestEnabled;
}

std::uint16_t ContestSession::StartDate() const { return m_config.ContestStartDate; }
std::int32_t ContestSession::StartTime() const { return m_config.ContestStartTime; }

ContestTexts ContestSession::Texts() const
{
    return {m_config.ContestEnabled != 0, FormatDate(m_config.ContestStartDate, m_log.settings().dateFormat(), false),
            FormatTime(m_config.ContestStartTime, false), std::to_string(static_cast<int>(m_config.ContestNextNumber)),
            std::string(m_config.ContestNoteText.view())};
}

std::optional<std::string> ContestSession::Apply(const ContestTexts &texts)
{
    // Checked in full before anything changes: a typing slip never half-applies.
    std::optional<std::uint16_t> date = ParseDate(Trim(texts.date), m_log.settings().dateFormat());
    if (!Trim(texts.date).empty() && !date)
        return "Not a valid date: " + texts.date;
    std::optional<std::int32_t> time = ParseTimeText(Trim(texts.time));
    if (!Trim(texts.time).empty() && !time)
        return "Not a valid time: " + texts.time;
    std::optional<int> number = Trim(texts.number).empty() ? std::optional<int>(0) : ParseWholeNumber(texts.number);
    if (!number || *number < 0 || *number > 99999)
        return std::string("Value in range 0 to 99999 expected");
    m_config.ContestEnabled = texts.enabled;
    m_config.ContestStartDate = date.value_or(0);
    m_config.ContestStartTime = time.value_or(0);
    m_config.ContestNextNumber = *number;
    m_config.ContestNoteText = texts.note;
    return std::nullopt;
}

} // namespace vellum
