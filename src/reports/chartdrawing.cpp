/*
 * Draws the award-standing chart and the band-by-year grid once, against the abstract ChartCanvas,
 * and sends that one drawing either to SVG text or to print-engine pages. DrawAwardChart and
 * DrawBandYearGrid only call Line, Polyline, FillRect and Text, so each canvas decides how those
 * look. SvgCanvas appends XML elements to one string that Finish closes, while PrintChartCanvas
 * scales picture points into engine units, offset from the page's left margin and from the
 * engine's Y at the moment the canvas is built. ChartSvg puts the grid under the chart by shifting
 * it in an SVG group, and PrintAwardChart does the same by advancing the engine's Y between two
 * canvases. WriteChartFile asks the output guard about the target before any bytes are written.
 */
#include "chartdrawing.h"

#include "logstore/cp1252.h"
#include "logstore/fileio.h"
#include "logstore/outputpath.h"
#include "logstore/qsotables.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

namespace vellum {

// A level outside 0..3 is clamped, so the array index stays in range: level 7 gets level 3's
// colour and a negative level gets level 0's.
std::uint32_t LevelColor(int level)
{
    static constexpr std::uint32_t colors[] = {0x1f4e9a, 0xc0392b, 0x27864a, 0x8e44ad};
    return colors[std::clamp(level, 0, 3)];
}

namespace {

inline constexpr std::uint32_t AxisColor = 0x404040;
inline constexpr std::uint32_t GridColor = 0xd8d8d8;
inline constexpr std::uint32_t TextColor = 0x202020;

/// A "nice" step for about count divisions of range.
std::int32_t niceStep(std::int32_t range, int count)
{
    // The raw step is at least 1, so log10 is defined and a zero or tiny range still gives a step
    // of 1.
    double raw = std::max(1.0, static_cast<double>(range) / count);
    double power = std::pow(10.0, std::floor(std::log10(raw)));
    // Picks the smallest of 1, 2, 5 or 10 times the power of ten that reaches raw: range 37 over 5
    // gives raw 7.4, power 1, and step 10; range 230 gives raw 46, power 10, and step 50.
    for (double factor : {1.0, 2.0, 5.0, 10.0})
        if (factor * power >= raw)
            return static_cast<std::int32_t>(factor * power);
    // Returns the same value as the loop's last factor, for the case where even that comparison
    // fails.
    return static_cast<std::int32_t>(10 * power);
}

// Maps fractions 0..1 of the plotted range to points. Y is flipped, so fraction 0 is the bottom
// edge (top + height) and fraction 1 is the top edge.
struct PlotArea {
    double left, top, width, height;
    double X(double fraction) const { return left + fraction * width; }
    double Y(double fraction) const { return top + height - fraction * height; }
};

void drawAxes(ChartCanvas &canvas, const PlotArea &area, const AwardChart &chart, std::int32_t maximum)
{
    std::int32_t step = niceStep(maximum, 5);
    // Rounds the maximum up to a whole step: maximum 37 gives step 10 and top 40, with grid lines
    // at 0, 10, 20, 30 and 40. DrawAwardChart repeats this rounding, so its series share this
    // scale.
    std::int32_t top = (maximum + step - 1) / step * step;
    for (std::int32_t value = 0; value <= top; value += step) {
        double y = area.Y(static_cast<double>(value) / top);
        canvas.Line({area.left, y}, {area.left + area.width, y}, GridColor, 0.5);
        canvas.Text(area.left - 4, y + 3, std::to_string(value), 8, TextColor, PrintAlign::Right);
    }
    // At most about eight year labels: 240 months are 20 years, raw step 2.5, so there is a label
    // every 5 years.
    int years = std::max(1, chart.months / 12);
    int yearStep = std::max(1, niceStep(years, 8));
    // Starts at the first multiple of 12 at or after firstMonth, and labels each mark with month /
    // 12; for example, firstMonth 24123 starts at 24132 with label 2011.
    for (MonthIndex month = (chart.firstMonth + 11) / 12 * 12; month < chart.firstMonth + chart.months;
         month += 12 * yearStep) {
        // Dividing by months - 1 puts the last month on the right edge. A one-month chart uses
        // fraction 0 instead, which avoids dividing by zero.
        double x = area.X(chart.months > 1 ? static_cast<double>(month - chart.firstMonth) / (chart.months - 1) : 0);
        canvas.Line({x, area.top}, {x, area.top + area.height}, GridColor, 0.5);
        canvas.Text(x, area.top + area.height + 12, std::to_string(month / 12), 8, TextColor, PrintAlign::Center);
    }
    // The axes are drawn after the grid lines, so they lie on top of them.
    canvas.Line({area.left, area.top}, {area.left, area.top + area.height}, AxisColor, 1);
    canvas.Line({area.left, area.top + area.height}, {area.left + area.width, area.top + area.height}, AxisColor, 1);
}

// One point per value, spread evenly from the left edge to the right edge. The height fraction is
// value / top, and top is at least 1 because niceStep never returns less.
std::vector<ChartPoint> seriesPoints(const PlotArea &area, const std::vector<std::int32_t> &values, std::int32_t top)
{
    std::vector<ChartPoint> points;
    std::size_t count = values.size();
    for (std::size_t i = 0; i < count; ++i)
        points.push_back({area.X(count > 1 ? static_cast<double>(i) / static_cast<double>(count - 1) : 0),
                          area.Y(static_cast<double>(values[i]) / top)});
    return points;
}

} // namespace

void DrawAwardChart(ChartCanvas &canvas, const AwardChart &chart, double width, double height)
{
    canvas.FillRect(0, 0, width, height, 0xffffff);
    std::string title = std::string(AwardNames[static_cast<std::size_t>(chart.award)]) + " standing over time";
    canvas.Text(width / 2, 20, title, 12, TextColor, PrintAlign::Center);
    // With no months there is nothing to plot. Only the title and a notice are drawn, and the
    // series are never read.
    if (chart.months == 0) {
        canvas.Text(width / 2, height / 2, "No QSOs count for this award", 10, TextColor, PrintAlign::Center);
        return;
    }
    // Leaves 50 points at the left for value labels, 120 at the right for the legend, 34 at the
    // top for the title, and 36 at the bottom for year labels and the caption.
    PlotArea area{50, 34, width - 170, height - 70};
    // Starts at 1, so an all-zero chart still gets a nonzero scale. The tallest point is taken
    // from the last worked value of each counted level.
    std::int32_t maximum = 1;
    for (int level = 0; level < 4; ++level)
        if (chart.levelCounted[static_cast<std::size_t>(level)])
            maximum = std::max(maximum, chart.levels[static_cast<std::size_t>(level)].worked.back());
    std::int32_t step = niceStep(maximum, 5);
    std::int32_t top = (maximum + step - 1) / step * step;
    drawAxes(canvas, area, chart, maximum);
    // The legend column sits 14 points right of the plot. Each level takes 34 points: a worked
    // sample, and a confirmed sample 14 points below it.
    double legendY = area.top + 8;
    double legendX = area.left + area.width + 14;
    for (int level = 0; level < 4; ++level) {
        if (!chart.levelCounted[static_cast<std::size_t>(level)])
            continue;
        const StandingSeries &series = chart.levels[static_cast<std::size_t>(level)];
        std::uint32_t color = LevelColor(level);
        // Worked and confirmed share the level's colour and differ only by stroke width (2 against
        // 0.8), which the caption and legend repeat.
        canvas.Polyline(seriesPoints(area, series.worked, top), color, 2);
        canvas.Polyline(seriesPoints(area, series.confirmed, top), color, 0.8);
        std::string name = ModeGroupNames[static_cast<std::size_t>(level)];
        canvas.Line({legendX, legendY - 3}, {legendX + 16, legendY - 3}, color, 2);
        canvas.Text(legendX + 20, legendY, name + " wkd " + std::to_string(series.worked.back()), 8, color,
                    PrintAlign::Left);
        canvas.Line({legendX, legendY + 11}, {legendX + 16, legendY + 11}, color, 0.8);
        canvas.Text(legendX + 20, legendY + 14, name + " cfm " + std::to_string(series.confirmed.back()), 8, color,
                    PrintAlign::Left);
        legendY += 34;
    }
    // The caption's last month is firstMonth + months - 1, the same month placed at the right
    // edge.
    canvas.Text(area.left, height - 8,
                MonthText(chart.firstMonth) + " to " + MonthText(chart.firstMonth + chart.months - 1) +
                    ": entities worked (thick) and confirmed (thin) at each month's end",
                8, TextColor, PrintAlign::Left);
}

void DrawBandYearGrid(ChartCanvas &canvas, const BandYearGrid &grid, double width, double height)
{
    canvas.FillRect(0, 0, width, height, 0xffffff);
    canvas.Text(width / 2, 16, "QSOs per band and year", 11, TextColor, PrintAlign::Center);
    // Only used bands get a column, so column b shows band bands[b] and unused bands leave no gap.
    std::vector<int> bands;
    for (int band = 0; band < static_cast<int>(grid.bandUsed.size()); ++band)
        if (grid.bandUsed[static_cast<std::size_t>(band)])
            bands.push_back(band);
    // With no year or no used band, only the background and title are drawn.
    if (grid.years.empty() || bands.empty())
        return;
    // Cells are at most 48 by 16 points. The left 50 points hold the year labels, and one extra
    // row height holds the band names above the first year.
    double cellWidth = std::min(48.0, (width - 50) / static_cast<double>(bands.size()));
    double cellHeight = std::min(16.0, (height - 40) / static_cast<double>(grid.years.size() + 1));
    // Starts at 1, so the shade division below never divides by zero when every count is 0.
    std::int64_t maximum = 1;
    for (const auto &row : grid.years)
        maximum = std::max(maximum, *std::max_element(row.begin(), row.end()));
    double top = 24;
    for (std::size_t b = 0; b < bands.size(); ++b) {
        // Band 0 gets no band name and is headed "?".
        const char *name = bands[b] == 0 ? "?" : BandInfoOf(bands[b]).name;
        canvas.Text(50 + (static_cast<double>(b) + 0.5) * cellWidth, top + cellHeight - 4, name, 7, TextColor,
                    PrintAlign::Center);
    }
    for (std::size_t y = 0; y < grid.years.size(); ++y) {
        double rowTop = top + static_cast<double>(y + 1) * cellHeight;
        canvas.Text(44, rowTop + cellHeight - 4, std::to_string(grid.firstYear + static_cast<int>(y)), 7, TextColor,
                    PrintAlign::Right);
        for (std::size_t b = 0; b < bands.size(); ++b) {
            std::int64_t count = grid.years[y][static_cast<std::size_t>(bands[b])];
            double x = 50 + static_cast<double>(b) * cellWidth;
            // The shade runs from 255 toward 100 as the count nears the maximum; the square root
            // keeps small counts visible. For example, a count of a quarter of the maximum gives
            // 255 - 155 * 0.5 = 177.5, truncated to 177.
            auto shade = static_cast<std::uint32_t>(255 - 155 * std::sqrt(static_cast<double>(count) / maximum));
            // The shade goes into the top two colour bytes with the low byte fixed at 0xff. Empty
            // cells get one fixed fill and no number.
            canvas.FillRect(x, rowTop, cellWidth - 1, cellHeight - 1, count ? (shade << 16) | (shade << 8) | 0xff : 0xf4f4f4);
            if (count)
                canvas.Text(x + cellWidth / 2, rowTop + cellHeight - 4, std::to_string(count), 6.5, TextColor,
                            PrintAlign::Center);
        }
    }
}

// --- SVG ------------------------------------------------------------------------------------

namespace {

// Only the low 24 bits are printed, as six hex digits after '#'; the 8-byte buffer holds those 7
// characters and the terminator.
std::string svgColor(std::uint32_t rgb)
{
    char text[8];
    std::snprintf(text, sizeof text, "#%06x", rgb & 0xffffffu);
    return text;
}

// Every coordinate and size is written with two fixed decimals.
std::string svgNumber(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

// Works byte by byte, which is sound for UTF-8: the four escaped characters are ASCII, and no byte
// of a multi-byte sequence equals them.
std::string xmlEscaped(std::string_view utf8)
{
    std::string out;
    for (char c : utf8) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

} // namespace

SvgCanvas::SvgCanvas(double width, double height)
{
    // Width, height and viewBox carry the same numbers, so drawing coordinates map one to one onto
    // the declared size. The font family is set once on the root, and every text element inherits
    // it.
    m_svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
            svgNumber(width) + "\" height=\"" + svgNumber(height) + "\" viewBox=\"0 0 " + svgNumber(width) + " " +
            svgNumber(height) + "\" font-family=\"sans-serif\">\n";
}

void SvgCanvas::Line(ChartPoint from, ChartPoint to, std::uint32_t rgb, double width)
{
    m_svg += "<line x1=\"" + svgNumber(from.x) + "\" y1=\"" + svgNumber(from.y) + "\" x2=\"" + svgNumber(to.x) +
             "\" y2=\"" + svgNumber(to.y) + "\" stroke=\"" + svgColor(rgb) + "\" stroke-width=\"" + svgNumber(width) +
             "\"/>\n";
}

void SvgCanvas::Polyline(const std::vector<ChartPoint> &points, std::uint32_t rgb, double width)
{
    // fill="none" keeps the shape a bare line. Points are written as "x,y " pairs, each followed
    // by a space.
    m_svg += "<polyline fill=\"none\" stroke=\"" + svgColor(rgb) + "\" stroke-width=\"" + svgNumber(width) +
             "\" points=\"";
    for (const ChartPoint &point : points)
        m_svg += svgNumber(point.x) + "," + svgNumber(point.y) + " ";
    m_svg += "\"/>\n";
}

void SvgCanvas::FillRect(double x, double y, double w, double h, std::uint32_t rgb)
{
    m_svg += "<rect x=\"" + svgNumber(x) + "\" y=\"" + svgNumber(y) + "\" width=\"" + svgNumber(w) + "\" height=\"" +
             svgNumber(h) + "\" fill=\"" + svgColor(rgb) + "\"/>\n";
}

void SvgCanvas::Text(double x, double y, std::string_view text, double points, std::uint32_t rgb, PrintAlign align)
{
    // Maps the canvas alignment onto SVG's text-anchor. Canvas text is cp1252, so it is converted
    // to UTF-8 to match the declared encoding before escaping.
    const char *anchor = align == PrintAlign::Right ? "end" : align == PrintAlign::Center ? "middle" : "start";
    m_svg += "<text x=\"" + svgNumber(x) + "\" y=\"" + svgNumber(y) + "\" font-size=\"" + svgNumber(points) +
             "\" fill=\"" + svgColor(rgb) + "\" text-anchor=\"" + anchor + "\">" + xmlEscaped(Cp1252ToUtf8(text)) +
             "</text>\n";
}

void SvgCanvas::BeginGroup(double dx, double dy)
{
    // Each BeginGroup needs a matching EndGroup before Finish, or the group element stays open in
    // the document.
    m_svg += "<g transform=\"translate(" + svgNumber(dx) + "," + svgNumber(dy) + ")\">\n";
}

void SvgCanvas::EndGroup() { m_svg += "</g>\n"; }

// Returns a closed copy. m_svg itself is left unchanged, so calling Finish again gives the same
// text.
std::string SvgCanvas::Finish() { return m_svg + "</svg>\n"; }

// --- the print engine -------------------------------------------------------------------------

PrintChartCanvas::PrintChartCanvas(PrintEngine &engine, double scale)
    : m_engine(engine), m_scale(scale), m_left(engine.Margins().left), m_top(engine.Y())
{
}

void PrintChartCanvas::Line(ChartPoint from, ChartPoint to, std::uint32_t, double)
{
    // Colour and width are ignored; the engine draws every line in one style.
    m_engine.Line(x(from.x), y(from.y), x(to.x), y(to.y));
}

void PrintChartCanvas::Polyline(const std::vector<ChartPoint> &points, std::uint32_t rgb, double width)
{
    // Draws consecutive segments, so fewer than two points draw nothing.
    for (std::size_t i = 1; i < points.size(); ++i)
        Line(points[i - 1], points[i], rgb, width);
}

void PrintChartCanvas::FillRect(double left, double top, double w, double h, std::uint32_t rgb)
{
    // Turns the colour into a grey percentage from the average of its three bytes. White gives 0%
    // and prints nothing, so the background fill leaves the page untouched; 0x808080 averages 128
    // and gives (127 * 100) / 255 = 49%.
    int brightness = static_cast<int>(((rgb >> 16) & 0xff) + ((rgb >> 8) & 0xff) + (rgb & 0xff)) / 3;
    int percent = (255 - brightness) * 100 / 255;
    if (percent > 0)
        m_engine.Shade({x(left), y(top), w * m_scale, h * m_scale}, percent);
}

void PrintChartCanvas::Text(double left, double baseline, std::string_view text, double points, std::uint32_t rgb,
                            PrintAlign align)
{
    PrintFont font;
    // Text is scaled together with the picture: points * m_scale is the size in inches, and times
    // 72 gives the font size in points.
    font.points = points * m_scale * 72;
    font.color = rgb;
    m_engine.SetFont(font);
    // The engine places a line by its top; the canvas gives the baseline.
    double lineY = m_engine.Y();
    // Raises Y from the scaled baseline by the font height in inches. Y is restored afterwards, so
    // drawing text does not move the engine's flow position.
    m_engine.SetY(y(baseline) - font.points / 72.0);
    m_engine.PrintAt(text, x(left), align, 0);
    m_engine.SetY(lineY);
}

bool PrintAwardChart(PrintEngine &engine, const AwardChart &chart, const BandYearGrid &grid)
{
    // If no page can be started, nothing is drawn and false is returned.
    if (!engine.NewPage())
        return false;
    double width = engine.PrintableWidth();
    double scale = width / 720.0; // the picture is drawn 720 points wide
    PrintChartCanvas chartCanvas(engine, scale);
    DrawAwardChart(chartCanvas, chart, 720, 420);
    // Moves down 440 picture points (the 420-point chart plus a 20-point gap). The second canvas
    // takes this new Y as its top.
    engine.SetY(engine.Y() + 440 * scale);
    PrintChartCanvas gridCanvas(engine, scale);
    // The grid gets the room left above the bottom limit, converted back to picture points and
    // capped at 400.
    DrawBandYearGrid(gridCanvas, grid, 720, std::min(400.0, (engine.BottomLimit() - engine.Y()) / scale));
    // Reports false when the engine was aborted while drawing.
    return !engine.Aborted();
}

// --- files ------------------------------------------------------------------------------------

std::string ChartSvg(const AwardChart &chart, const BandYearGrid &grid)
{
    // One document tall enough for both pictures. The grid group is shifted down by the chart's
    // height, so the grid is drawn below the chart.
    SvgCanvas canvas(ChartImageWidth, ChartImageHeight + GridImageHeight);
    DrawAwardChart(canvas, chart, ChartImageWidth, ChartImageHeight);
    canvas.BeginGroup(0, ChartImageHeight);
    DrawBandYearGrid(canvas, grid, ChartImageWidth, GridImageHeight);
    canvas.EndGroup();
    return canvas.Finish();
}

bool WriteChartFile(const std::string &fileName, std::span<const std::uint8_t> bytes, std::string &error)
{
    // A refused name stops here, before anything is created, with the refusal's text as the error.
    if (std::optional<OutputRefusal> refusal = OutputGuard().Check(fileName)) {
        error = refusal->Text();
        return false;
    }
    try {
        // Missing parent folders are created first. A failure to create them is not checked here
        // and is left for the write itself to report.
        std::filesystem::path folder = std::filesystem::path(fileName).parent_path();
        std::error_code ignored;
        if (!folder.empty())
            std::filesystem::create_directories(folder, ignored);
        WriteWholeFile(fileName, bytes, false);
        return true;
    } catch (const EFileError &e) {
        error = e.what();
        return false;
    }
}

bool WriteChartSvg(const AwardChart &chart, const BandYearGrid &grid, const std::string &fileName, std::string &error)
{
    std::string svg = ChartSvg(chart, grid);
    // Passes the string's bytes as an unsigned byte span over the same storage.
    return WriteChartFile(fileName, {reinterpret_cast<const std::uint8_t *>(svg.data()), svg.size()}, error);
}

} // namespace vellum
