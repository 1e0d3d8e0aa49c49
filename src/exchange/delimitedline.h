#pragma once
// The comma-separated layout of a filter whose identifier begins with "CSV":
// its fields' columns give only their order, each line holds their values
// separated by commas, quoted where a value holds a comma, a quote or blanks at
// its ends (a quote inside doubled). One line is one QSO, but a quoted value
// may run on over line ends, which then belong to it.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vellum {

struct ImportFilter;

/// Whether the filter writes and reads comma-separated values: its identifier begins with "CSV".
bool IsDelimitedFilter(const ImportFilter &filter);
bool IsDelimitedFilterId(std::string_view id);

/// How many characters of a line the filter reads: any number for a delimited
/// filter (each value is checked against its field), 255 for the others.
std::size_t LineCapacityOf(const ImportFilter &filter);

/// The fields of a delimited filter in the order of their values: placed, by
/// column (then by field number), without the notes that follow on their own line.
std::vector<int> DelimitedFieldOrder(const ImportFilter &filter);

/// The UTF-8 byte order mark some programs write at the start of a file.
inline constexpr std::string_view Utf8ByteOrderMark = "\xEF\xBB\xBF";
/// How far a quoted value may run on over line ends: past this many bytes of a
/// record the quote counts as one the file forgot to close.
inline constexpr std::size_t QuotedRecordReach = 16384;

/// Whether a quoted value is still open at the end of the text; insideQuote:
/// the text continues a quoted value (else it starts a line of values).
bool EndsInsideQuote(std::string_view text, bool insideQuote);

struct DelimitedValues {
    std::vector<std::string> values;
    bool unterminatedQuote = false; ///< the last value opened a quote the line does not close
};

/// The values of one line: blanks around unquoted values dropped, quoted values
/// kept as they stand with their doubled quotes made single.
DelimitedValues SplitDelimitedLine(std::string_view line);

/// A value as written: quoted when it holds a comma, a quote or a line end, or begins or ends with a blank.
std::string QuoteDelimitedValue(std::string_view value);

/// The line of column titles: the names of the fields in their order.
std::string DelimitedTitleLine(const ImportFilter &filter);

} // namespace vellum
