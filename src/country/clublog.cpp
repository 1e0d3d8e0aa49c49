#include "clublog.h"

#include "logstore/cp1252.h"
#include "logstore/daytime.h"
#include "logstore/fileio.h"
#include "logstore/shortstring.h"

#include <charconv>
#include <filesystem>
#include <map>
#include <optional>

#ifdef VELLUM_HAVE_ZLIB
#include <zlib.h>
#endif

namespace vellum {

namespace {

constexpr std::size_t MaxDepth = 32;
constexpr std::size_t MaxFieldLength = 4096;

#ifdef VELLUM_HAVE_ZLIB
std::string inflateGzip(std::span<const std::uint8_t> bytes)
{
    z_stream stream{};
    if (inflateInit2(&stream, 15 + 32) != Z_OK)
        throw ClubLogError("the gzip file cannot be unpacked: out of memory");
    std::string out;
    stream.next_in = const_cast<Bytef *>(bytes.data());
    stream.avail_in = static_cast<uInt>(bytes.size());
    char buffer[65536];
    int result = Z_OK;
    while (result != Z_STREAM_END || stream.avail_in > 0) {
        if (result == Z_STREAM_END)
            inflateReset(&stream); // another gzip member follows
        stream.next_out = reinterpret_cast<Bytef *>(buffer);
        stream.avail_out = sizeof buffer;
        result = inflate(&stream, Z_NO_FLUSH);
        out.append(buffer, sizeof buffer - stream.avail_out);
        bool stuck = result == Z_BUF_ERROR && stream.avail_in == 0;
        if ((result != Z_OK && result != Z_STREAM_END) || stuck || out.size() > ClubLogMaxBytes) {
            inflateEnd(&stream);
            if (out.size() > ClubLogMaxBytes)
                throw ClubLogError("the gzip file unpacks to more than 64 MiB");
            throw ClubLogError(stuck ? "the gzip file is cut short" : "the gzip file is damaged");
        }
    }
    inflateEnd(&stream);
    return out;
}
#else
std::string inflateGzip(std::span<const std::uint8_t>)
{
    throw ClubLogError("this build cannot unpack gzip files: unpack the file first");
}
#endif

/// What the scanner met next.
struct XmlEvent {
    enum Kind { Start, End, Text, Done } kind = Done;
    std::string name;                              ///< element name (Start, End)
    std::string text;                              ///< decoded text (Text)
    std::map<std::string, std::string> attributes; ///< of a Start
};

/// A small XML scanner for data files: elements, attributes, text with the five
/// named and the numeric character references, CDATA, comments, processing
/// instructions and a DOCTYPE without an internal subset.
class XmlScanner {
public:
    explicit XmlScanner(std::string_view text) : m_text(text) {}

    XmlEvent Next()
    {
        if (m_pendingEnd) {
            XmlEvent end{XmlEvent::End, std::move(*m_pendingEnd), {}, {}};
            m_pendingEnd.reset();
            return end;
        }
        while (m_at < m_text.size()) {
            if (m_text[m_at] != '<')
                return XmlEvent{XmlEvent::Text, {}, readText(), {}};
            if (startsWith("<?"))
                skipPast("?>");
            else if (startsWith("<!--"))
                skipPast("-->");
            else if (startsWith("<![CDATA["))
                return XmlEvent{XmlEvent::Text, {}, readCdata(), {}};
            else if (startsWith("<!"))
                skipDoctype();
            else if (startsWith("</"))
                return readEndTag();
            else
                return readStartTag();
        }
        return {};
    }

