#include "labelprinter.h"

#include "labelcolumns.h"
#include "labellayout.h"
#include "config/configrules.h"

#include "logstore/daytime.h"
#include "logstore/qsotables.h"
#include "logstore/report.h"

#include <algorithm>
#include <cmath>

namespace vellum {

namespace {

double round4(double value) { return std::round(value * 10000) / 10000; }

const PrintFont FooterFont{"Arial", 5, false, false, 0};
const PrintFont AddressFont{"Arial", 10, true, false, 0};
/// How much smaller the body font gets at each try of a label too low for it (points).
constexpr double FontStep = 0.25;

} // namespace

PrintFont ScaledLabelFont(const PrintFont &font, double factor)
{
    PrintFont scaled = font;
    scaled.points = std::min(font.points, std::max(MinLabelPoints, font.points * factor));
    return scaled;
}

PrintFont PrintFontOf(const TLabelFont &font)
{
    PrintFont result;
    if (!font.Name.empty())
        result.name = font.Name.str();
    result.points = font.Size > 0 ? font.Size : 10;
    result.bold = font.Bold;
    result.italic = font.Italic;
    result.color = static_cast<std::uint32_t>(static_cast<std::int32_t>(font.Color)) & 0xFFFFFF;
    return result;
}

LabelOptions LabelOptionsFrom(const TConfigRecord &config)
{
    LabelOptions options;
    options.head = PrintFontOf(config.LABHEAD);
    options.body = PrintFontOf(config.LABBODY);
    options.maxQsos = config.F_LabMaxQSOs;
    options.useLines = config.F_LabUseLines;
    options.commercial = config.F_Commercial;
    options.callRightAligned = config.F_LabCallRightAlgn;
    options.printManagers = config.F_PrintQSLMgr;
    options.printMethod = config.F_PrintMethod;
    options.printGroups = config.F_PrintGroup;
    // A greeting that still holds "~" (kept from before the own call was set) prints the call.
    options.greeting1 = FillOwnCall(config.F_LabGreeting1.view(), config.Personal_Callsign.view());
    options.greeting2 = FillOwnCall(config.F_LabGreeting2.view(), config.Personal_Callsign.view());
    options.greeting3 = FillOwnCall(config.F_LabGreeting3.view(), config.Personal_Callsign.view());
    options.showBandMHz = config.DefQSO_ShowBandMHz;
    return options;
}

PrintListSettings ListSettingsFrom(LabelKind kind, const LabelOptions &options)
{
    PrintListSettings settings;
    settings.kind = kind;
    settings.useManagers = options.printManagers && kind != LabelKind::Swl;
    settings.printGroups = options.printGroups;
    return settings;
}

TMyLabPr::TMyLabPr(PrintEngine &engine, LabelKind kind, const LabelOptions &options, const LabelLayout &layout,
                   int missing)
    : m_engine(engine), m_kind(kind), m_options(options), m_layout(layout), m_missing(std::max(0, missing))
{
    PrintMargins unprintable = engine.Surface().Unprintable();
    m_engine.SetMargins({layout.SpacingLeft, layout.SpacingTop, unprintable.right, unprintable.bottom});
}

double TMyLabPr::bodyHeight() { return m_engine.Surface().LineHeight(m_options.body); }

std::string TMyLabPr::Prepare(const std::vector<LabelQsoLine> &runLines)
{
    m_problem = CheckLayoutOnPage(m_layout, m_engine.PageWidth(), m_engine.PageHeight());
    if (!m_problem.empty())
        return m_problem;
    m_problem = fitFontsToHeight();
    if (!m_problem.empty())
        return m_problem;
    return m_problem = setColumns(runLines);
}

double TMyLabPr::reservedHeight()
{
    PrintSurface &surface = m_engine.Surface();
    const double h = bodyHeight();
    double reserved = round4(0.8 * surface.LineHeight(m_options.head) + m_layout.DownShift);
    if (m_options.commercial)
        reserved += round4(0.8 * surface.LineHeight(FooterFont));
    reserved += h;
    if (m_kind == LabelKind::Swl) {
        reserved += m_options.greeting3.empty() ? 0 : h;
    } else {
        reserved += m_options.greeting1.empty() ? 0 : h;
        reserved += m_options.greeting2.empty() ? 0 : h;
    }
    if (!m_options.commercial && (!m_options.greeting1.empty() || !m_options.greeting2.empty()))
        reserved -= 0.2 * h;
    return reserved;
}

bool TMyLabPr::anyPositionHoldsALine()
{
    // Every page has the same positions: when none of them holds a line, no page will.
    bool anyFits = false;
    for (m_column = 1; m_column <= m_layout.NumAcross && !anyFits; ++m_column)
        for (m_row = 1; m_row <= m_layout.NumDown && !anyFits; ++m_row)
            anyFits = placeAt() > 0;
    m_row = m_column = 0;
    return anyFits;
}

std::string TMyLabPr::fitFontsToHeight()
{
    const PrintFont head = m_options.head;
    const PrintFont body = m_options.body;
    if (!(body.points > 0))
        return LabelText::NoQsoFits;
    // The heights of a font's lines differ from family to family ("Sans Serif" is
    // whatever the desktop has): the header and body are made smaller together,
    // in proportion, until a QSO line fits under the header and above the foot.
    for (double points = body.points;; points -= FontStep) {
        const double factor = points / body.points;
        m_options.head = ScaledLabelFont(head, factor);
        m_options.body = ScaledLabelFont(body, factor);
        m_reserved = reservedHeight();
        const double h = bodyHeight();
        // What a label holds with no printer margins in the way (as placeAt() counts).
        const bool labelHoldsALine = h > 0 && m_layout.LabelWidth > 2 * LabelText::InnerMargin &&
                                     m_layout.LabelHeight - 3 * LabelText::InnerMargin - m_reserved >= h;
        if (labelHoldsALine && anyPositionHoldsALine())
            return {};
        if (points - FontStep < MinLabelPoints - 1e-9) {
            m_options.head = head;
            m_options.body = body;
            return labelHoldsALine ? LabelText::PageFitsNoLabel : LabelText::NoQsoFits;
        }
    }
}

PrintRect TMyLabPr::PositionRect(int row, int column) const
{
    return {m_layout.SpacingLeft + (column - 1) * m_layout.SpacingWidth,
            m_layout.SpacingTop + (row - 1) * m_layout.SpacingHeight, m_layout.LabelWidth, m_layout.LabelHeight};
}

bool TMyLabPr::startPage()
{
    if (!m_engine.NewPage())
        return false;
    for (int column = 1; column <= m_layout.NumAcross; ++column)
        for (int row = 1; row <= m_layout.NumDown; ++row)
            m_engine.RoundRect(PositionRect(row, column), LabelText::Corner, !m_outlinesAlways);
    return true;
}

bool TMyLabPr::advance()
{
    if (m_engine.Aborted())
        return false;
    if (!m_started) {
        m_started = true;
        m_row = m_column = 1;
        return startPage();
    }
    if (++m_row <= m_layout.NumDown)
        return true;
    m_row = 1;
    if (++m_column <= m_layout.NumAcross)
        return true;
    m_column = 1;
    return startPage();
}

int TMyLabPr::placeAt()
{
    PrintRect label = PositionRect(m_row, m_column);
    const double originLeft = label.left + m_layout.RightShift;
    const double originTop = label.top + m_layout.DownShift;
    const PrintMargins unprintable = m_engine.Surface().Unprintable();
    const double inner = LabelText::InnerMargin;
    m_text.left = std::max(originLeft + inner, unprintable.left);
    m_text.top = std::max(originTop + inner, unprintable.top);
    m_text.width = originLeft + m_layout.LabelWidth - inner - m_text.left;
    m_text.height = originTop + m_layout.LabelHeight - inner - m_text.top;
    const double h = bodyHeight();
    double room = (originTop + m_layout.LabelHeight - 2 * inner - m_text.top - m_reserved) / h;
    int fit = std::isfinite(room) && room > 0 ? static_cast<int>(std::min(room, 255.0)) : 0;
    if (m_text.width <= 0)
        fit = 0;
    if (m_options.maxQsos > 0 && m_options.maxQsos < fit)
        fit = m_options.maxQsos;
    return fit;
}

bool TMyLabPr::NextLabelPosition()
{
    const int positions = m_layout.NumAcross * m_layout.NumDown;
    int passedOver = 0;
    while (advance()) {
        if (m_missing > 0) {
            --m_missing;
            continue;
        }
        m_linesFit = placeAt();
        if (m_linesFit > 0) {
            m_engine.SetY(m_text.top);
            return true;
        }
        if (++passedOver > positions) {
            m_problem = LabelText::PageFitsNoLabel;
            m_engine.Abort();
            return false;
        }
    }
    return false;
}

std::function<double(const PrintFont &, std::string_view)> TMyLabPr::measure()
{
    return [this](const PrintFont &font, std::string_view text) { return m_engine.Surface().TextWidth(font, text); };
}

std::string TMyLabPr::setColumns(const std::vector<LabelQsoLine> &runLines)
{
    std::vector<LabelColumn> columns = LabelColumns(m_kind, m_options.showBandMHz);
    AddRunTexts(columns, runLines, m_kind, m_options.showBandMHz);
    const double width = m_layout.LabelWidth - 2 * LabelText::InnerMargin;
    std::optional<PrintFont> font = LabelTableFont(columns, m_options.body, m_options.useLines, width, measure());
    if (!font)
        return LabelText::TableTooWide;
    m_tableFont = *font;
    m_engine.SetTabs(LabelTableStops(columns, m_tableFont, m_options.useLines, measure()));
    return {};
}

void TMyLabPr::printFitted(std::string_view text, const PrintFont &font, PrintAlign align)
{
    m_engine.SetFont(FontToFit(font, text, m_text.width, measure()));
    m_engine.PrintAt(text, align == PrintAlign::Right ? m_text.Right() : m_text.left, align, m_text.width);
    m_engine.SetFont(font);
}

bool TMyLabPr::StartLabel(std::string_view header)
{
    if (!NextLabelPosition())
        return false;
    PrintSurface &surface = m_engine.Surface();
    printFitted(header, m_options.head, m_options.callRightAligned ? PrintAlign::Right : PrintAlign::Left);
    m_engine.SetY(m_text.top + 0.8 * surface.LineHeight(m_options.head));
    m_engine.SetFont(m_tableFont);
    m_engine.SetTabs(std::vector<TabStop>(m_engine.Tabs()), m_text.left - m_engine.ColumnLeft());
    m_engine.PrintTabLine(m_kind == LabelKind::Swl ? "Date\tUTC\tBand\tMode" : "Date\tUTC\tBand\tRST\t2X");
    m_lines = 0;
    m_textLinesBegun = false;
    return true;
}

bool TMyLabPr::AddQsoLine(const LabelQsoLine &line)
{
    std::string cells;
    for (const std::string &cell : LabelLineCells(line, m_kind, m_options.showBandMHz))
        cells += (cells.empty() ? "" : "\t") + cell;
    m_engine.SetFont(m_tableFont);
    m_engine.PrintTabLine(cells);
    ++m_lines;
    return m_lines < m_linesFit;
}

void TMyLabPr::AddTextLine(std::string_view text)
{
    if (text.empty())
        return;
    m_engine.SetFont(m_options.body);
    if (!m_textLinesBegun) {
        m_textLinesBegun = true;
        for (; m_lines < m_linesFit; ++m_lines)
            m_engine.NewLine();
    }
    printFitted(text, m_options.body, PrintAlign::Left);
    m_engine.NewLine();
}

void TMyLabPr::AddFooter()
{
    if (!m_options.commercial)
        return;
    m_engine.SetFont(FooterFont);
    printFitted(LabelText::Footer, FooterFont, PrintAlign::Left);
    m_engine.NewLine();
    m_engine.SetFont(m_options.body);
}

bool TMyLabPr::PrintMethodLabel(int method)
{
    if (!NextLabelPosition())
        return false;
    std::string name = method >= 0 && method < static_cast<int>(QslMethodNames.size()) ? QslMethodNames[method] : "";
    printFitted("Method = " + name, m_options.head, PrintAlign::Left);
    return true;
}

bool TMyLabPr::PrintAddressLabel(const std::vector<std::string> &lines)
{
    if (!NextLabelPosition())
        return false;
    m_engine.SetFont(AddressFont);
    for (const std::string &line : lines) {
        if (!line.empty() && line.front() == '!')
            continue;
        printFitted(line, AddressFont, PrintAlign::Left);
        m_engine.NewLine();
    }
    return true;
}

} // namespace vellum
