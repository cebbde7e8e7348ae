// The running instrument, headless, at its own speed: screen updates, a long single capture, processor and memory.
// Targets: at least 30 updates a second with four channels at 10k points and 10 at 1M; a single 4 x 10M capture on
// the screen within 1 s; at most half a core running and a fifth stopped at the default settings; at most 600 MB
// resident with 4 x 10M points.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <thread>

#include "system/instrument.h"

namespace {

using Clock = std::chrono::steady_clock;

// The traces that the board has drawn of CH1 so far.
std::uint64_t TracesDrawn(Instrument& scope) {
    std::istringstream counts(scope.sim("traces"));
    std::uint64_t ch1 = 0;
    counts >> ch1;
    return ch1;
}

// Seconds of processor time that the process has used.
double ProcessorSeconds(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), {});
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    long user = 0, system = 0;
    for (int index = 3; index <= 15 && fields >> field; ++index) {
        if (index == 14) user = std::stol(field);
        if (index == 15) system = std::stol(field);
    }
    return static_cast<double>(user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

double ResidentMegabytes(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("VmRSS:")) return std::stod(line.substr(6)) / 1024;
    }
    return 0;
}

// Keys that switch CH2 to CH4 on and set the record length: 1 for 1000 points up to 5 for 10M.
void SetUp(Instrument& scope, int recordKey) {
    scope.press("ch2 ch3 ch4 acquire bmenu5 rmenu" + std::to_string(recordKey) + " clearmenu clearmenu");
}

void ScreenUpdates(benchmark::State& state) {
    Instrument scope({.speed = 1});
    SetUp(scope, static_cast<int>(state.range(0)));
    if (!scope.shows(state.range(0) == 2 ? "10k pts" : "1M pts")) return state.SkipWithError("no record length");
    double perSecond = 0;
    for (auto _ : state) {
        const std::uint64_t before = TracesDrawn(scope);
        const auto start = Clock::now();
        std::this_thread::sleep_for(5s);
        const std::chrono::duration<double> taken = Clock::now() - start;
        perSecond = static_cast<double>(TracesDrawn(scope) - before) / taken.count();
    }
    state.counters["updates_per_s"] = perSecond;
    state.counters["target"] = state.range(0) == 2 ? 30 : 10;
}
BENCHMARK(ScreenUpdates)->ArgName("record_key")->Arg(2)->Arg(4)->Iterations(1)->Unit(benchmark::kSecond);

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
    state.counters["target"] = 1;
    state.counters["resident_MB"] = ResidentMegabytes(scope.pid());
    state.counters["resident_target"] = 600;
}
BENCHMARK(SingleLongCapture)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

void ProcessorLoad(benchmark::State& state) {
    const bool stopped = state.range(0) != 0;
    Instrument scope({.speed = 1});
    if (stopped) scope.press("runstop");
    if (!scope.shows(stopped ? "Stop" : "Trig'd")) return state.SkipWithError("not in the state to measure");
    std::this_thread::sleep_for(2s);
    double cores = 0;
    for (auto _ : state) {
        const double before = ProcessorSeconds(scope.pid());
        const auto start = Clock::now();
        std::this_thread::sleep_for(10s);
        cores = (ProcessorSeconds(scope.pid()) - before) / std::chrono::duration<double>(Clock::now() - start).count();
    }
    state.counters["cores"] = cores;
    state.counters["target"] = stopped ? 0.2 : 0.5;
}
BENCHMARK(ProcessorLoad)->ArgName("stopped")->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
