#pragma once
// The QSO table of a label: its columns (title, alignment) and the texts each
// column must hold - dates of every month with four-digit years, times, the
// classic band names (or their frequency names), RST, aurora and dB reports, the
// classic mode names, and every value of the run (extended bands and modes).
// A column is as wide as the widest of these in the font it is printed in, so no
// value is cut; a table wider than the label is printed in a smaller font rather
// than losing characters.

#include "printlist.h"

#include "print/printengine.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vellum {

/// A QSO line's cells.
struct LabelQsoLine {
    std::uint16_t date = 0;
    std::int32_t time = 0;
    int band = 0;
    std::uint16_t rstSent = 0;
    int mode = 0;
};

struct LabelColumn {
    std::string title;
    PrintAlign align = PrintAlign::Left;
    std::vector<std::string> texts; ///< every text the column can show, its title included
};

/// The columns of a kind of run: Date, UTC, Band, RST (not on SWL labels), and the
/// mode ("2X", or "Mode" on SWL labels).
std::vector<LabelColumn> LabelColumns(LabelKind kind, bool showBandMHz);

/// The texts of a line in the columns' order: date, time, band, report (not on SWL labels), mode.
std::vector<std::string> LabelLineCells(const LabelQsoLine &line, LabelKind kind, bool showBandMHz);
/// Adds the texts of the run's lines to the columns.
void AddRunTexts(std::vector<LabelColumn> &columns, const std::vector<LabelQsoLine> &lines, LabelKind kind,
                 bool showBandMHz);

/// Measures a text in a font (inches).
using TextMeasure = std::function<double(const PrintFont &font, std::string_view text)>;

/// The widest text of the column in the font.
double WidestText(const LabelColumn &column, const PrintFont &font, const TextMeasure &measure);

/// The table's stops in font: each as wide as its widest text and the padding.
std::vector<TabStop> LabelTableStops(const std::vector<LabelColumn> &columns, const PrintFont &font, bool useLines,
                                     const TextMeasure &measure);

/// The font the table is printed in: body, or body made smaller until the table is
/// at most width inches wide. Nothing when even MinLabelPoints does not fit.
inline constexpr double MinLabelPoints = 4;
inline constexpr double LabelCellPadding = 0.05;
std::optional<PrintFont> LabelTableFont(const std::vector<LabelColumn> &columns, const PrintFont &body, bool useLines,
                                        double width, const TextMeasure &measure);

/// font, or font made smaller until text is at most width inches wide (never below
/// one point: a text so long is printed as it stands).
PrintFont FontToFit(const PrintFont &font, std::string_view text, double width, const TextMeasure &measure);

} // namespace vellum
