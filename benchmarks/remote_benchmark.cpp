// Remote control on the running program: queries a second from one client while the scope runs, beside the limit that
// one command a UI turn with a 500 us rest between turns would set; and the transfer of a 10M-point record.
#include <benchmark/benchmark.h>

#include <chrono>
#include <thread>

#include "system/instrument.h"

namespace {

constexpr auto TurnRest = 500us;

// Turns a second of a loop that does nothing but rest 500 us a turn, measured now, on this machine.
double TurnLimit() {
    constexpr int Turns = 400;
    const auto start = std::chrono::steady_clock::now();
    for (int turn = 0; turn < Turns; ++turn) std::this_thread::sleep_for(TurnRest);
    return Turns / std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

Instrument& RunningScope() {
    static Instrument scope(Instrument::Options{.speed = 1, .script = {"signal CH1 sine freq=1e3 vpp=2"}});
    return scope;
}

void QueriesWhileRunning(benchmark::State& state) {
    ScpiClient& client = RunningScope().scpi();
    client.set("RUN;:ACQuire:POINts 10000");
    const double limit = TurnLimit();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) benchmark::DoNotOptimize(client.query("SYSTem:VERSion?"));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double rate = static_cast<double>(state.iterations()) / seconds;
    state.counters["queries_per_s"] = rate;
    state.counters["turn_limit_per_s"] = limit;
    state.counters["share_of_limit"] = rate / limit;
}
BENCHMARK(QueriesWhileRunning)->Unit(benchmark::kMicrosecond)->MinTime(2);

void Transfer10MPoints(benchmark::State& state) {
    ScpiClient& client = RunningScope().scpi();
    client.set("RUN;:ACQuire:POINts 10000000;:HEADer ON");
    std::string header;
    client.write("ACQuire1:MEMory?");
    client.readBlock(&header);  // the first one waits for a record of that length
    for (auto _ : state) {
        client.write("ACQuire1:MEMory?");
        benchmark::DoNotOptimize(client.readBlock(&header));
    }
    state.SetBytesProcessed(state.iterations() * 20'000'000);
    client.set("ACQuire:POINts 10000");
}
BENCHMARK(Transfer10MPoints)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
