/*
 * Computes forward complex transforms of 2000 to 131072 points and lends out one shared window
 * table. Spec_InitFftPlans must run first, since the two kiss_fft plans, the twiddle table and the
 * window table are file-wide state that the transforms and Spec_GetWindowTable read. Lengths of
 * 2000 and 16384 run straight through kiss_fft, while the longer ones split their input into
 * 16384-point transforms and join the results with twiddles. Spec_ForwardTransformOf picks the
 * function by length.
 */
#include "scope/math/spectrum_fft.h"

#include <kissfft/kiss_fft.h>

#include <array>
#include <cmath>
#include <numbers>
#include <vector>

#include "scope/math/fft_tone.h"
#include "scope/math/spectrum_process.h"

namespace {

constexpr std::uint32_t ShortLength = 2000;
constexpr std::uint32_t SubLength = 16384;
constexpr std::uint32_t LongestLength = 131072;
// The longest length needs 131072 / 16384 = 8 sub-transforms.
constexpr std::uint32_t MostSubTransforms = 8;
// The first quarter of the unit circle of the longest transform; the rest follows by symmetry.
constexpr std::uint32_t TwiddleEntries = LongestLength / 4;

// The window table of the lengths without a stored window: the longest odd length the sampling plan takes.
constexpr std::uint32_t SpecWindowCapacity = 99'000;

kiss_fft_cfg SpecFftPlan2000 = nullptr;
kiss_fft_cfg SpecFftPlan16384 = nullptr;
std::vector<FftBin> TwiddlePairs;
TwiddleRecord SpecTwiddleTable{};
FftWindowTable* SpecWindowTable = nullptr;

bool HasTwiddles() { return SpecTwiddleTable.pairs != nullptr; }

// The record is filled in last, so HasTwiddles turns true only once every entry is computed. A
// failed allocation leaves it empty.
void MakeTwiddles() {
    try {
        TwiddlePairs.resize(TwiddleEntries);
    } catch (const std::bad_alloc&) {
        return;
    }
    for (std::uint32_t k = 0; k < TwiddleEntries; ++k) {
        const double angle = 2 * std::numbers::pi * k / LongestLength;
        // The negative sine gives the forward direction, matching the plans, which are made with
        // the inverse flag at 0.
        TwiddlePairs[k] = {static_cast<float>(std::cos(angle)), static_cast<float>(-std::sin(angle))};
    }
    SpecTwiddleTable = {
        .quarterWave = true, .disabled = false, .entries = TwiddleEntries, .pairs = TwiddlePairs.data()};
}

void Run(kiss_fft_cfg plan, const FftBin* in, FftBin* out) {
    if (plan) kiss_fft(plan, reinterpret_cast<const kiss_fft_cpx*>(in), reinterpret_cast<kiss_fft_cpx*>(out));
}

}  // namespace

void Spec_InitFftPlans() {
    if (!SpecWindowTable) SpecWindowTable = Fft_CreateWindowTable(SpecWindowCapacity, true);
    if (!HasTwiddles()) MakeTwiddles();
    if (!SpecFftPlan2000) SpecFftPlan2000 = kiss_fft_alloc(ShortLength, 0, nullptr, nullptr);
    if (!SpecFftPlan16384) SpecFftPlan16384 = kiss_fft_alloc(SubLength, 0, nullptr, nullptr);
}

// The values go before the table that points to them, and everything is reset to null or empty
// because Spec_InitFftPlans makes only what it finds missing.
void Spec_FreeFftPlans() {
    Spec_ForgetBandZoomPlan();
    kiss_fft_free(SpecFftPlan2000);
    kiss_fft_free(SpecFftPlan16384);
    if (SpecWindowTable) delete[] SpecWindowTable->values;
    delete[] SpecWindowTable;
    SpecWindowTable = nullptr;
    SpecFftPlan2000 = SpecFftPlan16384 = nullptr;
    TwiddlePairs = {};
    SpecTwiddleTable = {};
}