    [[noreturn]] void Fail(const std::string &what) const
    {
        bool atEnd = m_at >= m_text.size() && what.find("cut short") == std::string::npos;
        throw ClubLogError("line " + std::to_string(line()) + ": " + what + (atEnd ? ": the file is cut short" : ""));
    }

private:
    int line() const
    {
        int lines = 1;
        for (std::size_t i = 0; i < m_at && i < m_text.size(); ++i)
            lines += m_text[i] == '\n';
        return lines;
    }
    bool startsWith(std::string_view what) const { return m_text.substr(m_at).starts_with(what); }
    void skipPast(std::string_view end)
    {
        std::size_t found = m_text.find(end, m_at);
        if (found == std::string_view::npos)
            Fail("the file ends inside a comment or instruction");
        m_at = found + end.size();
    }
    void skipDoctype()
    {
        std::size_t end = m_text.find_first_of("[>", m_at);
        if (end == std::string_view::npos || m_text[end] == '[')
            Fail("a DOCTYPE with declarations of its own is not read");
        m_at = end + 1;
    }
    static bool nameChar(char c)
    {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
               c == '.' || c == ':' || static_cast<unsigned char>(c) >= 0x80;
    }
    void skipSpace()
    {
        while (m_at < m_text.size() &&
               (m_text[m_at] == ' ' || m_text[m_at] == '\t' || m_text[m_at] == '\r' || m_text[m_at] == '\n'))
            ++m_at;
    }
    std::string readName()
    {
        std::size_t start = m_at;
        while (m_at < m_text.size() && nameChar(m_text[m_at]))
            ++m_at;
        if (m_at == start)
            Fail("a name is missing in a tag");
        return std::string(m_text.substr(start, m_at - start));
    }
    void expect(char c)
    {
        if (m_at >= m_text.size() || m_text[m_at] != c)
            Fail(std::string("'") + c + "' expected in a tag");
        ++m_at;
    }
    XmlEvent readEndTag()
    {
        m_at += 2;
        XmlEvent event{XmlEvent::End, readName(), {}, {}};
        skipSpace();
        expect('>');
        return event;
    }
    XmlEvent readStartTag()
    {
        ++m_at;
        XmlEvent event{XmlEvent::Start, readName(), {}, {}};
        for (;;) {
            skipSpace();
            if (startsWith("/>")) {
                m_at += 2;
                m_pendingEnd = event.name;
                return event;
            }
            if (startsWith(">")) {
                ++m_at;
                return event;
            }
            std::string name = readName();
            skipSpace();
            expect('=');
            skipSpace();
            if (m_at >= m_text.size() || (m_text[m_at] != '"' && m_text[m_at] != '\''))
                Fail("an attribute value without quotes");
            char quote = m_text[m_at++];
            std::size_t end = m_text.find(quote, m_at);
            if (end == std::string_view::npos)
                Fail("the file ends inside an attribute value");
            event.attributes[name] = decode(m_text.substr(m_at, end - m_at));
            m_at = end + 1;
        }
    }
    std::string readCdata()
    {
        m_at += 9;
        std::size_t end = m_text.find("]]>", m_at);
        if (end == std::string_view::npos)
            Fail("the file ends inside a CDATA section");
        std::string text(m_text.substr(m_at, end - m_at));
        m_at = end + 3;
        return text;
    }
    std::string readText()
    {
        std::size_t end = m_text.find('<', m_at);
        if (end == std::string_view::npos)
            end = m_text.size();
        std::string text = decode(m_text.substr(m_at, end - m_at));
        m_at = end;
        return text;
    }
    std::string decodeReference(std::string_view name) const
    {
        static const std::map<std::string_view, std::string_view> named = {
            {"amp", "&"}, {"lt", "<"}, {"gt", ">"}, {"quot", "\""}, {"apos", "'"}};
        if (auto found = named.find(name); found != named.end())
            return std::string(found->second);
        std::uint32_t code = 0;
        bool hex = name.size() > 2 && (name[1] == 'x' || name[1] == 'X');
        std::string_view digits = name.substr(hex ? 2 : 1);
        auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), code, hex ? 16 : 10);
        if (name.empty() || name[0] != '#' || digits.empty() || error != std::errc() ||
            end != digits.data() + digits.size() || code == 0 || code > 0x10FFFF || (code >= 0xD800 && code < 0xE000))
            Fail("an unknown character reference &" + std::string(name.substr(0, 16)) + ";");
        std::string out;
        AppendUtf8(out, code);
        return out;
    }
    std::string decode(std::string_view raw) const
    {
        std::size_t first = raw.find('&');
        if (first == std::string_view::npos)
            return std::string(raw);
        std::string out(raw.substr(0, first));
        for (std::size_t i = first; i < raw.size(); ++i) {
            if (raw[i] != '&') {
                out += raw[i];
                continue;
            }
            std::size_t end = raw.find(';', i);
            if (end == std::string_view::npos || end - i > 12)
                Fail("an '&' that starts no character reference");
            out += decodeReference(raw.substr(i + 1, end - i - 1));
            i = end;
        }
        return out;
    }

    std::string_view m_text;
    std::size_t m_at = 0;
    std::optional<std::string> m_pendingEnd;
};

