// Scripts on the running program: calls a second of a plain wrapper (a channel query that crosses to the UI thread),
// beside the rate of a remote client's SYSTem:VERSion? in the same run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "system/instrument.h"

namespace {

constexpr int Calls = 2000;

void ScriptWrapperCalls(benchmark::State& state) {
    Instrument scope(Instrument::Options{.speed = 1});
    std::filesystem::create_directories(scope.path("/home/dso/bench"));
    std::ofstream(scope.path("/home/dso/bench/bench.lua"))
        << "local clock = socket.gettime\nlocal start = clock()\n"
        << "for i = 1, " << Calls << " do dsodevice.channelscale(1, '?') end\n"
        << "local out = io.open('/home/dso/bench/rate.txt', 'w') out:write(" << Calls
        << " / (clock() - start)) out:close()\n";
    ScpiClient& client = scope.scpi();
    double scriptRate = 0;
    for (auto _ : state) {
        std::filesystem::remove(scope.path("/home/dso/bench/rate.txt"));
        client.set("SCRipt:NAME bench");
        Eventually([&] { return client.query("SCRipt:NAME?") == "no APP runing"; }, std::chrono::minutes(2));
        std::ifstream(scope.path("/home/dso/bench/rate.txt")) >> scriptRate;
    }
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < Calls; ++i) benchmark::DoNotOptimize(client.query("SYSTem:VERSion?"));
    const double socketRate = Calls / std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.counters["script_calls_per_s"] = scriptRate;
    state.counters["socket_queries_per_s"] = socketRate;
    state.counters["ratio"] = scriptRate / socketRate;
}
BENCHMARK(ScriptWrapperCalls)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
