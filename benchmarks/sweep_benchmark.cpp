// A default frequency-response sweep (53 points, 100 Hz to 25 MHz) at the instrument's own speed: its wall time, and
// the part of it that the records themselves take, at least 12 records a point at the timebase of the point.
// Target: at most 30 s beyond those records.
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>

#include "system/instrument.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int RecordsPerPoint = 12;
constexpr double DivisionsPerRecord = 10;
constexpr double TargetBeyondRecords = 30;  // s

// The timebase of a point, as the range search chooses it, in seconds a division.
double SecondsPerDivision(double frequency) {
    struct Band {
        double below;
        double seconds;
    };
    constexpr std::array<Band, 9> Bands{{{200.0001, 10e-3},
                                         {500.0001, 5e-3},
                                         {2000.0001, 2e-3},
                                         {4000.0001, 1e-3},
                                         {10e3, 500e-6},
                                         {200e3 + 1e-3, 50e-6},
                                         {400e3 + 1e-3, 20e-6},
                                         {1e6, 10e-6},
                                         {2e6 + 1e-3, 5e-6}}};
    for (const Band& band : Bands) {
        if (frequency < band.below) return band.seconds;
    }
    return 1e-6;
}

double RecordSeconds() {
    double seconds = 0;
    double frequency = 100;
    for (int point = 0; point < 53; ++point) {
        seconds += RecordsPerPoint * DivisionsPerRecord * SecondsPerDivision(frequency);
        const double decade = std::pow(10.0, std::floor(std::log10(frequency) + 1e-9));
        frequency = std::min(frequency + 0.9 * decade, 25e6);
    }
    return seconds;
}

void DefaultFrequencyResponseSweep(benchmark::State& state) {
    Instrument scope({.speed = 1});
    scope.sim("dut lowpass r=1000 c=1e-9");
    ScpiClient& scpi = scope.scpi();
    scpi.set("CHANnel2:DISPlay ON");
    double seconds = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        scpi.set("FRA:RUN");
        if (!Eventually([&] { return scpi.query("FRA:RUN?") == "STOP"; }, 300s))
            return state.SkipWithError("the sweep did not end");
        seconds = std::chrono::duration<double>(Clock::now() - start).count();
    }
    const double records = RecordSeconds();
    state.counters["sweep_seconds"] = seconds;
    state.counters["record_seconds"] = records;
    state.counters["beyond_records"] = seconds - records;
    state.counters["target"] = TargetBeyondRecords;
}
BENCHMARK(DefaultFrequencyResponseSweep)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
