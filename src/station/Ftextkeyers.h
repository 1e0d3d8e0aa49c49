#pragma once
// The keyers that take text, made for the keyer chosen in SAVE/KEYER.CFG: a
// WinKeyer on its device, cwdaemon (started by the program on a device when the
// choice says so), or the radio's keyer through the rig daemon of the radio set
// up. The CW keyer gets this as its factory.

#include "keyerchoice.h"
#include "textkeyer.h"

#include <memory>

namespace vellum {

class TConfigRecord;

/// The keyer of the choice with the keyer settings of config (speed, weight, PTT
/// delay, sidetone pitch); nothing for the key line, or for the radio's keyer when
/// the radio set up is not run through the rig daemon (why in problem).
/// The radio set up is run through the rig daemon (which holds its port, so no
/// DTR or RTS of that port can key the CW here).
bool RadioRunsThroughDaemon(const TConfigRecord &config);

std::unique_ptr<TextKeyer> MakeTextKeyer(const KeyerChoice &choice, const TConfigRecord &config, std::string &problem);

} // namespace vellum
