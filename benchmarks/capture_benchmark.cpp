// What it costs the simulated board to make samples, beside the cost of computing a plain sine for each.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "base/text.h"
#include "sim/capture/record.h"

namespace {

constexpr int Samples = 1'000'000;

void BaselineSine(benchmark::State& state) {
    std::vector<std::uint8_t> codes(Samples);
    for (auto _ : state) {
        for (int i = 0; i < Samples; ++i) codes[i] = static_cast<std::uint8_t>(128 + 100 * std::sin(i * 1e-3));
        benchmark::DoNotOptimize(codes.data());
    }
    state.SetItemsProcessed(state.iterations() * Samples);
}
BENCHMARK(BaselineSine)->Unit(benchmark::kMillisecond)->UseRealTime();

void MakeSamples(benchmark::State& state, const char* signal, sim::Reduction reduction) {
    const auto source = std::get<sim::Source>(sim::ParseSource(SplitWords(signal)));
    sim::Sampling sampling{.interval = 1e-8, .divider = 2, .reduction = reduction};
    sampling.channels[0] = {std::make_shared<const sim::Waveform>(sim::LowPass(*source.shape, 100e6)), 200, 128, 0.4};
    const sim::Record record{.stretches = {{0, 0, std::make_shared<const sim::Sampling>(sampling)}}};

    std::vector<std::uint8_t> codes(Samples);
    for (auto _ : state) record.read(0, 0, 1, codes);
    state.SetItemsProcessed(state.iterations() * Samples);
}
BENCHMARK_CAPTURE(MakeSamples, SlowSine, "sine freq=1e3", sim::Reduction::Drop)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(MakeSamples, FastSine, "sine freq=1.234e6", sim::Reduction::Drop)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(MakeSamples, Video, "video", sim::Reduction::Drop)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(MakeSamples, Peaks, "sine freq=25e3", sim::Reduction::PeakDetect)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(MakeSamples, Means, "sine freq=25e3", sim::Reduction::Average)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
