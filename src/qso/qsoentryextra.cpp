// QSO entry: the QSO's frequency (the band follows it) and its further fields
// beyond the stored record - the panel's fields and the rows of any other.

#include "qsoentry.h"

#include "qsochecks.h"

#include "geo/bearing.h"
#include "logstore/qsodata.h"
#include "logstore/qsotables.h"
#include "logstore/trim.h"

namespace vellum {

namespace {

std::int64_t wholeKHz(std::uint64_t hz) { return static_cast<std::int64_t>(hz / 1000); }

} // namespace

// --- the frequency --------------------------------------------------------------------

std::optional<std::uint64_t> QsoEntry::FrequencyHz() const { return TypedFrequencyHz(Text(QsoField::Freq)); }

int QsoEntry::bandOfFrequency(std::uint64_t hz) const
{
    int shown = Index(QsoList::Band) + 1;
    return BandHoldsFreq(shown, wholeKHz(hz)) ? shown : BandOfFreq(wholeKHz(hz));
}

void QsoEntry::showFrequency(std::optional<std::uint64_t> hz)
{
    text(QsoField::Freq) = hz ? FormatFrequencyKHz(*hz) : std::string();
    setFailed(QsoField::Freq, false);
}

void QsoEntry::frequencyLeft()
{
    std::string typed(Trim(Text(QsoField::Freq))); // a copy: the field is rewritten below
    if (typed.empty())
        return;
    auto hz = FrequencyHz();
    if (!hz) {
        fail(QsoField::Freq, MessageKind::Error, "Not a frequency in kHz: " + std::string(typed), false);
        return;
    }
    showFrequency(hz);
    int band = bandOfFrequency(*hz);
    if (band == 0) { // outside every band: the band stays as chosen
        fail(QsoField::Freq, MessageKind::Error, NoBandText(typed), false);
        return;
    }
    if (band != Index(QsoList::Band) + 1) {
        list(QsoList::Band) = band - 1;
        bandChanged();
    }
}

bool QsoEntry::checkFrequency()
{
    std::string_view typed = Trim(Text(QsoField::Freq));
    if (typed.empty())
        return true;
    auto hz = FrequencyHz();
    if (!hz)
        return refuse(QsoField::Freq, MessageKind::Error, "Not a frequency in kHz: " + std::string(typed));
    if (BandOfFreq(wholeKHz(*hz)) == 0)
        return refuse(QsoField::Freq, MessageKind::Error, NoBandText(typed));
    int band = Index(QsoList::Band) + 1;
    if (!BandHoldsFreq(band, wholeKHz(*hz)))
        return refuse(QsoField::Freq, MessageKind::Error,
                      "The frequency " + std::string(typed) + " kHz is not in the band " + BandLabel(band, false));
    return true;
}

// --- the extended fields ------------------------------------------------------------------

bool QsoEntry::readExtra(TQsoRec &rec)
{
    if (!checkFrequency())
        return false;
    ExtraFields extra = rec.Extra;
    extra.SetFrequencyHz(FrequencyHz());
    if (auto problem = m_form.Extra().Read(extra, m_log.settings().dateFormat())) {
        notifier().show(MessageKind::Error, problem->message, Buttons::Ok);
        m_events->FocusExtra(*problem);
        return false;
    }
    rec.Extra = std::move(extra);
    return true;
}

void QsoEntry::EditExtra(int panelField, std::string text)
{
    m_form.Extra().SetText(panelField, std::move(text));
    changed();
}

void QsoEntry::TypeExtra(int panelField, std::string_view utf8)
{
    m_form.Extra().SetTypedText(panelField, utf8);
    changed();
}

int QsoEntry::AddExtraRow()
{
    int row = m_form.Extra().AddRow();
    changed();
    return row;
}

void QsoEntry::EditExtraRow(int row, std::string name, std::string value)
{
    if (m_form.Extra().SetRow(row, std::move(name), std::move(value)))
        changed();
}

void QsoEntry::RemoveExtraRow(int row)
{
    if (m_form.Extra().RemoveRow(row))
        changed();
}

int QsoEntry::TakeCallbookData(const CallbookData &found)
{
    if (m_mode == QsoWindowMode::SearchEntry)
        return 0;
    int filled = 0;
    auto fill = [&](std::string_view name, const std::string &value) {
        int field = *ExtraPanelIndex(name);
        if (Trim(m_form.Extra().Text(field)).empty() && !Trim(value).empty()) {
            m_form.Extra().SetText(field, std::string(Trim(value)));
            ++filled;
        }
    };
    fill(ExtraField::Name, found.name);
    fill(ExtraField::Qth, found.qth);
    // The record's grid holds six characters: a longer locator gives its first six.
    std::string grid(Trim(found.grid).substr(0, 6));
    if (Trim(Text(QsoField::Grid)).empty() && ValidGrid(grid)) {
        text(QsoField::Grid) = FormatGrid(grid);
        setFailed(QsoField::Grid, false);
        m_rules.ShowLocation();
        m_events->CompanionsDue();
        ++filled;
    }
    if (filled)
        changed();
    return filled;
}

} // namespace vellum
