#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <random>
#include <vector>

#include "scope/math/fft_engine.h"
#include "scope/math/spectrum_fft.h"

namespace {

class BandZoom : public testing::Test {
protected:
    // The band zoom's transforms are made when the spectrum view starts it.
    static void SetUpTestSuite() {
        Fft_EngineStartup();
        Spec_InitFftPlans();
    }
    void SetUp() override { zoom_ = Fft_CreateBandZoom(BandZoomMaxInput, BandZoomMaxConvolution, 1000, false); }
    void TearDown() override { Fft_FreeBandZoom(zoom_); }
    FftBandZoom* zoom_ = nullptr;
};

TEST_F(BandZoom, PlansTheShortestConvolution) {
    ASSERT_NE(zoom_, nullptr);
    struct Case {
        std::int32_t l, k;
        int result;
        std::uint32_t m;
    };
    for (const Case& c :
         {Case{1000, 1000, 0, 2000}, Case{1000, 1001, 0, 2000}, Case{1001, 1001, 0, 16384},
          Case{100'000, 1000, 0, 131072}, Case{100'001, 1, 1, 0}, Case{100'000, 31'074, 1, 0}, Case{0, 10, 1, 0}}) {
        EXPECT_EQ(Fft_BandZoomPlan(*zoom_, c.l, c.k), c.result) << c.l << ", " << c.k;
        EXPECT_EQ(zoom_->forwardFn != nullptr, c.result == 0) << c.l << ", " << c.k;
        if (c.result == 0) {
            EXPECT_EQ(zoom_->convLength, static_cast<std::int32_t>(c.m)) << c.l << ", " << c.k;
        }
    }
    // A refused plan leaves the zoom without a transform, and its blocks compute nothing.
    std::vector<float> x(BandZoomMaxInput, 1);  // a block reads the input length of the last plan
    std::vector<FftBin> out(BandZoomMaxConvolution);
    zoom_->flags = BandZoomLayout | BandZoomStart | BandZoomStep;
    EXPECT_EQ(Fft_BandZoomBlock(*zoom_, x.data(), out.data(), 0, 0.01f, 1000), 0);
}

// With A = 0, W = 2 pi / L and K = L the zoom is M times the ordinary DFT; the longer inputs convolve through the
// transforms joined from shorter ones.
TEST_F(BandZoom, FullBandIsTheDiscreteFourierTransform) {
    std::vector<FftBin> out(BandZoomMaxConvolution);
    for (const std::int32_t l : {1000, 12'000, 30'000}) {
        std::mt19937 random(7);
        std::uniform_real_distribution<float> value(-1, 1);
        std::vector<float> x(static_cast<std::size_t>(l));
        for (float& sample : x) sample = value(random);
        ASSERT_EQ(Fft_BandZoomPlan(*zoom_, l, l), 0);
        zoom_->flags = BandZoomLayout | BandZoomStart | BandZoomStep;
        const float w = static_cast<float>(2 * std::numbers::pi / l);
        ASSERT_EQ(Fft_BandZoomBlock(*zoom_, x.data(), out.data(), 0, w, l), l);
        const double m = zoom_->convLength;
        for (int k : {0, 1, 37, 250, 499, 731, 999}) {
            std::complex<double> sum;
            for (int n = 0; n < l; ++n) sum += double{x[n]} * std::polar(1.0, -2 * std::numbers::pi * k * n / l);
            // The chirp's phases are single precision: their error grows with the square of the input length.
            const double tolerance = 0.02 + 0.03 * std::abs(sum);
            EXPECT_NEAR(out[k].real() / m, sum.real(), tolerance) << l << " points, bin " << k;
            EXPECT_NEAR(out[k].imag() / m, sum.imag(), tolerance) << l << " points, bin " << k;
        }
    }

    constexpr std::int32_t L = 1000;
    std::vector<float> x(L);
    const float w = static_cast<float>(2 * std::numbers::pi / L);
    ASSERT_EQ(Fft_BandZoomPlan(*zoom_, L, L), 0);
    const double m = zoom_->convLength;

    // A band that starts above DC: a tone on the grid reads its full amplitude there, and only there.
    for (int n = 0; n < L; ++n) x[n] = static_cast<float>(std::cos(2 * std::numbers::pi * 123.5 * n / L));
    zoom_->flags = BandZoomLayout | BandZoomStart | BandZoomStep;
    const float a = static_cast<float>(2 * std::numbers::pi * 100 / L);
    ASSERT_EQ(Fft_BandZoomBlock(*zoom_, x.data(), out.data(), a, w / 2, 100), 100);
    EXPECT_NEAR(std::abs(out[47]) / m, L / 2.0, 1);  // 100 + 47 / 2 = 123.5
    EXPECT_LT(std::abs(out[20]) / m, L / 20.0);
}

TEST(BandZoomHelpers, SwapScaleAndMultiplyEveryElement) {
    // Five elements: a step of four and one left over.
    std::vector<FftBin> a{{1, 2}, {3, -4}, {-5, 6}, {7, 8}, {0.5f, -0.25f}};
    const std::vector<FftBin> b{{2, 0}, {0, 1}, {1, 1}, {-1, 0}, {4, 2}};
    const std::vector<float> x{2, -1, 0.5f, 0, 3};
    std::vector<FftBin> out(a.size());
    Fft_ComplexMultiplySwapped(out.data(), a.data(), b.data(), 5);
    for (std::size_t i = 0; i < a.size(); ++i) EXPECT_EQ(out[i], FftBin(a[i].imag(), a[i].real()) * b[i]) << i;
    Fft_ScaleComplexByReal(out.data(), a.data(), x.data(), 5);
    for (std::size_t i = 0; i < a.size(); ++i) EXPECT_EQ(out[i], a[i] * x[i]) << i;
    std::vector<FftBin> swapped = a;
    Fft_SwapComplex(swapped.data(), 5);
    for (std::size_t i = 0; i < a.size(); ++i) EXPECT_EQ(swapped[i], FftBin(a[i].imag(), a[i].real())) << i;
}

}  // namespace
