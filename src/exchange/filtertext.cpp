/*
 * Reads filters from their text form, one line at a time, and collects one error text for each
 * line that cannot be understood. A bracketed line starts a new filter from NewFilter(today) and
 * gives it its Id. Every later key=value line changes the filter started last. A key that names an
 * import field is read as a field's position, format and length by setField; any other key goes to
 * setGeneral. The names of usages and charsets are also mapped both ways here.
 */
#include "filtertext.h"

#include "filterfile.h"
#include "filterformats.h"
#include "lineinput.h"

#include "logstore/compare.h"
#include "logstore/trim.h"

#include <algorithm>
#include <charconv>

namespace vellum {

namespace {

// The whole trimmed text must be one integer in low..high; e.g. " 12 " with 1..255 gives 12, while
// "12a", "" or "300" give nothing, because from_chars stops early, fails or the range check fails.
std::optional<int> number(std::string_view text, int low, int high)
{
    text = Trim(text);
    int value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || value < low || value > high)
        return std::nullopt;
    return value;
}

// Compares the key with each import field name in any letter case; -1 tells the caller the key is
// a general setting.
int fieldOfName(std::string_view name)
{
    for (int i = 0; i < ImportFieldCount; ++i)
        if (CompareNoCase(ImportFieldNames[static_cast<std::size_t>(i)].name, name) == 0)
            return i;
    return -1;
}

/// Splits "position,format[,length]"; a format holding commas is quoted ("160,80,40").
bool splitField(std::string_view value, std::string_view &position, std::string_view &format, std::string_view &length)
{
    std::size_t comma = value.find(',');
    if (comma == std::string_view::npos)
        return false;
    position = value.substr(0, comma);
    std::string_view rest = TrimLeft(value.substr(comma + 1));
    std::size_t end = 0;
    // A quoted format runs to the next quote, so its commas stay in it: 1,"160,80,40",3 gives
    // position "1", format "160,80,40" and length "3".
    if (!rest.empty() && rest.front() == '"') {
        std::size_t quote = rest.find('"', 1);
        // An opening quote without a closing one makes the whole value unreadable.
        if (quote == std::string_view::npos)
            return false;
        format = rest.substr(1, quote - 1);
        end = quote + 1;
    } else {
        // An unquoted format runs to the next comma, or to the end when there is none.
        end = std::min(rest.find(','), rest.size());
        format = Trim(rest.substr(0, end));
    }
    rest = Trim(rest.substr(end));
    // After a quoted format only a comma (and then the length) may follow; 1,"A"x is refused.
    if (!rest.empty() && rest.front() != ',')
        return false;
    // The length is kept untrimmed here; number() trims it when setField reads it.
    length = rest.empty() ? std::string_view() : rest.substr(1);
    return true;
}

/// "position,format[,length]" of a field; an error text when it cannot be read.
std::string setField(ImportFilter &filter, int field, std::string_view value)
{
    std::string_view positionText, formatName, lengthText;
    if (!splitField(value, positionText, formatName, lengthText))
        return "a field is position,format[,length]: " + std::string(value);
    std::optional<int> position = number(positionText, 1, 255);
    // A plain field has exactly one format, so the format text given for it is not looked up.
    const bool plain = ImportFieldNames[static_cast<std::size_t>(field)].kind == FieldKind::Plain;
    std::optional<int> format = plain ? std::optional<int>(PlainFormat(field)) : FormatOfName(field, formatName);
    if (!position || !format)
        return "no position 1..255 or no format of the field: " + std::string(value);
    // A format that fixes the length gives it; a length written in the value replaces it, and an
    // unreadable written length clears it, which is reported below.
    std::optional<int> length = FixedLength(field, *format);
    if (!Trim(lengthText).empty())
        length = number(lengthText, 1, 255);
    if (!length)
        return "the field needs a length 1..255: " + std::string(value);
    // The range checks above keep all three values within 0..255, so narrowing them to bytes loses
    // nothing.
    filter.FieldSpecs[static_cast<std::size_t>(field)] = {static_cast<std::uint8_t>(*position),
                                                          static_cast<std::uint8_t>(*format),
                                                          static_cast<std::uint8_t>(*length)};
    return {};
}

std::string setGeneral(ImportFilter &filter, std::string_view key, std::string_view value)
{
    auto is = [&](const char *name) { return CompareNoCase(key, name) == 0; };
    if (is("Description"))
        filter.Description = value;
    else if (is("Ext"))
        filter.Ext = value;
    else if (is("NoteExt"))
        filter.NoteExt = value;
    else if (is("DateChar"))
        filter.DateChar = value.empty() ? '/' : value.front();
    else if (is("RecLen")) {
        std::optional<int> length = number(value, 0, 255);
        if (!length)
            return "RecLen is 0..255";
        filter.RecLen = static_cast<std::uint8_t>(*length);
    } else if (is("Usage")) {
        for (FilterUsage usage : {FilterUsage::Import, FilterUsage::ImportExport, FilterUsage::BinaryImport})
            if (CompareNoCase(UsageName(usage), value) == 0) {
                filter.Usage = usage;
                return {};
            }
        return "Usage is Import, Imp/Exp or Binary Imp";
    } else if (is("Text")) {
        std::optional<FilterCharset> charset = CharsetOfName(value);
        if (!charset)
            return "Text is UTF-8 or cp1252";
        filter.Charset = *charset;
    } else if (is("Frequency") || is("ImportFrom") || is("Duplicates")) {
        // The key picks which of the three flags is set; "Y" in any letter case gives 1, and any
        // other value gives 0.
        std::uint8_t &flag = is("Frequency") ? filter.FilterFreq : is("ImportFrom") ? filter.FilterImport : filter.FilterDupes;
        flag = CompareNoCase(value, "Y") == 0 ? 1 : 0;
    } else {
        return "unknown setting " + std::string(key);
    }
    return {};
}

} // namespace

