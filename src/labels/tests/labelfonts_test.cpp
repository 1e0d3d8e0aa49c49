// Labels printed into PDF files with real fonts, on every shipped sheet: every text
// drawn is measured again with QFontMetricsF in the font it was drawn in, and must
// lie whole inside its cell and its label. (A clipped word still extracts whole
// from a PDF, so the widths are what shows whether anything was cut.)
#include "labels/labeljob.h"
#include "labels/labellayout.h"

#include "logstore/daytime.h"
#include "logstore/report.h"
#include "print/Fpaintsurface.h"
#include "print/pdfoutput.h"
#include "testsupport/command.h"
#include "testsupport/tempdir.h"
#include "testsupport/testfonts.h"

#include <QFont>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QPdfWriter>

#include <gtest/gtest.h>

#include <cstdlib>

namespace vellum {
namespace {

const bool FontsPinned = test::PinTestFonts();

const std::string ShippedLayouts = std::string(VELLUM_DEFAULT_DATA_DIR) + "/SAVE/VELLUM.LAB";

/// Passes everything to the PDF's surface and keeps every text with its font and cell.
class KeepingSurface : public PrintSurface {
public:
    struct Kept {
        double x, y;
        std::string text;
        PrintFont font;
        PrintAlign align;
        double clip;
    };
    explicit KeepingSurface(PaintSurface &inner) : m_inner(inner) {}
    double PageWidth() const override { return m_inner.PageWidth(); }
    double PageHeight() const override { return m_inner.PageHeight(); }
    double LineHeight(const PrintFont &font) override { return m_inner.LineHeight(font); }
    double TextWidth(const PrintFont &font, std::string_view text) override { return m_inner.TextWidth(font, text); }
    bool BeginPage() override { return m_inner.BeginPage(); }
    void Text(double x, double y, std::string_view text, const PrintFont &font, PrintAlign align, double clip) override
    {
        kept.push_back({x, y, std::string(text), font, align, clip});
        m_inner.Text(x, y, text, font, align, clip);
    }
    void Line(double x1, double y1, double x2, double y2) override { m_inner.Line(x1, y1, x2, y2); }
    void Shade(const PrintRect &rect, int percent) override { m_inner.Shade(rect, percent); }
    void RoundRect(const PrintRect &rect, double radius) override { m_inner.RoundRect(rect, radius); }
    bool IsPreview() const override { return true; } // the outlines too, for the eye

