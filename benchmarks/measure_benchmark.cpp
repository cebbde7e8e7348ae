// What every measurement item of one channel costs over a million samples, beside two passes over the same samples
// that no item can do without: one plain histogram pass, and one vectorised pass for the least, the greatest, the sum
// and the sum of squares. And how long autoset takes on a 1 kHz signal.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <vector>

#include "scope/measure/source_measurement.h"
#include "system/instrument.h"

namespace {

constexpr int Samples = 1'000'000;
constexpr int Zero = 128;

std::vector<Code> NoisySine() {
    std::vector<Code> codes(Samples);
    unsigned state = 1;
    for (int i = 0; i < Samples; ++i) {
        state = state * 1664525u + 1013904223u;
        const int noise = static_cast<int>(state >> 30) - 2;
        codes[static_cast<std::size_t>(i)] = static_cast<Code>(Zero + std::lround(90 * std::sin(i * 2e-4)) + noise);
    }
    return codes;
}

void BaselineHistogram(benchmark::State& state) {
    const std::vector<Code> codes = NoisySine();
    std::array<std::uint32_t, 256> bins{};
    for (auto _ : state) {
        bins.fill(0);
        for (const Code c : codes) ++bins[static_cast<std::uint8_t>(c)];
        benchmark::DoNotOptimize(bins.data());
    }
    state.SetItemsProcessed(state.iterations() * Samples);
}
BENCHMARK(BaselineHistogram)->Unit(benchmark::kMillisecond)->UseRealTime();

// The benchmarks are built with the vectoriser on, and the partial sums are short enough for 32 bits.
void BaselineSinglePass(benchmark::State& state) {
    const std::vector<Code> codes = NoisySine();
    constexpr std::size_t Block = 2048;
    for (auto _ : state) {
        Code least = codes[0], greatest = codes[0];
        std::int64_t sum = 0, squares = 0;
        for (std::size_t first = 0; first < codes.size(); first += Block) {
            std::int32_t partSum = 0, partSquares = 0;
            for (std::size_t i = first; i < std::min(first + Block, codes.size()); ++i) {
                const Code c = codes[i];
                least = std::min(least, c);
                greatest = std::max(greatest, c);
                partSum += c;
                partSquares += c * c;
            }
            sum += partSum;
            squares += partSquares;
        }
        benchmark::DoNotOptimize(least);
        benchmark::DoNotOptimize(greatest);
        benchmark::DoNotOptimize(sum);
        benchmark::DoNotOptimize(squares);
    }
    state.SetItemsProcessed(state.iterations() * Samples);
}
BENCHMARK(BaselineSinglePass)->Unit(benchmark::kMillisecond)->UseRealTime();

void AllItemsOfOneChannel(benchmark::State& state) {
    const std::vector<Code> codes = NoisySine();
    for (auto _ : state) benchmark::DoNotOptimize(Meas_MeasureSamples(codes, Zero, {}));
    state.SetItemsProcessed(state.iterations() * Samples);
}
BENCHMARK(AllItemsOfOneChannel)->Unit(benchmark::kMillisecond)->UseRealTime();

// At the instrument's own speed, so that the waits of the search are real time.
void AutosetOnOneKilohertz(benchmark::State& state) {
    Instrument scope({.speed = 1, .script = {"signal CH1 sine freq=1e3 vpp=1"}});
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        scope.scpi().set("AUTOSet");
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
}
BENCHMARK(AutosetOnOneKilohertz)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
