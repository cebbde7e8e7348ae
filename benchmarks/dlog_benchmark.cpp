// The data log's views over a full record of 10,000 samples: the histogram's bins, and the pixel mapping of every
// view for four items, against one plain pass over the same samples.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "scope/apps/dlog/histogram.h"
#include "scope/apps/dlog/limit_zoom.h"
#include "scope/apps/dlog/sample_log.h"
#include "scope/apps/view/axis_map.h"

namespace {

// Fills one log with noisy sines and times work over it at three sizes: a bare sum, one histogram,
// and the mapping for every view. NoisyRecord() gives the same log on each call, so the three
// figures can be compared. The ranges the views scale by are read from the log's run data after
// the samples are appended. Building the log stays outside the timed loops.
constexpr int Items = 4;
constexpr int Bins = 120;

// Samples are 200 ms apart, so the last of the 10,000 is at 1,999,800 ms, just inside the
// 2,000,000 ms window used below. The items are sines one radian apart in phase. The flag is false
// for every 97th sample, starting with the first, 104 in all, so the views also meet flagged gaps.
std::unique_ptr<DlogLog> NoisyRecord() {
    auto log = std::make_unique<DlogLog>();
    AppView_ResetLog(*log);
    std::mt19937 random(1);
    std::normal_distribution<float> noise(0, 0.1f);
    for (std::uint32_t n = 0; n < DlogMostSamples; ++n) {
        PerDlogItem<DlogReading> readings{};
        for (int item = 0; item < Items; ++item)
            readings[item] = {std::sin(static_cast<float>(n) * 0.01f + static_cast<float>(item)) + noise(random),
                              n % 97 != 0};
        AppView_AppendSample(*log, n * 200, readings);
    }
    return log;
}

// What every view costs at least: one look at each value.
float PlainPass(const DlogLog& log) {
    float sum = 0;
    for (int item = 0; item < Items; ++item)
        for (const float v : Dlog_ItemValues(log, item)) sum += v;
    // The sum is returned so that the caller can hand it to DoNotOptimize; otherwise the loops
    // could be removed. Flags are ignored here.
    return sum;
}

void PlainPassOverFourItems(benchmark::State& state) {
    const auto log = NoisyRecord();
    for (auto _ : state) benchmark::DoNotOptimize(PlainPass(*log));
}
BENCHMARK(PlainPassOverFourItems)->Unit(benchmark::kMicrosecond)->UseRealTime();

void HistogramOf10kSamples(benchmark::State& state) {
    const auto log = NoisyRecord();
    const DlogRunData& run = log->run;
    for (auto _ : state)
        benchmark::DoNotOptimize(
            Dlog_BinCounts(Dlog_ItemValues(*log, 0), Dlog_ItemFlags(*log, 0), run.rangeMin[0], run.rangeMax[0], Bins));
}
BENCHMARK(HistogramOf10kSamples)->Unit(benchmark::kMicrosecond)->UseRealTime();

void EveryViewOfFourItems(benchmark::State& state) {
    const auto log = NoisyRecord();
    const DlogRunData& run = log->run;
    std::vector<float> seconds(DlogMostSamples), x(DlogMostSamples), y(DlogMostSamples);
    // Times are held in milliseconds and the trend takes seconds. The conversion is done once,
    // ahead of the timed loop.
    for (std::uint32_t n = 0; n < DlogMostSamples; ++n) seconds[n] = static_cast<float>(log->samples.times[n]) / 1000;
    for (auto _ : state) {
        AppView_MapTrendTime(seconds, x, 0, 200);
        // The trend in its window range mode: each item's upper and lower value from the whole window.
        for (int item = 0; item < Items; ++item)
            for (int which = 0; which < 2; ++which)
                benchmark::DoNotOptimize(Dlog_WindowRange(
                    {log->samples.times, Dlog_ItemValues(*log, item), Dlog_ItemFlags(*log, item)}, 0, 2'000'000));
        for (int item = 0; item < Items; ++item)
            AppView_MapZoomedValue({Dlog_ItemValues(*log, item), Dlog_ItemFlags(*log, item), y}, run.rangeMax[item],
                                   run.rangeMin[item], {});
        // The axis takes its lower end and the value per division, so dividing the item's span by
        // the divisions makes the data fill the plot's width. This mapping reuses x and overwrites
        // the trend's times.
        const LinearAxis xAxis{.range = {run.rangeMin[0], (run.rangeMax[0] - run.rangeMin[0]) / PlotDivisionsX}};
        AppView_MapLinearClamped({Dlog_ItemValues(*log, 0), Dlog_ItemFlags(*log, 0), x}, xAxis);
        // Item 0 is the horizontal axis, so only items 1 to 3 are mapped vertically against it.
        // Each gets its own scale: a span of -1.2 to 1.2 comes to 0.3 a division.
        for (int item = 1; item < Items; ++item) {
            const LinearAxis yAxis{.range = {run.rangeMin[item], (run.rangeMax[item] - run.rangeMin[item]) / 8},
                                   .divisions = PlotDivisionsY,
                                   .vertical = true};
            AppView_MapLinearClamped({Dlog_ItemValues(*log, item), Dlog_ItemFlags(*log, item), y}, yAxis);
        }
        for (int item = 0; item < Items; ++item)
            benchmark::DoNotOptimize(Dlog_BinCounts(Dlog_ItemValues(*log, item), Dlog_ItemFlags(*log, item),
                                                    run.rangeMin[item], run.rangeMax[item], Bins));
        // Nothing reads x and y afterwards, so this keeps the compiler from dropping the writes to
        // them.
        benchmark::ClobberMemory();
    }
}
BENCHMARK(EveryViewOfFourItems)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