    std::vector<Kept> kept;

private:
    PaintSurface &m_inner;
};

LabelItem qso(const std::string &call, int year, int month, int day, int band, int mode, std::uint16_t report)
{
    LabelItem item;
    item.call = call;
    item.date = *DayNumber(year, month, day);
    item.time = (23 * 60 + 59) * 60;
    item.band = static_cast<std::uint8_t>(band);
    item.mode = static_cast<std::uint8_t>(mode);
    item.rstSent = report;
    item.method = 1;
    return item;
}

/// Four-digit years in the widest months, the longest modes, dB and aurora reports.
std::vector<LabelItem> hardItems()
{
    const auto db = [](int value) { return static_cast<std::uint16_t>(DbReportZero + value); };
    return {qso("DL1ABC", 2024, 3, 17, 5, 8, 599),      // 17-Mar-2024, MTOR
            qso("DL1ABC", 2023, 5, 28, 14, 15, 1599),   // 28-May-2023, 1.3 GHz band, SSTV, 599A
            qso("DL1ABC", 2025, 9, 30, 1, 6, 59),       // FSTV
            qso("JA1XYZ/MM", 2026, 12, 31, 7, 16, db(-24)), // FT8, -24 dB
            qso("VK9XX", 2022, 11, 1, 16, 26, db(12)),   // 2190m, CONTESTI, +12 dB
            qso("W1AW", 2021, 8, 8, 15, 1, 59)};
}

LabelOptions options(double bodyPoints, bool lines)
{
    LabelOptions o;
    o.head = {"Arial", 11, true, false, 0};
    o.body = {"Arial", bodyPoints, false, false, 0};
    o.useLines = lines;
    o.commercial = true;
    o.greeting1 = "@@ 73 es gud DX &&";
    o.greeting2 = "Vy 73 de Vellum";
    return o;
}

struct Printed {
    LabelJobResult result;
    std::vector<KeepingSurface::Kept> texts;
    double dpi = 0;
};

Printed printSheet(const LabelLayout &layout, const LabelOptions &o, const std::string &pdf)
{
    EnsureGuiApplication();
    Printed printed;
    QPdfWriter writer(QString::fromStdString(pdf));
    writer.setResolution(1200);
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    EXPECT_EQ(ApplyPaper(writer, PaperOf(layout)), "");
    PaintSurface paint(writer, {}, false);
    KeepingSurface surface(paint);
    LabelJobSetup setup;
    setup.options = o;
    setup.layout = layout;
    printed.result = PrintLabelRun(surface, hardItems(), setup, {});
    EXPECT_TRUE(paint.Finish());
    printed.texts = surface.kept;
    printed.dpi = writer.logicalDpiX();
    return printed;
}

/// The width of a text in its font on the PDF, measured here, not by the program.
QFont qtFont(const PrintFont &printFont)
{
    QFont font(QString::fromStdString(printFont.name));
    font.setPointSizeF(printFont.points);
    font.setBold(printFont.bold);
    font.setItalic(printFont.italic);
    return font;
}

double measuredWidth(const KeepingSurface::Kept &text, QPaintDevice &device)
{
    return QFontMetricsF(qtFont(text.font), &device).horizontalAdvance(PrintText(text.text)) / device.logicalDpiX();
}

/// The height of a text's line (ascent and descent) in its font on the PDF.
double measuredHeight(const KeepingSurface::Kept &text, QPaintDevice &device)
{
    return QFontMetricsF(qtFont(text.font), &device).height() / device.logicalDpiY();
}

/// The position whose label holds the point, or nothing.
std::optional<PrintRect> labelAt(const LabelLayout &layout, double x, double y)
{
    for (int column = 0; column < layout.NumAcross; ++column)
        for (int row = 0; row < layout.NumDown; ++row) {
            PrintRect label{layout.SpacingLeft + column * layout.SpacingWidth,
                            layout.SpacingTop + row * layout.SpacingHeight, layout.LabelWidth, layout.LabelHeight};
            if (x >= label.left - 1e-9 && x <= label.Right() + 1e-9 && y >= label.top - 1e-9 && y <= label.Bottom())
                return label;
        }
    return std::nullopt;
}

void expectWholeTexts(const LabelLayout &layout, const Printed &printed, QPaintDevice &device)
{
    const std::string name = layout.LabelID.str();
    ASSERT_FALSE(printed.texts.empty()) << name;
    for (const KeepingSurface::Kept &text : printed.texts) {
        const double width = measuredWidth(text, device);
        const double left = text.align == PrintAlign::Left    ? text.x
                            : text.align == PrintAlign::Right ? text.x - width
                                                              : text.x - width / 2;
        // Within its cell: the clip would cut nothing.
        if (text.clip > 0) {
            EXPECT_LE(width, text.clip + 1e-6) << name << ": \"" << text.text << "\" is cut at " << text.clip;
        }
        // Within the label, inside its inner margin.
        std::optional<PrintRect> label = labelAt(layout, text.x, text.y);
        ASSERT_TRUE(label) << name << ": \"" << text.text << "\" lies on no label";
        EXPECT_GE(left, label->left + LabelText::InnerMargin - 1e-6) << name << ": " << text.text;
        EXPECT_LE(left + width, label->Right() - LabelText::InnerMargin + 1e-6) << name << ": " << text.text;
        EXPECT_GE(text.font.points, MinLabelPoints - 1e-9) << name << ": " << text.text;
        // Not below the label's foot either.
        EXPECT_LE(text.y + measuredHeight(text, device), label->Bottom() + 1e-6) << name << ": " << text.text;
    }
}

std::vector<LabelLayout> shippedSheets()
{
    LabelFileContents shipped = ReadLabelFile(ShippedLayouts);
    EXPECT_EQ(shipped.error, "");
    return shipped.layouts;
}

TEST(LabelFonts, TheFontsMeasuredAreTheProjectsOwn)
{
    ASSERT_TRUE(FontsPinned);
    EnsureGuiApplication();
    // The capacities below hold for the fonts the project installs (fonts-dejavu-core),
    // whatever else the machine has.
    for (const char *name : {"Arial", "Sans Serif"})
        EXPECT_EQ(QFontInfo(QFont(name)).family().toStdString(), "DejaVu Sans")
            << name << ": FONTCONFIG_FILE=" << (std::getenv("FONTCONFIG_FILE") ? std::getenv("FONTCONFIG_FILE") : "")
            << " (" << test::TestFontConfigFile() << ")";
}

TEST(LabelFonts, EveryShippedSheetPrintsWholeDatesModesAndReports)
{
    test::TempDir dir{"labelfonts"};
    std::vector<LabelLayout> sheets = shippedSheets();
    ASSERT_GE(sheets.size(), 9u);
    for (const LabelLayout &layout : sheets)
        for (bool lines : {false, true}) {
            const std::string pdf = dir.file(layout.LabelID.str() + (lines ? "-lines" : "") + ".pdf");
            Printed printed = printSheet(layout, options(8, lines), pdf);
            ASSERT_EQ(printed.result.problem, "") << layout.LabelID.str();
            EXPECT_EQ(printed.result.printed.size(), hardItems().size()) << layout.LabelID.str();
            QPdfWriter measuring(dir.file("measure.pdf").c_str());
            measuring.setResolution(1200);
            expectWholeTexts(layout, printed, measuring);
            const std::string text = test::PdfText(pdf);
            const char *shots = std::getenv("VELLUM_SCREENSHOT_DIR");
            if (shots && lines && layout.LabelID == std::string_view("A4 70x36"))
                test::RunCommand("pdftoppm -png -r 60 -f 1 -l 1 -singlefile '" + pdf + "' '" + shots +
                                 "/labels-a4-70x36'");
            for (const char *shown : {"17-Mar-2024", "28-May-2023", "31-Dec-2026", "MTOR", "SSTV", "FT8", "-24", "+12",
                                      "599A", "23cm", "2190m", "CONTESTI", "Pse QSL", "QSL printed with Vellum"})
                EXPECT_NE(text.find(shown), std::string::npos) << layout.LabelID.str() << ": " << shown;
        }
}

TEST(LabelFonts, ALargeBodyFontShrinksTheTableInsteadOfCuttingIt)
{
    test::TempDir dir{"labelfonts"};
    for (const LabelLayout &layout : shippedSheets()) {
        // A 14-point body under an 18-point header is too tall for the 1-inch labels:
        // made smaller until a line fits, never refused on a shipped sheet.
        LabelOptions large = options(14, true);
        large.head.points = 18;
        Printed printed = printSheet(layout, large, dir.file("big.pdf"));
        ASSERT_EQ(printed.result.problem, "") << layout.LabelID.str();
        EXPECT_EQ(printed.result.printed.size(), hardItems().size()) << layout.LabelID.str();
        QPdfWriter measuring(dir.file("measure.pdf").c_str());
        measuring.setResolution(1200);
        expectWholeTexts(layout, printed, measuring);
        bool smaller = false;
        for (const KeepingSurface::Kept &text : printed.texts)
            smaller = smaller || (text.text == "17-Mar-2024" && text.font.points < 14);
        EXPECT_TRUE(smaller) << layout.LabelID.str() << ": a 14-point table cannot fit a label this narrow";
    }
}

TEST(LabelFonts, ATableThatCannotFitEvenInTheSmallestTypeIsRefused)
{
    test::TempDir dir{"labelfonts"};
    LabelLayout narrow = shippedSheets().front();
    narrow.LabelWidth = 0.8; // no five columns fit in 0.68 inch
    Printed printed = printSheet(narrow, options(8, false), dir.file("narrow.pdf"));
    EXPECT_EQ(printed.result.problem, LabelText::TableTooWide);
    EXPECT_TRUE(printed.texts.empty());
}

} // namespace
} // namespace vellum
