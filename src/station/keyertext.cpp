#include "keyertext.h"

namespace vellum {

std::vector<std::string_view> KeyerTextPieces(std::string_view text, std::size_t maxLength)
{
    std::vector<std::string_view> pieces;
    while (text.size() > maxLength) {
        std::size_t cut = text.rfind(' ', maxLength - 1);
        cut = cut == std::string_view::npos || cut == 0 ? maxLength : cut + 1;
        pieces.push_back(text.substr(0, cut));
        text.remove_prefix(cut);
    }
    if (!text.empty())
        pieces.push_back(text);
    return pieces;
}

} // namespace vellum

namespace vellum {

void KeyerState::SetProblem(const TextKeyerEvents &events, const std::string &problem)
{
    if (m_problemTold && problem == m_problem)
        return;
    m_problemTold = true;
    m_problem = problem;
    if (events.status)
        events.status(m_problem);
}

void KeyerState::SetBusy(const TextKeyerEvents &events, bool busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    if (events.busy)
        events.busy(busy);
}

} // namespace vellum
