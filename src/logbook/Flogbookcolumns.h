#pragma once
// The widths of the logbook grid's columns in the grid's font: wide enough for the
// widest text each column can show (a date of the configured format, a time, the
// largest row number, every mode and band) and for its title.

#include "logstore/daytime.h"

namespace vellum {

class LogbookGrid;

struct LogbookColumnFormat {
    DateFormat dateFormat = DateFormat::MonthDayYear;
    bool bandInMHz = false;
    int noteWidth = 0;
};

/// The width in pixels the table's column for field needs: its widest text and the
/// cell's margins, and at least the title in the header's font.
int LogbookColumnPixels(const LogbookGrid &table, int field, const LogbookColumnFormat &format);

} // namespace vellum
