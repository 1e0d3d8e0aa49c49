#pragma once
// The open log's life without windows: new, open (with the changes its journal
// kept after an abnormal end), close, save, save as, the periodic backup and
// the backup log an abnormal end left, together with the country data, which is
// saved with the log and dropped with its unsaved changes. The main window keeps
// the dialogs (file choosers, the questions before closing and at start) and
// asks the session for the rest.

#include <string>

namespace vellum {

class ProgramContext;
class TQsoData;

/// What the session tells the program's windows.
class LogSessionEvents {
public:
    virtual ~LogSessionEvents() = default;
    /// The log is being saved: a running backup countdown has nothing left to do.
    virtual void backupCountdownStops() = 0;
    /// Changes are only in memory: the backup countdown starts.
    virtual void backupCountdownStarts() = 0;
    /// The open log goes: its windows go first.
    virtual void logClosing() = 0;
    /// The user goes on logging at the present time (a new log, a recovered one).
    virtual void continueLogging() = 0;
    /// The country file could not be read again: the program ends without saving.
    virtual void countryDataLost() = 0;
};

class LogSession {
public:
    LogSession(ProgramContext &context, LogSessionEvents &events);

    TQsoData *Log() const;
    /// Closing the open log asks first: it changed since it was saved, or was never written.
    bool HasUnsavedChanges() const;
    /// Closes the open log, saving it and the country data, or dropping the country
    /// data's unsaved changes (read again from its file); nothing without a log.
    void Close(bool save);
    /// Makes a new log of that name the open log, on disk at once (an empty log file)
    /// and journaled; the user goes on logging in it.
    void StartNew(const std::string &name);
    /// Makes the log file the open log; after an abnormal end the changes its journal
    /// kept are offered and saved. False (no log open) when it cannot be read.
    bool Open(const std::string &name);
    /// Saves the open log and the country data.
    void Save();
    /// Saves the open log under a new name (its folder made), with the country data;
    /// the next start opens it.
    void SaveAs(const std::string &name);
    /// The periodic backup: the changed log into its backup, the changed country data
    /// into its autosave copy; whether anything was written.
    bool Backup();

    /// The country data: saved into its file when it changed.
    void SaveCountryData();
    /// Read again from its file; when that fails the country data is lost.
    void ReloadCountryData();
    bool CountryDataLost() const { return m_countryDataLost; }

    /// An abnormal end left the backup log.
    static bool BackupLogFound();
    /// The program directory's SAVE folder holds a log or a log's journal: someone
    /// logged here, even if the setup was never saved, so this is no first start.
    static bool LogFound();
    /// Renames the backup log to target (replacing a log of that name), the country
    /// data's autosave copy to the country file; false when the rename failed.
    bool RescueBackupLog(const std::string &target);
    /// Removes the backup log and the country data's autosave copy (declined, or the normal end).
    static void DropBackup();

private:
    bool countryDataNeedsSaving() const;
    /// The changes the journal of the log kept after an abnormal end: offered, saved when taken.
    void recoverFromJournal(const std::string &name);
    void startJournal();

    ProgramContext &m_context;
    LogSessionEvents &m_events;
    bool m_countryDataLost = false;
};

} // namespace vellum
