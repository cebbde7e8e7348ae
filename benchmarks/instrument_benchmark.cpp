// The running instrument, headless, at its own speed: screen updates, a long single capture, processor and memory.
// Screen updates are counted where the board draws each record by itself and where the program processes every record
// (averaging), processor time at the default settings and with four channels at 10k, 1M and 10M points, running and
// stopped, and resident memory where the program holds four full 10M-point records (stopped, each sent whole to a
// client, then zoomed). The targets are in report.py.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <array>
#include <fstream>
#include <sstream>
#include <thread>

#include "running_instrument.h"
#include "system/instrument.h"

namespace {

using bench::Clock;
using bench::ProcessorSeconds;
using bench::ResidentMegabytes;
using bench::TracesDrawn;
using bench::UpdatesPerSecond;

// Keys that switch CH2 to CH4 on and set the record length: 1 for 1000 points up to 5 for 10M.
void SetUp(Instrument& scope, int recordKey) {
    scope.press("ch2 ch3 ch4 acquire bmenu5 rmenu" + std::to_string(recordKey) + " clearmenu clearmenu");
}

// What the status bar shows for a record key.
std::string_view LengthText(int recordKey) {
    static constexpr std::array<std::string_view, 6> Texts{"", "1k pts", "10k pts", "100k pts", "1M pts", "10M pts"};
    return Texts[static_cast<std::size_t>(recordKey)];
}

void ScreenUpdates(benchmark::State& state) {
    Instrument scope({.speed = 1});
    const int recordKey = static_cast<int>(state.range(0));
    SetUp(scope, recordKey);
    if (!scope.shows(LengthText(recordKey))) return state.SkipWithError("no record length");
    // Averaging makes the program take every record through its own stages before the board draws it.
    if (state.range(1) != 0) scope.scpi().set("ACQuire:MODe AVERage");
    double perSecond = 0;
    for (auto _ : state) perSecond = UpdatesPerSecond(scope);
    state.counters["updates_per_s"] = perSecond;
}
BENCHMARK(ScreenUpdates)
    ->ArgNames({"record_key", "processed"})
    ->Args({2, 0})
    ->Args({4, 0})
    ->Args({4, 1})
    ->Args({5, 1})
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

// The same with a sixteen-channel probe whose lines count, every digital channel shown beside the four analog ones:
// each record's digital samples are read out of the module and loaded into the display controller as well.
void DigitalScreenUpdates(benchmark::State& state) {
    Instrument scope({.speed = 1, .script = {"probe insert 16", "signal D0-D15 counter freq=1e6"}});
    const int recordKey = static_cast<int>(state.range(0));
    SetUp(scope, recordKey);
    if (!scope.shows(LengthText(recordKey))) return state.SkipWithError("no record length");
    for (int channel = 0; channel < 16; ++channel) scope.scpi().set("D" + std::to_string(channel) + ":DISPlay ON");
    if (scope.scpi().query("D15:DISPlay?") != "ON") return state.SkipWithError("digital channels not shown");
    double perSecond = 0;
    for (auto _ : state) perSecond = UpdatesPerSecond(scope);
    state.counters["updates_per_s"] = perSecond;
}
BENCHMARK(DigitalScreenUpdates)->ArgName("record_key")->Arg(2)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

void SingleLongCapture(benchmark::State& state) {
    Instrument scope({.speed = 1});
    SetUp(scope, 5);
    if (!scope.shows("10M pts")) return state.SkipWithError("no record length");
    scope.press("runstop");
    if (!scope.shows("Stop")) return state.SkipWithError("did not stop");
    double seconds = 0;
    for (auto _ : state) {
        const std::uint64_t before = TracesDrawn(scope);
        const auto start = Clock::now();
        scope.press("singleseq");
        while (TracesDrawn(scope) == before && Clock::now() - start < 10s) std::this_thread::sleep_for(1ms);
        seconds = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(seconds);
    }
    state.counters["seconds"] = seconds;
    state.counters["resident_MB"] = ResidentMegabytes(scope.pid());
}
BENCHMARK(SingleLongCapture)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// Four full records of 10M points, stopped, each sent whole to a client and then looked at in the zoom window: the
// most that the program held at once, and what it still holds.
void HeldLongRecords(benchmark::State& state) {
    Instrument scope({.speed = 1});
    SetUp(scope, 5);
    if (!scope.shows("10M pts")) return state.SkipWithError("no record length");
    scope.press("runstop");
    if (!scope.shows("Stop")) return state.SkipWithError("did not stop");
    ScpiClient& client = scope.scpi();
    for (auto _ : state) {
        for (int channel = 1; channel <= 4; ++channel) {
            client.write("ACQuire" + std::to_string(channel) + ":MEMory?");
            if (client.readBlock().size() != 20'000'000) return state.SkipWithError("not a whole record");
        }
        scope.press("zoom");
        scope.shows("Stop");
    }
    state.counters["peak_resident_MB"] = ResidentMegabytes(scope.pid(), "VmHWM:");
    state.counters["resident_MB"] = ResidentMegabytes(scope.pid());
}
BENCHMARK(HeldLongRecords)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// Processor time over 5 s, after 2 s to settle, and the screen updates in that time. Record key 0 keeps the default
// settings, one channel at 10k points.
void ProcessorLoad(benchmark::State& state) {
    const int recordKey = static_cast<int>(state.range(0));
    const bool stopped = state.range(1) != 0;
    Instrument scope({.speed = 1});
    if (recordKey != 0) {
        SetUp(scope, recordKey);
        if (!scope.shows(LengthText(recordKey))) return state.SkipWithError("no record length");
    }
    if (stopped) scope.press("runstop");
    if (!scope.shows(stopped ? "Stop" : "Trig'd")) return state.SkipWithError("not in the state to measure");
    std::this_thread::sleep_for(2s);
    double cores = 0, updates = 0;
    for (auto _ : state) {
        const double before = ProcessorSeconds(scope.pid());
        const std::uint64_t drawnBefore = TracesDrawn(scope);
        const auto start = Clock::now();
        std::this_thread::sleep_for(5s);
        const double taken = std::chrono::duration<double>(Clock::now() - start).count();
        cores = (ProcessorSeconds(scope.pid()) - before) / taken;
        updates = static_cast<double>(TracesDrawn(scope) - drawnBefore) / taken;
    }
    state.counters["cores"] = cores;
    // A running scope takes the next record as soon as it is done with one, so the processor time of a screen update
    // is what its cost comes to, whatever the rate.
    state.counters["updates_per_s"] = updates;
    state.counters["ms_per_update"] = updates > 0 ? 1e3 * cores / updates : 0;
}
BENCHMARK(ProcessorLoad)
    ->ArgNames({"record_key", "stopped"})
    ->ArgsProduct({{0, 2, 4, 5}, {0, 1}})
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

}  // namespace
