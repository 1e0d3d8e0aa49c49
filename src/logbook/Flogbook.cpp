#include "Flogbook.h"

#include "Flogbookcolumns.h"
#include "Freportdialogs.h"
#include "Flogbookgrid.h"
#include "logbookreport.h"

#include "program/programcontext.h"
#include "host/Fnamedaction.h"
#include "host/Fwindowhost.h"
#include "awards/customaward.h"
#include "config/configrecord.h"
#include "logstore/Ftext.h"
#include "logstore/outputpath.h"
#include "logstore/qsodata.h"
#include "logstore/selection.h"
#include "print/Fprintdialog.h"
#include "print/tablecsv.h"
#include "qso/qsoentry.h"

#include <QAction>
#include <QCloseEvent>
#include <QFileDialog>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace vellum {

TReportDefinitions &LogbookReports::Definitions(UserNotifier &notifier)
{
    if (!m_definitions) {
        std::vector<std::string> problems;
        try {
            m_definitions = std::make_unique<TReportDefinitions>(
                TReportDefinitions::Load(ReportDefinitionsFileName(), problems));
        } catch (const std::exception &error) {
            problems.push_back(error.what());
            m_definitions = std::make_unique<TReportDefinitions>();
        }
        if (!problems.empty()) {
            std::string text = ReportDefinitionsFileName() + ":";
            for (const std::string &problem : problems)
                text += "\n" + problem;
            notifier.warning(text);
        }
    }
    return *m_definitions;
}

void LogbookReports::SaveRemaining(UserNotifier &notifier, bool cycleFiles)
{
    if (!m_definitions)
        return;
    try {
        m_definitions->Save(ReportDefinitionsFileName(), cycleFiles);
    } catch (const std::exception &error) {
        notifier.error(error.what());
    }
}

namespace {

LogbookSources sourcesFor(WindowHost &host, const TQsoData &log)
{
    const TConfigRecord &config = host.Context().Config();
    LogbookSources sources;
    sources.log = &log;
    sources.countries = &host.Context().Countries();
    sources.awards = &host.Context().CustomAwards();
    sources.dateFormat = log.settings().dateFormat();
    sources.bandInMHz = config.DefQSO_ShowBandMHz;
    return sources;
}

} // namespace

