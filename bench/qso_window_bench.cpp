// The QSO window on a 1,000,000-QSO log, driven offscreen: showing the next
// QSO, adding a QSO, and switching the sort order; the logbook window over the
// same log: opening it (in the date order and in the "Award Standing" layout)
// and scrolling through it, and the logbook following single changes of the log.

#include "logbook/Flogbook.h"
#include "logbook/Flogbookgrid.h"
#include "qso/Fqso.h"

#include "app/testing/Fprogram.h"

#include "app/Fmain.h"
#include "program/programcontext.h"
#include "host/Fwindowhost.h"
#include "config/configrecord.h"
#include "logstore/loggen.h"
#include "logstore/qsodata.h"

#include <QApplication>
#include <QScrollBar>

#include "millionqsolog.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

using namespace vellum;

/// The program with a 1,000,000-QSO log open in the QSO window.
struct Program : bench::MillionQsoProgram {
    Program() : MillionQsoProgram("window-bench", {RegisterQsoWindows, RegisterLogbookWindows}) {}
    TConfigRecord &config = test.config;
};

bench::LazyProgram<Program> programSlot;

Program &program() { return programSlot.Get(); }

void BM_ShowNextQso(benchmark::State &state)
{
    QsoEntry &entry = *program().entry;
    entry.GoFirst();
    for (auto _ : state) {
        entry.GoNext();
        QApplication::processEvents();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ShowNextQso)->Unit(benchmark::kMillisecond);

void BM_AddQso(benchmark::State &state)
{
    QsoEntry &entry = *program().entry;
    entry.AddOffline();
    std::int32_t before = program().main().Log()->Count();
    int n = 0;
    for (auto _ : state) {
        const std::string call = "DL" + std::to_string(n++ % 10) + "ABC";
        bench::AddQsoThroughTheWindow(entry, call, n);
    }
    state.counters["added"] = static_cast<double>(program().main().Log()->Count() - before);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AddQso)->Unit(benchmark::kMillisecond)->Iterations(100);

void BM_SwitchSortOrder(benchmark::State &state)
{
    QsoEntry &entry = *program().entry;
    entry.EscapePressed();
    int key = 0;
    for (auto _ : state) {
        entry.SetSortOrder(key == 0 ? static_cast<int>(SortKey::Zone) : static_cast<int>(SortKey::Band));
        key ^= 1;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SwitchSortOrder)->Unit(benchmark::kMillisecond)->Iterations(4);

void BM_SearchCallPatternWholeLog(benchmark::State &state)
{
    QsoEntry &entry = *program().entry;
    program().config.DefQSO_CallSearch = 2; // Pattern
    entry.EscapePressed();
    for (auto _ : state) {
        entry.StartSearch(false);
        entry.Edit(QsoField::Call, "DL*A?C");
        benchmark::DoNotOptimize(entry.CountQsos()); // every QSO of the log tested
    }
    entry.EscapePressed();
    state.SetItemsProcessed(state.iterations() * program().main().Log()->Count());
}
BENCHMARK(BM_SearchCallPatternWholeLog)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_RefreshCountryPanelForNewCall(benchmark::State &state)
{
    QsoEntry &entry = *program().entry;
    WindowHost &host = program().main().Host();
    entry.AddOffline();
    host.OpenCompanion(CompanionId::Country);
    auto *panel = dynamic_cast<CompanionWindow *>(host.Companion(CompanionId::Country));
    const char *calls[] = {"DL1ABC", "JA1XYZ", "K1ABC", "VK2AA", "G4ABC", "PY2AA"};
    int n = 0;
    for (auto _ : state) {
        entry.Edit(QsoField::Call, calls[n++ % 6]);
        entry.Leave(QsoField::Call);
        panel->RefreshCompanion();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RefreshCountryPanelForNewCall)->Unit(benchmark::kMillisecond);

TLogbook *openLogbook(WindowHost &host)
{
    host.OpenCompanion(CompanionId::Logbook);
    auto *logbook = static_cast<TLogbook *>(host.Companion(CompanionId::Logbook));
    logbook->show();
    logbook->Table()->viewport()->repaint();
    return logbook;
}

/// Opening the logbook over the whole log: the list, the model and the first painted rows.
void BM_LogbookOpen(benchmark::State &state)
{
    WindowHost &host = program().main().Host();
    for (auto _ : state) {
        TLogbook *logbook = openLogbook(host);
        benchmark::DoNotOptimize(logbook->List().Count());
        state.PauseTiming();
        delete logbook;
        state.ResumeTiming();
    }
    state.counters["qsos"] = static_cast<double>(program().main().Log()->Count());
}
BENCHMARK(BM_LogbookOpen)->Unit(benchmark::kMillisecond);

/// Opening the logbook in the "Award Standing" layout, sorted by prefix (country,
/// band, then the call order), over the whole log.
void BM_LogbookOpenAwardStanding(benchmark::State &state)
{
    WindowHost &host = program().main().Host();
    auto &report = host.Context().Config().F_CurrentReport;
    const std::string before = report.str();
    report = "Award Standing";
    for (auto _ : state) {
        TLogbook *logbook = openLogbook(host);
        benchmark::DoNotOptimize(logbook->List().Count());
        state.PauseTiming();
        if (logbook->List().Sort() != SortKey::Prefix)
            state.SkipWithError("the layout is not sorted by prefix");
        delete logbook;
        state.ResumeTiming();
    }
    report = before;
}
BENCHMARK(BM_LogbookOpenAwardStanding)->Unit(benchmark::kMillisecond);

/// A jump to another part of the logbook's list, its rows painted.
void BM_LogbookScrollPage(benchmark::State &state)
{
    TLogbook *logbook = openLogbook(program().main().Host());
    QScrollBar *bar = logbook->Table()->verticalScrollBar();
    int position = 0;
    for (auto _ : state) {
        position = (position + 9973 * 37) % std::max(1, bar->maximum());
        bar->setValue(position);
        logbook->Table()->viewport()->repaint();
    }
    delete logbook;
}
BENCHMARK(BM_LogbookScrollPage)->Unit(benchmark::kMicrosecond);

/// A single change of the log with the logbook window open: the log's own work, the
/// window's row found and updated in place, the idle refresh the QSO window asks for
/// after a change, and the repaint.
class LogbookUnderChange {
public:
    LogbookUnderChange() : m_host(program().main().Host()), m_log(*program().main().Log()), m_logbook(openLogbook(m_host))
    {
        m_resets = QObject::connect(m_logbook->Table()->model(), &QAbstractItemModel::modelReset,
                                    [this] { ++m_resetCount; });
    }
    ~LogbookUnderChange()
    {
        QObject::disconnect(m_resets);
        delete m_logbook;
    }
    TQsoData &Log() { return m_log; }
    /// A QSO spread over the log: the n-th of a walk that visits it all over.
    const TQsoRec *Spread(int n) { return m_log.Get(static_cast<std::int32_t>((n * 7919LL) % m_log.Count())); }
    void Settle()
    {
        m_host.RequestRefresh(CompanionId::Logbook);
        program().main().AppIdle();
        m_logbook->Table()->viewport()->repaint();
    }
    /// Ends the benchmark with an error unless the list kept up without a rebuild.
    void Check(benchmark::State &state)
    {
        if (m_resetCount != 0)
            state.SkipWithError("the list was made anew");
        else if (m_logbook->List().Count() != m_log.Count())
            state.SkipWithError("the list lost count of the log");
        state.counters["qsos"] = static_cast<double>(m_log.Count());
    }

private:
    WindowHost &m_host;
    TQsoData &m_log;
    TLogbook *m_logbook;
    QMetaObject::Connection m_resets;
    int m_resetCount = 0;
};

/// The QSOs added, as keys: a later benchmark may have replaced the records.
std::vector<TQsoRec> g_addedWithLogbookOpen;

/// A QSO added among the others (the dates of QSOs spread over the log).
void BM_LogbookFollowsAddedQso(benchmark::State &state)
{
    LogbookUnderChange window;
    int n = 0;
    for (auto _ : state) {
        TQsoRec qso;
        qso.Call = "DL" + std::to_string(n % 10) + "LBW";
        qso.Date = window.Spread(n + 100000)->Date; // away from the QSOs the later benchmarks change
        qso.Time = n % 86400;
        qso.Band = 5;
        qso.Mode = 2;
        ++n;
        window.Log().AddQso(std::make_unique<TQsoRec>(qso));
        g_addedWithLogbookOpen.push_back(qso);
        window.Settle();
    }
    window.Check(state);
}
BENCHMARK(BM_LogbookFollowsAddedQso)->Unit(benchmark::kMillisecond)->Iterations(200);

/// QSOs spread over the log replaced by copies that edit changes (Update QSO).
void replaceSpreadQsos(benchmark::State &state, const std::function<void(TQsoRec &, int)> &edit)
{
    LogbookUnderChange window;
    int n = 0;
    for (auto _ : state) {
        const TQsoRec *old = window.Spread(n);
        TQsoRec edited = *old;
        edit(edited, n++);
        window.Log().ReplaceQso(edited, old);
        window.Settle();
    }
    window.Check(state);
}

/// A QSO's note changed: the QSO keeps its row.
void BM_LogbookFollowsChangedQso(benchmark::State &state)
{
    replaceSpreadQsos(state, [](TQsoRec &qso, int n) { qso.QsoNote.set("changed " + std::to_string(n)); });
}
BENCHMARK(BM_LogbookFollowsChangedQso)->Unit(benchmark::kMillisecond)->Iterations(200);

/// A QSO's date and call changed: its row moves elsewhere in the list.
void BM_LogbookFollowsMovedQso(benchmark::State &state)
{
    const TQsoData &log = *program().main().Log();
    replaceSpreadQsos(state, [&log](TQsoRec &qso, int n) {
        qso.Date = log.Get(static_cast<std::int32_t>((n * 104729LL) % log.Count()))->Date;
        qso.Call = "DL" + std::to_string(n % 10) + "MOV";
    });
}
BENCHMARK(BM_LogbookFollowsMovedQso)->Unit(benchmark::kMillisecond)->Iterations(200);

/// The QSOs added above deleted one by one.
void BM_LogbookFollowsDeletedQso(benchmark::State &state)
{
    LogbookUnderChange window;
    for (auto _ : state) {
        const TQsoRec *doomed = nullptr;
        while (!doomed && !g_addedWithLogbookOpen.empty()) { // one a later benchmark moved is passed over
            doomed = window.Log().FindQso(g_addedWithLogbookOpen.back());
            g_addedWithLogbookOpen.pop_back();
        }
        if (!doomed) {
            state.SkipWithError("no added QSO left to delete");
            break;
        }
        window.Log().DeleteQso(doomed);
        window.Settle();
    }
    window.Check(state);
}
BENCHMARK(BM_LogbookFollowsDeletedQso)->Unit(benchmark::kMillisecond)->Iterations(200);

} // namespace

int main(int argc, char **argv) { return vellum::bench::RunWindowBenchmarks(argc, argv, programSlot); }
