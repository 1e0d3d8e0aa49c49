/*
 * Splits in-memory text into lines, one per call to Next, in order. Each line is the bytes up to
 * the next CR or LF, cut to the capacity. The line end consumed after it is one CR, one LF or one
 * CR LF pair.
 */
#include "lineinput.h"

#include <algorithm>

namespace vellum {

// find gives npos when there is no Ctrl-Z, so the min falls back to the whole size.
LineInput::LineInput(std::string_view bytes, std::size_t capacity)
    : m_bytes(bytes), m_end(std::min(bytes.find('\x1A'), bytes.size())), m_capacity(capacity)
{
}

bool LineInput::Next(TextLine &line)
{
    if (AtEnd())
        return false;
    std::string_view rest = m_bytes.substr(m_position, m_end - m_position);
    std::size_t length = std::min(rest.find_first_of("\r\n"), rest.size());
    line.text = rest.substr(0, std::min(length, m_capacity));
    line.cut = length > m_capacity;
    m_position += length;
    const std::size_t endStart = m_position;
    if (m_position < m_end && m_bytes[m_position] == '\r')
        ++m_position;
    if (m_position < m_end && m_bytes[m_position] == '\n')
        ++m_position;
    line.end = m_bytes.substr(endStart, m_position - endStart);
    return true;
}

} // namespace vellum
