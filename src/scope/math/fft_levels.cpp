#include "scope/math/fft_levels.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "base/casts.h"
#include "scope/math/fixed_point.h"
#include "scope/math/spectrum_state.h"

namespace {

using Row = std::array<float, FftCorrectionRows>;

// Volts rms per transform unit and per volt a division, by size class x 5 + window.
constexpr Row FftLevelLinDc{2.4421097e-06f, 1.2210936e-06f,  2.2612157e-06f, 2.907281e-06f,  5.664118e-06f,
                            2.4416e-10f,    1.2208372e-10f,  2.2607408e-10f, 2.9066669e-10f, 5.662886e-10f,
                            2.4417055e-11f, 1.22089006e-11f, 2.2608384e-11f, 2.9067932e-11f, 5.6631366e-11f,
                            2.4417055e-12f, 1.22089e-12f,    2.2608384e-12f, 2.9067933e-12f, 5.6631366e-12f};
constexpr Row FftLevelLinMid{3.447099e-06f,  1.723606e-06f,  3.1917575e-06f, 4.103692e-06f,  7.995011e-06f,
                             3.4496145e-10f, 1.7248596e-10f, 3.1940875e-10f, 4.1066844e-10f, 8.000811e-10f,
                             3.451278e-11f,  1.7256918e-11f, 3.1956274e-11f, 4.108665e-11f,  8.004675e-11f,
                             3.4512781e-12f, 1.7256919e-12f, 3.1956274e-12f, 4.1086652e-12f, 8.004675e-12f};
constexpr Row FftLevelLinNyq{1.7235495e-06f, 8.61803e-07f,   1.5958788e-06f, 2.051846e-06f,  3.9975057e-06f,
                             1.7248072e-10f, 8.624298e-11f,  1.5970437e-10f, 2.0533422e-10f, 4.0004056e-10f,
                             1.725639e-11f,  8.628459e-12f,  1.5978137e-11f, 2.0543326e-11f, 4.0023374e-11f,
                             1.7256391e-12f, 8.6284593e-13f, 1.5978137e-12f, 2.0543326e-12f, 4.0023375e-12f};
// The same as log10 terms.
constexpr Row FftLevelDbDc{5.6122f,    5.9133f,    5.6457f,    5.5365f,    5.2469f,    9.612326f, 9.913342f,
                           9.645749f,  9.536605f,  9.246963f,  10.612307f, 10.913323f, 10.64573f, 10.536586f,
                           10.246943f, 11.612307f, 11.913323f, 11.64573f,  11.536586f, 11.246943f};
constexpr Row FftLevelDbMid{-10.925f,    -11.5272f,   -10.992f,    -10.7736f,   -10.1944f,   -18.92446f,  -19.526493f,
                            -18.991306f, -18.773018f, -18.193731f, -20.92404f,  -21.526073f, -20.990889f, -20.772598f,
                            -20.193312f, -22.92404f,  -23.526073f, -22.990889f, -22.772598f, -22.193312f};
constexpr Row FftLevelDbNyq{5.7636f,    6.0646f,   5.797f,     5.6879f,    5.3982f,    9.763259f,  10.064276f,
                            9.796683f,  9.687539f, 9.397896f,  10.76305f,  11.064067f, 10.796474f, 10.687329f,
                            10.397686f, 11.76305f, 12.064067f, 11.796474f, 11.687329f, 11.397686f};

constexpr std::array<float, 8> FftLog10Poly{-0.99697286f, 2.2478702f,  -2.4698007f, 1.9910052f,
                                            -1.0730164f,  0.36654758f, -0.0717687f, 0.006135635f};

// ---- The zoom path, ci 0..9.
constexpr int ZoomCorrections = 10;
constexpr int ZoomScaleIndices = 14;
constexpr std::array<std::array<std::int16_t, ZoomScaleIndices>, ZoomCorrections> FftZoomDbOffset{{
    {-15368, -14751, -14135, -13320, -12703, -12087, -11272, -10655, -10039, -9224, -8607, -7991, -7176, -6559},
    {-15368, -14752, -14135, -13320, -12704, -12087, -11272, -10656, -10039, -9224, -8608, -7991, -7176, -6560},
    {-15437, -14820, -14204, -13389, -12772, -12156, -11341, -10724, -10108, -9293, -8676, -8060, -7245, -6628},
    {-15213, -14597, -13980, -13165, -12549, -11932, -11117, -10501, -9884, -9069, -8453, -7836, -7021, -6405},
    {-14619, -14003, -13386, -12571, -11955, -11338, -10523, -9907, -9290, -8475, -7859, -7242, -6427, -5811},
    {-15486, -14870, -14253, -13438, -12822, -12205, -11390, -10774, -10157, -9342, -8726, -8109, -7294, -6678},
    {-15487, -14870, -14254, -13439, -12822, -12206, -11391, -10774, -10158, -9343, -8726, -8110, -7295, -6678},
    {-15556, -14939, -14323, -13508, -12891, -12275, -11460, -10843, -10227, -9412, -8795, -8179, -7364, -6747},
    {-15332, -14716, -14099, -13284, -12668, -12051, -11236, -10620, -10003, -9188, -8572, -7955, -7140, -6524},
    {-14739, -14122, -13505, -12691, -12074, -11457, -10643, -10026, -9409, -8595, -7978, -7361, -6547, -5930},
}};
constexpr std::array<std::int16_t, 19> FftZoomProbeDb{-6144, -5527, -4712, -4096, -3479, -2664, -2048, -1431, -616, 0,
                                                      616,   1431,  2048,  2664,  3479,  4096,  4712,  5527,  6144};
constexpr std::array<std::int16_t, ZoomScaleIndices> FftZoomVdivDbDc{-3380, -3072, -2763, -2356, -2048, -1739, -1332,
                                                                     -1024, -715,  -308,  0,     308,   715,   1024};
constexpr std::array<std::int16_t, 19> FftZoomProbeDbDc{-3072, -2763, -2356, -2048, -1739, -1332, -1024, -715, -308, 0,
                                                        308,   715,   1024,  1332,  1739,  2048,  2356,  2763, 3072};
constexpr std::array<std::int16_t, ZoomCorrections> FftZoomDbDcCal{4457, 4457, 4491, 4380, 4083,
                                                                   4516, 4516, 4551, 4439, 4142};
constexpr std::array<std::int32_t, 5> FftZoomDbScale{25, 50, 100, 250, 500};
constexpr std::array<std::int32_t, 18> FftLinScaleMant{12500, 5000, 2500, 1250, 500, 250, 125, 50,  25,
                                                       25,    5,    5,    5,    1,   1,   1,   819, 819};
constexpr std::array<int, 18> FftLinScaleShift{0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 2, 1, 2, 3, 14, 15};
constexpr std::array<std::uint32_t, ZoomCorrections> FftZoomLinDc{11910, 11911, 11023, 14171, 27582,
                                                                  10418, 10415, 9648,  12397, 24165};
constexpr std::array<std::uint32_t, ZoomCorrections> FftZoomLinMid{16826, 16813, 15565, 20010, 39028,
                                                                   14724, 14716, 13615, 17509, 17065};
constexpr int ZoomMidHalfScaled = 9;  // ci 9 is scaled by 2^27, not 2^28
constexpr std::array<float, ZoomCorrections> FftZoomDbDcF{4.3529f, 4.3529f, 4.3865f, 4.2774f, 3.9882f,
                                                          4.4111f, 4.4111f, 4.4444f, 4.3355f, 4.0456f};
constexpr std::array<float, ZoomCorrections> FftZoomDbMidF{-8.4058f, -8.4064f, -8.4734f, -8.2552f, -7.675f,
                                                           -8.5216f, -8.5222f, -8.5896f, -8.3712f, -7.7914f};

// Above 255 gives 255, below 0 gives 0, anything else its integer part.
std::uint16_t ClampCode(float value) {
    if (!(value >= 0)) return 0;
    return value > MaxCode ? MaxCode : static_cast<std::uint16_t>(value);
}
std::uint16_t LimitCode(std::int64_t value) {
    return static_cast<std::uint16_t>(std::clamp<std::int64_t>(value, 0, MaxCode));
}

float Power(FftBin bin) { return bin.real() * bin.real() + bin.imag() * bin.imag(); }

// The level of the DC or Nyquist bin, which hold a real part only; a bin of nothing has level 0, the 0 dB line.
std::uint16_t EdgeDbCode(float real, float voltsPerDiv, float correction, const FftLevelScale& level) {
    const float amplitude = std::fabs(real) * voltsPerDiv;
    const float log = amplitude == 0 ? 0.0f : 2 * (std::log10(amplitude) - correction);
    return ClampCode(ClampedAt(FftDbScale, level.scale) * log + static_cast<float>(level.position + CentreCode));
}

std::uint16_t EdgeLinearCode(float real, float factor, const FftLevelScale& level) {
    const float codes = ClampedAt(FftLinScale, level.scale) * std::fabs(real) * level.voltsPerDiv * factor;
    return ClampCode(codes + static_cast<float>(level.position + CentreCode) + 0.5f);
}

// The middle bins are k = 1..m; the edge bin is converted only when the whole spectrum is asked for.
std::uint32_t MiddleCount(std::size_t bins, std::uint32_t count) { return count >= bins ? count - 1 : count; }

// log10 by the exponent and a polynomial of the mantissa; without a call or a branch, for the loops over every bin.
[[gnu::always_inline]] inline float FastLog10(float y) {
    constexpr float Log10Of2 = 0.30103f;
    const auto bits = std::bit_cast<std::uint32_t>(y);
    const int exponent = static_cast<int>((bits >> 23) & 0xFF) - 127;
    const float mantissa = std::bit_cast<float>((bits & 0x007FFFFFu) | 0x3F800000u);
    // Horner's rule from the highest power down, written out so that the loop around it stays one basic block.
    static_assert(FftLog10Poly.size() == 8);
    const auto& c = FftLog10Poly;
    const float poly =
        ((((((c[7] * mantissa + c[6]) * mantissa + c[5]) * mantissa + c[4]) * mantissa + c[3]) * mantissa + c[2]) *
             mantissa +
         c[1]) *
            mantissa +
        c[0];
    return Log10Of2 * static_cast<float>(exponent) + poly;
}

}  // namespace

