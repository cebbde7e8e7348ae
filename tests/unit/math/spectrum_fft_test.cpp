/*
 * Checks long Fourier transforms against results known in advance: an impulse, a pure tone and a
 * directly computed sum. It also checks which calls are refused and how window tables are looked
 * up. The transform tables are state shared by the whole process, so the fixture builds them
 * before each test, and the one test that frees them builds them again before it ends.
 */
#include "scope/math/spectrum_fft.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <random>
#include <vector>

#include "scope/math/fft_engine.h"

namespace {

class SpectrumFft : public testing::Test {
protected:
    // Runs once, ahead of the first SetUp, so the engine is started before any tables are made.
    static void SetUpTestSuite() { Fft_EngineStartup(); }
    void SetUp() override { Spec_InitFftPlans(); }
};

std::vector<FftBin> Tone(std::uint32_t n, std::uint32_t bin) {
    std::vector<FftBin> x(n);
    // The product starts from a double, so bin * k is never formed in 32-bit integers.
    for (std::uint32_t k = 0; k < n; ++k)
        x[k] = std::polar(1.0f, static_cast<float>(2 * std::numbers::pi * bin * k / n));
    return x;
}

TEST_F(SpectrumFft, LongTransformsOfAnImpulseAndOfAToneAreExact) {
    struct Case {
        std::uint32_t n;
        SpecTransform transform;
    };
    for (const Case& c : {Case{32768, Spec_Fft32768}, Case{65536, Spec_Fft65536}, Case{131072, Spec_Fft131072}}) {
        std::vector<FftBin> impulse(c.n), out(c.n);
        impulse[0] = 1;
        c.transform(impulse.data(), out.data());
        // 997 is odd and the lengths are powers of two, so the stride reaches even and odd bins
        // alike.
        for (std::uint32_t bin = 0; bin < c.n; bin += 997) {
            EXPECT_NEAR(out[bin].real(), 1, 1e-6) << c.n << " bin " << bin;
            EXPECT_NEAR(out[bin].imag(), 0, 1e-6) << c.n << " bin " << bin;
        }
        const auto tone = Tone(c.n, 5);
        c.transform(tone.data(), out.data());
        // All n unit samples add in phase in bin 5, so an unscaled transform gives n there.
        EXPECT_NEAR(std::abs(out[5]), c.n, c.n * 1e-5) << c.n;
        // Bin n - 5 stands for frequency -5, where the peak would land if the exponent had the
        // opposite sign.
        for (std::uint32_t bin : {0u, 4u, 6u, 1000u, c.n / 2, c.n - 5}) EXPECT_LT(std::abs(out[bin]), 0.5) << bin;
    }
}

// Each bin agrees with a sum over all points, taken in double precision, to what single precision holds.
TEST_F(SpectrumFft, TheLongestTransformIsTheDiscreteFourierTransform) {
    constexpr std::uint32_t N = 131072;
    std::mt19937 random(11);
    std::uniform_real_distribution<float> value(-1, 1);
    std::vector<FftBin> x(N), out(N);
    for (FftBin& point : x) point = {value(random), value(random)};
    Spec_Fft131072(x.data(), out.data());
    for (std::uint32_t bin : {0u, 1u, 3u, 16383u, 16384u, 40000u, 65536u, 131071u}) {
        std::complex<double> sum;
        // 131071 * 131071 does not fit in 32 bits, hence the 64-bit k. Taking the product modulo N
        // drops whole turns exactly and keeps the angle below one turn.
        for (std::uint32_t k = 0; k < N; ++k)
            sum += std::complex<double>(x[k]) *
                   std::polar(1.0, -2 * std::numbers::pi * double(bin * std::uint64_t{k} % N) / N);
        EXPECT_LT(std::abs(std::complex<double>(out[bin]) - sum), 0.05) << bin;  // |sum| is about 500
    }
}

TEST_F(SpectrumFft, TheCompositeRefusesMoreThanEightBlocksAndWorksNotWithoutItsTables) {
    // The 7s mark untouched output: a refused call must leave them in place.
    std::vector<FftBin> in(16384 * 9, 1), out(16384 * 9, 7);
    EXPECT_FALSE(Spec_FftComposite(16384 * 9, 16384, Spec_Fft16384, in.data(), out.data()));
    EXPECT_EQ(out.front(), FftBin(7));
    Spec_FreeFftPlans();
    // Two blocks are within the limit, so only the freed tables can cause this refusal.
    EXPECT_FALSE(Spec_FftComposite(32768, 16384, Spec_Fft16384, in.data(), out.data()));
    Spec_Fft32768(in.data(), out.data());
    EXPECT_EQ(out.front(), FftBin(7));
    EXPECT_EQ(Spec_GetWindowTable(WindowHanning, 4000), nullptr);
    // Made again, they work again.
    Spec_InitFftPlans();
    Spec_Fft32768(in.data(), out.data());
    // Bin 0 is the plain sum of 32768 ones.
    EXPECT_NEAR(out.front().real(), 32768, 0.1);
}

TEST_F(SpectrumFft, WindowTablesOfOddLengths) {
    EXPECT_EQ(Spec_GetWindowTable(WindowRectangular, 4000), nullptr);
    EXPECT_EQ(Spec_GetWindowTable(WindowFifth, 4000), nullptr);
    const std::int16_t* hanning = Spec_GetWindowTable(WindowHanning, 4000);
    ASSERT_NE(hanning, nullptr);
    EXPECT_EQ(hanning[0], 0);  // 2001 values: the half of the window up to its peak
    // A quarter of the way in, the window is 0.5 * (1 - cos(pi / 2)) = 0.5, or about 16384 on a
    // scale of 32767.
    EXPECT_NEAR(hanning[1000], 16384, 2);
    EXPECT_NEAR(hanning[2000], 32767, 1);
    // The longest odd length the view transforms; 100000 points have a stored window.
    EXPECT_NE(Spec_GetWindowTable(WindowBlackman, 99'000), nullptr);
    EXPECT_EQ(Spec_GetWindowTable(WindowHanning, 100'000), nullptr);
}

}  // namespace
