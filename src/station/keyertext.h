#pragma once
// What the keyers that take text share: the program's text cut into the pieces a
// keyer takes at once (one datagram of cwdaemon, one command line of the rig daemon),
// and the state they tell their owner about.

#include "textkeyer.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vellum {

/// The text in pieces of at most maxLength characters, each cut after a blank where
/// there is one; nothing for an empty text.
std::vector<std::string_view> KeyerTextPieces(std::string_view text, std::size_t maxLength);

/// A keyer's problem and whether it is busy, told through its events when they change
/// (the first problem told even when it is "", so that the owner learns the keyer works).
class KeyerState {
public:
    void SetProblem(const TextKeyerEvents &events, const std::string &problem);
    void SetBusy(const TextKeyerEvents &events, bool busy);
    const std::string &Problem() const { return m_problem; }

private:
    std::string m_problem;
    bool m_problemTold = false;
    bool m_busy = false;
};

} // namespace vellum
