/*
 * Reads and writes a filter's notes file. NotesFileName puts the note extension on the data file's
 * name. ReadNotesFile adds each "CALL,text" line to the log's call notes, and WriteNotesFile
 * writes the marked notes back in that form.
 */
#include "notesfile.h"

#include "delimitedline.h"
#include "delimitedtext.h"
#include "importedqso.h"
#include "importfilter.h"
#include "lineinput.h"

#include "logstore/cp1252.h"
#include "logstore/qsodata.h"
#include "logstore/fileio.h"
#include "logstore/notes.h"
#include "logstore/trim.h"

#include <filesystem>

namespace vellum {

std::string NotesFileName(const std::string &dataFile, const ImportFilter &filter)
{
    if (filter.NoteExt.empty())
        return {};
    // replace_extension adds the dot when NoteExt lacks one, so "LOG.TXT" with "NOT" gives
    // "LOG.NOT".
    return std::filesystem::path(dataFile).replace_extension(filter.NoteExt.str()).string();
}

NotesFileResult ReadNotesFile(const std::string &importFile, const ImportFilter &filter, TQsoData &log)
{
    NotesFileResult result;
    std::string name = NotesFileName(importFile, filter);
    std::error_code ec;
    // A filter without notes, or no such file, leaves found false and all counts zero; ec keeps
    // exists from throwing.
    if (name.empty() || !std::filesystem::exists(name, ec))
        return result;
    result.found = true;
    std::vector<std::uint8_t> bytes = ReadWholeFile(name);
    const bool utf8 = ReadsUtf8(filter); // the notes file is written as the data file is
    LineInput input(std::string_view(reinterpret_cast<const char *>(bytes.data()), bytes.size()),
                    utf8 ? LineCapacityOf(filter) : FilterLineCapacity);
    TextLine line;
    while (input.Next(line)) {
        std::size_t comma = line.text.find(',');
        if (comma == std::string_view::npos)
            continue;
        // The call is at most the first 12 characters before the comma, trimmed, so " DL1ABC ,hi"
        // gives "DL1ABC".
        std::string_view call = Trim(line.text.substr(0, std::min<std::size_t>(comma, 12)));
        std::string converted = utf8 ? TextFromUtf8File(line.text.substr(comma + 1)).text : std::string();
        // converted is declared before text, so the view into it stays valid for the rest of the
        // loop body.
        std::string_view text = utf8 ? std::string_view(converted) : line.text.substr(comma + 1);
        if (call.empty() || Trim(text).empty())
            continue;
        std::string before = log.Notes().NoteOf(call);
        // The 1 counts the separator between the old note and the new text; a note cut by the
        // reader counts as cut too.
        std::size_t joined = before.empty() ? text.size() : before.size() + 1 + text.size();
        if (joined > NoteCapacity || line.cut)
            ++result.cut;
        log.AddNote(call, text);
        ++result.notes;
    }
    return result;
}

std::int64_t WriteNotesFile(const std::string &exportFile, const ImportFilter &filter, const TNotes &notes,
                            bool cycleFiles)
{
    std::string name = NotesFileName(exportFile, filter);
    if (name.empty())
        return 0;
    std::string text;
    std::int64_t written = 0;
    for (std::int32_t i = 0; i < notes.Count(); ++i) {
        const TNoteRec &note = *notes.Get(i);
        // Unmarked notes are skipped; the file is still written when none is marked.
        if (!note.Marked)
            continue;
        text += note.Call.str() + "," + (ReadsUtf8(filter) ? Cp1252ToUtf8(note.Text) : note.Text) + "\r\n";
        ++written;
    }
    WriteWholeFile(name, std::span(reinterpret_cast<const std::uint8_t *>(text.data()), text.size()), cycleFiles);
    return written;
}

} // namespace vellum
