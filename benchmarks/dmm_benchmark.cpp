// The multimeter's idle cost: processor time of the running scope with the meter reading, over the scope alone,
// measured in the same run. Target: at most 0.05 of a core.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <thread>

#include "running_instrument.h"
#include "system/instrument.h"

namespace {

using bench::Clock;
using bench::ProcessorSeconds;

double Cores(Instrument& scope, std::chrono::seconds length) {
    const double before = ProcessorSeconds(scope.pid());
    const auto start = Clock::now();
    std::this_thread::sleep_for(length);
    return (ProcessorSeconds(scope.pid()) - before) / std::chrono::duration<double>(Clock::now() - start).count();
}

void MeterIdleCost(benchmark::State& state) {
    Instrument scope({.speed = 1});
    if (!scope.shows("Trig'd")) return state.SkipWithError("the scope does not run");
    std::this_thread::sleep_for(2s);
    double alone = 0, withMeter = 0;
    for (auto _ : state) {
        alone = Cores(scope, 10s);
        scope.sim("signal DMM dcv value=1.5");
        scope.scpi().set("DMM:STATe ON;:DMM:MODe DCV");
        std::this_thread::sleep_for(2s);
        withMeter = Cores(scope, 10s);
        scope.scpi().set("DMM:STATe OFF");
    }
    state.counters["scope_cores"] = alone;
    state.counters["meter_cores"] = withMeter - alone;
    state.counters["target"] = 0.05;
}
BENCHMARK(MeterIdleCost)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
