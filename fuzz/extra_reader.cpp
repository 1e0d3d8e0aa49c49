// Fuzzes the reader of the extended data file beside a log: every entry read,
// its fields walked, the trailer checked.

#include "logstore/extrafile.h"
#include "logstore/fileio.h"

#include <cstdint>
#include <memory>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    try {
        auto stream = std::make_unique<vellum::TMemoryStream>(std::span<const std::uint8_t>(data, size));
        vellum::ExtraFileReader reader(std::move(stream), "fuzz.VLX");
        vellum::ExtraFileEntry entry;
        std::size_t bytes = 0;
        while (reader.Next(entry))
            entry.Fields.ForEach([&](std::string_view name, std::string_view value) { bytes += name.size() + value.size(); });
        (void)reader.Intact();
        (void)bytes;
    } catch (const vellum::EReadError &) {
    } catch (const vellum::EFileError &) {
    }
    return 0;
}
