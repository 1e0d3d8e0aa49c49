#pragma once
// The extended fields of the QSO being entered, as the QSO window's panel of
// further fields shows them: the texts of the panel's named fields (name, QTH,
// own grid, power, the LoTW and eQSL states and dates, the park and summit
// references) and the rows of every other extended field. Reading checks the
// texts and turns them into the QSO's extended fields; the frequency has its
// own field in the form and is not kept here.

#include "logstore/daytime.h"
#include "logstore/qsoextra.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vellum {

struct SearchCondition;

/// How a panel field is typed and checked.
enum class ExtraKind {
    Text,    ///< any text
    Upper,   ///< letters become upper case
    Locator, ///< a Maidenhead locator of 2, 4, 6 or 8 characters, written "JN58td01"
    Power,   ///< watts, a positive number
    QslSent, ///< Y, N, R, Q or I
    QslRcvd, ///< Y, N, R, I or V
    Date,    ///< a date in the log's date format or as yyyy-mm-dd, stored as ADIF writes it
};

struct ExtraFieldSpec {
    std::string_view name; ///< the ADIF name
    const char *control;   ///< the panel control's name
    const char *caption;
    ExtraKind kind;
    int maxLength; ///< what may be typed; a longer stored value is shown and kept as it is
};

inline constexpr int ExtraPanelFieldCount = 17;
/// The panel's fields in their order on the panel (and in Tab order).
inline constexpr std::array<ExtraFieldSpec, ExtraPanelFieldCount> ExtraPanelFields = {{
    {ExtraField::Name, "FQso_Name", "Name", ExtraKind::Text, 100},
    {ExtraField::Qth, "FQso_Qth", "QTH", ExtraKind::Text, 100},
    {ExtraField::MyGrid, "FQso_MyGrid", "My grid", ExtraKind::Locator, 8},
    {ExtraField::TxPower, "FQso_TxPwr", "TX pwr", ExtraKind::Power, 8},
    {ExtraField::LotwSent, "FQso_LotwSent", "LoTW sent", ExtraKind::QslSent, 1},
    {ExtraField::LotwSentDate, "FQso_LotwSentDate", "on", ExtraKind::Date, 10},
    {ExtraField::LotwRcvd, "FQso_LotwRcvd", "rcvd", ExtraKind::QslRcvd, 1},
    {ExtraField::LotwRcvdDate, "FQso_LotwRcvdDate", "on", ExtraKind::Date, 10},
    {ExtraField::Sig, "FQso_Sig", "SIG", ExtraKind::Upper, 30},
    {ExtraField::EqslSent, "FQso_EqslSent", "eQSL sent", ExtraKind::QslSent, 1},
    {ExtraField::EqslSentDate, "FQso_EqslSentDate", "on", ExtraKind::Date, 10},
    {ExtraField::EqslRcvd, "FQso_EqslRcvd", "rcvd", ExtraKind::QslRcvd, 1},
    {ExtraField::EqslRcvdDate, "FQso_EqslRcvdDate", "on", ExtraKind::Date, 10},
    {ExtraField::SigInfo, "FQso_SigInfo", "SIG info", ExtraKind::Upper, 60},
    {ExtraField::PotaRef, "FQso_PotaRef", "POTA", ExtraKind::Upper, 60},
    {ExtraField::SotaRef, "FQso_SotaRef", "SOTA", ExtraKind::Upper, 30},
    {ExtraField::WwffRef, "FQso_WwffRef", "WWFF", ExtraKind::Upper, 30},
}};

