/*
 * Writes the log's viewed QSOs to a file, either as ADIF or through an import filter's layout,
 * after asking whether a set-up QSO filter should apply. Records are collected in a string buffer
 * and written in chunks to a SafeFileWriter, which is committed once all records are out. A filter
 * with a note extension then also gets a notes file. File errors end the progress display and
 * report that nothing was written.
 */
#include "exportlog.h"

#include "adifwriter.h"
#include "delimitedline.h"
#include "filterformats.h"
#include "filterwriter.h"
#include "importfilter.h"
#include "notesfile.h"
#include "prefixmap.h"

#include "logstore/fileio.h"
#include "logstore/paths.h"
#include "logstore/qsodata.h"
#include "logstore/selection.h"

#include <algorithm>
#include <functional>

namespace vellum {

namespace {

// Buffered output goes to the stream once it reaches 256 KiB, so a large log is written in a few
// big writes.
constexpr std::size_t FlushSize = 256 * 1024;

using WriteRecord = std::function<void(std::string &, const TQsoRec &)>;

/// Writes the records of the QSOs admitted, in the browse order, after the
/// header and before the trailer.
std::int64_t writeRecords(ExportContext &context, TStream &stream, const WriteRecord &write, bool useFilter,
                          std::string header, std::string_view trailer)
{
    TQsoData &log = context.log;
    const TBAI<TQsoRec> &view = log.ViewIndex();
    ProgressService &progress = log.progress();
    std::string buffer = std::move(header);
    std::int64_t written = 0;
    // Progress moves about 256 times per export, but never more often than every 1024 records:
    // 100000 QSOs give max(390, 1024) = 1024, and a million give 3906. The count runs over the
    // whole view, skipped records included.
    const std::int32_t step = std::max<std::int32_t>(view.Count() / 256, 1024);
    for (std::int32_t i = 0; i < view.Count(); ++i) {
        const TQsoRec &qso = *view.Get(i);
        if (!InSelection(log.CurSelection(), qso) || (useFilter && !context.qsoFilter->Matches(qso)))
            continue;
        write(buffer, qso);
        ++written;
        if (buffer.size() >= FlushSize) {
            stream.Write(buffer.data(), buffer.size());
            buffer.clear();
        }
        if (i % step == 0)
            progress.advance(i);
    }
    // The header went out with the first chunk and the trailer goes with the last, so an export of
    // no QSOs still writes both.
    buffer += trailer;
    stream.Write(buffer.data(), buffer.size());
    return written;
}

} // namespace

ExportResult ExportLog(ExportContext &context, const std::string &fileName, const ImportFilter &filter,
                       RecordFormat format)
{
    TQsoData &log = context.log;
    ExportResult result;
    if (format == RecordFormat::Filter) {
        std::vector<std::string> problems = FilterProblems(filter);
        // A filter with any problem is refused before the QSO-filter question is asked or any file
        // is opened; only its first problem is shown.
        if (!problems.empty()) {
            log.notifier().error("The filter " + filter.Id.str() + " cannot write " + fileName + ": " +
                                 problems.front() + ". Nothing was written.");
            return result;
        }
    }
    bool useFilter = false;
    if (context.qsoFilter && context.qsoFilter->IsSetUp()) {
        Answer answer = log.notifier().confirm(ExportText::UseQsoFilter, Buttons::YesNoCancel);
        // Cancel returns with written false and nothing exported; No exports by the selection
        // alone.
        if (answer == Answer::Cancel)
            return result;
        useFilter = answer == Answer::Yes;
    }
    log.progress().begin("Writing QSOs " + fileName, log.ViewIndex().Count());
    try {
        std::optional<PrefixMap> prefixMap =
            PrefixMap::Load(context.importDir.empty() ? ImportDir() : context.importDir, filter.Id.view());
        const PrefixMap *map = prefixMap ? &*prefixMap : nullptr;
        SafeFileWriter writer(fileName);
        if (format == RecordFormat::Adif) {
            AdifSources sources{context.countries, log.Notes(), map, &log.GroupNames()};
            result.qsos = writeRecords(
                context, writer.Stream(),
                [&](std::string &out, const TQsoRec &qso) { WriteAdifRecord(out, qso, sources); }, useFilter,
                AdifHeaderLine(), "\r\n"); // an empty line after the last record
        } else {
            log.Notes().ClearMarks();
            FilterWriteSources sources{context.countries, log.Notes(), map, context.config};
            result.qsos = writeRecords(
                context, writer.Stream(),
                [&](std::string &out, const TQsoRec &qso) { WriteFilterRecord(out, qso, filter, sources); },
                useFilter, IsDelimitedFilter(filter) ? DelimitedTitleLine(filter) + "\r\n" : std::string(), {});
        }
        // Commit comes before the notes file, so an error writing the notes leaves the QSO file in
        // place while written stays false.
        writer.Commit(log.settings().cycleFiles());
        if (format == RecordFormat::Filter && !filter.NoteExt.empty()) {
            log.progress().end();
            log.progress().begin("Writing the notes " + NotesFileName(fileName, filter), 1);
            result.notes = WriteNotesFile(fileName, filter, log.Notes(), log.settings().cycleFiles());
        }
        result.written = true;
    } catch (const EFileError &e) {
        log.progress().end();
        log.notifier().error(std::string("Cannot export: ") + e.what() + ". Nothing was written.");
        return result;
    }
    log.progress().end();
    log.notifier().information(CountedNoun(result.qsos, "QSO") + "exported to " + fileName);
    return result;
}

} // namespace vellum
