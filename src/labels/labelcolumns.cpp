#include "labelcolumns.h"

#include "logstore/daytime.h"
#include "logstore/qsotables.h"
#include "logstore/report.h"

#include <algorithm>
#include <set>

namespace vellum {

namespace {


/// Every text of a pattern whose '9's stand for any digit, one digit for all of them
/// (a font's digits need not be equally wide).
void addDigitForms(std::vector<std::string> &texts, const std::string &pattern)
{
    for (char digit = '0'; digit <= '9'; ++digit) {
        std::string text = pattern;
        std::replace(text.begin(), text.end(), '9', digit);
        texts.push_back(text);
    }
}

LabelColumn dateColumn()
{
    LabelColumn column{"Date", PrintAlign::Left, {"Date"}};
    for (int month = 1; month <= 12; ++month) {
        // "dd-Mmm-yyyy": the month's three letters between day and year.
        std::string sample = FormatDayMonthName(*DayNumber(2000, month, 1));
        addDigitForms(column.texts, "99" + sample.substr(2, 5) + "9999");
    }
    return column;
}

LabelColumn timeColumn()
{
    LabelColumn column{"UTC", PrintAlign::Center, {"UTC"}};
    addDigitForms(column.texts, "99:99");
    return column;
}

LabelColumn bandColumn(bool showBandMHz)
{
    LabelColumn column{"Band", PrintAlign::Right, {"Band"}};
    for (int band = 0; band < BandCount; ++band)
        column.texts.push_back(BandLabel(band, showBandMHz));
    return column;
}

LabelColumn reportColumn()
{
    LabelColumn column{"RST", PrintAlign::Right, {"RST"}};
    for (const char *pattern : {"999", "999A", "-99", "+99"})
        addDigitForms(column.texts, pattern);
    return column;
}

LabelColumn modeColumn(const char *title)
{
    LabelColumn column{title, PrintAlign::Center, {title}};
    for (int mode = 0; mode < ModeCount; ++mode)
        column.texts.push_back(ModeName(mode));
    return column;
}

double tableWidth(const std::vector<TabStop> &stops)
{
    double width = 0;
    for (const TabStop &stop : stops)
        width += stop.width;
    return width;
}

} // namespace

std::vector<LabelColumn> LabelColumns(LabelKind kind, bool showBandMHz)
{
    std::vector<LabelColumn> columns{dateColumn(), timeColumn(), bandColumn(showBandMHz)};
    if (kind != LabelKind::Swl)
        columns.push_back(reportColumn());
    columns.push_back(modeColumn(kind == LabelKind::Swl ? "Mode" : "2X"));
    return columns;
}

std::vector<std::string> LabelLineCells(const LabelQsoLine &line, LabelKind kind, bool showBandMHz)
{
    std::vector<std::string> cells{FormatDayMonthName(line.date), FormatTime(line.time, false),
                                   BandLabel(line.band, showBandMHz)};
    if (kind != LabelKind::Swl)
        cells.push_back(DecodeRst(line.rstSent));
    cells.push_back(ModeName(line.mode));
    return cells;
}

void AddRunTexts(std::vector<LabelColumn> &columns, const std::vector<LabelQsoLine> &lines, LabelKind kind,
                 bool showBandMHz)
{
    // Each distinct text once: a long run repeats its bands, modes and days.
    std::vector<std::set<std::string>> distinct(columns.size());
    for (const LabelQsoLine &line : lines) {
        std::vector<std::string> cells = LabelLineCells(line, kind, showBandMHz);
        for (std::size_t i = 0; i < cells.size() && i < columns.size(); ++i)
            distinct[i].insert(std::move(cells[i]));
    }
    for (std::size_t i = 0; i < columns.size(); ++i)
        columns[i].texts.insert(columns[i].texts.end(), distinct[i].begin(), distinct[i].end());
}

double WidestText(const LabelColumn &column, const PrintFont &font, const TextMeasure &measure)
{
    double widest = 0;
    for (const std::string &text : column.texts)
        widest = std::max(widest, measure(font, text));
    return widest;
}

std::vector<TabStop> LabelTableStops(const std::vector<LabelColumn> &columns, const PrintFont &font, bool useLines,
                                     const TextMeasure &measure)
{
    std::vector<TabStop> stops;
    for (const LabelColumn &column : columns) {
        TabStop stop;
        stop.width = WidestText(column, font, measure) + 2 * LabelCellPadding;
        stop.align = column.align;
        stop.padding = LabelCellPadding;
        if (useLines)
            stop.box = BoxSides::All();
        stops.push_back(stop);
    }
    return stops;
}

std::optional<PrintFont> LabelTableFont(const std::vector<LabelColumn> &columns, const PrintFont &body, bool useLines,
                                        double width, const TextMeasure &measure)
{
    PrintFont font = body;
    for (;;) {
        const double needed = tableWidth(LabelTableStops(columns, font, useLines, measure));
        if (needed <= width)
            return font;
        if (font.points <= MinLabelPoints || !(needed > 0))
            return std::nullopt;
        // Text narrows about in proportion to the font; the padding does not, so step on.
        font.points = std::max(MinLabelPoints, std::min(font.points * width / needed, font.points - 0.25));
    }
}

PrintFont FontToFit(const PrintFont &font, std::string_view text, double width, const TextMeasure &measure)
{
    PrintFont fitted = font;
    while (fitted.points > 1 && width > 0 && measure(fitted, text) > width)
        fitted.points = std::max(1.0, std::min(fitted.points * width / measure(fitted, text), fitted.points - 0.25));
    return fitted;
}

} // namespace vellum
