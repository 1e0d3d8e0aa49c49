#pragma once
// The text of comma-separated files at the edge: a UTF-8 file's values become
// the program's cp1252 as the ADIF import makes them (bytes that are no UTF-8
// are cp1252 as they stand), and the writer turns cp1252 back into UTF-8. A
// value with characters cp1252 lacks (Cyrillic, Japanese ...) is kept whole, as
// read, in an extended field of the QSO, and written again from there as long
// as the QSO's own field still says the same.

#include <string>
#include <string_view>

namespace vellum {

struct ImportFilter;
class ExtraFields;

/// Whether the filter's file is UTF-8: a comma-separated filter that has not chosen cp1252.
bool ReadsUtf8(const ImportFilter &filter);

/// The name of the extended field that keeps the UTF-8 value of a filter field
/// cp1252 could not hold ("APP_VELLUM_UTF8_NOTE1", "APP_VELLUM_UTF8_AWD_VALUE").
std::string KeptUtf8Name(int field);

struct ImportedText {
    std::string text;       ///< cp1252
    bool lossy = false;     ///< characters cp1252 lacks became "?": the UTF-8 is worth keeping
};

/// A value of a UTF-8 file in cp1252 (see above).
ImportedText TextFromUtf8File(std::string_view value);

/// The value a UTF-8 file gets for text the QSO holds in cp1252: the kept UTF-8
/// of the field when it still reads as that text, else the text in UTF-8.
std::string TextForUtf8File(std::string_view cp1252, int field, const ExtraFields &extra);

} // namespace vellum
