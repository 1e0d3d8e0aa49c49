// The WinKeyer back end against the simulated WinKeyer on a socat pseudo-terminal
// pair: how long after a key press (Send of one character) the keyer has the
// character (it starts the first element as it takes it), and how long after
// Stop (Abort) its buffer is cleared.

#include "station/Fwinkeyer.h"
#include "station/channels.h"
#include "testsupport/Fstationpeers.h"
#include "testsupport/winkeyersim.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

using namespace vellum;

template <typename Done>
bool spinUntil(Done done, int ms = 10000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    return true;
}

/// A keyer open on the simulator; the simulator keys in a hundredth of the real time.
struct Bench {
    Bench()
    {
        cable = std::make_unique<test::PtyPair>();
        sim = std::make_unique<test::WinKeyerSim>(cable->b);
        sim->timeScale = 0.01;
        ok = cable->ok && sim->Start();
        keyer = std::make_unique<WinKeyer>(cable->a, WinKeyer::Options{});
        keyer->Open();
        ok = ok && spinUntil([&] { return keyer->Ready(); });
    }
    ChannelRuntime runtime;
    std::unique_ptr<test::PtyPair> cable;
    std::unique_ptr<test::WinKeyerSim> sim;
    std::unique_ptr<WinKeyer> keyer;
    bool ok = false;
};

double percentile(std::vector<double> values, double share)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[static_cast<std::size_t>(share * static_cast<double>(values.size() - 1))];
}

void BM_WinKeyerKeyPressToKeyer(benchmark::State &state)
{
    Bench bench;
    if (!bench.ok) {
        state.SkipWithError("socat or the simulated WinKeyer did not start");
        return;
    }
    std::vector<double> ms;
    for (auto _ : state) {
        const std::size_t before = bench.sim->Commands().size();
        QElapsedTimer clock;
        clock.start();
        bench.keyer->Send("E");
        spinUntil([&] { return bench.sim->Commands().size() > before; });
        ms.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
        spinUntil([&] { return bench.keyer->Idle(); });
    }
    state.counters["first_element_p50_ms"] = percentile(ms, 0.5);
    state.counters["first_element_worst_ms"] = percentile(ms, 1.0);
}
BENCHMARK(BM_WinKeyerKeyPressToKeyer)->Unit(benchmark::kMillisecond)->Iterations(50);

void BM_WinKeyerAbortClearsItsBuffer(benchmark::State &state)
{
    Bench bench;
    if (!bench.ok) {
        state.SkipWithError("socat or the simulated WinKeyer did not start");
        return;
    }
    bench.sim->timeScale = 1.0; // a long text still in the keyer's buffer
    std::vector<double> ms;
    for (auto _ : state) {
        bench.keyer->Send("CQ CQ DE DL1ABC DL1ABC K");
        spinUntil([&] { return !bench.sim->Keyed().empty(); });
        const int clears = bench.sim->ClearCount();
        QElapsedTimer clock;
        clock.start();
        bench.keyer->Abort();
        spinUntil([&] { return bench.sim->ClearCount() > clears; });
        ms.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
        spinUntil([&] { return bench.keyer->Idle(); });
    }
    state.counters["abort_p50_ms"] = percentile(ms, 0.5);
    state.counters["abort_worst_ms"] = percentile(ms, 1.0);
}
BENCHMARK(BM_WinKeyerAbortClearsItsBuffer)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
