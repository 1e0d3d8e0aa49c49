#include "cp1252.h"

#include <algorithm>
#include <cstdint>

namespace vellum {

namespace {
// Unicode code points of the bytes 0x80..0x9F; 0 where cp1252 defines none.
const char32_t HighControls[32] = {
    0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0, 0x017D, 0,
    0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178,
};

int toCp1252(char32_t cp)
{
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF))
        return static_cast<int>(cp);
    for (int i = 0; i < 32; ++i)
        if (HighControls[i] == cp && cp != 0)
            return 0x80 + i;
    // The control characters of the bytes cp1252 leaves undefined (Cp1252ToUtf8Exact).
    if (cp >= 0x80 && cp < 0xA0 && HighControls[cp - 0x80] == 0)
        return static_cast<int>(cp);
    return -1;
}

std::string toUtf8(std::string_view text, char32_t undefined)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        auto b = static_cast<unsigned char>(c);
        if (b < 0x80)
            out += c;
        else if (b < 0xA0)
            AppendUtf8(out, HighControls[b - 0x80] ? HighControls[b - 0x80] : undefined ? undefined : b);
        else
            AppendUtf8(out, b);
    }
    return out;
}

} // namespace

bool IsAscii(std::string_view text)
{
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

std::string Cp1252ToUtf8(std::string_view text) { return toUtf8(text, 0xFFFD); }

std::string Cp1252ToUtf8Exact(std::string_view text) { return toUtf8(text, 0); }

std::string Utf8ToCp1252(std::string_view text, int *replaced)
{
    std::string out;
    out.reserve(text.size());
    int count = 0;
    for (std::size_t i = 0; i < text.size();) {
        auto b = static_cast<unsigned char>(text[i]);
        char32_t cp = 0;
        std::size_t length = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
        bool valid = length > 0 && i + length <= text.size();
        if (valid) {
            cp = length == 1 ? b : b & (0x7F >> length);
            for (std::size_t k = 1; k < length; ++k) {
                auto cont = static_cast<unsigned char>(text[i + k]);
                if ((cont & 0xC0) != 0x80) {
                    valid = false;
                    break;
                }
                cp = (cp << 6) | (cont & 0x3F);
            }
        }
        int mapped = valid ? toCp1252(cp) : -1;
        if (mapped < 0) {
            out += '?';
            ++count;
        } else {
            out += static_cast<char>(mapped);
        }
        i += valid ? length : 1;
    }
    if (replaced)
        *replaced = count;
    return out;
}

std::size_t Utf8SequenceLength(unsigned char lead)
{
    if (lead < 0x80)
        return 1;
    if (lead >= 0xC2 && lead <= 0xDF)
        return 2;
    if (lead >= 0xE0 && lead <= 0xEF)
        return 3;
    if (lead >= 0xF0 && lead <= 0xF4)
        return 4;
    return 0;
}

bool IsWellFormedUtf8(std::string_view text)
{
    for (std::size_t i = 0; i < text.size();) {
        std::size_t length = Utf8SequenceLength(static_cast<unsigned char>(text[i]));
        if (length == 0 || i + length > text.size())
            return false;
        for (std::size_t k = 1; k < length; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80)
                return false;
        i += length;
    }
    return true;
}

TextEncoding TextEncodingOf(std::string_view bytes)
{
    if (IsAscii(bytes))
        return TextEncoding::Ascii;
    return IsWellFormedUtf8(bytes) ? TextEncoding::Utf8 : TextEncoding::Cp1252;
}

std::string_view WithoutByteOrderMark(std::string_view bytes)
{
    if (bytes.starts_with("\xEF\xBB\xBF"))
        bytes.remove_prefix(3);
    return bytes;
}

DecodedText DecodeTextAs(std::string_view bytes, TextEncoding encoding)
{
    DecodedText decoded;
    decoded.encoding = TextEncodingOf(bytes);
    if (decoded.encoding == TextEncoding::Utf8 && encoding == TextEncoding::Cp1252)
        decoded.encoding = TextEncoding::Cp1252; // a file read as cp1252 stays cp1252 in every line
    switch (decoded.encoding) {
    case TextEncoding::Ascii: decoded.cp1252 = decoded.utf8 = std::string(bytes); break;
    case TextEncoding::Utf8:
        decoded.utf8 = std::string(bytes);
        decoded.cp1252 = Utf8ToCp1252(bytes, &decoded.lost);
        break;
    case TextEncoding::Cp1252:
        decoded.cp1252 = std::string(bytes);
        decoded.utf8 = Cp1252ToUtf8Exact(bytes);
        break;
    }
    return decoded;
}

DecodedText DecodeText(std::string_view bytes) { return DecodeTextAs(bytes, TextEncodingOf(bytes)); }

DecodedText DecodeTextFile(std::string_view bytes) { return DecodeText(WithoutByteOrderMark(bytes)); }

void ForEachTextFileLine(std::string_view bytes, const std::function<void(int number, const DecodedText &text)> &line)
{
    bytes = WithoutByteOrderMark(bytes);
    const TextEncoding encoding = TextEncodingOf(bytes);
    int number = 0;
    for (std::size_t start = 0; start < bytes.size();) {
        const std::size_t end = std::min(bytes.find('\n', start), bytes.size());
        std::string_view current = bytes.substr(start, end - start);
        if (!current.empty() && current.back() == '\r')
            current.remove_suffix(1);
        line(++number, DecodeTextAs(current, encoding));
        start = end + 1;
    }
}

void LossyLines::Add(int line)
{
    if (m_lines.size() < ShownLines)
        m_lines.push_back(line);
    ++m_count;
}

std::string LossyLines::Message(std::string_view fileName) const
{
    std::string text = std::string(fileName) + ": characters cp1252 cannot hold are read as \"?\" in line";
    for (std::size_t i = 0; i < m_lines.size(); ++i)
        text += (i ? ", " : " ") + std::to_string(m_lines[i]);
    if (m_count > m_lines.size())
        text += " and " + std::to_string(m_count - m_lines.size()) + " more lines";
    return text;
}

void AppendUtf8(std::string &out, char32_t cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

} // namespace vellum
