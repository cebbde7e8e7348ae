// The display controller's two loops: rasterising a trace, and laying a page over the picture.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

#include "sim/display/picture.h"

namespace {

// Times the two drawing loops on made-up input whose cost lies outside the measurement. The trace
// is about five sine periods with a little noise from a fixed seed, its codes between 52 and 204
// so that none wraps; the page is see-through except for every 75th pixel.
std::vector<std::uint8_t> NoisySine(std::size_t count) {
    std::mt19937 random(1);
    std::vector<std::uint8_t> samples(count);
    for (std::size_t i = 0; i < count; ++i)
        samples[i] = static_cast<std::uint8_t>(127 + 75 * std::sin(31.4 * i / count) + random() % 3);
    return samples;
}

void RasteriseTrace(benchmark::State& state) {
    const auto samples = NoisySine(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(sim::RasteriseSweep(samples, 0, 749, sim::FullViewport, {}));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
// Across columns 0 to 749 this is from about 1.3 to about 1333 samples a column.
BENCHMARK(RasteriseTrace)->Arg(1000)->Arg(10'000)->Arg(1'000'000)->Unit(benchmark::kMicrosecond)->UseRealTime();

void OverlayGridPage(benchmark::State& state) {
    constexpr GrPixel Clear = ToPixel(SeeThroughColour);
    std::vector<GrPixel> page(sim::FramePixels, Clear);
    for (std::size_t at = 0; at < page.size(); at += 75) page[at] = ToPixel(Rgb(126, 126, 126));
    sim::Frame frame(sim::FramePixels);
    const std::uint32_t keys[] = {0xFF0000u | Clear};
    for (auto _ : state) {
        // The frame is not cleared between iterations, so later ones lay the page over their own
        // result.
        sim::OverlayPage(frame, page, keys);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(OverlayGridPage)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
