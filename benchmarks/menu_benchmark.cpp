// From a key in the panel register to its menu on the screen, with four channels running at 1M points.
// The aim is at most 40 ms at the median.
#include <benchmark/benchmark.h>

#include <algorithm>

#include "system/instrument.h"

namespace {

using Clock = std::chrono::steady_clock;

// Asks without a pause, since the harness's own polling would be most of what is measured.
bool AwaitText(Instrument& scope, const std::string& text) {
    for (const auto deadline = Clock::now() + 10s; Clock::now() < deadline;)
        if (std::ranges::count(scope.texts(), text) > 0) return true;
    return false;
}

void KeyToMenu(benchmark::State& state) {
    Instrument scope({.speed = 1});
    scope.press("ch2 ch3 ch4 acquire bmenu5 rmenu4 clearmenu clearmenu");
    if (!scope.shows("1M pts")) return state.SkipWithError("the record length was not set");

    std::vector<double> milliseconds;
    for (auto _ : state) {
        const bool utility = milliseconds.size() % 2 == 0;
        scope.scpi().query("*OPC?");
        scope.texts();
        const auto start = Clock::now();
        scope.press(utility ? "utility" : "acquire");
        if (!AwaitText(scope, utility ? "Probe Comp." : "Trig Pos"))
            return state.SkipWithError("the menu did not open");
        const std::chrono::duration<double> taken = Clock::now() - start;
        state.SetIterationTime(taken.count());
        milliseconds.push_back(1000 * taken.count());
    }
    std::ranges::sort(milliseconds);
    state.counters["median_ms"] = milliseconds[milliseconds.size() / 2];
    state.counters["worst_ms"] = milliseconds.back();
}
BENCHMARK(KeyToMenu)->UseManualTime()->Iterations(100)->Unit(benchmark::kMillisecond);

}  // namespace
