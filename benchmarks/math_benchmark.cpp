// The math waveform's costs per acquisition: a million samples to the FFT's screen codes, against a bare kissfft
// transform of that length (the engine) and FFTW's plan of that length (the floor of this machine), both measured in
// the same run; and dual-source math over a million points.
#include <benchmark/benchmark.h>
#include <fftw3.h>
#include <kissfft/kiss_fftr.h>

#include <chrono>
#include <cmath>
#include <random>
#include <vector>

#include "scope/math/fft_engine.h"
#include "scope/math/fft_levels.h"
#include "scope/math/math_converters.h"
#include "scope/math/math_stage.h"

namespace {

constexpr std::uint32_t Points = 1'000'000;

std::vector<Code> NoisySine(std::size_t count, double cycles) {
    std::mt19937 random(1);
    std::vector<Code> samples(count);
    for (std::size_t i = 0; i < count; ++i)
        samples[i] = static_cast<Code>(128 + 90 * std::sin(2 * 3.14159265 * cycles * i / count) + random() % 3);
    return samples;
}

double Seconds(auto work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// "ratio" is the whole path over the bare kissfft transform; "fftw_ms" is FFTW's measured plan on the same input.
void FftToScreenTraceOverBareTransform(benchmark::State& state) {
    Fft_EngineStartup();
    const std::vector<Code> samples = NoisySine(Points, 12345);
    std::vector<float> real(Points);
    std::vector<kiss_fft_cpx> bins(Points / 2 + 1);
    kiss_fftr_cfg bare = kiss_fftr_alloc(Points, 0, nullptr, nullptr);
    for (std::uint32_t i = 0; i < Points; ++i) real[i] = samples[i] - 128.0f;
    std::vector<std::uint16_t> codes(Points / 2 + 1);
    FftObject& object = *FftMainObject;
    Fft_SetLength(object, FftMode1M, FftMode1M);
    float* fftwIn = fftwf_alloc_real(Points);
    fftwf_complex* fftwOut = fftwf_alloc_complex(Points / 2 + 1);
    const fftwf_plan fftw = fftwf_plan_dft_r2c_1d(Points, fftwIn, fftwOut, FFTW_MEASURE);
    std::copy(real.begin(), real.end(), fftwIn);

    double bareSeconds = 0, pathSeconds = 0, fftwSeconds = 0;
    for (auto _ : state) {
        fftwSeconds += Seconds([&] { fftwf_execute(fftw); });
        bareSeconds += Seconds([&] { kiss_fftr(bare, real.data(), bins.data()); });
        pathSeconds += Seconds([&] {
            Fft_Run(object, WindowHanning, samples.data(), 0);
            Fft_LevelDbMain({object.output, Points / 2 + 1}, codes, Points / 2 + 1, {.voltsPerDiv = 1},
                            Fft_CorrectionIndex(object, WindowHanning));
        });
        benchmark::DoNotOptimize(codes.data());
        benchmark::DoNotOptimize(bins.data());
    }
    kiss_fftr_free(bare);
    fftwf_destroy_plan(fftw);
    fftwf_free(fftwIn);
    fftwf_free(fftwOut);
    const auto runs = static_cast<double>(state.iterations());
    state.counters["fftw_ms"] = 1e3 * fftwSeconds / runs;
    state.counters["bare_ms"] = 1e3 * bareSeconds / runs;
    state.counters["path_ms"] = 1e3 * pathSeconds / runs;
    state.counters["ratio"] = pathSeconds / bareSeconds;
}
BENCHMARK(FftToScreenTraceOverBareTransform)->Unit(benchmark::kMillisecond)->Iterations(20)->UseRealTime();

// The promise is at most 10 ms for each operator.
void DualMathMillionPoints(benchmark::State& state) {
    const std::vector<Code> a = NoisySine(Points, 3), b = NoisySine(Points, 7);
    std::vector<std::uint16_t> out(Points);
    const MathOperands operands{.a = {.zero = 128, .voltsPerDiv = 0.1f},
                                .b = {.zero = 120, .voltsPerDiv = 0.2f},
                                .out = {.scaleIndex = state.range(0) < 2 ? 7 : 30, .offset = 128}};
    const MathConverter convert = MathFunctionHandlers[static_cast<std::size_t>(state.range(0))];
    for (auto _ : state) {
        convert(a, b, out, operands);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * Points);
}
BENCHMARK(DualMathMillionPoints)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