int Fft_CorrectionIndex(const FftObject& object, int window) {
    return object.sizeClass * FftWindowKinds + std::clamp(window, 0, FftWindowKinds - 1);
}

float Fft_FastLog10(float y) { return FastLog10(y); }

void Fft_LevelDbMain(std::span<const FftBin> bins, std::span<std::uint16_t> out, std::uint32_t count,
                     const FftLevelScale& level, int correction) {
    if (bins.empty() || out.empty()) return;
    const int ci = std::clamp(correction, 0, FftCorrectionRows - 1);
    const float scale = ClampedAt(FftDbScale, level.scale);
    const float powerFactor = level.voltsPerDiv * level.voltsPerDiv;
    const int pos = level.position + CentreCode;
    out[0] = EdgeDbCode(bins[0].real(), level.voltsPerDiv, FftLevelDbDc[ci], level);
    const std::uint32_t m = std::min<std::uint32_t>(MiddleCount(bins.size(), count),
                                                    static_cast<std::uint32_t>(std::min(bins.size(), out.size())) - 1);
    const float mid = FftLevelDbMid[ci];
    // A level is within a few ten thousand codes of the line, so that it and the position, limited well beyond the
    // screen, add up in 32 bits to the same code as in any width.
    constexpr int PositionLimit = 1 << 20;
    const int limitedPos = std::clamp(pos, -PositionLimit, PositionLimit);
    const FftBin* bin = bins.data();
    std::uint16_t* codes = out.data();
    const auto convert = [&](std::uint32_t k) {
        const float y = Power(bin[k]) * powerFactor;
        const int code = static_cast<int>(scale * (FastLog10(y) + mid)) + limitedPos;
        // A bin of no power has no logarithm: it lies at the bottom.
        codes[k] = y > 0 ? static_cast<std::uint16_t>(std::clamp(code, 0, MaxCode)) : std::uint16_t{0};
    };
    // Four bins a step, as the vector unit converts them; every caller's m is a multiple of four, and the points of a
    // shorter last step are done one by one.
    constexpr std::uint32_t Step = 4;
    const std::uint32_t stepped = m / Step * Step;
    for (std::uint32_t k = 1; k <= stepped; k += Step)
        for (std::uint32_t lane = 0; lane < Step; ++lane) convert(k + lane);
    for (std::uint32_t k = stepped + 1; k <= m; ++k) convert(k);
    if (count >= bins.size() && out.size() >= bins.size())
        out[bins.size() - 1] = EdgeDbCode(bins.back().real(), level.voltsPerDiv, FftLevelDbNyq[ci], level);
}

