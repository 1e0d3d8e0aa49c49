/*
 * Stores import filters as fixed-size binary records through ByteReader and ByteWriter, with each
 * comma-separated filter's cp1252 choice in a text file beside them. ReadFilterFile decodes every
 * whole record and then applies that side file; WriteFilterFile writes the records first and the
 * side file second. FilterList keeps filters sorted by identifier and renames clashes.
 */
#include "filterfile.h"

#include "logstore/bytes.h"
#include "logstore/compare.h"
#include "logstore/fileio.h"
#include "logstore/trim.h"

#include <algorithm>
#include <filesystem>

namespace vellum {

std::vector<std::uint8_t> EncodeFilter(const ImportFilter &filter)
{
    std::vector<std::uint8_t> bytes;
    bytes.reserve(FilterRecordSize);
    ByteWriter out(bytes);
    // Field order here must match DecodeFilter byte for byte: the fixed fields, then three bytes
    // per field spec.
    out.shortString(filter.Ext.view(), 3);
    out.u8(filter.RecLen);
    out.shortString(filter.Id.view(), 8);
    out.u8(static_cast<std::uint8_t>(filter.Usage));
    out.shortString(filter.Description.view(), 30);
    out.u8(static_cast<std::uint8_t>(filter.DateChar));
    out.i32(filter.Modified);
    out.shortString(filter.NoteExt.view(), 3);
    out.u8(filter.FilterFreq);
    out.u8(filter.FilterImport);
    out.u8(filter.FilterDupes);
    for (const FieldSpec &spec : filter.FieldSpecs) {
        out.u8(spec.position);
        out.u8(spec.format);
        out.u8(spec.length);
    }
    return bytes;
}

ImportFilter DecodeFilter(std::span<const std::uint8_t, FilterRecordSize> record)
{
    ByteReader in(record);
    ImportFilter filter;
    filter.Ext = in.shortString(3);
    filter.RecLen = in.u8();
    filter.Id = in.shortString(8);
    std::uint8_t usage = in.u8();
    filter.Usage = usage <= 2 ? static_cast<FilterUsage>(usage) : FilterUsage::Import;
    filter.Description = in.shortString(30);
    filter.DateChar = static_cast<char>(in.u8());
    filter.Modified = in.i32();
    filter.NoteExt = in.shortString(3);
    filter.FilterFreq = in.u8();
    filter.FilterImport = in.u8();
    filter.FilterDupes = in.u8();
    for (FieldSpec &spec : filter.FieldSpecs) {
        spec.position = in.u8();
        spec.format = in.u8();
        spec.length = in.u8();
    }
    // Charset is not part of the record: ReadFilterFile sets the cp1252 filters afterwards from
    // the charset file.
    return filter;
}

ImportFilter NewFilter(std::uint16_t today)
{
    ImportFilter filter;
    // Modified is stored offset, so today 1 becomes 109633; ModifiedDay undoes this.
    filter.Modified = today + FilterDayOffset;
    return filter;
}

ImportFilter CopyOfFilter(const ImportFilter &filter, std::uint16_t today)
{
    ImportFilter copy = filter;
    copy.Modified = today + FilterDayOffset;
    // For Id ABCDEFGH the copy's Id is &ABCDEFG once cut to 8.
    std::string id = "&", description = "Cpy ";
    id += filter.Id.view(); // ShortString cuts to 8
    description += filter.Description.view();
    copy.Id = id;
    copy.Description = description;
    return copy;
}

std::uint16_t ModifiedDay(const ImportFilter &filter)
{
    std::int64_t day = static_cast<std::int64_t>(filter.Modified) - FilterDayOffset;
    // A Modified of 109633 gives day 1. Zero, negative or too large results, such as an unset
    // Modified of 0, give 0.
    return day > 0 && day <= 0xFFFF ? static_cast<std::uint16_t>(day) : 0;
}

std::string CharsetFileName(const std::string &filterFileName)
{
    // SAVE/VELLUM.IEP gives SAVE/VELLUM.IEC, and a name without an extension gains .IEC.
    return std::filesystem::path(filterFileName).replace_extension("IEC").string();
}

namespace {

constexpr std::string_view Cp1252Name = "cp1252";

void readCharsets(const std::string &filterFileName, std::vector<ImportFilter> &filters)
{
    std::error_code ec;
    const std::string name = CharsetFileName(filterFileName);
    // An error while testing for the file counts as no file and leaves every filter's charset
    // unchanged.
    if (!std::filesystem::exists(name, ec))
        return;
    std::vector<std::uint8_t> bytes = ReadWholeFile(name);
    std::string_view text(reinterpret_cast<const char *>(bytes.data()), bytes.size());
    while (!text.empty()) {
        std::size_t end = std::min(text.find('\n'), text.size());
        std::string_view line = TrimRight(text.substr(0, end));
        text.remove_prefix(std::min(end + 1, text.size()));
        // The last '=' splits the line, so only the text after it names the charset, and
        // everything before it, untrimmed, must equal an identifier exactly. Lines naming another
        // charset or no known filter change nothing.
        std::size_t equals = line.rfind('=');
        if (equals == std::string_view::npos || CompareNoCase(Trim(line.substr(equals + 1)), Cp1252Name) != 0)
            continue;
        for (ImportFilter &filter : filters)
            if (filter.Id.view() == line.substr(0, equals))
                filter.Charset = FilterCharset::Cp1252;
    }
}

void writeCharsets(const std::string &filterFileName, const std::vector<ImportFilter> &filters, bool cycleFiles)
{
    std::string text;
    for (const ImportFilter &filter : filters)
        if (filter.Charset == FilterCharset::Cp1252)
            text += filter.Id.str() + "=" + std::string(Cp1252Name) + "\n";
    const std::string name = CharsetFileName(filterFileName);
    std::error_code ec;
    // With no cp1252 filter the side file is removed rather than left empty; a failed removal is
    // ignored.
    if (text.empty()) {
        std::filesystem::remove(name, ec);
        return;
    }
    WriteWholeFile(name, std::span(reinterpret_cast<const std::uint8_t *>(text.data()), text.size()), cycleFiles);
}

} // namespace

FilterFileContents ReadFilterFile(const std::string &fileName)
{
    FilterFileContents contents;
    std::error_code ec;
    if (!std::filesystem::exists(fileName, ec))
        return contents;
    std::vector<std::uint8_t> bytes = ReadWholeFile(fileName);
    std::size_t records = bytes.size() / FilterRecordSize;
    // A 400-byte file gives two 193-byte records and a problem about its last 14 bytes; the two
    // records are still returned.
    if (bytes.size() % FilterRecordSize != 0)
        contents.problem = fileName + " is " + std::to_string(bytes.size()) + " bytes long, no multiple of " +
                           std::to_string(FilterRecordSize) + ": its last " +
                           std::to_string(bytes.size() % FilterRecordSize) + " bytes are no filter";
    contents.filters.reserve(records);
    for (std::size_t i = 0; i < records; ++i)
        contents.filters.push_back(
            DecodeFilter(std::span<const std::uint8_t, FilterRecordSize>(bytes.data() + i * FilterRecordSize,
                                                                         FilterRecordSize)));
    readCharsets(fileName, contents.filters);
    return contents;
}

void WriteFilterFile(const std::string &fileName, const std::vector<ImportFilter> &filters, bool cycleFiles)
{
    std::vector<std::uint8_t> bytes;
    bytes.reserve(filters.size() * FilterRecordSize);
    for (const ImportFilter &filter : filters) {
        std::vector<std::uint8_t> record = EncodeFilter(filter);
        bytes.insert(bytes.end(), record.begin(), record.end());
    }
    WriteWholeFile(fileName, bytes, cycleFiles);
    // The charset file is written after the filter file, so an error there comes when the new
    // filter file is already in place.
    writeCharsets(fileName, filters, cycleFiles);
}

// --- FilterList ----------------------------------------------------------------------

FilterList::FilterList(std::vector<ImportFilter> filters)
{
    m_filters.reserve(filters.size());
    // Each filter goes through Add, so the list ends sorted and repeated identifiers are
    // renumbered.
    for (ImportFilter &filter : filters)
        Add(std::move(filter));
}

int FilterList::Find(std::string_view id) const
{
    for (std::size_t i = 0; i < m_filters.size(); ++i)
        if (m_filters[i].Id.view() == id)
            return static_cast<int>(i);
    return -1;
}

std::string FilterList::uniqueId(std::string_view id, int except) const
{
    auto taken = [&](std::string_view candidate) {
        int at = Find(candidate);
        // The filter at except does not count as taking its own identifier, which lets Replace
        // keep it.
        return at >= 0 && at != except;
    };
    if (!taken(id))
        return std::string(id);
    for (int number = 2;; ++number) {
        std::string suffix = std::to_string(number);
        // The number replaces the end where needed to stay within 8 characters. A taken ABCDEFGH
        // tries ABCDEFG2, then ABCDEFG3 and so on, and at 10 tries ABCDEF10; ABC becomes ABC2.
        std::string candidate = std::string(id.substr(0, 8 - suffix.size())) + suffix;
        if (!taken(candidate))
            return candidate;
    }
}

std::size_t FilterList::Add(ImportFilter filter)
{
    filter.Id = uniqueId(filter.Id.view(), -1);
    // upper_bound by the plain byte order of the identifiers keeps the vector sorted.
    auto at = std::upper_bound(m_filters.begin(), m_filters.end(), filter,
                               [](const ImportFilter &a, const ImportFilter &b) { return a.Id.view() < b.Id.view(); });
    auto inserted = m_filters.insert(at, std::move(filter));
    return static_cast<std::size_t>(inserted - m_filters.begin());
}

std::size_t FilterList::Replace(std::size_t index, ImportFilter filter)
{
    // The identifier is settled while the old filter still stands, excepting its own slot. After
    // Remove, Add finds no clash, and the returned position may differ from index.
    filter.Id = uniqueId(filter.Id.view(), static_cast<int>(index));
    Remove(index);
    return Add(std::move(filter));
}

void FilterList::Remove(std::size_t index)
{
    if (index < m_filters.size())
        m_filters.erase(m_filters.begin() + static_cast<std::ptrdiff_t>(index));
}

} // namespace vellum
