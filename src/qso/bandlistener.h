#pragma once
// What hears the band the station works on.

namespace vellum {

/// Hears the band chosen while adding in real time (the band the station is on),
/// e.g. to switch antennas or amplifiers with it. Bands as QsoList::Band + 1.
class BandListener {
public:
    virtual ~BandListener() = default;
    virtual void OperatingBandChanged(int band) = 0;
};

} // namespace vellum