void Fft_LevelLinearMain(std::span<const FftBin> bins, std::span<std::uint16_t> out, std::uint32_t count,
                         const FftLevelScale& level, int correction) {
    if (bins.empty() || out.empty()) return;
    const int ci = std::clamp(correction, 0, FftCorrectionRows - 1);
    const int pos = level.position + CentreCode;
    out[0] = EdgeLinearCode(bins[0].real(), FftLevelLinDc[ci], level);
    const std::uint32_t m = std::min<std::uint32_t>(MiddleCount(bins.size(), count),
                                                    static_cast<std::uint32_t>(std::min(bins.size(), out.size())) - 1);
    const float factor = FftLevelLinMid[ci] * level.voltsPerDiv * ClampedAt(FftLinScale, level.scale);
    for (std::uint32_t k = 1; k <= m; ++k)
        out[k] = LimitCode(SaturateCast<std::int32_t>(std::sqrt(Power(bins[k])) * factor) + pos);
    if (count >= bins.size() && out.size() >= bins.size())
        out[bins.size() - 1] = EdgeLinearCode(bins.back().real(), FftLevelLinNyq[ci], level);
}

void Fft_LevelDbMathMain(std::span<const FftBin> bins, std::span<std::uint16_t> out, std::uint32_t count,
                         const FftLevelScale& level, int correction) {
    count = std::min<std::uint32_t>(count, static_cast<std::uint32_t>(std::min(bins.size(), out.size())));
    if (count == 0) return;
    const int ci = std::clamp(correction, 0, FftCorrectionRows - 1);
    const float scale = ClampedAt(FftDbScale, level.scale);
    const auto pos = static_cast<float>(level.position + CentreCode);
    out[0] = EdgeDbCode(bins[0].real(), level.voltsPerDiv, FftLevelDbDc[ci], level);
    if (count < 2) return;
    out[count - 1] = EdgeDbCode(bins[count - 1].real(), level.voltsPerDiv, FftLevelDbNyq[ci], level);
    for (std::uint32_t k = 1; k + 1 < count; ++k) {
        // No power has level 0, which the window's correction still lifts or lowers.
        const float y = level.voltsPerDiv * level.voltsPerDiv * Power(bins[k]);
        const float log = y > 0 ? std::log10(y) : 0.0f;
        out[k] = ClampCode(scale * (log + FftLevelDbMid[ci]) + pos);
    }
}