bool blank(std::string_view text) { return text.find_first_not_of(" \t\r\n") == std::string_view::npos; }

std::string_view trimmed(std::string_view text)
{
    std::size_t start = text.find_first_not_of(" \t\r\n");
    if (start == std::string_view::npos)
        return {};
    return text.substr(start, text.find_last_not_of(" \t\r\n") - start + 1);
}

/// The fields of one record (its child elements' texts) and where it ended.
class RecordFields {
public:
    RecordFields(std::map<std::string, std::string> fields, const XmlScanner &scanner)
        : m_fields(std::move(fields)), m_scanner(scanner)
    {
    }
    std::string Text(const std::string &name) const
    {
        auto found = m_fields.find(name);
        return found == m_fields.end() ? std::string() : std::string(trimmed(found->second));
    }
    std::string Call(const std::string &name, const char *kind) const
    {
        std::string call = UpperAscii(Text(name));
        if (call.empty())
            m_scanner.Fail(std::string(kind) + " without <" + name + ">");
        return call;
    }
    int Number(const std::string &name, int limit) const
    {
        std::string text = Text(name);
        if (text.empty())
            return 0;
        int value = -1;
        auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (error != std::errc() || end != text.data() + text.size() || value < 0 || value > limit)
            m_scanner.Fail("<" + name + "> is not a number from 0 to " + std::to_string(limit) + ": " +
                           text.substr(0, 40));
        return value;
    }
    DayPeriod Period() const
    {
        try {
            DayPeriod period{ClubLogDay(Text("start"), 0), ClubLogDay(Text("end"), 0xFFFF)};
            return period;
        } catch (const ClubLogError &e) {
            m_scanner.Fail(e.what());
        }
    }
    bool Flag(const std::string &name) const { return UpperAscii(Text(name)) == "TRUE"; }

private:
    std::map<std::string, std::string> m_fields;
    const XmlScanner &m_scanner;
};

constexpr int MaxAdif = 999;
constexpr int MaxZone = 40;

ClubLogCallRecord callRecord(const RecordFields &fields, const char *kind)
{
    return ClubLogCallRecord{fields.Call("call", kind), fields.Number("adif", MaxAdif),
                             static_cast<std::uint8_t>(fields.Number("cqz", MaxZone)), fields.Text("cont"),
                             fields.Period()};
}

/// Puts one finished record of a section into data; records of other sections are passed over.
void takeRecord(const std::string &section, const RecordFields &fields, ClubLogData &data)
{
    if (section == "entities") {
        data.entities.push_back(ClubLogEntity{fields.Number("adif", MaxAdif), fields.Text("name"),
                                              UpperAscii(fields.Text("prefix")), fields.Flag("deleted"),
                                              static_cast<std::uint8_t>(fields.Number("cqz", MaxZone)),
                                              fields.Text("cont"), fields.Period()});
    } else if (section == "exceptions") {
        data.exceptions.push_back(callRecord(fields, "an exception"));
    } else if (section == "prefixes") {
        data.prefixes.push_back(callRecord(fields, "a prefix record"));
    } else if (section == "invalid_operations") {
        data.invalidOperations.push_back(
            ClubLogInvalidOperation{fields.Call("call", "an invalid operation"), fields.Period()});
    } else if (section == "zone_exceptions") {
        data.zoneExceptions.push_back(ClubLogZoneException{fields.Call("call", "a zone exception"),
                                                           static_cast<std::uint8_t>(fields.Number("zone", MaxZone)),
                                                           fields.Period()});
    }
}

/// Reads the element tree: root <clublog>, its sections, their records and the
/// records' fields; deeper elements and unknown sections are passed over.
class ClubLogParser {
public:
    explicit ClubLogParser(std::string_view xml) : m_scanner(xml) {}

