#include "terminaltext.h"

#include <algorithm>

namespace vellum {

namespace {
constexpr std::string_view BreakCharacters = " (),.:;";
constexpr std::size_t CopyLineLimit = 252;

bool isContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

/// The byte offset where character number count of UTF-8 text starts (the size when it has fewer).
std::size_t characterOffset(std::string_view text, std::size_t count)
{
    std::size_t seen = 0;
    for (std::size_t at = 0; at < text.size(); ++at)
        if (!isContinuation(text[at]) && seen++ == count)
            return at;
    return text.size();
}

/// Removes the last character of UTF-8 text.
void popCharacter(std::string &text)
{
    while (!text.empty() && isContinuation(text.back()))
        text.pop_back();
    if (!text.empty())
        text.pop_back();
}
} // namespace

std::size_t Utf8Characters(std::string_view text)
{
    std::size_t count = 0;
    for (char c : text)
        count += isContinuation(c) ? 0 : 1;
    return count;
}

std::size_t WrapPoint(std::string_view text, std::size_t width)
{
    const std::size_t limit = characterOffset(text, width);
    if (limit >= text.size())
        return text.size();
    // The break characters are ASCII: no byte of a longer UTF-8 character is one.
    for (std::size_t i = limit; i > 0; --i)
        if (BreakCharacters.find(text[i - 1]) != std::string_view::npos)
            return i; // the break character stays on the first part
    return limit;
}

std::string ReadCommandFor(std::string_view line)
{
    std::size_t start = line.find_first_not_of(' ');
    if (start == std::string_view::npos)
        return {};
    std::size_t end = start;
    while (end < line.size() && line[end] >= '0' && line[end] <= '9')
        ++end;
    return end == start ? std::string() : "R " + std::string(line.substr(start, end - start)) + "\r";
}

TerminalText::TerminalText() { m_lines.emplace_back(); }

void TerminalText::SetWidth(std::size_t width)
{
    width = std::max<std::size_t>(width, 10);
    if (width == m_width)
        return;
    m_width = width;
    // Join every logical line and wrap it again at the new width.
    std::deque<DisplayLine> joined;
    for (DisplayLine &line : m_lines) {
        if (line.continuation() && !joined.empty())
            joined.back().text += line.text;
        else
            joined.push_back({std::move(line.text), static_cast<std::uint8_t>(line.flags & DisplayLine::Selected)});
    }
    m_lines.clear();
    for (DisplayLine &line : joined) {
        m_lines.push_back(std::move(line));
        wrapLast();
    }
    if (m_lines.empty())
        m_lines.emplace_back();
}

std::size_t TerminalText::Receive(std::span<const std::uint8_t> bytes)
{
    for (std::uint8_t b : bytes) {
        if (m_swallow > 0) {
            --m_swallow;
            continue;
        }
        receiveByte(b);
    }
    return trim();
}

void TerminalText::receiveByte(std::uint8_t b)
{
    if (!m_pending.empty()) {
        if (isContinuation(static_cast<char>(b))) {
            m_pending += static_cast<char>(b);
            if (m_pending.size() == Utf8SequenceLength(static_cast<unsigned char>(m_pending.front()))) {
                const std::string character = std::move(m_pending);
                m_pending.clear();
                appendCharacter(character, character.size());
            }
            return;
        }
        flushPending();
    }
    if (b >= 0x80) {
        if (Utf8SequenceLength(b) > 1)
            m_pending = static_cast<char>(b);
        else
            appendCharacter(Cp1252ToUtf8Exact(std::string(1, static_cast<char>(b))), 1);
    } else if (b == 7) {
        if (m_onBell)
            m_onBell();
    } else if (b == 8) {
        backspace();
    } else if (b == 13) {
        lineEnd();
    } else if (b >= 32) {
        appendCharacter(std::string(1, static_cast<char>(b)), 1);
    }
}

void TerminalText::flushPending()
{
    const std::string bytes = std::move(m_pending);
    m_pending.clear();
    for (char c : bytes)
        appendCharacter(Cp1252ToUtf8Exact(std::string_view(&c, 1)), 1);
}

void TerminalText::appendCharacter(std::string_view utf8, std::size_t rawBytes)
{
    if (m_logical.size() + utf8.size() > MaxLogicalLine) {
        m_dropped += rawBytes; // a line that never ends is cut, not grown without bound
        return;
    }
    m_logical += utf8;
    m_lines.back().text += utf8;
    if (Utf8Characters(m_lines.back().text) > m_width)
        wrapLast();
}

void TerminalText::backspace()
{
    // A TNC erases with BS, blank, BS: one character goes, the next two bytes are swallowed.
    while (m_lines.size() > 1 && m_lines.back().text.empty())
        m_lines.pop_back();
    popCharacter(m_lines.back().text);
    popCharacter(m_logical);
    m_swallow = 2;
}

void TerminalText::lineEnd()
{
    flushPending();
    if (m_handLinesOn && m_onLine)
        m_onLine(DecodeTextAs(m_logical, TextEncoding::Utf8));
    m_logical.clear();
    wrapLast();
    m_lines.emplace_back();
}

void TerminalText::FlushPartialLine()
{
    if (m_logical.empty() && m_pending.empty() && m_lines.back().text.empty())
        return;
    lineEnd();
    trim();
}

void TerminalText::wrapLast()
{
    while (Utf8Characters(m_lines.back().text) > m_width) {
        std::string &text = m_lines.back().text;
        std::size_t cut = WrapPoint(text, m_width);
        std::string rest = text.substr(cut);
        text.resize(cut);
        m_lines.push_back({std::move(rest), DisplayLine::Continuation});
    }
}

std::size_t TerminalText::trim()
{
    std::size_t removed = 0;
    while (m_lines.size() > m_capacity) {
        // The first logical line goes whole: its first display line and its continuations.
        do {
            m_lines.pop_front();
            ++removed;
        } while (!m_lines.empty() && m_lines.front().continuation());
    }
    if (m_lines.empty())
        m_lines.emplace_back();
    return removed;
}

void TerminalText::Clear()
{
    m_lines.clear();
    m_lines.emplace_back();
    m_logical.clear();
    m_pending.clear();
    m_swallow = 0;
}

void TerminalText::SetSelected(std::size_t line, bool selected)
{
    if (line >= m_lines.size())
        return;
    std::uint8_t &flags = m_lines[line].flags;
    flags = static_cast<std::uint8_t>(selected ? flags | DisplayLine::Selected : flags & ~DisplayLine::Selected);
}

void TerminalText::ClearSelection()
{
    for (DisplayLine &line : m_lines)
        line.flags &= static_cast<std::uint8_t>(~DisplayLine::Selected);
}

std::size_t TerminalText::firstOfLogical(std::size_t line) const
{
    while (line > 0 && m_lines[line].continuation())
        --line;
    return line;
}

std::string TerminalText::LogicalLineAt(std::size_t line) const
{
    if (line >= m_lines.size())
        return {};
    std::size_t at = firstOfLogical(line);
    std::string text = m_lines[at].text;
    while (++at < m_lines.size() && m_lines[at].continuation())
        text += m_lines[at].text;
    return text;
}

std::string TerminalText::CopyText(bool selectedOnly) const
{
    std::string out;
    for (std::size_t at = 0; at < m_lines.size();) {
        std::string text = m_lines[at].text;
        bool selected = m_lines[at].flags & DisplayLine::Selected;
        while (++at < m_lines.size() && m_lines[at].continuation()) {
            text += m_lines[at].text;
            selected = selected || (m_lines[at].flags & DisplayLine::Selected);
        }
        if (selectedOnly && !selected)
            continue;
        if (!out.empty())
            out += "\r\n";
        out += text.substr(0, characterOffset(text, CopyLineLimit));
    }
    return out;
}

} // namespace vellum