/// A panel field by its index.
inline const ExtraFieldSpec &ExtraPanelField(int index) { return ExtraPanelFields.at(static_cast<std::size_t>(index)); }
/// The index of a panel field by its ADIF name (any case); nothing for other names.
std::optional<int> ExtraPanelIndex(std::string_view name);
/// The choices of a QSL state field (the blank first); empty for other kinds.
std::vector<std::string> ExtraChoices(ExtraKind kind);
/// Whether a field of this name has a place of its own in the form (the panel, the
/// frequency), so that it is no row of the other fields.
bool HasOwnExtraPlace(std::string_view name);
/// 2, 4, 6 or 8 characters: two letters A-R, two digits, two letters A-X, two digits.
bool ValidLocator(std::string_view locator);
/// A date typed into a date field: yyyy-mm-dd (ISO 8601) or yyyymmdd (as ADIF writes
/// it) in every date format, else a date in the log's format; nothing for any other text.
std::optional<std::uint16_t> ParseExtraDate(std::string_view text, DateFormat format);

/// A check of the extended fields that failed: the panel field or the row, and the message.
struct ExtraProblem {
    std::optional<int> panelField;
    std::optional<int> row;
    std::string message;
};

class QsoExtraEntry {
public:
    /// An extended field that is no panel field, as the user types it.
    using Row = std::pair<std::string, std::string>;

    /// The extended fields of a QSO shown (dates in the log's date format).
    void Show(const ExtraFields &fields, DateFormat format);
    void Clear();
    /// Keeps the fields a new QSO takes over from the previous one (own grid and power).
    void KeepStationFields();

    const std::string &Text(int panelField) const { return m_text.at(static_cast<std::size_t>(panelField)); }
    /// A panel field as the program sets it; letters of Upper and QSL fields become
    /// upper case, a locator is written as locators are ("JN58td"), the text is cut
    /// to the field's length.
    void SetText(int panelField, std::string text);
    /// Sets a panel field by its ADIF name; false for a name that is no panel field.
    bool SetText(std::string_view name, std::string text);
    /// A panel field as the screen shows it, in UTF-8: its exact text where the
    /// QSO keeps one beside the cp1252 field ("Москва"), else the text converted.
    std::string ShownText(int panelField) const;
    /// A panel field as typed on the screen, in UTF-8: held in cp1252, and what
    /// cp1252 cannot hold kept exactly beside it. A field the user typed text into
    /// is the user's: FillText leaves it alone until another QSO is shown.
    void SetTypedText(int panelField, std::string_view utf8);
    /// Fills a field with UTF-8 text the program found (the call's latest QSO)
    /// unless the user typed text into it; false for a name that is no panel field.
    bool FillText(std::string_view name, std::string_view utf8);
    /// Whether the user typed the text the field holds.
    bool Typed(int panelField) const { return m_typed.at(static_cast<std::size_t>(panelField)); }

    const std::vector<Row> &Rows() const { return m_rows; }
    /// Adds an empty row at the end; returns its index.
    int AddRow();
    /// Changes a row (the name in upper case); false for a row that is not there.
    bool SetRow(int row, std::string name, std::string value);
    bool RemoveRow(int row);

    /// Checks the texts and writes them into fields, which keep their frequency
    /// (FREQ) and lose every other field. Nothing is written when a check fails.
    std::optional<ExtraProblem> Read(ExtraFields &fields, DateFormat format) const;
    /// The search conditions of the panel in search entry: name and QTH as
    /// substring patterns, the other text fields as patterns.
    std::vector<SearchCondition> Conditions() const;

    /// The same fields and rows; who typed them does not count.
    bool operator==(const QsoExtraEntry &other) const;

private:
    std::optional<ExtraProblem> checkPanel(DateFormat format) const;
    std::optional<ExtraProblem> checkRows() const;
    /// Sets a field from UTF-8, its exact text kept beside where cp1252 loses it.
    void keepText(int panelField, std::string_view utf8);

    std::array<std::string, ExtraPanelFieldCount> m_text;
    std::array<bool, ExtraPanelFieldCount> m_typed{};
    std::vector<Row> m_rows;
    /// Fields the program keeps for itself (the exact text of a field, an import's
    /// error text): carried through an edit, never shown.
    ExtraFields m_unshown;
};

} // namespace vellum
