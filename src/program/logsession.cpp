#include "logsession.h"

#include "programcontext.h"

#include "config/configrecord.h"
#include "country/countrydata.h"
#include "country/countryfile.h"
#include "logstore/extrafile.h"
#include "logstore/journal.h"
#include "logstore/paths.h"
#include "logstore/qsodata.h"
#include "logstore/startuptrace.h"

#include <cctype>
#include <filesystem>

namespace vellum {

namespace {

void removeFile(const std::string &name)
{
    std::error_code ec;
    std::filesystem::remove(name, ec);
}

void makeFolderOf(const std::string &file)
{
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(file).parent_path(), ec);
}

} // namespace

LogSession::LogSession(ProgramContext &context, LogSessionEvents &events) : m_context(context), m_events(events) {}

TQsoData *LogSession::Log() const { return m_context.Log(); }

bool LogSession::HasUnsavedChanges() const
{
    const TQsoData *log = Log();
    return log && (log->IsOutOfDate() || log->IsModified());
}

// --- the open log -------------------------------------------------------------------

void LogSession::Close(bool save)
{
    TQsoData *log = Log();
    if (!log)
        return;
    const bool named = !log->LogFileName().empty();
    log->CloseLog(save);
    // The country data goes with a log file: saved with it, or its changes dropped.
    if (named) {
        if (save)
            SaveCountryData();
        else if (countryDataNeedsSaving())
            ReloadCountryData();
    }
    m_events.backupCountdownStops();
    m_events.logClosing();
    m_context.DropLog();
}

void LogSession::StartNew(const std::string &name)
{
    TQsoData &log = m_context.MakeLog();
    log.NewLog(name);
    m_events.backupCountdownStops();
    try {
        log.WriteLog(true, EmptyLog::Write); // on disk at once: a restart finds it
    } catch (const std::exception &e) {
        m_context.Notifier().error(std::string("The new log could not be written:\r") + e.what());
    }
    startJournal();
    m_events.continueLogging();
}

bool LogSession::Open(const std::string &name)
{
    m_events.backupCountdownStops();
    TQsoData &log = m_context.MakeLog();
    if (!log.ReadLog(name, LoadMode::Load, DuplicateMode::EmptyLog)) {
        m_events.logClosing();
        m_context.DropLog();
        return false;
    }
    startuptrace::Mark("log read");
    recoverFromJournal(name);
    startJournal();
    return true;
}

void LogSession::recoverFromJournal(const std::string &name)
{
    std::optional<PendingJournal> pending = FindPendingJournal(name);
    if (!pending)
        return;
    UserNotifier &notifier = m_context.Notifier();
    std::string journalFile = JournalFileName(name);
    std::string question = name + "\r\rThe program ended without saving this log. " +
                           std::to_string(pending->ToReplay.size()) +
                           " change(s) made since it was last saved are in its journal.";
    if (!pending->MatchesLog)
        question += "\rThe log file was written since by another program: the changes may repeat some of it.";
    if (pending->Contents.State == JournalState::Damaged)
        question += "\rThe journal is damaged after its last good entry (" + pending->Contents.Problem + ").";
    question += "\r\rApply them to the log and save it now?";
    if (notifier.confirm(question, Buttons::YesNo) != Answer::Yes) {
        // Declined changes are kept aside, never deleted.
        std::error_code ec;
        std::filesystem::rename(journalFile, journalFile + "~", ec);
        return;
    }
    if (std::error_code ec; !pending->Checkpoint.empty() && std::filesystem::exists(pending->Checkpoint, ec)) {
        // Changes after an import or a merge continue the file written then.
        TQsoData &fromCheckpoint = m_context.MakeLog();
        fromCheckpoint.ReadLog(pending->Checkpoint, LoadMode::Load, DuplicateMode::EmptyLog);
        fromCheckpoint.SetLogFileName(name);
    }
    TQsoData &log = *Log();
    ReplayCounts counts = ReplayJournal(log, pending->ToReplay);
    try {
        // Saved like Save does: no countdown is left to claim the log modified.
        m_events.backupCountdownStops();
        log.WriteLog(true, EmptyLog::Write);
        notifier.information(std::to_string(counts.Applied) + " change(s) from the journal applied and saved in\r" +
                             name);
    } catch (const std::exception &e) {
        notifier.error(std::string("The recovered log could not be saved:\r") + e.what());
        m_events.backupCountdownStarts(); // what was recovered is still only in memory
    }
    m_events.continueLogging();
}

