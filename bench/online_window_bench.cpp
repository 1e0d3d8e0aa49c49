// The QSO window while the online logbooks work: a thousand QSOs logged in the
// QSO window of a million-QSO log while the service (QRZ.com, played by a local
// server) is down, each queued in the outbox as it is added; then the service
// comes back and the thousand are delivered while keys go to the call field.
// Measured: the time to add a QSO with its queueing, and how long a key waits
// for the user-interface thread while the outbox is delivered (the worst and
// the 99th percentile).

#include "millionqsolog.h"

#include "../src/online/tests/serviceserver.h"
#include "online/Fonlineuploads.h"
#include "qso/Fqso.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <deque>
#include <vector>

namespace {

using namespace vellum;
using namespace vellum::test;

struct Program : bench::MillionQsoProgram {
    Program() : MillionQsoProgram("online-bench", {RegisterQsoWindows}) {}
};

bench::LazyProgram<Program> programSlot;

/// Keys posted to a field and the time each waited before the field had it.
class KeyLatency : public QObject {
public:
    explicit KeyLatency(QWidget *field) : m_field(field) { field->installEventFilter(this); }
    void Post()
    {
        m_posted.push_back(m_clock.nsecsElapsed());
        QApplication::postEvent(m_field,
                                new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("A")));
    }
    double Worst() const { return m_waits.empty() ? 0 : *std::max_element(m_waits.begin(), m_waits.end()); }
    double Percentile99()
    {
        if (m_waits.empty())
            return 0;
        std::sort(m_waits.begin(), m_waits.end());
        return m_waits[m_waits.size() * 99 / 100];
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress && !m_posted.empty()) {
            m_waits.push_back(static_cast<double>(m_clock.nsecsElapsed() - m_posted.front()) / 1e6);
            m_posted.pop_front();
        }
        return false;
    }

private:
    QWidget *m_field;
    QElapsedTimer m_clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    std::deque<qint64> m_posted;
    std::vector<double> m_waits;
};

void addQsos(QsoEntry &entry, int count, int first)
{
    entry.AddOffline();
    for (int n = first; n < first + count; ++n)
        bench::AddQsoThroughTheWindow(entry,
                                      "K" + std::to_string(n % 10) + "Q" +
                                          std::string(1, static_cast<char>('A' + n / 10 % 26)) +
                                          std::string(1, static_cast<char>('A' + n / 260 % 26)),
                                      n);
}

void BM_KeysWhileAThousandQueuedQsosAreDelivered(benchmark::State &state)
{
    Program &program = programSlot.Get();
    TMainForm &main = program.main();
    ServiceServer server([](const HttpRequest &) { return HttpAnswer{200, "RESULT=OK&LOGID=1&COUNT=1"}; });
    OnlineUploads uploads(*main.Log(), [&main] {
        return AdifSources{main.Context().Countries(), main.Log()->Notes()};
    });
    LogbookSettings settings;
    settings.qrzEnabled = true;
    settings.qrz.apiKey = "BENCHKEY";
    settings.qrzUrl = (server.Url() + "/api").toStdString();
    uploads.Apply(settings);
    auto *field = main.Host().QsoWindow()->findChild<QLineEdit *>(QStringLiteral("FQso_Call"));
    int first = 0;
    double addMs = 0, worst = 0, p99 = 0, deliveredPerSecond = 0;
    for (auto _ : state) {
        server.GoAway();
        QElapsedTimer adding;
        adding.start();
        addQsos(*program.entry, 1000, first);
        addMs = static_cast<double>(adding.nsecsElapsed()) / 1e6 / 1000;
        first += 1000;
        const std::size_t sentBefore = uploads.Counts(OnlineService::Qrz).sent;
        server.ComeBack();
        KeyLatency keys(field);
        QTimer typing;
        QObject::connect(&typing, &QTimer::timeout, [&keys] { keys.Post(); });
        typing.start(5);
        QElapsedTimer delivering;
        delivering.start();
        uploads.Retry(OnlineService::Qrz);
        while (uploads.Counts(OnlineService::Qrz).sent < sentBefore + 1000 && delivering.elapsed() < 600000)
            QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        typing.stop();
        QApplication::processEvents();
        deliveredPerSecond = 1000.0 / (static_cast<double>(delivering.nsecsElapsed()) / 1e9);
        worst = keys.Worst();
        p99 = keys.Percentile99();
        program.entry->EscapePressed();
    }
    state.counters["add_ms_per_qso"] = addMs;
    state.counters["key_wait_worst_ms"] = worst;
    state.counters["key_wait_p99_ms"] = p99;
    state.counters["delivered_per_s"] = deliveredPerSecond;
}
BENCHMARK(BM_KeysWhileAThousandQueuedQsosAreDelivered)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char **argv) { return vellum::bench::RunWindowBenchmarks(argc, argv, programSlot); }
