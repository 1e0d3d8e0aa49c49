#pragma once
// What saving new settings changed, grouped by what has to follow: the devices
// and links that restart, the windows that rescale, the award tables that are
// rebuilt, the own call that goes into the greetings and patterns. The setup
// steps the subsystems register read it.

namespace vellum {

struct SetupChanges {
    bool ownCall = false;        ///< own callsign or the first name-and-address line
    bool radio = false;          ///< radio definition, port, baud rate, poll rate, address, tries, DTR or RTS
    bool packetTerminal = false; ///< the packet terminal's type, port, line settings or key display
    bool secondTerminal = false; ///< the same of the second terminal
    bool cwKeyer = false;        ///< CW port or "show function keys"
    bool rotator = false;        ///< rotator type, port or daemon address
    bool grayNowIgnored = false; ///< "Ignore 'Gray' Spots" switched on
    bool screen = false;         ///< scale or any of the three screen fonts
    bool awards = false;         ///< cutoffs, station bands and modes, VUCC bands, spotter prefixes, award setups
};

} // namespace vellum