void Fft_LevelDbZoom(std::span<const Q31Pair> bins, std::span<std::uint16_t> out, std::int32_t start,
                     const ZoomLevelScale& level, int correction) {
    const int ci = std::clamp(correction, 0, ZoomCorrections - 1);
    const int vd = std::clamp(level.verticalIndex, 0, ZoomScaleIndices - 1);
    const int pr = std::clamp(level.probeIndex, 0, 18);
    const std::int32_t scale = ClampedAt(FftZoomDbScale, level.scale);
    const auto code = [&](std::int32_t t) {
        return LimitCode(((((t * scale) >> 10) + 1) >> 1) + level.position + CentreCode);
    };
    const auto d = static_cast<std::int16_t>(FftZoomDbOffset[ci][vd] + FftZoomProbeDb[pr]);
    const std::size_t n = std::min(bins.size(), out.size());
    std::size_t k = 0;
    if (start == 0 && n > 0) {
        const auto r0 = static_cast<std::uint64_t>(std::abs(std::int64_t{bins[0].re}));
        const std::int32_t g = Math_Log10Q10(r0);  // 0 for a zero bin
        const auto t =
            static_cast<std::int16_t>(2 * (g + FftZoomVdivDbDc[vd] + FftZoomProbeDbDc[pr] - FftZoomDbDcCal[ci]));
        out[0] = code(t);
        k = 1;
    }
    for (; k < n; ++k) {
        const std::int64_t re = bins[k].re, im = bins[k].im;
        const auto power = static_cast<std::uint64_t>(re * re) + static_cast<std::uint64_t>(im * im);
        out[k] = code(static_cast<std::int16_t>(Math_Log10Q10(power) + d));
    }
}

