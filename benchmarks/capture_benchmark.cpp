// What it costs the simulated board to make samples, beside the cost of computing a plain sine for each, and the
// board's share of a screen update with four channels at 1M points: the power-on signals at 500 MSa/s, their
// waveforms alone and with the noise and the conversion to codes, beside one vectorised pass that writes as many codes.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "base/text.h"
#include "sim/capture/record.h"
#include "sim/capture/sources.h"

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

// What the board does for one screen update at 4 x 1M: each of the four power-on signals, at 2 ns a sample.
constexpr double UpdateInterval = 2e-9;
constexpr double UpdateBandwidth = 200e6;  // Hz, of the front end
constexpr std::int64_t UpdateFirst = 987'654'321;

sim::Record PowerOnRecord() {
    sim::Sampling sampling{.interval = UpdateInterval};
    for (int channel = 0; channel < sim::ChannelCount; ++channel) {
        const sim::Shape shape = sim::LowPass(*sim::DefaultSource(channel).shape, UpdateBandwidth);
        sampling.channels[channel] = {std::make_shared<const sim::Waveform>(shape), 250, 128, 0.4};
    }
    return {.stretches = {{0, 0, std::make_shared<const sim::Sampling>(sampling)}}, .serial = 7};
}

// A plain loop over as many samples, which the compiler vectorises: a float ramp scaled, offset and narrowed to codes.
void BaselineCodesPass(benchmark::State& state) {
    std::vector<std::uint8_t> codes(Samples);
    for (auto _ : state) {
        for (int channel = 0; channel < sim::ChannelCount; ++channel) {
            const float slope = 1e-4f * static_cast<float>(channel + 1);
            for (int i = 0; i < Samples; ++i) {
                const float made = static_cast<float>(i) * slope + 0.5f;
                codes[i] = static_cast<std::uint8_t>(static_cast<std::int32_t>(made));
            }
            benchmark::DoNotOptimize(codes.data());
        }
    }
    state.SetItemsProcessed(state.iterations() * Samples * sim::ChannelCount);
}
BENCHMARK(BaselineCodesPass)->Unit(benchmark::kMillisecond)->UseRealTime();

// The waveforms' volts alone, a chunk at a time as the board makes them.
void PowerOnWaveforms(benchmark::State& state) {
    const sim::Record record = PowerOnRecord();
    const sim::Sampling& sampling = *record.stretches.front().sampling;
    std::vector<float> volts(1024);
    for (auto _ : state) {
        for (const sim::ChannelPath& path : sampling.channels) {
            const sim::SampleGrid grid{path.waveform->phaseAt(0), path.waveform->advance(UpdateInterval)};
            for (std::int64_t done = 0; done < Samples; done += std::ssize(volts)) {
                path.waveform->sample(grid, UpdateFirst + done, 1, volts);
            }
            benchmark::DoNotOptimize(volts.data());
        }
    }
    state.SetItemsProcessed(state.iterations() * Samples * sim::ChannelCount);
}
BENCHMARK(PowerOnWaveforms)->Unit(benchmark::kMillisecond)->UseRealTime();

// Codes of the four channels, noise and all.
void PowerOnCodes(benchmark::State& state) {
    const sim::Record record = PowerOnRecord();
    std::vector<std::uint8_t> codes(Samples);
    for (auto _ : state) {
        for (int channel = 0; channel < sim::ChannelCount; ++channel) record.read(channel, UpdateFirst, 1, codes);
    }
    state.SetItemsProcessed(state.iterations() * Samples * sim::ChannelCount);
}
BENCHMARK(PowerOnCodes)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
