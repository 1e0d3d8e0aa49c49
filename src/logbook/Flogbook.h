#pragma once
// The logbook window (TLogbook): the QSOs of the open log in a report layout,
// with printing, CSV output and the way into the QSO window. RegisterLogbookWindows
// makes it the Logbook companion and adds "Logbook" to the QSO window's menu.

#include "Flogbookmodel.h"
#include "logbooklist.h"
#include "reportdefinitions.h"

#include "host/Fqsowindow.h"
#include "logstore/services.h"

#include <QWidget>

#include <memory>

namespace vellum {

class LogbookGrid;
class QsoEntry;
class TQsoData;
class WindowHost;

/// The report definitions of the run, read from the definitions file when first needed.
class LogbookReports {
public:
    /// The definitions; the first call reads the file and tells notifier what had to be mended.
    TReportDefinitions &Definitions(UserNotifier &notifier);
    /// Writes what is left unsaved (when the logbook window closes).
    void SaveRemaining(UserNotifier &notifier, bool cycleFiles);

private:
    std::unique_ptr<TReportDefinitions> m_definitions;
};

class TLogbook : public QWidget, public CompanionWindow, public LogObserver {
    Q_OBJECT
public:
    TLogbook(WindowHost &host, TQsoData &log, LogbookReports &reports);
    ~TLogbook() override;

    // CompanionWindow: the log or the QSO window changed.
    void RefreshCompanion() override;
    // LogObserver: one QSO changed, its row follows in place; after any other change
    // records the list holds may be gone, so it lets go of them at once.
    void oneQsoChanged(const TQsoRec *leaving, const TQsoRec *added) override;
    void callNoteChanged() override;
    void logChanged() override;
    // A file is read into the log: the rows are let go of until the refresh after it.
    void readingStarted() override;

    const LogbookList &List() const { return m_list; }
    const LogbookModel &Model() const { return *m_model; }
    LogbookGrid *Table() const { return m_table; }
    int CurrentReport() const { return m_report; }
    SortKey CurrentSort() const { return m_list.Sort(); }
    /// The QSO of the current row; null when none.
    const TQsoRec *CurrentQso() const;

    /// Makes report current with the sort (Select Report's OK).
    void UseReport(int report, SortKey sort);
    void GotoQso();
    void ConfirmLabel();
    void ConfirmSwl();
    void SelectReport();
    void Print();
    void WriteToFile();
    /// Writes the list as CSV to fileName with the progress window; false after a message.
    bool WriteCsv(const QString &fileName);
    void ReportEditor();

protected:
    void closeEvent(QCloseEvent *event) override;
    /// The program styles its windows when they are first shown: the columns follow the font.
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    /// What decides which QSOs are listed besides the log: the QSO window's search
    /// and admitted QSOs, and the log's selection.
    struct ListScope {
        const QsoEntry *entry = nullptr;
        std::uint64_t entryScope = 0;
        int selection = 0;
        bool operator==(const ListScope &) const = default;
    };
    ListScope currentScope() const;
    void buildMenu();
    void rebuild();
    /// Lets go of the rows until the idle refresh builds the list again.
    void dropRows();
    /// Makes row current again after rows shifted under it, the list not scrolled.
    void keepCurrent(std::int64_t row);
    /// Makes the row of a QSO just added current and scrolls it into view.
    void showAdded(std::int64_t row);
    void showCaption();
    void followQsoWindow();
    void applyColumnWidths();
    bool filterActive() const;
    LogbookList::Admits admits() const;
    TReportDefinitions &definitions();

    WindowHost &m_host;
    TQsoData &m_log;
    LogbookReports &m_reports;
    LogbookList m_list;
    LogbookModel *m_model;
    LogbookGrid *m_table;
    int m_report = 0;
    ListScope m_scope;
    bool m_stale = false;
    bool m_changeFollowed = false; ///< the change the coming logChanged tells is in the rows already
};

void RegisterLogbookWindows(WindowHost &host);

} // namespace vellum
