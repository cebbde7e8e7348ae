// The window before the transform and the dB step after it run a vector of values a step. Here both are held against
// plain loops written from their definitions, value for value, on random records and random bins.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "scope/math/fft_engine.h"
#include "scope/math/fft_levels.h"

namespace {

// log10 by the exponent and the polynomial of the mantissa, the coefficients taken from the highest power down.
float PlainLog10(float y) {
    constexpr std::array<float, 8> Poly{-0.99697286f, 2.2478702f,  -2.4698007f, 1.9910052f,
                                        -1.0730164f,  0.36654758f, -0.0717687f, 0.006135635f};
    const auto bits = std::bit_cast<std::uint32_t>(y);
    const int exponent = static_cast<int>((bits >> 23) & 0xFF) - 127;
    const float mantissa = std::bit_cast<float>((bits & 0x007FFFFFu) | 0x3F800000u);
    float poly = Poly[7];
    for (int power = 6; power >= 0; --power) poly = poly * mantissa + Poly[static_cast<std::size_t>(power)];
    return 0.30103f * static_cast<float>(exponent) + poly;
}

TEST(FftSteps, TabledWindowAgreesWithThePlainLoop) {
    std::mt19937 random(3);
    for (const std::uint32_t n : {1u, 2u, 7u, 1000u, 10'001u, 100'000u}) {
        std::vector<std::int16_t> table(n / 2 + 1);
        for (auto& coefficient : table) coefficient = static_cast<std::int16_t>(random() % 32768);
        std::vector<Code> samples(n);
        for (Code& sample : samples) sample = static_cast<Code>(static_cast<int>(random() % 600) - 150);
        const int offset = static_cast<int>(random() % 200) - 100;
        std::vector<float> windowed(n);
        Fft_WindowTableFloat(samples.data(), table.data(), windowed.data(), n, offset);
        for (std::uint32_t k = 0; k < n; ++k) {
            const int coefficient = k <= n / 2 ? table[k] : table[n - k];
            ASSERT_EQ(windowed[k], static_cast<float>(coefficient * (samples[k] - (offset + CentreCode)))) << n << k;
        }
    }
}

TEST(FftSteps, DbCodesAgreeWithThePlainLoop) {
    std::mt19937 random(5);
    std::uniform_real_distribution<float> exponent(-45, 40);
    constexpr std::uint32_t Bins = 4097;
    std::vector<FftBin> bins(Bins);
    for (FftBin& bin : bins) {
        const auto part = [&] { return (random() % 2 ? -1.0f : 1.0f) * std::pow(10.0f, exponent(random)); };
        bin = {part(), part()};
    }
    // Bins of nothing, of no power after rounding, and beyond any power.
    bins[3] = {0, 0};
    bins[4] = {1e-30f, 0};
    bins[5] = {std::numeric_limits<float>::infinity(), 0};
    bins[6] = {std::numeric_limits<float>::quiet_NaN(), 1};
    bins[7] = {3e38f, 3e38f};
    for (const int position : {0, -100, 90, 5'000'000, -5'000'000}) {
        for (const int scale : {0, 2, 4}) {
            const FftLevelScale level{.voltsPerDiv = 0.37f, .scale = scale, .position = position};
            std::vector<std::uint16_t> codes(Bins);
            Fft_LevelDbMain(bins, codes, Bins, level, 8);  // a correction of -18.773018
            const float factor = level.voltsPerDiv * level.voltsPerDiv;
            for (std::uint32_t k = 1; k + 1 < Bins; ++k) {
                const float y = (bins[k].real() * bins[k].real() + bins[k].imag() * bins[k].imag()) * factor;
                const std::int64_t code = y > 0
                                              ? static_cast<std::int64_t>(FftDbScale[static_cast<std::size_t>(scale)] *
                                                                          (PlainLog10(y) + -18.773018f)) +
                                                    position + CentreCode
                                              : 0;
                ASSERT_EQ(codes[k], std::clamp<std::int64_t>(code, 0, MaxCode)) << k << " " << position;
            }
        }
    }
}

}  // namespace
