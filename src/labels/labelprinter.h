#pragma once
// The label printer (TMyLabPr): places labels on sheets through the print
// engine and fills them - positions down each column, then across, then a new
// page; the empty positions asked for at the start of a partly used sheet; the
// header and column titles, the QSO lines that fit, the text lines at the foot,
// and the one-piece method and address labels. One printer serves one job.

#include "labelcolumns.h"
#include "printlist.h"

#include "config/configrecord.h"
#include "print/printengine.h"

#include <functional>
#include <string>
#include <vector>

namespace vellum {

/// The label options of the configuration.
struct LabelOptions {
    PrintFont head;
    PrintFont body;
    int maxQsos = 0; ///< 0: as many as fit
    bool useLines = false;
    bool commercial = false;
    bool callRightAligned = false;
    bool printManagers = false;
    bool printMethod = false;
    bool printGroups = false;
    std::string greeting1, greeting2, greeting3;
    bool showBandMHz = false;
};
LabelOptions LabelOptionsFrom(const TConfigRecord &config);
PrintFont PrintFontOf(const TLabelFont &font);
/// font made smaller by factor (0 < factor <= 1), never below MinLabelPoints.
PrintFont ScaledLabelFont(const PrintFont &font, double factor);

namespace LabelText {
inline constexpr const char *NoQsoFits = "Not a single QSO can be printed on this label.\rCheck your label dimensions";
inline constexpr const char *TableTooWide =
    "The QSO columns do not fit on this label even in a 4-point font.\rCheck your label dimensions";
inline constexpr const char *PageFitsNoLabel = "No label on this page can hold a QSO line.\rCheck your label dimensions";
inline constexpr const char *Footer = "QSL printed with Vellum";
inline constexpr double InnerMargin = 0.06;
inline constexpr double Corner = 0.2;
} // namespace LabelText

class TMyLabPr {
public:
    /// missing: label positions to leave empty at the start of the first sheet.
    TMyLabPr(PrintEngine &engine, LabelKind kind, const LabelOptions &options, const LabelLayout &layout,
             int missing = 0);

    /// Checks the layout against the page and works out the label's capacity and its
    /// columns (wide enough for runLines too); the message of a layout that cannot
    /// print (the job is then not started), else empty. Where the header, a QSO line
    /// and the foot are too tall for the label in the chosen fonts, the header and
    /// body fonts are made smaller (Options() then holds the fonts printed in).
    std::string Prepare(const std::vector<LabelQsoLine> &runLines = {});
    /// Moves to the next position that holds a QSO line (a new page after the last);
    /// false when the job is over (aborted, past the page range, a page that holds
    /// no label: Problem() says so).
    bool NextLabelPosition();
    /// A new label with its header and the column titles.
    bool StartLabel(std::string_view header);
    /// Prints a QSO line; whether another line fits the label.
    bool AddQsoLine(const LabelQsoLine &line);
    /// A text at the foot of the label (the first one after empty lines up to the capacity).
    void AddTextLine(std::string_view text);
    void AddFooter();
    bool PrintMethodLabel(int method);
    /// Address lines (those beginning with "!" are left out) on a label of their own.
    bool PrintAddressLabel(const std::vector<std::string> &lines);

    // --- where things stand (for the job and for tests) ---
    int Page() const { return m_engine.PageNumber(); }
    int Row() const { return m_row; }       ///< 1-based
    int Column() const { return m_column; } ///< 1-based
    /// The outline of a position of the page (row and column 1-based).
    PrintRect PositionRect(int row, int column) const;
    const PrintRect &TextArea() const { return m_text; }
    /// The font of the QSO table: the body font, or smaller where the label is too narrow.
    const PrintFont &TableFont() const { return m_tableFont; }
    /// QSO lines that fit the current label.
    int LinesFit() const { return m_linesFit; }
    int LineCount() const { return m_lines; }
    double Reserved() const { return m_reserved; }
    const std::string &Problem() const { return m_problem; }
    PrintEngine &Engine() { return m_engine; }
    LabelKind Kind() const { return m_kind; }
    const LabelOptions &Options() const { return m_options; }
    /// The outlines of the positions on every output, not on the preview only (the editor's sample).
    void SetOutlinesAlways(bool always) { m_outlinesAlways = always; }

private:
    bool startPage();
    /// Steps to the next position; false when the job is over.
    bool advance();
    /// Sets the origin and text area of the position; the lines that fit.
    int placeAt();
    /// The height of the header, the column titles and the foot in the current fonts.
    double reservedHeight();
    bool anyPositionHoldsALine();
    /// The header and body fonts, made smaller until a QSO line fits; why none can.
    std::string fitFontsToHeight();
    /// The table's font and stops, from the widest text of each column; why it cannot fit.
    std::string setColumns(const std::vector<LabelQsoLine> &runLines);
    /// A line of free text in font, made smaller where the text area is too narrow for it.
    void printFitted(std::string_view text, const PrintFont &font, PrintAlign align);
    std::function<double(const PrintFont &, std::string_view)> measure();
    double bodyHeight();

    PrintEngine &m_engine;
    LabelKind m_kind;
    LabelOptions m_options;
    LabelLayout m_layout;
    int m_missing;
    int m_row = 0, m_column = 0;
    bool m_started = false;
    PrintRect m_text;
    PrintFont m_tableFont;
    double m_reserved = 0;
    int m_linesFit = 0;
    int m_lines = 0;
    bool m_textLinesBegun = false;
    bool m_outlinesAlways = false;
    std::string m_problem;
};

} // namespace vellum
