// Scripts on the running program: calls a second of a plain wrapper (a channel query that crosses to the UI thread),
// beside the rate of a remote client's SYSTem:VERSion? in the same run; and single captures taken by a script beside
// the same captures driven over the remote interface.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "system/instrument.h"

namespace {

constexpr int Calls = 2000;

// Lists /home/dso/bench/bench.lua as an installed application and switches the instrument off and on, since the
// list is read at power-on and only a listed application starts by its name.
void ListBenchScript(Instrument& scope) {
    std::string record(192, '\0');
    record.replace(0, 9, "bench.png");
    record.replace(20, 15, "/home/dso/bench");
    record.replace(120, 9, "bench.lua");
    record[181] = 1;     // enabled
    record[185] = 0x01;  // application id 0x100, past the instrument's own
    std::filesystem::create_directories(scope.path("/home/dso/bench"));
    std::ofstream(scope.path("/home/dso/lua/NewLuaAPPInfo.txt"), std::ios::binary)
        << record << std::string(99 * 192, '\0');
    scope.stop();
    scope.start();
}

void ScriptWrapperCalls(benchmark::State& state) {
    Instrument scope(Instrument::Options{.speed = 1});
    ListBenchScript(scope);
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
BENCHMARK(ScriptWrapperCalls)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

constexpr int Captures = 1000;

// Runs the script bench.lua, which writes the seconds it took into bench/seconds.txt.
double ScriptSeconds(Instrument& scope, const std::string& body) {
    std::ofstream(scope.path("/home/dso/bench/bench.lua"))
        << "local start = socket.gettime()\n"
        << body << "\nlocal out = io.open('/home/dso/bench/seconds.txt', 'w') out:write(socket.gettime() - start)"
        << " out:close()\n";
    std::filesystem::remove(scope.path("/home/dso/bench/seconds.txt"));
    ScpiClient& client = scope.scpi();
    client.set("SCRipt:NAME bench");
    Eventually([&] { return client.query("SCRipt:NAME?") == "no APP runing"; }, std::chrono::minutes(5));
    double seconds = 0;
    std::ifstream(scope.path("/home/dso/bench/seconds.txt")) >> seconds;
    return seconds;
}

void SingleCaptures(benchmark::State& state) {
    Instrument scope(Instrument::Options{.speed = 1, .script = {"signal CH1 square freq=25e3 vpp=0.3"}});
    ListBenchScript(scope);
    ScpiClient& client = scope.scpi();
    double scriptSeconds = 0, remoteSeconds = 0;
    int completed = 0;
    for (auto _ : state) {
        scriptSeconds = ScriptSeconds(scope, "local done = 0\nfor i = 1, " + std::to_string(Captures) +
                                                 " do done = done + dsodevice.acquiresingle(1) end\n"
                                                 "local count = io.open('/home/dso/bench/done.txt', 'w') "
                                                 "count:write(done) count:close()");
        std::ifstream(scope.path("/home/dso/bench/done.txt")) >> completed;
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < Captures; ++i) {
            client.set("SINGle");
            while (client.query("TRIGger:STATe?") != "STOP") {
            }
        }
        remoteSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        client.set("RUN");
    }
    state.counters["script_captures_per_s"] = Captures / scriptSeconds;
    state.counters["script_completed"] = completed;
    state.counters["remote_captures_per_s"] = Captures / remoteSeconds;
    state.counters["ratio"] = remoteSeconds / scriptSeconds;
}
BENCHMARK(SingleCaptures)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
