#pragma once
// ADIF's DXCC entity numbers (the numbers LoTW, Club Log and other programs'
// ADIF files carry) and the country file's entities they name, from the list
// adif-dxcc-entities.txt of the default data.

#include "countrydata.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vellum {

/// One entity of ADIF's DXCC Entity Code enumeration.
struct AdifDxccEntity {
    int number = 0;
    bool deleted = false;
    std::string ctyPrefix; ///< the cty.dat primary prefix of the entity; empty when cty.dat has none
    std::string name;
};

/// The name of the list in a data directory.
inline constexpr const char *AdifDxccEntitiesFile = "adif-dxcc-entities.txt";

class DxccNumbers {
public:
    /// Reads the list (lines "NUMBER|Y or N|PREFIX|NAME", "#" comments). Throws
    /// CtyFormatError naming the file and the line that does not fit.
    static DxccNumbers Parse(std::string_view text, const std::string &fileName);
    /// Reads the list of dataDir. Throws EFileError when it cannot be read,
    /// CtyFormatError when it does not fit.
    static DxccNumbers Load(const std::string &dataDir);
    /// The list of the default data (cty-tables/); empty when it cannot be read.
    static const DxccNumbers &Default();

    /// The entity of an ADIF number; nullptr when the list has no such number.
    const AdifDxccEntity *Entity(int number) const;
    /// The country index of data an ADIF number names; none when the number is
    /// unknown or the country file has no country of its prefix.
    std::optional<std::int16_t> CountryOf(int number, const TCountryData &data) const;
    /// The ADIF number of a country of data; none for country 0 and for
    /// countries whose prefix the list does not know.
    std::optional<int> NumberOf(std::int32_t country, const TCountryData &data) const;

    std::size_t Count() const { return m_entities.size(); }

private:
    std::vector<AdifDxccEntity> m_entities; ///< ordered by number
};

} // namespace vellum
