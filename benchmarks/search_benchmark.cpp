// The edge search over a long record, against one plain histogram pass over the same samples.
#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cmath>
#include <random>

#include "scope/search/search_engine.h"

namespace {

constexpr std::size_t RecordLength = 1'000'000;

// A square wave of 1000 periods with slow edges and noise, as a long record of a clock looks.
std::vector<Code> NoisySquare() {
    std::mt19937 random(1);
    std::normal_distribution<double> noise(0, 1.5);
    std::vector<Code> samples(RecordLength);
    for (std::size_t i = 0; i < RecordLength; ++i) {
        const double phase = std::fmod(i / 1000.0, 1.0);
        const double level = phase < 0.5 ? std::clamp(phase * 40, 0.0, 1.0) : std::clamp((1 - phase) * 40, 0.0, 1.0);
        samples[i] = static_cast<Code>(std::lround(78 + 100 * level + noise(random)));
    }
    return samples;
}

// What every statistic of a record costs at least: one look at each sample.
std::array<int, MaxCode + 1> Histogram(std::span<const Code> samples) {
    std::array<int, MaxCode + 1> counts{};
    for (const Code sample : samples) ++counts[static_cast<std::size_t>(std::clamp<int>(sample, 0, MaxCode))];
    return counts;
}

const SearchCondition AnyEdge{.type = SearchType::Edge, .slope = SearchSlope::Either, .level = CentreCode};

void HistogramPass(benchmark::State& state) {
    const std::vector<Code> samples = NoisySquare();
    for (auto _ : state) benchmark::DoNotOptimize(Histogram(samples));
    state.SetItemsProcessed(state.iterations() * RecordLength);
}
BENCHMARK(HistogramPass)->Unit(benchmark::kMicrosecond)->UseRealTime();

void EdgeSearch(benchmark::State& state) {
    const std::vector<Code> samples = NoisySquare();
    for (auto _ : state) benchmark::DoNotOptimize(Search_FindEvents(samples, AnyEdge, 1e-9));
    state.SetItemsProcessed(state.iterations() * RecordLength);
    state.counters["events"] = static_cast<double>(Search_FindEvents(samples, AnyEdge, 1e-9).size());
}
BENCHMARK(EdgeSearch)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Both, alternating on the same samples; "ratio" is the search's time over the histogram's, at most 5.
void EdgeSearchAgainstHistogram(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    const std::vector<Code> samples = NoisySquare();
    Clock::duration histogram{}, search{};
    for (auto _ : state) {
        const auto start = Clock::now();
        benchmark::DoNotOptimize(Histogram(samples));
        const auto middle = Clock::now();
        benchmark::DoNotOptimize(Search_FindEvents(samples, AnyEdge, 1e-9));
        const auto end = Clock::now();
        histogram += middle - start;
        search += end - middle;
    }
    state.counters["ratio"] = std::chrono::duration<double>(search) / std::chrono::duration<double>(histogram);
}
BENCHMARK(EdgeSearchAgainstHistogram)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
