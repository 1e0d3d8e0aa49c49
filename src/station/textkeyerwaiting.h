#pragma once
// A text keyer for programs without an event loop of their own (vellum-cli): the
// keyer of a choice opened, the text keyed, and the call waits until the keyer
// has reported all of it keyed, a problem, or the time limit. No Qt here.

#include "keyerchoice.h"

#include <cstddef>
#include <string>

namespace vellum {

class TConfigRecord;

struct KeyedText {
    std::size_t characters = 0; ///< characters of the text
    std::size_t keyed = 0;      ///< characters the keyer reported keyed
    std::string problem;        ///< why not all of it was keyed; empty when it was
};

/// Keys text (cp1252, upper case) with the keyer of choice and the CW settings of
/// config; waits at most timeoutSeconds. Makes the Qt application object when
/// there is none.
KeyedText WaitForKeyedText(const KeyerChoice &choice, const TConfigRecord &config, const std::string &text,
                           int timeoutSeconds);

} // namespace vellum
