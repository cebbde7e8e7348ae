// The multimeter's idle cost: processor time of the running scope with the meter reading, over the scope alone,
// measured in the same run. Target: at most 0.05 of a core.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <thread>

#include "system/instrument.h"

namespace {

using Clock = std::chrono::steady_clock;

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
