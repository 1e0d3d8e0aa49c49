#pragma once
// Tabular printing: a title, columns of a width in characters and an alignment,
// and rows of tab-separated cells, laid out page by page through the report
// engine - page header with the date and page number, the report header line,
// column titles, rows with the chosen lines and shades, and the footer; or, for
// narrow tables, as many copies of the table side by side as fit.

#include "printengine.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vellum {

struct TConfigRecord;

struct TableColumn {
    std::string name;  ///< at most 20 characters
    int width = 1;     ///< characters; never less than the name's length
    PrintAlign align = PrintAlign::Left;
};

/// A column of a name, width and alignment, its width raised to the name's length.
TableColumn MakeTableColumn(std::string name, int width, PrintAlign align);

/// The rows of a table, made when they are printed (a log may have a million).
class TableRows {
public:
    virtual ~TableRows() = default;
    virtual std::int64_t Count() const = 0;
    /// The row's cells, tab-separated.
    virtual std::string Row(std::int64_t index) const = 0;
};

/// Rows held as texts.
class TextRows : public TableRows {
public:
    explicit TextRows(std::vector<std::string> lines) : m_lines(std::move(lines)) {}
    std::int64_t Count() const override { return static_cast<std::int64_t>(m_lines.size()); }
    std::string Row(std::int64_t index) const override { return m_lines[static_cast<std::size_t>(index)]; }

private:
    std::vector<std::string> m_lines;
};

/// A print job (TFprint): what is printed and where it goes.
struct TablePrintJob {
    std::string title; ///< at most 80 characters
    std::vector<TableColumn> columns;
    const TableRows *rows = nullptr;
    bool multiColumn = false;
    PrintSetupChoice setup;
};

/// F_RepEmbellish.
enum class TableLines { None = 0, Lines = 1, LinesAndShades = 2 };

/// How tables look: the report settings of the configuration.
struct TableStyle {
    std::string fontName = "Arial";
    int fontSize = 10;          ///< points; column widths follow it too
    bool boldHeader = true;
    TableLines lines = TableLines::None;
    std::string reportHeader;   ///< a second header line when not empty
    std::string footer;         ///< centred at the foot of every page
    std::string dateText;       ///< "mmmm d, yyyy" after the title
};

/// The style of the configuration's report settings, dated today.
TableStyle TableStyleFrom(const TConfigRecord &config);
/// "January 5, 2026".
std::string LongDateText(std::uint16_t dayNumber);

struct TablePrintResult {
    enum class Status { Printed, Aborted, NothingFits, Rejected };
    Status status = Status::Printed;
    int pages = 0;            ///< pages laid out (drawn or outside the range)
    std::int64_t rows = 0;    ///< rows laid out
    std::string message;      ///< why it was not printed, or what was left out
    std::vector<std::string> leftOut; ///< columns left out (WideTable::Cut)
    bool firstCut = false;    ///< the first column was cut at the page's edge (WideTable::Cut)
    /// Whether every column was printed whole.
    bool AllColumns() const { return leftOut.empty() && !firstCut; }
    bool landscape = false;   ///< the paper was turned for the table
    double scale = 1;         ///< the table was printed at this fraction of its size
    bool Ok() const { return status == Status::Printed; }
};

/// The geometry of a table on a surface, before anything is drawn.
struct TableGeometry {
    PrintMargins margins;
    double headerTop = 0;       ///< the page header's line
    double rowsTop = 0;         ///< the first row (or the column titles)
    double lineHeight = 0;
    double headerLineHeight = 0;
    double footerTop = 0;
    std::vector<TabStop> stops; ///< the columns as printed
    int copies = 1;             ///< tables side by side (multi-column)
    double copyWidth = 0;
    double scale = 1;           ///< the rows' font and the columns, scaled to fit the page's width
    std::vector<std::string> leftOut; ///< names of the columns left out at the right margin
    bool firstCut = false;      ///< a first column wider than the page, cut at the right margin
    int rowsPerCopy = 0;        ///< rows that fit below the titles of one page column
};

/// Why the job's layout cannot be printed (zero columns, widths or font size); empty when it can.
std::string CheckTableJob(const TablePrintJob &job, const TableStyle &style);
/// The layout on this surface as it is oriented; rowsPerCopy 0 when nothing fits
/// on the page. A table wider than the page is scaled to fit unless the job's
/// choice is WideTable::Cut.
TableGeometry LayoutTable(PrintSurface &surface, const TablePrintJob &job, const TableStyle &style);
/// The width of the table's columns as designed (inches), and whether it is wider
/// than the printable width of the surface.
double TableWidth(const TablePrintJob &job, const TableStyle &style);
/// Why the columns of a geometry are not all printed whole ("The columns "2", "Sat"
/// did not fit on the page and were left out"), or empty.
std::string LeftOutText(const TableGeometry &geometry);
/// Prints the job's pages in its page range, first turning the paper to landscape
/// when the job asks for it and the table is wider than the page. The result's
/// message names the columns left out (TablePrintResult::leftOut).
/// The monitor's abort ends the job after the row it is on.
TablePrintResult PrintTable(PrintSurface &surface, const TablePrintJob &job, const TableStyle &style,
                            JobMonitor *monitor = nullptr);

} // namespace vellum
