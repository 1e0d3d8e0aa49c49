#pragma once
// Conversion between the Windows ANSI code page (cp1252), in which files and
// the core hold text, and UTF-8; and the one rule by which text from outside
// (a text file, a line from the network) is read: well-formed UTF-8 is UTF-8,
// anything else is cp1252.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vellum {

/// cp1252 bytes to UTF-8; the five undefined bytes map to U+FFFD.
std::string Cp1252ToUtf8(std::string_view text);
/// cp1252 bytes to UTF-8 with nothing lost, for text written to be read again:
/// the five bytes cp1252 leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) become
/// the control characters of the same number (U+0081 ...), which Utf8ToCp1252
/// turns back into those bytes.
std::string Cp1252ToUtf8Exact(std::string_view text);
/// UTF-8 to cp1252; characters cp1252 lacks (and broken UTF-8) become "?".
/// replaced, when given, counts the characters that became "?".
std::string Utf8ToCp1252(std::string_view text, int *replaced = nullptr);

/// The length of the UTF-8 sequence a lead byte starts (1 to 4); 0 for a byte that
/// starts none (a continuation byte, an overlong or out-of-range lead).
std::size_t Utf8SequenceLength(unsigned char lead);
/// Appends the UTF-8 bytes of one code point (below U+110000).
void AppendUtf8(std::string &out, char32_t cp);
/// Whether text is well-formed UTF-8 (a sequence cut off at the end is not).
bool IsWellFormedUtf8(std::string_view text);
/// Whether text holds only ASCII (the same bytes in cp1252 and UTF-8).
bool IsAscii(std::string_view text);

/// How the bytes of a text from outside are read.
enum class TextEncoding {
    Ascii,  ///< bytes below 0x80 only: the same in both
    Utf8,   ///< well-formed UTF-8 with at least one character beyond ASCII
    Cp1252, ///< anything else
};

/// The encoding of a text by the rule above.
TextEncoding TextEncodingOf(std::string_view bytes);

/// The bytes after a UTF-8 byte-order mark at their start (all of them without one).
std::string_view WithoutByteOrderMark(std::string_view bytes);

/// A text from outside in both forms the program uses.
struct DecodedText {
    TextEncoding encoding = TextEncoding::Ascii;
    std::string cp1252; ///< as the core holds it: characters cp1252 lacks are "?"
    std::string utf8;   ///< exactly (a cp1252 text through Cp1252ToUtf8Exact)
    int lost = 0;       ///< characters that became "?" in cp1252

    bool Lossy() const { return lost > 0; }
};

/// Bytes read in a known encoding, e.g. one line of a file whose encoding was
/// decided for the whole file. Bytes that are no well-formed UTF-8 are read as
/// cp1252 whatever the encoding says.
DecodedText DecodeTextAs(std::string_view bytes, TextEncoding encoding);
/// A text on its own (a line from the network): its encoding by the rule.
DecodedText DecodeText(std::string_view bytes);
/// The contents of a text file: a byte-order mark skipped, the encoding decided
/// for the whole file by the rule.
DecodedText DecodeTextFile(std::string_view bytes);
/// Calls line(number, text) for every line of a text file, read as DecodeTextFile
/// reads the file: numbered from 1, without its "\n" or "\r\n", the text after
/// the last line end only when there is some.
void ForEachTextFileLine(std::string_view bytes, const std::function<void(int number, const DecodedText &text)> &line);

/// The lines of a text file that held characters cp1252 lacks, gathered for one
/// message about the whole file.
class LossyLines {
public:
    static constexpr std::size_t ShownLines = 10;
    void Add(int line);
    bool Empty() const { return m_count == 0; }
    /// "NAME: characters cp1252 cannot hold are read as "?" in line 3, 7, 9" (the
    /// first ShownLines lines, then " and N more lines").
    std::string Message(std::string_view fileName) const;

private:
    std::vector<int> m_lines;
    std::size_t m_count = 0;
};

} // namespace vellum
