/*
 * Checks the FIR routines against a plain convolution, Reference, on one fixed 40-sample signal.
 * The first test runs Hw_Fir with three kernels, among them one of even length and one without
 * symmetry. The second lays the same samples and coefficients out with gaps for the strided
 * routines, and gathers their outputs back into a plain row to compare.
 */
#include "scope/hw/fir_filters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using Samples = std::vector<std::int16_t>;

// The convolution worked out plainly: output i sums the window of taps samples that ends at sample taps / 2 + i,
// as far back as the record reaches.
Samples Reference(const Samples& x, const Samples& h, std::int64_t gain = 1) {
    const int taps = static_cast<int>(h.size()), half = taps / 2, n = static_cast<int>(x.size());
    Samples out;
    for (int end = half; end < n; ++end) {
        std::int64_t sum = 0;
        for (int k = std::max(0, end - taps + 1); k <= end; ++k) sum += x[k] * h[end - k];
        // A coefficient of 32768 would be a gain of one, and the two shifts round half up. The
        // gain comes in before the rounding: a sum of 16384 at gain 3 gives (3 + 1) >> 1 = 2,
        // where tripling the rounded 1 would give 3.
        out.push_back(static_cast<std::int16_t>((((sum * gain) >> 14) + 1) >> 1));
    }
    return out;
}

const Samples Signal = [] {
    Samples x;
    for (int i = 0; i < 40; ++i) x.push_back(static_cast<std::int16_t>(1000 * std::sin(i * 0.7) + 37 * (i % 5)));
    return x;
}();

TEST(FirFilters, GiveTheConvolutionWithItsStartUpOutputs) {
    for (const Samples& h : {Samples{16384, 16384}, Samples{8192, 16384, 8192}, Samples{-3000, 9000, 20000, 9000, 1}}) {
        Samples out(Signal.size());
        Hw_Fir(Signal, h, static_cast<int>(Signal.size()), static_cast<int>(h.size()), out);
        const Samples expected = Reference(Signal, h);
        // The comparison covers the first n - taps / 2 outputs, 39 of 40 for two taps; the rest of
        // `out` is left open.
        EXPECT_EQ(Samples(out.begin(), out.begin() + static_cast<long>(expected.size())), expected) << h.size();
    }
}

TEST(FirFilters, SymmetricStridedAndGainedKernelsAgreeWithThePlainOne) {
    const Samples h{2000, 7000, 12000, 7000, 2000};
    const int n = static_cast<int>(Signal.size()), taps = static_cast<int>(h.size());
    const Samples expected = Reference(Signal, h);
    const auto firstOutputs = [&](const Samples& out, int stride) {
        Samples taken;
        // For 38 outputs at a stride of 2 the last index is 74, within the 80 entries.
        for (std::size_t i = 0; i < expected.size(); ++i) taken.push_back(out[i * stride]);
        return taken;
    };

    Samples symmetric(Signal.size());
    Hw_FirSymmetric(Signal, h, n, taps, symmetric);
    EXPECT_EQ(firstOutputs(symmetric, 1), expected);

    // The signal interleaved with noise that a stride of 2 must skip, and coefficients spread out by 3.
    Samples interleaved, spread, strided(2 * Signal.size());
    for (const std::int16_t sample : Signal) interleaved.insert(interleaved.end(), {sample, 9999});
    for (const std::int16_t coefficient : h) spread.insert(spread.end(), {coefficient, -1, -1});
    Hw_FirStrided(interleaved, h, n, taps, strided, 2);
    EXPECT_EQ(firstOutputs(strided, 2), expected);

    Samples gained(2 * Signal.size());
    Hw_FirStridedGain(interleaved, spread, n, taps, gained, {.samples = 2, .coefficients = 3}, 3);
    EXPECT_EQ(firstOutputs(gained, 2), Reference(Signal, h, 3));
}

}  // namespace
