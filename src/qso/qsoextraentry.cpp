#include "qsoextraentry.h"

#include "logstore/exacttext.h"

#include "qsosearch.h"

#include "geo/bearing.h"
#include "logstore/trim.h"

#include <algorithm>
#include <charconv>
#include <cctype>

namespace vellum {

namespace {

std::string upper(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

bool typesUpper(ExtraKind kind)
{
    return kind == ExtraKind::Upper || kind == ExtraKind::QslSent || kind == ExtraKind::QslRcvd;
}

bool allDigits(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool validPower(std::string_view text)
{
    double watts = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), watts);
    return error == std::errc() && end == text.data() + text.size() && watts > 0;
}

ExtraProblem panelProblem(int index, std::string message) { return {index, std::nullopt, std::move(message)}; }

} // namespace

std::optional<int> ExtraPanelIndex(std::string_view name)
{
    std::string wanted = upper(std::string(name));
    for (int i = 0; i < ExtraPanelFieldCount; ++i)
        if (ExtraPanelField(i).name == wanted)
            return i;
    return std::nullopt;
}

std::vector<std::string> ExtraChoices(ExtraKind kind)
{
    if (kind == ExtraKind::QslSent)
        return {"", "Y", "N", "R", "Q", "I"};
    if (kind == ExtraKind::QslRcvd)
        return {"", "Y", "N", "R", "I", "V"};
    return {};
}

bool HasOwnExtraPlace(std::string_view name)
{
    return ExtraPanelIndex(name).has_value() || upper(std::string(name)) == ExtraField::Freq;
}

bool ValidLocator(std::string_view locator)
{
    auto in = [](char c, char first, char last) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return c >= first && c <= last;
    };
    std::size_t length = locator.size();
    if (length < 2 || length > 8 || length % 2)
        return false;
    for (std::size_t i = 0; i < length; ++i) {
        bool ok = i < 2 ? in(locator[i], 'A', 'R') : (i / 2) % 2 ? in(locator[i], '0', '9') : in(locator[i], 'A', 'X');
        if (!ok)
            return false;
    }
    return true;
}

std::optional<std::uint16_t> ParseExtraDate(std::string_view text, DateFormat format)
{
    text = Trim(text);
    if (text.size() == 8 && allDigits(text))
        return ParseAdifDate(text);
    // Four digits and a dash begin no date of the day or month formats: it is the year.
    if (text.size() > 5 && allDigits(text.substr(0, 4)) && text[4] == '-')
        return ParseDate(text, DateFormat::YearMonthDay);
    return ParseDate(text, format);
}

// --- showing and typing ---------------------------------------------------------------

void QsoExtraEntry::Show(const ExtraFields &fields, DateFormat format)
{
    Clear();
    fields.ForEach([&](std::string_view name, std::string_view value) {
        if (auto index = ExtraPanelIndex(name)) {
            if (ExtraPanelField(*index).kind == ExtraKind::Date) {
                auto day = ParseAdifDate(value);
                // A stored date the program cannot read is shown as it is, for the user to mend.
                m_text[static_cast<std::size_t>(*index)] = day ? FormatDate(*day, format, false) : std::string(value);
            } else {
                m_text[static_cast<std::size_t>(*index)] = std::string(value);
            }
        } else if (IsExactTextField(name) || name == ExtraField::ImportErrors) {
            // The program's own notes on the fields: kept as they are, never shown as rows.
            m_unshown.Set(name, value);
        } else if (name != ExtraField::Freq) {
            m_rows.emplace_back(std::string(name), std::string(value));
        }
    });
}

void QsoExtraEntry::Clear()
{
    m_text.fill(std::string());
    m_typed.fill(false);
    m_rows.clear();
    m_unshown.Clear();
}

void QsoExtraEntry::KeepStationFields()
{
    std::string grid = Text(*ExtraPanelIndex(ExtraField::MyGrid));
    std::string power = Text(*ExtraPanelIndex(ExtraField::TxPower));
    Clear();
    SetText(ExtraField::MyGrid, grid);
    SetText(ExtraField::TxPower, power);
}

void QsoExtraEntry::SetText(int panelField, std::string text)
{
    const ExtraFieldSpec &field = ExtraPanelField(panelField);
    if (typesUpper(field.kind))
        text = upper(std::move(text));
    else if (field.kind == ExtraKind::Locator)
        text = FormatGrid(text); // as the worked station's grid: "JN58td"
    if (text.size() > static_cast<std::size_t>(field.maxLength))
        text.resize(static_cast<std::size_t>(field.maxLength));
    m_text.at(static_cast<std::size_t>(panelField)) = std::move(text);
}

bool QsoExtraEntry::SetText(std::string_view name, std::string text)
{
    auto index = ExtraPanelIndex(name);
    if (index)
        SetText(*index, std::move(text));
    return index.has_value();
}

std::string QsoExtraEntry::ShownText(int panelField) const
{
    return ExactText(m_unshown, ExtraPanelField(panelField).name, Text(panelField));
}

void QsoExtraEntry::SetTypedText(int panelField, std::string_view utf8)
{
    keepText(panelField, utf8);
    // Emptied, the field is free for the program to fill again.
    m_typed.at(static_cast<std::size_t>(panelField)) = !Trim(Text(panelField)).empty();
}

