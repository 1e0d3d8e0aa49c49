#pragma once
// The spot list as the rest of the program meets it while it runs: the spots it
// holds, spots decoded by other programs, and the flag that tells the spot
// announcements that another window holds the sound card. The cluster provides it
// in the run's service registry (ProgramContext::Running()) while it runs.

#include "spotrecord.h"

#include <string>
#include <vector>

namespace vellum {

/// A spot decoded by another program: call, kHz, mode (0: from the frequency), UTC
/// minutes of today, remarks and spotter.
struct DecodedSpotReport {
    std::string call;
    double kHz = 0;
    int mode = 0;
    int minutes = 0;
    std::string remarks;
    std::string spotter;
};

class SpotService {
public:
    virtual ~SpotService() = default;
    /// The spots of the list in its current order (none while no terminal feeds it).
    virtual std::vector<TSpotRecord> CurrentSpots() const = 0;
    /// Ranked and added as a received spot is; dropped while no list runs.
    virtual void AddDecodedSpot(const DecodedSpotReport &spot) = 0;
    /// While set, spoken announcements are dropped (the PSK31 window holds the sound card).
    virtual void SetSoundCardOwned(bool owned) = 0;
    virtual bool SoundCardOwned() const = 0;
};

} // namespace vellum
