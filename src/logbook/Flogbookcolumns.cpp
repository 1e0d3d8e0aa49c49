#include "Flogbookcolumns.h"

#include "logbookfields.h"
#include "Flogbookgrid.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QStyle>

#include <algorithm>

namespace vellum {

namespace {

/// The digit that takes the most room in the font (proportional fonts differ).
QChar widestDigit(const QFontMetrics &metrics)
{
    QChar widest = QLatin1Char('0');
    for (char digit = '1'; digit <= '9'; ++digit)
        if (metrics.horizontalAdvance(QLatin1Char(digit)) > metrics.horizontalAdvance(widest))
            widest = QLatin1Char(digit);
    return widest;
}

/// The widest of the texts with every digit the widest one.
int widestOf(const std::vector<std::string> &texts, const QFontMetrics &metrics)
{
    const QChar digit = widestDigit(metrics);
    int widest = 0;
    for (const std::string &text : texts) {
        QString shown = QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
        for (QChar &c : shown)
            if (c.isDigit())
                c = digit;
        widest = std::max(widest, metrics.horizontalAdvance(shown));
    }
    return widest;
}

/// A column of free text: its width in characters.
int byCharacters(int field, const LogbookColumnFormat &format, const QFontMetrics &metrics)
{
    const int charWidth = std::max(metrics.horizontalAdvance(QLatin1Char('0')), metrics.averageCharWidth());
    return LogbookFieldWidth(field, format.noteWidth, format.bandInMHz) * charWidth;
}

int titleWidth(const LogbookGrid &table, int field)
{
    const QHeaderView &header = *table.horizontalHeader();
    const int margin = header.style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, &header);
    return header.fontMetrics().horizontalAdvance(
               QString::fromLatin1(LogbookFieldTable[static_cast<std::size_t>(field)].name)) +
           2 * margin;
}

} // namespace

int LogbookColumnPixels(const LogbookGrid &table, int field, const LogbookColumnFormat &format)
{
    const QFontMetrics metrics = table.fontMetrics();
    const std::vector<std::string> widest = LogbookWidestTexts(field, format.dateFormat, format.bandInMHz);
    const int text = widest.empty() ? byCharacters(field, format, metrics) : widestOf(widest, metrics);
    // The item view's text margin on either side, the grid line and a blank's room.
    const int margin = table.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &table) + 1;
    const int cell = text + 2 * margin + 1 + metrics.horizontalAdvance(QLatin1Char(' '));
    return std::max(cell, titleWidth(table, field));
}

} // namespace vellum