    ClubLogData Parse()
    {
        for (XmlEvent event = m_scanner.Next(); event.kind != XmlEvent::Done; event = m_scanner.Next()) {
            if (event.kind == XmlEvent::Start)
                start(event);
            else if (event.kind == XmlEvent::End)
                end(event.name);
            else
                text(event.text);
        }
        if (!m_seenRoot)
            m_scanner.Fail("no <clublog> element: this is not Club Log's country data");
        if (!m_open.empty())
            m_scanner.Fail("the file ends inside <" + m_open.back() + ">: it is cut short");
        return std::move(m_data);
    }

private:
    void start(XmlEvent &event)
    {
        if (m_open.empty()) {
            if (m_seenRoot || event.name != "clublog")
                m_scanner.Fail("<" + event.name.substr(0, 40) + "> where <clublog> was expected");
            m_seenRoot = true;
            m_data.fileDate = event.attributes["date"];
        }
        if (m_open.size() >= MaxDepth)
            m_scanner.Fail("elements nested too deep");
        m_open.push_back(event.name);
        if (m_open.size() == 3)
            m_fields.clear();
        m_fieldText.clear();
    }
    void end(const std::string &name)
    {
        if (m_open.empty() || m_open.back() != name)
            m_scanner.Fail("</" + name.substr(0, 40) + "> does not close the open element");
        if (m_open.size() == 4)
            m_fields[name] = m_fieldText;
        else if (m_open.size() == 3)
            takeRecord(m_open[1], RecordFields(std::move(m_fields), m_scanner), m_data);
        m_open.pop_back();
        m_fieldText.clear();
    }
    void text(const std::string &text)
    {
        if (m_open.empty()) {
            if (!blank(text))
                m_scanner.Fail("text outside the <clublog> element");
            return;
        }
        if (m_open.size() == 4) {
            m_fieldText += text;
            if (m_fieldText.size() > MaxFieldLength)
                m_scanner.Fail("<" + m_open.back() + "> is longer than " + std::to_string(MaxFieldLength) + " bytes");
        }
    }

    XmlScanner m_scanner;
    ClubLogData m_data;
    std::vector<std::string> m_open;
    std::map<std::string, std::string> m_fields;
    std::string m_fieldText;
    bool m_seenRoot = false;
};

} // namespace

std::string ClubLogXmlBytes(std::span<const std::uint8_t> bytes)
{
    if (bytes.size() >= 2 && bytes[0] == 0x1F && bytes[1] == 0x8B)
        return inflateGzip(bytes);
    if (bytes.size() > ClubLogMaxBytes)
        throw ClubLogError("the file is larger than 64 MiB");
    return std::string(reinterpret_cast<const char *>(bytes.data()), bytes.size());
}

std::uint16_t ClubLogDay(std::string_view text, std::uint16_t fallback)
{
    text = trimmed(text);
    if (text.empty())
        return fallback;
    auto number = [text](std::size_t at, std::size_t length) {
        int value = -1;
        auto [end, error] = std::from_chars(text.data() + at, text.data() + at + length, value);
        return error == std::errc() && end == text.data() + at + length ? value : -1;
    };
    bool shaped = text.size() >= 10 && text[4] == '-' && text[7] == '-' && (text.size() == 10 || text[10] == 'T');
    int year = shaped ? number(0, 4) : -1, month = shaped ? number(5, 2) : -1, day = shaped ? number(8, 2) : -1;
    if (year < 0 || month < 1 || month > 12 || day < 1 || day > 31)
        throw ClubLogError("not an ISO 8601 date: " + std::string(text.substr(0, 40)));
    if (year < 1900 || (year == 1900 && month < 3))
        return 0;
    if (year > 2079)
        return 0xFFFF;
    std::optional<std::uint16_t> dayNumber = DayNumber(year, month, day);
    if (!dayNumber) {
        if (year == 2079 && month >= 6)
            return 0xFFFF;
        if (year == 1900)
            return 0;
        throw ClubLogError("no such day: " + std::string(text.substr(0, 40)));
    }
    return *dayNumber;
}

ClubLogData ReadClubLog(std::span<const std::uint8_t> bytes)
{
    std::string xml = ClubLogXmlBytes(bytes);
    return ClubLogParser(xml).Parse();
}

ClubLogData ReadClubLogFile(const std::string &fileName)
{
    std::vector<std::uint8_t> bytes;
    try {
        std::error_code ec;
        std::uintmax_t size = std::filesystem::file_size(fileName, ec);
        if (!ec && size > ClubLogMaxBytes)
            throw ClubLogError(fileName + ": the file is larger than 64 MiB");
        bytes = ReadWholeFile(fileName);
    } catch (const std::exception &e) {
        throw ClubLogError(e.what());
    }
    try {
        return ReadClubLog(bytes);
    } catch (const ClubLogError &e) {
        throw ClubLogError(fileName + ": " + e.what());
    }
}

} // namespace vellum
