#pragma once
// The fields a logbook report can show: their names, widths and alignments,
// and the text of a QSO's cell in each. The 52 fields of the QSO record come
// first; the fields of a QSO's extended data (frequency, name, QTH) follow.

#include "print/printsurface.h"

#include "logstore/daytime.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vellum {

class CustomAwardNames;
class TCountryData;
class TQsoData;
struct TQsoRec;

inline constexpr int LogbookFieldCount = 55;

struct LogbookFieldInfo {
    const char *name;
    int width; ///< characters; 0: the report's note width
    PrintAlign align;
};
extern const std::array<LogbookFieldInfo, LogbookFieldCount> LogbookFieldTable;

namespace LogbookField {
inline constexpr int Band = 4, Callsign = 5, CallsignNotes = 6, Date = 11, Mode = 22, Number = 23, QsoNotes = 29,
                     Time = 37, Frequency = 52, Name = 53, Qth = 54;
}

/// The field with this name, ignoring case; -1 when none.
int LogbookFieldIndex(std::string_view name);
/// The field's width in characters: the note width for the two note fields, 6 for
/// "Band" with the band shown in MHz.
int LogbookFieldWidth(int field, int noteWidth, bool bandInMHz);

/// The texts a field's cells can be at their widest, for sizing its column, where
/// the field takes few forms: a date of the format, a time, the largest row or label
/// number, every mode, band, satellite mode and QSL method. A digit stands for any
/// digit. Empty for fields of free text, sized by their width in characters.
std::vector<std::string> LogbookWidestTexts(int field, DateFormat dateFormat, bool bandInMHz);

/// What the cells are made from besides the QSO.
struct LogbookSources {
    const TQsoData *log = nullptr;              ///< notes and group names
    const TCountryData *countries = nullptr;    ///< names of countries, states, counties, IOTA; managers
    const CustomAwardNames *awards = nullptr;   ///< long names of custom awards
    DateFormat dateFormat = DateFormat::MonthDayYear;
    bool bandInMHz = false;
};

/// The cells of a report's rows.
class LogbookCells {
public:
    LogbookCells(LogbookSources sources, int noteWidth) : m_sources(sources), m_noteWidth(noteWidth) {}
    /// The text of a field for a QSO (cp1252); rowNumber is its row, from 1. Tabs and
    /// line breaks of notes become blanks, so a cell never splits a row.
    std::string Cell(int field, const TQsoRec &qso, std::int64_t rowNumber) const;
    /// The cells of the columns joined by tabs.
    std::string Row(const std::vector<std::uint8_t> &columns, const TQsoRec &qso, std::int64_t rowNumber) const;
    const LogbookSources &Sources() const { return m_sources; }
    int NoteWidth() const { return m_noteWidth; }

private:
    std::string countryCell(int field, const TQsoRec &qso) const;
    std::string noteCell(std::string_view note) const;

    LogbookSources m_sources;
    int m_noteWidth;
};

} // namespace vellum
