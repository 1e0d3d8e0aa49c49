#pragma once
// An ADIF file as plain (name, value) lists: the header's fields and every
// record's fields in the order the file writes them, for readers that want all
// of a file (the reports of confirmation services) rather than QSOs of the log.

#include "adifreader.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vellum {

/// One field: the name upper-cased, the value cp1252 as ReadAdifTag gives it.
using AdifFieldList = std::vector<std::pair<std::string, std::string>>;

struct AdifFile {
    AdifHeader header = AdifHeader::None; ///< Missing or Xml: no records were read
    AdifFieldList headerFields;           ///< without EOH
    std::vector<AdifFieldList> records;   ///< each without its EOR; empty records left out
    /// A message for each record that could not be read as written (a wrong length
    /// count: the record is left out) and for fields after the last EOR.
    std::vector<std::string> problems;
};

/// Reads every field of the file. Survives any bytes.
AdifFile ReadAdifFields(std::string_view bytes);

/// The value of the first field of that name (upper case), empty when absent.
std::string_view AdifFieldValue(const AdifFieldList &fields, std::string_view name);

} // namespace vellum
