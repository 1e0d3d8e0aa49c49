// Extended QSO data on a generated 1,000,000-QSO log: loading and saving the log
// with a dozen extended fields on every QSO against the same log without them,
// and the memory the fields take once loaded.
//
// Goal: at most 0.5 s slower to load and at most 150 MB more memory than without.

#include "logstore/extrafile.h"
#include "logstore/loggen.h"
#include "logstore/paths.h"
#include "logstore/qsodata.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <array>
#include <filesystem>
#include <random>
#include <string>

namespace {

using namespace vellum;

constexpr std::int64_t LogSize = 1000000;

/// A dozen fields as today's logs carry them, with values of realistic lengths.
void addTypicalFields(TQsoRec &rec, std::mt19937 &random)
{
    static const std::array<const char *, 8> names = {"Jürgen", "Bob", "Alessandro", "Kenji", "Maria", "Tom",
                                                      "Wladimir", "Ann"};
    static const std::array<const char *, 8> places = {"Bonn", "Springfield", "Roma", "Osaka", "Sao Paulo",
                                                       "Leeds", "Novosibirsk", "Perth"};
    rec.Extra.SetFrequencyHz(14'000'000u + random() % 350'000u);
    rec.Extra.Set(ExtraField::Name, names[random() % names.size()]);
    rec.Extra.Set(ExtraField::Qth, places[random() % places.size()]);
    rec.Extra.Set(ExtraField::MyGrid, "JO31ab");
    rec.Extra.Set(ExtraField::TxPower, random() % 2 ? "100" : "5");
    rec.Extra.Set(ExtraField::StationCall, "DL1ABC");
    rec.Extra.Set(ExtraField::Operator, "DL1ABC");
    rec.Extra.SetDateOff(rec.Date);
    rec.Extra.SetTimeOff(std::min<std::int32_t>(86399, std::max(0, rec.Time) + 60));
    SetQslState(rec.Extra, QslService::Lotw, false, 'Y');
    SetQslServiceDate(rec.Extra, QslService::Lotw, false, static_cast<std::uint16_t>(rec.Date + 2));
    SetQslState(rec.Extra, QslService::Lotw, true, random() % 3 ? 'Y' : 'N');
}

std::string benchDir()
{
    std::string dir = std::filesystem::temp_directory_path() / "vellum-bench";
    std::filesystem::create_directories(dir);
    SetProgramDir(dir);
    return dir;
}

/// The generated log without and with the extended fields, written once per run.
const std::string &logFile(bool extended)
{
    static std::array<std::string, 2> files = [] {
        std::string dir = benchDir();
        TQsoData log;
        GeneratorOptions options;
        options.qsos = LogSize;
        options.seed = 42;
        GenerateLog(log, options);
        std::array<std::string, 2> names = {dir + "/PLAIN.VLL", dir + "/EXTENDED.VLL"};
        log.SetLogFileName(names[0]);
        log.WriteLog(true);
        std::mt19937 random(7);
        log.ChangeQsos([&](TQsoRec &rec) {
            addTypicalFields(rec, random);
            return true;
        });
        log.SetLogFileName(names[1]);
        log.WriteLog(true);
        return names;
    }();
    return files[extended ? 1 : 0];
}

std::size_t heapInUse() { return mallinfo2().uordblks; }

void BM_ReadLog(benchmark::State &state)
{
    bool extended = state.range(0) != 0;
    const std::string &file = logFile(extended);
    double heapMB = 0;
    for (auto _ : state) {
        std::size_t before = heapInUse();
        auto log = std::make_unique<TQsoData>();
        if (!log->ReadLog(file, LoadMode::Load, DuplicateMode::EmptyLog))
            std::abort();
        benchmark::DoNotOptimize(log->Count());
        state.PauseTiming();
        heapMB = static_cast<double>(heapInUse() - before) / 1e6;
        log.reset();
        state.ResumeTiming();
    }
    state.counters["heap_MB"] = heapMB;
    std::uintmax_t bytes = std::filesystem::file_size(file);
    if (extended)
        bytes += std::filesystem::file_size(ExtraFileName(file));
    state.counters["files_MB"] = static_cast<double>(bytes) / 1e6;
    state.SetLabel(extended ? "a dozen extended fields per QSO" : "no extended fields");
}
BENCHMARK(BM_ReadLog)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_WriteLog(benchmark::State &state)
{
    bool extended = state.range(0) != 0;
    auto log = std::make_unique<TQsoData>();
    if (!log->ReadLog(logFile(extended), LoadMode::Load, DuplicateMode::EmptyLog))
        std::abort();
    log->SetLogFileName(benchDir() + "/OUT.VLL");
    for (auto _ : state)
        log->WriteLog(true);
    RemoveLogFile(log->LogFileName());
    state.SetLabel(extended ? "a dozen extended fields per QSO" : "no extended fields");
}
BENCHMARK(BM_WriteLog)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
