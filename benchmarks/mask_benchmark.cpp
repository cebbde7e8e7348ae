// The mask test on the running instrument at 10k points: the screen's update rate with the test judging every
// acquisition, as a ratio to the rate without it, measured in the same run. Target: at least 0.9.
#include <benchmark/benchmark.h>

#include <sstream>
#include <thread>

#include "running_instrument.h"
#include "system/instrument.h"

namespace {

using bench::UpdatesPerSecond;

void MaskTestUpdateRate(benchmark::State& state) {
    Instrument scope({.speed = 1, .script = {"signal CH1 sine freq=1000 vpp=0.4 noise=0"}});
    if (!scope.shows("10k pts")) return state.SkipWithError("no record length");
    ScpiClient& scpi = scope.scpi();
    double without = 0, with = 0;
    for (auto _ : state) {
        without = UpdatesPerSecond(scope);
        scpi.set("MASK:VIOLation CONTinue");
        scpi.set("MASK:AUTo 0.5,0.4");
        scpi.set("MASK:STATe ON");
        with = UpdatesPerSecond(scope);
        if (scpi.query("MASK:STATe?") != "ON") return state.SkipWithError("the test stopped");
        scpi.set("MASK:STATe OFF");
    }
    state.counters["updates_per_s_without"] = without;
    state.counters["updates_per_s_with"] = with;
    state.counters["ratio"] = without > 0 ? with / without : 0;
    state.counters["target"] = 0.9;
}
BENCHMARK(MaskTestUpdateRate)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
