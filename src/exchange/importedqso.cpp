/*
 * Gathers the entries found while one QSO is imported, dropping any entry whose text is already
 * there, and chooses which of them go into the error text by EntryRecording. AppendNote fills the
 * three note buffers up to 255 characters each, and when the cut text is not kept elsewhere it
 * records the loss as an error. ImportCounters adds each QSO's entries by their kind, and
 * ImportSummaryText turns the totals into the closing box.
 */
#include "importedqso.h"

#include "importfilter.h"

#include "logstore/selection.h"

#include <algorithm>

namespace vellum {

bool ImportErrors::Add(EntryKind kind, std::string_view name, std::string_view value)
{
    std::string text;
    text.reserve(name.size() + 1 + value.size());
    // ("Note1", "more than 255 characters") becomes "Note1=more than 255 characters".
    text.append(name).append("=").append(value);
    return add({kind, std::move(text)});
}

void ImportErrors::Append(const ImportErrors &other)
{
    for (const Entry &entry : other.m_entries)
        add(entry);
}

bool ImportErrors::add(Entry entry)
{
    // Duplicates are found by text alone, so the same text is not added again even under a
    // different kind; this keeps each entry counted once.
    if (std::any_of(m_entries.begin(), m_entries.end(), [&entry](const Entry &e) { return e.text == entry.text; }))
        return false;
    m_entries.push_back(std::move(entry));
    return true;
}

std::int64_t ImportErrors::Count(EntryKind kind) const
{
    return std::count_if(m_entries.begin(), m_entries.end(), [kind](const Entry &e) { return e.kind == kind; });
}

std::string ImportErrors::List(const EntryRecording &recording) const
{
    std::string list;
    for (const Entry &entry : m_entries) {
        // Errors are always listed; the other kinds are listed only when their option is on. Each
        // listed entry, the last one included, is followed by ", ".
        bool recorded = entry.kind == EntryKind::Error || (entry.kind == EntryKind::Simple && recording.simple) ||
                        (entry.kind == EntryKind::CountryDifference && recording.prefix) ||
                        (entry.kind == EntryKind::ZoneDifference && recording.zone);
        if (recorded)
            list.append(entry.text).append(", ");
    }
    return list;
}

void AppendNote(ImportedQso &imported, int note, std::string_view text, NoteOverflow overflow)
{
    std::string &buffer = imported.notes[static_cast<std::size_t>(note)];
    // Room is 255 minus what the buffer holds, and 0 once it is full; a buffer holding 250
    // characters takes 5 of a 10-character text and records the error.
    std::size_t room = NoteCapacity - std::min(buffer.size(), NoteCapacity);
    buffer.append(text.substr(0, room));
    if (text.size() > room && overflow == NoteOverflow::Lost)
        imported.errors.Add(EntryKind::Error, ImportFieldNames[ImportField::Note1 + note].name,
                            "more than 255 characters");
}

void ImportCounters::Add(const ImportErrors &entries)
{
    errors += entries.Count(EntryKind::Error);
    simpleErrors += entries.Count(EntryKind::Simple);
    countryExceptions += entries.Count(EntryKind::CountryDifference);
    zoneExceptions += entries.Count(EntryKind::ZoneDifference);
}

std::string ImportSummaryText(const ImportCounters &c, const DuplicateAbort *abort)
{
    // A non-null abort replaces the "Import Finished" heading with the duplicate's call and date.
    std::string text = abort ? "Import aborted because of duplicate QSO\rCall = " + abort->call +
                                   " Date = " + abort->date + "\r\r"
                             : std::string("Import Finished\r\r");
    text += CountedNoun(c.read, "QSO") + " read\r";
    text += CountedNoun(c.simpleErrors, "Simple error") + " processed\r";
    text += CountedNoun(c.zoneExceptions, "Zone exception") + " processed\r";
    text += CountedNoun(c.countryExceptions, "Country exception") + "processed\r";
    text += CountedNoun(c.duplicates, "Duplicate QSO") + " processed\r";
    text += CountedNoun(c.exceptionRecords, "Exception record") + " added\r\r";
    if (c.frequencyOutsideBand > 0)
        text += CountedNoun(c.frequencyOutsideBand, "QSO") +
                "with a FREQ outside its BAND: the BAND was kept, FREQ as given\r\r";
    if (c.errors == 0)
        text += "No errors found";
    else
        text += CountedNoun(c.errors, "error") + "found\rLook for Error in Notefield";
    return text;
}

} // namespace vellum