TLogbook::TLogbook(WindowHost &host, TQsoData &log, LogbookReports &reports)
    : QWidget(nullptr), m_host(host), m_log(log), m_reports(reports)
{
    setObjectName(QStringLiteral("Logbook"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_model = new LogbookModel(sourcesFor(host, log), this);
    m_table = new LogbookGrid(this);
    m_table->setObjectName(QStringLiteral("LogbookGrid"));
    m_table->setModel(m_model);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setToolTip(QStringLiteral("Double-click to go to QSO (popup)"));
    layout->addWidget(m_table);
    // Enter and a double-click activate the row.
    connect(m_table, &LogbookGrid::activated, this, [this] { GotoQso(); });
    buildMenu();
    m_report = StartingReport(definitions(), host.Context().Config().F_CurrentReport.view());
    m_scope = currentScope();
    m_list.Build(m_log, definitions().Get(m_report).sort, admits());
    m_model->Show(definitions().Get(m_report), m_list);
    applyColumnWidths();
    showCaption();
    followQsoWindow();
    m_log.AddObserver(*this);
    resize(760, 360);
    host.PlaceCompanion(CompanionId::Logbook, this);
}

TLogbook::~TLogbook()
{
    if (m_host.Context().Log() == &m_log)
        m_log.RemoveObserver(*this);
    // Definitions change only here; what the generator added without recording goes now.
    m_reports.SaveRemaining(m_host.Notifier(), m_host.Context().Settings().cycleFiles());
    m_host.CompanionClosed(CompanionId::Logbook, this);
}

void TLogbook::closeEvent(QCloseEvent *event) { event->accept(); }

TReportDefinitions &TLogbook::definitions() { return m_reports.Definitions(m_host.Notifier()); }

void TLogbook::buildMenu()
{
    m_table->setContextMenuPolicy(Qt::ActionsContextMenu);
    struct PopupItem {
        const char *name;
        const char *caption;
        QKeySequence key;
        void (TLogbook::*command)();
    };
    const PopupItem items[] = {
        {"GotoQSO1", "Goto QSO", QKeySequence(Qt::Key_Return), &TLogbook::GotoQso},
        {"ConfirmLabel1", "Confirm/Label", QKeySequence(Qt::Key_F2), &TLogbook::ConfirmLabel},
        {"ConfirmSWL1", "Confirm SWL", QKeySequence(Qt::CTRL | Qt::Key_F2), &TLogbook::ConfirmSwl},
        {"SelectReport1", "Select Report", {}, &TLogbook::SelectReport},
        {"Print1", "Print", {}, &TLogbook::Print},
        {"WritetoFile1", "Write to File", {}, &TLogbook::WriteToFile},
        {"ReportEditor1", "Report Editor", {}, &TLogbook::ReportEditor},
    };
    for (const PopupItem &item : items) {
        QAction *action = AddNamedAction(m_table, QString::fromLatin1(item.name), QString::fromLatin1(item.caption),
                                         item.key, Qt::WidgetShortcut);
        connect(action, &QAction::triggered, this, item.command);
    }
}

bool TLogbook::filterActive() const
{
    QsoEntry *entry = m_host.Entry();
    return entry && entry->Mode() == QsoWindowMode::Filtered;
}

LogbookList::Admits TLogbook::admits() const
{
    QsoEntry *entry = m_host.Entry();
    if (!entry || &entry->Log() != &m_log)
        return {};
    return [entry](const TQsoRec &qso) { return entry->IsShown(qso); };
}

TLogbook::ListScope TLogbook::currentScope() const
{
    QsoEntry *entry = m_host.Entry();
    if (entry && &entry->Log() != &m_log)
        entry = nullptr;
    return {entry, entry ? entry->ShownScopeChanges() : 0, m_log.CurSelIndex()};
}

void TLogbook::oneQsoChanged(const TQsoRec *leaving, const TQsoRec *added)
{
    if (m_stale)
        return; // the list is made anew anyway
    const LogbookList::Admits admitted = admits();
    auto isListed = [&](const TQsoRec &qso) { return admitted ? admitted(qso) : InSelection(m_log, qso); };
    const std::int64_t leavingRow = leaving ? m_list.RowOf(leaving) : -1;
    if (currentScope() != m_scope || (leaving && leavingRow < 0 && isListed(*leaving))) {
        dropRows(); // the list no longer follows the log's order: made anew
        return;
    }
    const TQsoRec *current = CurrentQso();
    const TQsoRec *coming = added && isListed(*added) ? added : nullptr;
    const std::int64_t addedRow = m_model->FollowChange(leavingRow, coming);
    if (!leaving && addedRow >= 0)
        showAdded(addedRow);
    else if (leavingRow >= 0 && coming && current) // rows shifted without Qt moving the current one
        keepCurrent(current == leaving ? addedRow : m_list.RowOf(current));
    m_changeFollowed = true;
}

void TLogbook::showAdded(std::int64_t row)
{
    const QModelIndex added = m_model->index(static_cast<int>(row), 0);
    m_table->selectionModel()->setCurrentIndex(added, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_table->scrollTo(added);
}

void TLogbook::keepCurrent(std::int64_t row)
{
    if (row < 0 || row == m_table->currentIndex().row())
        return;
    QScrollBar *bar = m_table->verticalScrollBar();
    const int scrolled = bar->value();
    m_table->selectionModel()->setCurrentIndex(m_model->index(static_cast<int>(row), 0),
                                               QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    bar->setValue(scrolled);
}

void TLogbook::callNoteChanged()
{
    if (m_stale)
        return;
    m_table->viewport()->update(); // the rows stay; the "Callsign Notes" cells may read otherwise
    m_changeFollowed = true;
}

void TLogbook::logChanged()
{
    if (std::exchange(m_changeFollowed, false) || m_stale)
        return;
    dropRows();
}

void TLogbook::readingStarted()
{
    if (!m_stale)
        dropRows();
}

void TLogbook::dropRows()
{
    m_stale = true;
    m_model->Forget();
    m_host.RequestRefresh(CompanionId::Logbook);
}

void TLogbook::rebuild()
{
    m_scope = currentScope();
    m_list.Build(m_log, m_list.Sort(), admits());
    m_model->Show(definitions().Get(m_report), m_list);
    m_stale = false;
}

void TLogbook::RefreshCompanion()
{
    // The rows follow single changes in place; the list is made anew only after other
    // changes of the log or when other QSOs are to be listed.
    if (m_stale || currentScope() != m_scope)
        rebuild();
    showCaption();
    followQsoWindow();
}

void TLogbook::showCaption()
{
    setWindowTitle(ScreenText(LogbookCaption(definitions().Get(m_report), m_list.Sort())));
}

void TLogbook::followQsoWindow()
{
    QsoEntry *entry = m_host.Entry();
    const TQsoRec *shown = entry ? entry->ShownQso() : nullptr;
    std::int64_t row = shown ? m_list.RowOf(shown) : -1;
    if (row >= 0) {
        m_table->setCurrentIndex(m_model->index(static_cast<int>(row), 0));
        m_table->scrollTo(m_model->index(static_cast<int>(row), 0));
    }
}

void TLogbook::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        applyColumnWidths();
}

void TLogbook::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    applyColumnWidths();
}

void TLogbook::applyColumnWidths()
{
    const ReportDefinition &definition = m_model->Definition();
    const LogbookColumnFormat format{m_model->Cells().Sources().dateFormat, m_model->BandInMHz(), definition.noteWidth};
    m_table->setRowHeight(m_table->fontMetrics().height() + 4);
    for (std::size_t i = 0; i < definition.columns.size(); ++i)
        m_table->setColumnWidth(static_cast<int>(i), LogbookColumnPixels(*m_table, definition.columns[i], format));
}

const TQsoRec *TLogbook::CurrentQso() const
{
    int row = m_table->currentIndex().row();
    if (m_stale || row < 0 || row >= m_list.Count())
        return nullptr;
    return m_list.At(row);
}

void TLogbook::UseReport(int report, SortKey sort)
{
    if (report < 0 || report >= definitions().Count())
        return;
    const bool columnsChanged = report != m_report;
    m_report = report;
    m_host.Context().Config().F_CurrentReport = definitions().Name(report);
    if (m_stale || currentScope() != m_scope)
        m_list.Build(m_log, sort, admits());
    else
        m_list.ChangeSort(m_log, sort, admits());
    m_scope = currentScope();
    m_model->Show(definitions().Get(m_report), m_list);
    m_stale = false;
    if (columnsChanged)
        applyColumnWidths();
    showCaption();
    followQsoWindow();
}

void TLogbook::GotoQso()
{
    QsoEntry *entry = m_host.Entry();
    const TQsoRec *chosen = CurrentQso();
    if (!entry || !chosen)
        return;
    // Leaving the QSO window's QSO may update the log and free the record: the
    // row's QSO is found again by its key.
    TQsoRec key = *chosen;
    if (!entry->AgreeToLeaveMode())
        return;
    const TQsoRec *target = m_stale ? m_log.FindQso(key) : chosen;
    if (!target)
        return;
    if (!entry->IsShown(*target)) {
        m_host.Notifier().information("QSO is not in current Selection");
        return;
    }
    entry->ShowQso(target);
}

void TLogbook::ConfirmLabel()
{
    QsoEntry *entry = m_host.Entry();
    GotoQso();
    if (!entry || !CurrentQso())
        return;
    entry->ConfirmLabel(AfterConfirm::SameQso);
    activateWindow();
    m_table->setFocus();
}

void TLogbook::ConfirmSwl()
{
    TQsoWindowBase *window = m_host.QsoWindow();
    QAction *command = window ? window->findChild<QAction *>(QStringLiteral("ConfirmSWL1")) : nullptr;
    GotoQso();
    if (command && command->isEnabled())
        command->trigger();
    activateWindow();
    m_table->setFocus();
}

void TLogbook::SelectReport()
{
    TSelectReport dialog(definitions(), m_report, m_list.Sort(), this);
    if (dialog.exec() == QDialog::Accepted)
        UseReport(dialog.Report(), dialog.Sort());
}

void TLogbook::Print()
{
    if (m_stale)
        rebuild();
    const ReportDefinition &definition = m_model->Definition();
    LogbookRows rows(m_list, m_model->Cells(), definition.columns);
    TablePrintJob job;
    job.title = LogbookTitle(definition, m_list.Sort(), filterActive());
    job.columns = LogbookColumns(definition, m_model->BandInMHz());
    job.rows = &rows;
    RunTablePrint(this, job, TableStyleFrom(m_host.Context().Config()), m_host.Notifier());
}

void TLogbook::WriteToFile()
{
    QString name = QFileDialog::getSaveFileName(this, QStringLiteral("Write to File"), QString(),
                                                QStringLiteral("Comma separated values (*.csv)"));
    if (!name.isEmpty())
        WriteCsv(name);
}

bool TLogbook::WriteCsv(const QString &fileName)
{
    if (auto refusal = CheckOutputBesideOpenLog(fileName.toStdString(), m_log.LogFileName())) {
        m_host.Notifier().error(refusal->Text());
        return false;
    }
    if (m_stale)
        rebuild();
    const ReportDefinition &definition = m_model->Definition();
    LogbookRows rows(m_list, m_model->Cells(), definition.columns);
    TFPrintDialog progress(this, QStringLiteral("Write to File"));
    progress.show();
    CsvResult result =
        WriteTableCsv(fileName.toStdString(), LogbookColumns(definition, m_model->BandInMHz()), rows, &progress);
    if (result.status == CsvResult::Status::Failed)
        m_host.Notifier().error(result.message);
    return result.Ok();
}

void TLogbook::ReportEditor()
{
    TReportDesignerDialog dialog(definitions(), m_report, ReportDefinitionsFileName(),
                                 m_log.settings().cycleFiles(), m_host.Notifier(), this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The edited definition's columns and sort; another report's columns when it was another.
    const int shown = dialog.Shown();
    m_report = -1;
    UseReport(shown, definitions().Get(shown).sort);
}

void RegisterLogbookWindows(WindowHost &host)
{
    auto reports = std::make_shared<LogbookReports>();
    host.RegisterCompanion(CompanionId::Logbook, [reports](WindowHost &h) -> QWidget * {
        TQsoData *log = h.Context().Log();
        return log ? new TLogbook(h, *log, *reports) : nullptr;
    });
    host.AddQsoMenuItem({QStringLiteral("&Window"), QStringLiteral("Logbook1"), QStringLiteral("Logbook"), {},
                         [&host] { host.OpenCompanion(CompanionId::Logbook); }});
    // "&Databases" / "&Reports": the report designer on the same definitions.
    host.AddMenuItem({QStringLiteral("&Databases"), QStringLiteral("Reports1"), QStringLiteral("&Reports"), {},
                      [&host, reports] {
                          TReportDesignerDialog dialog(reports->Definitions(host.Notifier()), 0,
                                                       ReportDefinitionsFileName(),
                                                       host.Context().Settings().cycleFiles(), host.Notifier(),
                                                       host.MainWindow());
                          if (dialog.exec() == QDialog::Accepted)
                              host.RequestRefresh(CompanionId::Logbook);
                      }});
}

} // namespace vellum
