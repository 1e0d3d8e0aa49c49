/*
 * Reads ADIF bytes into plain name/value lists: the header's fields, then each record's fields,
 * split at each EOR. SkipAdifHeader decides whether records are read at all. ReadAdifTag's damage
 * flags decide what is dropped and what goes into `problems`. AdifFieldValue then looks up fields
 * in either list.
 */
#include "adiffields.h"

namespace vellum {

namespace {

/// The tags of the header between its start and the position after its EOH.
AdifFieldList headerFields(std::string_view bytes, std::size_t end, AdifText text)
{
    AdifFieldList fields;
    // Re-reads only the header's bytes, in the main input's text mode, so skipping the header need
    // not collect its tags.
    AdifInput input(bytes.substr(0, end));
    input.text = text;
    AdifTag tag;
    while (ReadAdifTag(input, tag))
        if (tag.name != "EOH" && !tag.name.empty())
            fields.emplace_back(tag.name, tag.value);
    return fields;
}

} // namespace

AdifFile ReadAdifFields(std::string_view bytes)
{
    AdifFile file;
    AdifInput input(bytes);
    file.header = SkipAdifHeader(input);
    if (file.header == AdifHeader::Missing || file.header == AdifHeader::Xml)
        return file;
    if (file.header == AdifHeader::Skipped)
        file.headerFields = headerFields(bytes, input.Position(), input.text);
    AdifFieldList record;
    AdifTag tag;
    while (ReadAdifTag(input, tag)) {
        if (tag.swallowedEor) {
            file.problems.push_back(LengthCountProblem(tag, "runs over the end of the record; the record is skipped"));
            record.clear();
            // Resumes just after the EOR the bad value ran over, so the next record reads
            // normally.
            input.Seek(tag.afterEor);
            continue;
        }
        if (tag.cutOff) {
            file.problems.push_back(LengthCountProblem(tag, "runs past the end of the file"));
            // The value took the rest of the file, so the unfinished record is dropped without the
            // end-of-file message below.
            return file;
        }
        if (tag.name == "EOR") {
            if (!record.empty())
                file.records.push_back(std::move(record));
            record.clear();
            continue;
        }
        if (!tag.name.empty())
            record.emplace_back(tag.name, tag.value);
    }
    if (!record.empty())
        file.problems.push_back("the file ends inside a record of " + std::to_string(record.size()) + " fields");
    return file;
}

std::string_view AdifFieldValue(const AdifFieldList &fields, std::string_view name)
{
    // The first match wins, and the names are compared exactly, so `name` must be upper case.
    for (const auto &[fieldName, value] : fields)
        if (fieldName == name)
            return value;
    return {};
}

} // namespace vellum