void LogSession::startJournal()
{
    try {
        if (Log())
            Log()->StartJournal();
    } catch (const std::exception &e) {
        m_context.Notifier().warning(std::string("QSOs are not journaled: the journal could not be written.\r") +
                                     e.what());
    }
}

void LogSession::Save()
{
    if (Log())
        Log()->WriteLog(true);
    SaveCountryData();
}

void LogSession::SaveAs(const std::string &name)
{
    TQsoData *log = Log();
    if (!log)
        return;
    log->SetLogFileName(name);
    makeFolderOf(log->LogFileName());
    log->WriteLog(true);
    SaveCountryData();
    m_context.Config().LASTLOG = NormalizeStoredPath(log->LogFileName()).substr(0, 128);
}

bool LogSession::Backup()
{
    bool saved = false;
    try {
        if (Log() && Log()->IsModified()) {
            Log()->WriteLog(false);
            saved = true;
        }
    } catch (const std::exception &e) {
        m_context.Notifier().error(std::string("The backup could not be written:\r") + e.what());
    }
    TCountryData &countries = m_context.Countries();
    if (countries.CountryModified && !m_countryDataLost) {
        SaveCountryFile(countries, CountryTarget::Autosave, m_context.Config().DefQSO_Cycle, m_context.Notifier());
        saved = true;
    }
    return saved;
}

// --- the country data ---------------------------------------------------------------

bool LogSession::countryDataNeedsSaving() const
{
    return !m_countryDataLost && m_context.Countries().CountryDataNeedsSaving();
}

void LogSession::SaveCountryData()
{
    if (!countryDataNeedsSaving())
        return;
    SaveCountryFile(m_context.Countries(), CountryTarget::MainFile, m_context.Config().DefQSO_Cycle,
                    m_context.Notifier());
}

void LogSession::ReloadCountryData()
{
    TCountryData &countries = m_context.Countries();
    countries.FreeCountryData();
    if (!LoadCountryFile(countries, m_context.Notifier())) {
        // Going on with empty tables would let the next save write them over the country file.
        m_countryDataLost = true;
        m_events.countryDataLost(); // the box said which file
        return;
    }
    m_context.CountryDataChanged();
}

// --- the backup log of an abnormal end ----------------------------------------------

bool LogSession::BackupLogFound() { return std::filesystem::exists(BackupFileName(BackupFile::Log)); }

bool LogSession::LogFound()
{
    std::error_code ec;
    for (auto it = std::filesystem::directory_iterator(SaveDir(), ec);
         !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
        std::string extension = it->path().extension().string();
        for (char &c : extension)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (extension == ".VLL" || extension == ".VLJ")
            return true;
    }
    return false;
}

bool LogSession::RescueBackupLog(const std::string &target)
{
    RemoveLogFile(target);
    makeFolderOf(target);
    if (!RenameLogFile(BackupFileName(BackupFile::Log), target))
        return false;
    const std::string countryCopy = CountryAutosaveFileName();
    if (std::filesystem::exists(countryCopy)) {
        const std::string countryFile = CountryFileName();
        removeFile(countryFile);
        std::error_code ec;
        std::filesystem::rename(countryCopy, countryFile, ec);
        ReloadCountryData();
    }
    return true;
}

void LogSession::DropBackup()
{
    RemoveLogFile(BackupFileName(BackupFile::Log));
    removeFile(CountryAutosaveFileName());
}

} // namespace vellum