bool QsoExtraEntry::FillText(std::string_view name, std::string_view utf8)
{
    auto index = ExtraPanelIndex(name);
    if (index && !Typed(*index))
        keepText(*index, utf8);
    return index.has_value();
}

void QsoExtraEntry::keepText(int panelField, std::string_view utf8)
{
    std::string_view name = ExtraPanelField(panelField).name;
    SetText(panelField, KeepExactText(m_unshown, name, utf8));
    // The field may have been cut to its length: a kept text it no longer reads as is dropped.
    if (ExactText(m_unshown, name, Text(panelField)) != utf8)
        m_unshown.Remove(ExactTextFieldName(name));
}

bool QsoExtraEntry::operator==(const QsoExtraEntry &other) const
{
    return m_text == other.m_text && m_rows == other.m_rows && m_unshown == other.m_unshown;
}

int QsoExtraEntry::AddRow()
{
    m_rows.emplace_back();
    return static_cast<int>(m_rows.size()) - 1;
}

bool QsoExtraEntry::SetRow(int row, std::string name, std::string value)
{
    if (row < 0 || row >= static_cast<int>(m_rows.size()))
        return false;
    m_rows[static_cast<std::size_t>(row)] = {upper(std::string(Trim(name))), std::move(value)};
    return true;
}

bool QsoExtraEntry::RemoveRow(int row)
{
    if (row < 0 || row >= static_cast<int>(m_rows.size()))
        return false;
    m_rows.erase(m_rows.begin() + row);
    return true;
}

// --- checking and reading ---------------------------------------------------------------

std::optional<ExtraProblem> QsoExtraEntry::checkPanel(DateFormat format) const
{
    for (int i = 0; i < ExtraPanelFieldCount; ++i) {
        std::string_view text = Trim(Text(i));
        if (text.empty())
            continue;
        const ExtraFieldSpec &field = ExtraPanelField(i);
        std::string shown = std::string(field.name) + ": " + std::string(text);
        switch (field.kind) {
        case ExtraKind::Locator:
            if (!ValidLocator(text))
                return panelProblem(i, "Not a good GRID: " + std::string(text));
            break;
        case ExtraKind::Power:
            if (!validPower(text))
                return panelProblem(i, "Not a power in watts: " + std::string(text));
            break;
        case ExtraKind::QslSent:
        case ExtraKind::QslRcvd: {
            std::vector<std::string> choices = ExtraChoices(field.kind);
            if (std::find(choices.begin() + 1, choices.end(), text) == choices.end())
                return panelProblem(i, "Not a QSL state: " + shown);
            break;
        }
        case ExtraKind::Date:
            if (!ParseExtraDate(text, format))
                return panelProblem(i, "Not a valid date: " + std::string(text));
            break;
        case ExtraKind::Text:
        case ExtraKind::Upper:
            break;
        }
    }
    return std::nullopt;
}

std::optional<ExtraProblem> QsoExtraEntry::checkRows() const
{
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        const auto &[name, value] = m_rows[i];
        int row = static_cast<int>(i);
        if (name.empty() && Trim(value).empty())
            continue; // an empty row added and left: nothing to store
        if (!ExtraFieldNames::IsValidName(name))
            return ExtraProblem{std::nullopt, row, "Not a field name: \"" + name + "\""};
        if (HasOwnExtraPlace(name))
            return ExtraProblem{std::nullopt, row, name + " has its own field in the QSO window"};
        for (std::size_t j = 0; j < i; ++j)
            if (m_rows[j].first == name)
                return ExtraProblem{std::nullopt, row, name + " is given twice"};
    }
    return std::nullopt;
}

std::optional<ExtraProblem> QsoExtraEntry::Read(ExtraFields &fields, DateFormat format) const
{
    if (auto problem = checkPanel(format))
        return problem;
    if (auto problem = checkRows())
        return problem;
    ExtraFields read;
    if (auto frequency = fields.Find(ExtraField::Freq))
        read.Set(ExtraField::Freq, *frequency);
    for (int i = 0; i < ExtraPanelFieldCount; ++i) {
        std::string_view text = Trim(Text(i));
        if (text.empty())
            continue;
        if (ExtraPanelField(i).kind == ExtraKind::Date)
            read.Set(ExtraPanelField(i).name, FormatAdifDate(*ParseExtraDate(text, format)));
        else
            read.Set(ExtraPanelField(i).name, text);
    }
    m_unshown.ForEach([&read](std::string_view name, std::string_view value) { read.Set(name, value); });
    for (const auto &[name, value] : m_rows)
        if (!name.empty())
            read.Set(name, value);
    fields = std::move(read);
    return std::nullopt;
}

std::vector<SearchCondition> QsoExtraEntry::Conditions() const
{
    std::vector<SearchCondition> conditions;
    for (int i = 0; i < ExtraPanelFieldCount; ++i) {
        std::string text(Trim(Text(i)));
        if (text.empty() || ExtraPanelField(i).kind == ExtraKind::Date)
            continue;
        bool words = ExtraPanelField(i).name == ExtraField::Name || ExtraPanelField(i).name == ExtraField::Qth;
        SearchCondition condition;
        condition.kind = ConditionKind::ExtraText;
        condition.name = std::string(ExtraPanelField(i).name);
        condition.text = words ? SubstringPattern(text) : text;
        conditions.push_back(std::move(condition));
    }
    return conditions;
}

} // namespace vellum