std::string_view UsageName(FilterUsage usage)
{
    switch (usage) {
    case FilterUsage::ImportExport: return "Imp/Exp";
    case FilterUsage::BinaryImport: return "Binary Imp";
    // Any usage other than the two named above is written as "Import".
    default: return "Import";
    }
}

std::string_view CharsetName(FilterCharset charset)
{
    return charset == FilterCharset::Cp1252 ? "cp1252" : "UTF-8";
}

std::optional<FilterCharset> CharsetOfName(std::string_view name)
{
    // The name is trimmed and matched in any letter case against the names CharsetName writes.
    for (FilterCharset charset : {FilterCharset::Utf8, FilterCharset::Cp1252})
        if (CompareNoCase(CharsetName(charset), Trim(name)) == 0)
            return charset;
    return std::nullopt;
}

FilterTextResult ParseFilterText(std::string_view text, std::uint16_t today)
{
    FilterTextResult result;
    LineInput input(text);
    TextLine line;
    // Counts every line, including blank and comment lines, so error texts point at the line as
    // the file shows it.
    int lineNumber = 0;
    while (input.Next(line)) {
        ++lineNumber;
        std::string_view content = Trim(line.text);
        if (content.empty() || content.front() == ';')
            continue;
        std::string problem;
        if (content.front() == '[' && content.back() == ']') {
            result.filters.push_back(NewFilter(today));
            result.filters.back().Id = content.substr(1, content.size() - 2);
        } else if (std::size_t equals = content.find('='); equals == std::string_view::npos || result.filters.empty()) {
            problem = "no [ID] before it, or no key=value";
        } else {
            std::string_view key = Trim(content.substr(0, equals)), value = Trim(content.substr(equals + 1));
            int field = fieldOfName(key);
            problem = field >= 0 ? setField(result.filters.back(), field, value)
                                 : setGeneral(result.filters.back(), key, value);
        }
        // A bad line is reported and skipped; the filter keeps its earlier settings and reading
        // goes on.
        if (!problem.empty())
            result.errors.push_back("line " + std::to_string(lineNumber) + ": " + problem);
    }
    return result;
}

} // namespace vellum
