// Fuzz target: reading Club Log's country data from arbitrary bytes (plain or
// gzip), then mapping it onto a small country file and resolving a few calls.

#include "country/clublog.h"
#include "country/clublogresolution.h"
#include "country/countrydata.h"
#include "country/resolver.h"

#include "logstore/qsorec.h"

#include <cstddef>
#include <cstdint>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    vellum::ClubLogData clublog;
    try {
        clublog = vellum::ReadClubLog(std::span<const std::uint8_t>(data, size));
    } catch (const vellum::ClubLogError &) {
        return 0; // a damaged file is reported, never used
    }
    vellum::TCountryData country;
    vellum::ClubLogResolution dated(std::move(clublog), country);
    vellum::CountryResolver resolver(country);
    resolver.UseDatedRecords(&dated);
    static const char *const calls[] = {"K1N", "KP1/K1ABC", "2O12L", "GR2HQ", "/", ""};
    for (const char *call : calls) {
        for (std::uint16_t date : {std::uint16_t{0}, std::uint16_t{42000}, std::uint16_t{0xFFFF}}) {
            vellum::TQsoRec rec;
            rec.Call = call;
            rec.Date = date;
            resolver.ResolveCountry(rec);
        }
    }
    return 0;
}
