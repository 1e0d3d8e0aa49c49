// Outbox benchmark: queueing one QSO (appended and flushed to the disk before
// Enqueue returns), and opening an outbox of 100,000 queued QSOs, as the
// program does at start when a service was down for a long time.

#include "logstore/fileio.h"
#include "online/outbox.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <span>
#include <string>

namespace {

using namespace vellum;

/// The outbox lives in the build tree, on the disk the program's files use.
std::string outboxFile(const std::string &name)
{
    std::string dir = std::string(VELLUM_BINARY_DIR) + "/bench-outbox";
    std::filesystem::create_directories(dir);
    std::string file = dir + "/" + name + ".clublog.outbox";
    std::filesystem::remove(file);
    return file;
}

OutboxRequest requestOf(int n)
{
    std::string call = "K" + std::to_string(n) + "AA";
    return {OutboxAction::Add,
            {call, "20260314", "1203", "20M", "CW"},
            {},
            "<CALL:" + std::to_string(call.size()) + ">" + call +
                " <QSO_DATE:8>20260314 <TIME_ON:6>120300 <BAND:3>20M <MODE:2>CW <FREQ:8>14.02500"
                " <RST_SENT:3>599 <RST_RCVD:3>579 <NAME:4>Hans <COMMENT:16>100 W and dipole <EOR>"};
}

void BM_OutboxEnqueue(benchmark::State &state)
{
    std::string file = outboxFile("ENQUEUE");
    Outbox outbox(file, OnlineService::ClubLog);
    int n = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(outbox.Enqueue(requestOf(++n), n));
    state.SetItemsProcessed(state.iterations());
    std::filesystem::remove(file);
}
BENCHMARK(BM_OutboxEnqueue)->Unit(benchmark::kMicrosecond)->MinTime(2.0)->UseRealTime();

void BM_OutboxOpen100k(benchmark::State &state)
{
    constexpr int entries = 100'000;
    std::string file = outboxFile("OPEN");
    std::string text = OutboxHeaderLine(OnlineService::ClubLog, 0, entries + 1);
    for (int n = 1; n <= entries; ++n) {
        OutboxRequest request = requestOf(n);
        OutboxEntry entry;
        entry.id = static_cast<std::uint64_t>(n);
        entry.key = request.key;
        entry.record = request.record;
        entry.queuedAt = n;
        text += OutboxEntryLines(entry);
    }
    WriteWholeFile(file, std::span(reinterpret_cast<const std::uint8_t *>(text.data()), text.size()), false);
    for (auto _ : state) {
        Outbox outbox(file, OnlineService::ClubLog);
        if (outbox.Counts().queued != entries)
            state.SkipWithError("entries missing");
        benchmark::DoNotOptimize(outbox.NextDue(entries));
    }
    state.SetItemsProcessed(state.iterations() * entries);
    state.counters["file_MB"] = static_cast<double>(text.size()) / 1e6;
    std::filesystem::remove(file);
}
BENCHMARK(BM_OutboxOpen100k)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