namespace {

// Plus and minus: 2 mV .. 1 kV a division, the first eight as fractions of 2^15.
constexpr std::array<FftVoltsPair, 18> AddSubVolts{{{65, 15},
                                                    {163, 15},
                                                    {327, 15},
                                                    {655, 15},
                                                    {1638, 15},
                                                    {3276, 15},
                                                    {6553, 15},
                                                    {16384, 15},
                                                    {1, 0},
                                                    {2, 0},
                                                    {5, 0},
                                                    {10, 0},
                                                    {20, 0},
                                                    {50, 0},
                                                    {100, 0},
                                                    {200, 0},
                                                    {500, 0},
                                                    {1000, 0}}};
// Multiply and divide: 2 pV .. 0.5 V a division, three rows a decade.
constexpr std::array<std::int32_t, 35> MulDivMantissas{36029, 45036, 45036, 45036, 56295, 56295, 56295, 35184, 35184,
                                                       35184, 43980, 43980, 43980, 54976, 54976, 54976, 34360, 34360,
                                                       34360, 42950, 42950, 42950, 53687, 53687, 53687, 33554, 33554,
                                                       33554, 41943, 41943, 41943, 52429, 52429, 52429, 32768};
constexpr std::array<int, 35> MulDivShifts{54, 53, 52, 51, 50, 49, 48, 46, 45, 44, 43, 42, 41, 40, 39, 38, 36, 35,
                                           34, 33, 32, 31, 30, 29, 28, 26, 25, 24, 23, 22, 21, 20, 19, 18, 16};

// A value of the list as a mantissa of 2^15 .. 2^16 - 1 over a power of two.
FftVoltsPair PairOf(float volts) {
    int exponent = 0;
    const float fraction = std::frexp(volts, &exponent);  // volts = fraction x 2^exponent, fraction in [0.5, 1)
    constexpr int MantissaBits = 16;
    const auto mantissa = static_cast<std::int32_t>(std::lround(std::ldexp(fraction, MantissaBits)));
    return {std::min(mantissa, std::int32_t{(1 << MantissaBits) - 1}), MantissaBits - exponent};
}

}  // namespace

std::optional<FftVoltsPair> Fft_EditFunctionVolts(bool multiplyDivide, int row) {
    if (row < 0) return std::nullopt;
    const auto at = static_cast<std::size_t>(row);
    if (!multiplyDivide) return at < AddSubVolts.size() ? std::optional(AddSubVolts[at]) : std::nullopt;
    if (at < MulDivMantissas.size()) return FftVoltsPair{MulDivMantissas[at], MulDivShifts[at]};
    if (at < FftFuncVoltsMulDiv.size()) return PairOf(FftFuncVoltsMulDiv[at]);
    return std::nullopt;
}

void Fft_LevelLinearZoom(std::span<const Q31Pair> bins, std::span<std::uint16_t> out, std::int32_t start,
                         const ZoomLevelScale& level, int correction) {
    const int ci = std::clamp(correction, 0, ZoomCorrections - 1);
    const std::int64_t mant = ClampedAt(FftLinScaleMant, level.scale);
    const int shift = ClampedAt(FftLinScaleShift, level.scale);
    const std::int64_t pos = level.position + CentreCode;
    const std::int64_t h = level.voltsMantissa;
    const int g = level.voltsShift;
    const std::size_t n = std::min(bins.size(), out.size());
    std::size_t k = 0;
    if (start == 0 && n > 0) {
        const std::int64_t r0 = std::abs(std::int64_t{bins[0].re});
        const std::int64_t a = (r0 * h * FftZoomLinDc[ci]) >> 16;
        out[0] = r0 ? LimitCode(RoundShift(a * mant, shift + g + 12) + pos) : LimitCode(pos);
        k = 1;
    }
    const std::int64_t gain = h * FftZoomLinMid[ci];
    const int depth = shift + g + 28 - (ci == ZoomMidHalfScaled ? 1 : 0);
    for (; k < n; ++k) {
        const std::int64_t re = bins[k].re, im = bins[k].im;
        const auto power = static_cast<std::uint64_t>(re * re) + static_cast<std::uint64_t>(im * im);
        if (!power) {
            out[k] = LimitCode(pos);
            continue;
        }
        int drop = 32;
        for (int candidate : {0, 8, 16, 24})
            if (power < (std::uint64_t{1} << (32 + candidate))) {
                drop = candidate;
                break;
            }
        const std::int64_t root = Math_SqrtQ16(static_cast<std::uint32_t>(power >> drop));
        const std::int64_t b = (root * gain) >> 16;
        out[k] = LimitCode(RoundShift(b * mant, depth - drop / 2) + pos);
    }
}

void Fft_LevelDbMathZoom(std::span<const Q31Pair> bins, std::span<std::uint16_t> out, std::int32_t start,
                         const ZoomLevelScale& level, int correction) {
    const int ci = std::clamp(correction, 0, ZoomCorrections - 1);
    const float scale = ClampedAt(FftDbScale, level.scale);
    const auto pos = static_cast<float>(level.position + CentreCode);
    const float v = level.voltsPerDiv;
    const std::size_t n = std::min(bins.size(), out.size());
    std::size_t k = 0;
    if (start == 0 && n > 0) {
        const float amplitude = std::fabs(static_cast<float>(bins[0].re)) * v;
        const float log = amplitude > 0 ? 2 * (std::log10(amplitude) - FftZoomDbDcF[ci]) : 0.0f;
        out[0] = ClampCode(scale * log + pos);
        k = 1;
    }
    for (; k < n; ++k) {
        const auto re = static_cast<float>(bins[k].re), im = static_cast<float>(bins[k].im);
        const float y = v * v * (re * re + im * im);
        const float log = y > 0 ? std::log10(y) : 0.0f;
        out[k] = ClampCode(pos + scale * (log + FftZoomDbMidF[ci]));
    }
}