void Spec_Fft2000(const FftBin* in, FftBin* out) { Run(SpecFftPlan2000, in, out); }
void Spec_Fft16384(const FftBin* in, FftBin* out) { Run(SpecFftPlan16384, in, out); }
void Spec_Fft32768(const FftBin* in, FftBin* out) { Spec_FftComposite(32768, SubLength, Spec_Fft16384, in, out); }
void Spec_Fft65536(const FftBin* in, FftBin* out) { Spec_FftComposite(65536, SubLength, Spec_Fft16384, in, out); }
void Spec_Fft131072(const FftBin* in, FftBin* out) { Spec_FftComposite(131072, SubLength, Spec_Fft16384, in, out); }

// Here n must be a whole multiple of m and divide the 131072-point circle; 32768, 65536 and 131072
// give p = 2, 4 and 8. The input is copied to scratch before any output is written, so in and out
// may be the same buffer outside the scratch area.
bool Spec_FftComposite(std::uint32_t n, std::uint32_t m, SpecTransform sub, const FftBin* in, FftBin* out) {
    if (!HasTwiddles() || m == 0) return false;
    const std::uint32_t p = n / m;
    if (p > MostSubTransforms) return false;
    std::uint32_t request = 2 * n * sizeof(FftBin);
    auto* scratch = static_cast<FftBin*>(Fft_LendScratch(request));
    if (!scratch) return false;
    FftBin* blocks = scratch;       // block k: every p-th input value from k on
    FftBin* partial = scratch + n;  // partial transform k at k x m
    for (std::uint32_t k = 0; k < p; ++k)
        for (std::uint32_t j = 0; j < m; ++j) blocks[k * m + j] = in[j * p + k];
    for (std::uint32_t k = 0; k < p; ++k) sub(blocks + k * m, partial + k * m);
    const std::uint32_t circle = SpecTwiddleTable.quarterWave ? SpecTwiddleTable.entries * 4 : SpecTwiddleTable.entries;
    // Table entries per n-point twiddle: 131072 / 32768 = 4.
    const std::uint32_t step = circle / n;
    for (std::uint32_t bin = 0; bin < n; ++bin) {
        // Partial transforms repeat every m bins, so with m = 16384 bin 20000 reads entry 3616 of
        // each one. Partial 0 has a twiddle of 1, so the loop below starts at k = 1.
        const std::uint32_t r = bin % m;
        float re = partial[r].real(), im = partial[r].imag();
        for (std::uint32_t k = 1; k < p; ++k) {
            FftBin w{};
            Fft_GetTwiddle(SpecTwiddleTable, bin * k * step, w);
            const FftBin y = partial[k * m + r];
            re += y.real() * w.real() - y.imag() * w.imag();
            im += y.real() * w.imag() + y.imag() * w.real();
        }
        out[bin] = {re, im};
    }
    return true;
}

SpecTransform Spec_ForwardTransformOf(std::uint32_t n) {
    struct Length {
        std::uint32_t points;
        SpecTransform transform;
    };
    static constexpr std::array<Length, 5> Lengths{{{ShortLength, Spec_Fft2000},
                                                    {SubLength, Spec_Fft16384},
                                                    {32768, Spec_Fft32768},
                                                    {65536, Spec_Fft65536},
                                                    {LongestLength, Spec_Fft131072}}};
    for (const Length& length : Lengths)
        if (length.points == n) return length.transform;
    return nullptr;
}

// The pointer leads into the one shared table, so it is good only until the table is filled for
// another window or length, or freed.
const std::int16_t* Spec_GetWindowTable(std::uint32_t window, std::uint32_t n) {
    if (window == WindowRectangular || !SpecWindowTable) return nullptr;
    if (Fft_FillWindowTable(SpecWindowTable, window, n) != 0) return nullptr;
    return SpecWindowTable->values;
}
