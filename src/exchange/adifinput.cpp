#include "adifinput.h"

#include "detail/text.h"

#include "logstore/cp1252.h"

#include <algorithm>
#include <cstring>

namespace vellum {

namespace {

constexpr char CtrlZ = 26;
constexpr std::size_t NameCapacity = 64;
/// Raw bytes kept of a value: AdifValueCapacity characters of UTF-8 take at most this many.
constexpr std::size_t RawCapacity = 4 * AdifValueCapacity;
constexpr std::uint64_t LengthLimit = 1ull << 48;
constexpr std::size_t npos = std::string_view::npos;

/// Whether a value may end at `end`: only blanks, line ends and remarks "//" to the
/// end of a line lie between it and the next tag (or the end of the file). Other
/// text there means that the length count was too small.
bool endsCleanly(std::string_view bytes, std::size_t end)
{
    for (;;) {
        while (end < bytes.size() && (bytes[end] == ' ' || bytes[end] == '\t' || bytes[end] == '\r' || bytes[end] == '\n'))
            ++end;
        // A remark "// ..." up to the line's end, as the LoTW reports write after some values.
        if (bytes.substr(end, 2) != "//")
            break;
        std::size_t lineEnd = bytes.find('\n', end);
        if (bytes.find('<', end) < lineEnd)
            break; // a tag on the same line: the remark is text of a value that runs on
        end = lineEnd == std::string_view::npos ? bytes.size() : lineEnd;
    }
    return end == bytes.size() || bytes[end] == '<' || bytes[end] == CtrlZ;
}

/// The position just after the first "<EOR>" (any case) that starts in [from, to), or npos.
std::size_t findEor(std::string_view bytes, std::size_t from, std::size_t to)
{
    while (from < to) {
        const void *hit = std::memchr(bytes.data() + from, '<', to - from);
        if (!hit)
            return npos;
        std::size_t at = static_cast<std::size_t>(static_cast<const char *>(hit) - bytes.data());
        if (at + 5 <= bytes.size() && text::Upper(bytes[at + 1]) == 'E' && text::Upper(bytes[at + 2]) == 'O' &&
            text::Upper(bytes[at + 3]) == 'R' && bytes[at + 4] == '>')
            return at + 5;
        from = at + 1;
    }
    return npos;
}

/// The end of `count` characters from start as other programs count them: a
/// UTF-8 character (when `utf8`) or a line break written as CR LF counts one.
/// npos unless that ends elsewhere than the byte count and where a value may end.
std::size_t characterCountEnd(std::string_view bytes, std::size_t start, std::uint64_t count, bool utf8)
{
    std::size_t at = start;
    bool differs = false;
    for (std::uint64_t i = 0; i < count; ++i) {
        if (at >= bytes.size())
            return npos;
        if (bytes[at] == '\r' && at + 1 < bytes.size() && bytes[at + 1] == '\n') {
            at += 2;
            differs = true;
            continue;
        }
        std::size_t length = utf8 ? Utf8SequenceLength(static_cast<unsigned char>(bytes[at])) : 1;
        if (length == 0 || at + length > bytes.size() || (length > 1 && !IsWellFormedUtf8(bytes.substr(at, length))))
            return npos;
        differs = differs || length > 1;
        at += length;
    }
    return differs && endsCleanly(bytes, at) ? at : npos;
}

/// The end of `count` bytes from start counted before the file's line breaks were
/// made a lone LF (a file written with CR LF, converted since): each lone LF
/// counted two. npos unless the value holds one and then ends where a value may end.
std::size_t countBeforeLineEndsChanged(std::string_view bytes, std::size_t start, std::uint64_t count)
{
    std::size_t at = start;
    bool differs = false;
    for (std::uint64_t left = count; left > 0; ++at) {
        if (at >= bytes.size())
            return npos;
        bool loneLf = bytes[at] == '\n' && (at == start || bytes[at - 1] != '\r');
        if (loneLf && left == 1)
            break; // the count ends between its CR and LF: the LF is no part of the value
        left -= loneLf ? 2 : 1;
        differs = differs || loneLf;
    }
    return differs && endsCleanly(bytes, at) ? at : npos;
}

/// Where a value whose byte count does not end where a value may end ends when
/// counted as other programs count: the characters of UTF-8 text, a line break
/// CR LF as one, or line breaks counted as CR LF that are a lone LF now. npos
/// when no such count ends well either.
std::size_t otherCountEnd(std::string_view bytes, std::size_t start, std::uint64_t count, AdifText text)
{
    std::size_t end = characterCountEnd(bytes, start, count, text == AdifText::Detect);
    return end != npos ? end : countBeforeLineEndsChanged(bytes, start, count);
}

/// Copies the value's bytes (line breaks as LF, CR dropped), at most RawCapacity of them.
void copyRaw(std::string &out, std::string_view raw)
{
    out.clear();
    for (char c : raw) {
        if (out.size() == RawCapacity)
            break;
        if (c != '\r')
            out += c;
    }
}

/// Makes the raw value cp1252: UTF-8 text is converted (when the input allows),
/// anything else is kept as it stands; then cut to AdifValueCapacity characters.
void decodeValue(AdifTag &tag, AdifText text, bool capped)
{
    std::string &value = tag.value;
    if (!IsAscii(value) && text == AdifText::Detect) {
        if (capped) {
            // The cap may have cut the last character: drop the bytes it kept.
            std::size_t lead = value.size();
            for (int back = 0; back < 4 && lead > 0; ++back) {
                auto b = static_cast<unsigned char>(value[--lead]);
                if ((b & 0xC0) != 0x80) {
                    if (lead + Utf8SequenceLength(b) > value.size())
                        value.resize(lead);
                    break;
                }
            }
        }
        if (IsWellFormedUtf8(value)) {
            std::string utf8 = std::move(value);
            value = Utf8ToCp1252(utf8, &tag.replaced);
            if (tag.replaced > 0)
                tag.exact = std::move(utf8);
        }
    }
    if (value.size() > AdifValueCapacity)
        value.resize(AdifValueCapacity);
}

enum class Step { Done, Restart, End };

/// Reads up to ":" or ">" from pos: the name (name = true) or the length digits.
/// A "<" restarts the tag there; a Ctrl-Z or the end of the bytes ends the input.
Step readUpToColonOrClose(std::string_view bytes, std::size_t &pos, char &stop, AdifTag &tag, bool name)
{
    while (pos < bytes.size()) {
        char c = bytes[pos++];
        if (c == ':' || c == '>') {
            stop = c;
            return Step::Done;
        }
        if (c == '<') {
            --pos;
            return Step::Restart;
        }
        if (c == CtrlZ)
            return Step::End;
        if (name) {
            if (c != '\r' && c != '\n' && tag.name.size() < NameCapacity)
                tag.name += text::Upper(c);
        } else if (c >= '0' && c <= '9') {
            tag.length = std::min<std::uint64_t>(tag.length * 10 + static_cast<std::uint64_t>(c - '0'), LengthLimit);
        }
    }
    return Step::End;
}

/// After "<": name, length and type indicator. Done with stop = '>' when a value follows.
Step readTagHead(std::string_view bytes, std::size_t &pos, AdifTag &tag, char &stop)
{
    tag.name.clear();
    tag.length = 0;
    stop = 0;
    Step step = readUpToColonOrClose(bytes, pos, stop, tag, true);
    if (step != Step::Done || stop == '>')
        return step;
    step = readUpToColonOrClose(bytes, pos, stop, tag, false);
    if (step != Step::Done || stop == '>')
        return step;
    // A type indicator of one character, then ">"; "<X:3:>" has none.
    if (pos < bytes.size() && bytes[pos] == '>') {
        ++pos;
        stop = '>';
        return Step::Done;
    }
    pos = std::min(pos + 1, bytes.size());
    stop = pos < bytes.size() && bytes[pos] == '>' ? '>' : 0;
    pos = std::min(pos + 1, bytes.size());
    return Step::Done;
}

/// Reads the value of a tag whose head ended with ">" at pos.
void readValue(AdifInput &input, std::size_t pos, AdifTag &tag)
{
    std::string_view bytes = input.Bytes();
    std::size_t left = bytes.size() - pos;
    std::size_t end = pos + static_cast<std::size_t>(std::min<std::uint64_t>(tag.length, left));
    tag.cutOff = tag.length > left;
    if (const void *z = std::memchr(bytes.data() + pos, CtrlZ, end - pos)) {
        // A Ctrl-Z ends the value and the input.
        end = static_cast<std::size_t>(static_cast<const char *>(z) - bytes.data());
        tag.cutOff = false;
        input.Seek(bytes.size());
    } else {
        input.Seek(end);
    }
    std::size_t afterEor = findEor(bytes, pos, end);
    bool endsWell = afterEor == npos && (input.AtEnd() || endsCleanly(bytes, end));
    std::size_t counted = endsWell || tag.cutOff ? npos : otherCountEnd(bytes, pos, tag.length, input.text);
    if (counted != npos) {
        end = counted;
        input.Seek(end);
    } else if (afterEor != npos) {
        tag.swallowedEor = true;
        tag.afterEor = afterEor;
    } else if (!endsWell) {
        tag.runsOn = true;
    }
    copyRaw(tag.value, bytes.substr(pos, end - pos));
    decodeValue(tag, input.text, end - pos > RawCapacity);
}

} // namespace

std::string LengthCountProblem(const AdifTag &tag, std::string_view what)
{
    return "the length count " + std::to_string(tag.length) + " of " + tag.name + " at byte " +
           std::to_string(tag.offset) + " " + std::string(what);
}


bool ReadAdifTag(AdifInput &input, AdifTag &tag)
{
    std::string_view bytes = input.Bytes();
    std::size_t pos = input.Position();
    tag.value.clear();
    tag.cutOff = false;
    tag.swallowedEor = false;
    tag.runsOn = false;
    tag.replaced = 0;
    tag.exact.clear();
    for (;;) {
        std::size_t open = bytes.find('<', pos);
        std::size_t skipped = (open == npos ? bytes.size() : open) - std::min(pos, bytes.size());
        if (open == npos || std::memchr(bytes.data() + pos, CtrlZ, skipped)) {
            tag.name.clear();
            input.Seek(bytes.size());
            return false;
        }
        tag.offset = open;
        pos = open + 1;
        char stop = 0;
        Step step = readTagHead(bytes, pos, tag, stop);
        if (step == Step::Restart)
            continue;
        if (step == Step::End) {
            tag.name.clear();
            input.Seek(bytes.size());
            return false;
        }
        if (stop == '>')
            readValue(input, pos, tag);
        else
            input.Seek(pos);
        return true;
    }
}

} // namespace vellum