void Fft_PowerSpectrum(std::span<float> out, std::span<const FftBin> bins) {
    const std::size_t n = std::min(out.size(), bins.size());
    // Four at a time, then the rest one at a time.
    constexpr std::size_t Step = 4;
    const std::size_t stepped = n / Step * Step;
    for (std::size_t k = 0; k < stepped; k += Step)
        for (std::size_t lane = 0; lane < Step; ++lane) out[k + lane] = Power(bins[k + lane]);
    for (std::size_t k = stepped; k < n; ++k) out[k] = Power(bins[k]);
}

void Fft_PowerOfOutput(std::span<const FftBin> bins, std::span<float> out) {
    Fft_PowerSpectrum(out, bins);
    if (!out.empty() && !bins.empty()) out[0] = bins[0].real() * bins[0].real();
}

void Fft_PowerOfSpectrumTrace(const SpectrumState* state, std::span<const FftBin> bins, std::span<float> out,
                              std::int32_t count) {
    // The converters serve the first state, whose band zoom is entry 0 of the list.
    if (!state || count <= 0 || state->instance >= FftBandZoomList.size()) return;
    const FftBandZoom* zoom = FftBandZoomList[state->instance];
    if (state->instance != 0 || !zoom || !zoom->object) return;
    // The sweep's new bins lie where their points do: from the first evaluated point on, after those produced.
    const auto first = static_cast<std::size_t>(std::max(state->startIndex + state->sweepPoints, 0));
    if (first >= out.size() || first >= bins.size()) return;
    const std::size_t n = std::min({static_cast<std::size_t>(count), bins.size() - first, out.size() - first});
    Fft_PowerSpectrum(out.subspan(first, n), bins.subspan(first, n));
    if (state->start <= 0 && n) out[first] = bins[first].real() * bins[first].real();
}

int Fft_AmplitudeAtBin(const FftObject& object, float voltsPerDiv, int window, std::uint32_t bin, float& out) {
    const int ci = std::clamp(Fft_CorrectionIndex(object, window), 0, FftCorrectionRows - 1);
    const std::uint32_t nyquist = object.points / 2;
    out = 0;
    if (bin > nyquist || !object.output) return 1;
    const FftBin value = object.output[bin];
    if (bin == 0)
        out = std::fabs(value.real()) * voltsPerDiv * FftLevelLinDc[ci];
    else if (bin == nyquist)
        out = std::fabs(value.real()) * voltsPerDiv * FftLevelLinNyq[ci];
    else
        out = std::sqrt(Power(value)) * voltsPerDiv * FftLevelLinMid[ci];
    return 0;
}

int Fft_AmplitudeDbAtBin(const FftObject& object, float voltsPerDiv, int window, std::uint32_t bin, float& out) {
    constexpr float Floor = -150;
    const int ci = std::clamp(Fft_CorrectionIndex(object, window), 0, FftCorrectionRows - 1);
    const std::uint32_t nyquist = object.points / 2;
    out = 0;
    if (bin > nyquist || !object.output) return 1;
    const FftBin value = object.output[bin];
    if (bin == 0 || bin == nyquist) {
        const float amplitude = std::fabs(value.real()) * voltsPerDiv;
        out = amplitude == 0 ? Floor : 20 * (std::log10(amplitude) - (bin == 0 ? FftLevelDbDc[ci] : FftLevelDbNyq[ci]));
        return 0;
    }
    const float y = Power(value) * voltsPerDiv * voltsPerDiv;
    out = y == 0 ? Floor : 10 * (std::log10(y) + FftLevelDbMid[ci]);
    return 0;
}

std::array<float, 2> Fft_LevelScaleFactors(int window, std::uint32_t m, std::uint32_t l) {
    const float x = (static_cast<float>(m) / 16384) * (static_cast<float>(l) / 10000) *
                    Fft_GetWindowGain(static_cast<std::uint32_t>(window));
    return {static_cast<float>(double{x} * 6.710104e13), static_cast<float>(double{x} * 9.4986786e13)};
}
