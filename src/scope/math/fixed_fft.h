// Fixed-point complex transforms of mixed radix 4 and 5, for the 2000-point plans of the zoom transform. Every stage
// divides its inputs by its radix before the butterfly, so a plan delivers its result divided by its length and cannot
// overflow. Pure computation.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

template <class Sample>
struct FixedComplex {
    Sample re = 0, im = 0;
};

// A plan as the fixed-point builds lay it out: its length, its direction, up to 32 (radix, remaining length) pairs
// that end at a remaining length of 1, and its twiddles w[k] = e^(-/+ 2 pi i k / length) in the sample format.
template <class Sample>
struct FixedFftPlan {
    static constexpr std::size_t FactorWords = 64;
    int nfft = 0;
    int inverse = 0;
    std::array<int, FactorWords> factors{};
    std::vector<FixedComplex<Sample>> twiddles;
};

using Q15Plan = FixedFftPlan<std::int16_t>;
using Q31Plan = FixedFftPlan<std::int32_t>;

// A plan of `nfft` points with these (radix, remaining length) pairs; each radix is 4 or 5. The twiddles are rounded to
// nearest with halves upward and clamped to the sample range.
Q15Plan Fft_MakeQ15Plan(int nfft, bool inverse, std::span<const int> factors);
Q31Plan Fft_MakeQ31Plan(int nfft, bool inverse, std::span<const int> factors);

// Transforms `in` into `out`, both of the plan's length.
void Fft_RunFixed(const Q15Plan& plan, std::span<const FixedComplex<std::int16_t>> in,
                  std::span<FixedComplex<std::int16_t>> out);
void Fft_RunFixed(const Q31Plan& plan, std::span<const FixedComplex<std::int32_t>> in,
                  std::span<FixedComplex<std::int32_t>> out);
