/*
 * Splits and builds the comma-separated lines of filters whose identifier begins with "CSV". The
 * order of the values comes from the filter's column positions. SplitDelimitedLine, with
 * readQuoted, parses one line's values. EndsInsideQuote tells a caller whether a quoted value runs
 * on past the line end, so that more lines must be joined before splitting. QuoteDelimitedValue
 * and DelimitedTitleLine write values and titles in the same quoting.
 */
#include "delimitedline.h"

#include "filterformats.h"
#include "importfilter.h"
#include "lineinput.h"

#include "logstore/trim.h"

#include <algorithm>
#include <limits>

namespace vellum {

namespace {

/// Reads a quoted value from just after its opening quote; returns the position after the closing quote
/// (line.size() when there is none).
std::size_t readQuoted(std::string_view line, std::size_t at, std::string &value, bool &closed)
{
    // Text runs up to each quote; a doubled quote adds one quote and reading goes on, while a
    // single one closes the value. From just past the opening quote, `a""b",x` gives `a"b` and the
    // position of the comma. Without a closing quote the rest of the line joins the value and
    // closed is false.
    while (at < line.size()) {
        std::size_t quote = line.find('"', at);
        if (quote == std::string_view::npos)
            break;
        value.append(line.substr(at, quote - at));
        if (quote + 1 < line.size() && line[quote + 1] == '"') {
            value += '"';
            at = quote + 2;
            continue;
        }
        closed = true;
        return quote + 1;
    }
    value.append(line.substr(std::min(at, line.size())));
    closed = false;
    return line.size();
}

} // namespace

bool IsDelimitedFilterId(std::string_view id) { return id.substr(0, 3) == "CSV"; }

bool IsDelimitedFilter(const ImportFilter &filter) { return IsDelimitedFilterId(filter.Id.view()); }

std::size_t LineCapacityOf(const ImportFilter &filter)
{
    return IsDelimitedFilter(filter) ? std::numeric_limits<std::size_t>::max() : FilterLineCapacity;
}

std::vector<int> DelimitedFieldOrder(const ImportFilter &filter)
{
    std::vector<int> order;
    for (int field = 0; field < ImportFieldCount; ++field) {
        const FieldSpec &spec = filter.FieldSpecs[static_cast<std::size_t>(field)];
        // Notes 1 to 3 in the FollowsQso format stand on their own line, so they take no column
        // even when placed; position 0 means unplaced.
        bool ownLine = field >= ImportField::Note1 && field <= ImportField::Note3 && spec.format == NoteFormat::FollowsQso;
        if (spec.position != 0 && !ownLine)
            order.push_back(field);
    }
    // Fields were pushed in field-number order, and the stable sort keeps that order among equal
    // columns.
    std::stable_sort(order.begin(), order.end(), [&filter](int a, int b) {
        return filter.FieldSpecs[static_cast<std::size_t>(a)].position <
               filter.FieldSpecs[static_cast<std::size_t>(b)].position;
    });
    return order;
}

bool EndsInsideQuote(std::string_view text, bool insideQuote)
{
    enum class State { ValueStart, Unquoted, Quoted, AfterQuote };
    // A quote opens a value only at its start, after blanks; inside an unquoted value it is plain
    // text. So `a,"b,c` ends inside a quote and `a,b"c` does not. Text after a closing quote runs,
    // like an unquoted value, to the next comma.
    State state = insideQuote ? State::Quoted : State::ValueStart;
    for (std::size_t at = 0; at < text.size(); ++at) {
        const char c = text[at];
        switch (state) {
        case State::ValueStart:
            state = c == '"' ? State::Quoted : c == ',' ? State::ValueStart : (c == ' ' || c == '\t') ? state : State::Unquoted;
            break;
        case State::Quoted:
            if (c == '"' && at + 1 < text.size() && text[at + 1] == '"')
                ++at; // a doubled quote inside the value
            else if (c == '"')
                state = State::AfterQuote;
            break;
        default:
            if (c == ',')
                state = State::ValueStart;
            break;
        }
    }
    return state == State::Quoted;
}

// There is always at least one value: an empty line gives one empty value, and a trailing comma
// gives a final empty one, so "a," gives "a" and "".
DelimitedValues SplitDelimitedLine(std::string_view line)
{
    DelimitedValues result;
    std::size_t at = 0;
    while (true) {
        std::size_t start = line.find_first_not_of(" \t", at);
        std::string value;
        if (start != std::string_view::npos && line[start] == '"') {
            bool closed = false;
            at = readQuoted(line, start + 1, value, closed);
            // An unclosed quote takes the rest of the line, so its value is the last and the flag
            // describes it.
            result.unterminatedQuote = !closed;
            // Anything between the closing quote and the next comma belongs to the value too.
            std::size_t comma = std::min(line.find(',', at), line.size());
            // The tail keeps its leading blanks and loses trailing ones: `"ab" cd ,` gives `ab
            // cd`.
            value.append(TrimRight(line.substr(at, comma - at)));
            at = comma;
        } else {
            std::size_t comma = std::min(line.find(',', at), line.size());
            value = Trim(line.substr(at, comma - at));
            at = comma;
        }
        result.values.push_back(std::move(value));
        if (at >= line.size())
            return result;
        ++at; // past the comma
    }
}

std::string QuoteDelimitedValue(std::string_view value)
{
    // An empty value stays unquoted; `say "hi"` becomes `"say ""hi"""`.
    bool quoted = value.find_first_of(",\"\r\n") != std::string_view::npos ||
                  (!value.empty() && (value.front() == ' ' || value.back() == ' '));
    if (!quoted)
        return std::string(value);
    std::string text = "\"";
    for (char c : value) {
        text += c;
        if (c == '"')
            text += '"';
    }
    return text + "\"";
}

std::string DelimitedTitleLine(const ImportFilter &filter)
{
    std::string line;
    for (int field : DelimitedFieldOrder(filter)) {
        if (!line.empty())
            line += ',';
        line += QuoteDelimitedValue(ImportFieldNames[static_cast<std::size_t>(field)].name);
    }
    return line;
}

} // namespace vellum
