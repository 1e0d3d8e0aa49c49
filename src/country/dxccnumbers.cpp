#include "dxccnumbers.h"

#include "ctyconvert.h"
#include "ctydat.h"

#include "logstore/compare.h"
#include "logstore/fileio.h"

#include <algorithm>
#include <charconv>

namespace vellum {

namespace {

std::vector<std::string_view> splitFields(std::string_view line)
{
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    for (std::size_t bar; (bar = line.find('|', start)) != std::string_view::npos; start = bar + 1)
        fields.push_back(line.substr(start, bar - start));
    fields.push_back(line.substr(start));
    return fields;
}

AdifDxccEntity parseLine(std::string_view line, const std::string &where)
{
    std::vector<std::string_view> fields = splitFields(line);
    if (fields.size() != 4)
        throw CtyFormatError(where + ": expected NUMBER|DELETED|PREFIX|NAME");
    AdifDxccEntity entity;
    auto [end, error] = std::from_chars(fields[0].data(), fields[0].data() + fields[0].size(), entity.number);
    if (error != std::errc() || end != fields[0].data() + fields[0].size() || entity.number <= 0)
        throw CtyFormatError(where + ": the entity number is not a positive whole number");
    if (fields[1] != "Y" && fields[1] != "N")
        throw CtyFormatError(where + ": the deleted flag is neither Y nor N");
    entity.deleted = fields[1] == "Y";
    entity.ctyPrefix = fields[2];
    entity.name = fields[3];
    if (entity.name.empty())
        throw CtyFormatError(where + ": the entity has no name");
    return entity;
}

} // namespace

DxccNumbers DxccNumbers::Parse(std::string_view text, const std::string &fileName)
{
    DxccNumbers numbers;
    int lineNumber = 0;
    while (!text.empty()) {
        std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        ++lineNumber;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.empty() || line.front() == '#')
            continue;
        std::string where = fileName + " line " + std::to_string(lineNumber);
        AdifDxccEntity entity = parseLine(line, where);
        if (numbers.Entity(entity.number))
            throw CtyFormatError(where + ": entity " + std::to_string(entity.number) + " is listed twice");
        auto at = std::lower_bound(numbers.m_entities.begin(), numbers.m_entities.end(), entity.number,
                                   [](const AdifDxccEntity &e, int number) { return e.number < number; });
        numbers.m_entities.insert(at, std::move(entity));
    }
    return numbers;
}

DxccNumbers DxccNumbers::Load(const std::string &dataDir)
{
    std::string fileName = dataDir + "/" + AdifDxccEntitiesFile;
    std::vector<std::uint8_t> bytes = ReadWholeFile(fileName);
    return Parse(std::string_view(reinterpret_cast<const char *>(bytes.data()), bytes.size()), fileName);
}

const DxccNumbers &DxccNumbers::Default()
{
    static const DxccNumbers numbers = [] {
        try {
            return Load(CountrySourceDataDir());
        } catch (const std::exception &) {
            return DxccNumbers();
        }
    }();
    return numbers;
}

const AdifDxccEntity *DxccNumbers::Entity(int number) const
{
    auto at = std::lower_bound(m_entities.begin(), m_entities.end(), number,
                               [](const AdifDxccEntity &e, int n) { return e.number < n; });
    return at != m_entities.end() && at->number == number ? &*at : nullptr;
}

std::optional<std::int16_t> DxccNumbers::CountryOf(int number, const TCountryData &data) const
{
    const AdifDxccEntity *entity = Entity(number);
    if (!entity || entity->ctyPrefix.empty())
        return std::nullopt;
    std::int32_t country = data.CountryIndexOfPrefix(entity->ctyPrefix);
    if (country <= 0)
        return std::nullopt;
    return static_cast<std::int16_t>(country);
}

std::optional<int> DxccNumbers::NumberOf(std::int32_t country, const TCountryData &data) const
{
    if (country <= 0 || !data.ValidCountry(country))
        return std::nullopt;
    std::string_view prefix = data.CountryPrefix(country);
    for (const AdifDxccEntity &entity : m_entities)
        if (!entity.ctyPrefix.empty() && CompareNoCase(entity.ctyPrefix, prefix) == 0)
            return entity.number;
    return std::nullopt;
}

} // namespace vellum
