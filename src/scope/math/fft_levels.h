// From transform bins to what the screen shows or a measurement reads: screen codes of the FFT trace in dB or volts
// rms, power values, the amplitude at one bin.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "scope/math/fft_engine.h"

// Codes per unit of log10 power, by dB scale index (20, 10, 5, 2 and 1 dB a division).
inline constexpr std::array<float, 5> FftDbScale{12.5f, 25, 50, 125, 250};
inline constexpr std::array<float, 5> FftDbPerDivision{20, 10, 5, 2, 1};
// Volts a division of the linear scale (also the plus/minus scale of dual math).
inline constexpr std::array<float, 18> FftVoltsPerDivision{0.002f, 0.005f, 0.01f, 0.02f, 0.05f, 0.1f, 0.2f, 0.5f, 1,
                                                           2,      5,      10,    20,    50,    100,  200,  500,  1000};
// Codes per volt of the linear scale, 25 / volts a division.
inline constexpr std::array<float, 18> FftLinScale{12500, 5000, 2500, 1250,  500,  250,   125,    50,    25,
                                                   12.5f, 5,    2.5f, 1.25f, 0.5f, 0.25f, 0.125f, 0.05f, 0.025f};
inline constexpr int FftCorrectionRows = 20;  // 4 size classes of 5 windows

// Volts a division of the edit function's record, which the math stage builds at the function's own scale: by its
// scale row, for plus and minus 2 mV .. 1 kV, for multiply and divide 2 pV .. 100 MV (every row that the scale of a
// product or quotient takes).
inline constexpr std::array<float, 18> FftFuncVoltsAddSub{0.002f, 0.005f, 0.01f, 0.02f, 0.05f, 0.1f, 0.2f, 0.5f, 1,
                                                          2,      5,      10,    20,    50,    100,  200,  500,  1000};
inline constexpr std::array<float, 60> FftFuncVoltsMulDiv{
    2e-12f, 5e-12f, 1e-11f, 2e-11f, 5e-11f, 1e-10f, 2e-10f, 5e-10f, 1e-9f, 2e-9f, 5e-9f, 1e-8f, 2e-8f, 5e-8f, 1e-7f,
    2e-7f,  5e-7f,  1e-6f,  2e-6f,  5e-6f,  1e-5f,  2e-5f,  5e-5f,  1e-4f, 2e-4f, 5e-4f, 1e-3f, 2e-3f, 5e-3f, 1e-2f,
    2e-2f,  5e-2f,  0.1f,   0.2f,   0.5f,   1,      2,      5,      10,    20,    50,    100,   200,   500,   1e3f,
    2e3f,   5e3f,   1e4f,   2e4f,   5e4f,   1e5f,   2e5f,   5e5f,   1e6f,  2e6f,  5e6f,  1e7f,  2e7f,  5e7f,  1e8f};

// What a converter needs besides the bins: the volts a division of the transformed record (with its probe), the
// correction row, the scale index and the position of the 0 dB (0 V) line.
struct FftLevelScale {
    float voltsPerDiv = 1;
    int window = 0;
    int scale = 0;
    int position = 0;
};
// Index of the window and length corrections.
int Fft_CorrectionIndex(const FftObject& object, int window);

// The main path. `bins` are N/2 + 1; `out` gets `count` codes, or count + 1 when count < N/2 + 1.
void Fft_LevelDbMain(std::span<const FftBin> bins, std::span<std::uint16_t> out, std::uint32_t count,
                     const FftLevelScale& level, int correction);
void Fft_LevelLinearMain(std::span<const FftBin> bins, std::span<std::uint16_t> out, std::uint32_t count,
                         const FftLevelScale& level, int correction);
// The FFT of the edit function, in dB, with the library logarithm.
void Fft_LevelDbMathMain(std::span<const FftBin> bins, std::span<std::uint16_t> out, std::uint32_t count,
                         const FftLevelScale& level, int correction);

// The zoom path. Its bins are int32 pairs; the first is DC when `start` is 0.
struct ZoomLevelScale {
    int verticalIndex = 0;           // 0..13, 0.5 mV .. 10 V a division
    int probeIndex = 9;              // 0..18
    std::int32_t voltsMantissa = 1;  // volts a division as mantissa / 2^shift
    int voltsShift = 0;
    float voltsPerDiv = 1;  // for the float variant
    int scale = 0;
    int position = 0;
};
// The volts a division of the edit function's record as mantissa / 2^shift, for the fixed-point zoom path: by its
// scale row in the plus/minus list or in the multiply/divide list. Empty for a row beyond its list. The rows of 1 V a
// division and more of a product or quotient carry a mantissa of 16 bits, shifted as far as the value needs.
struct FftVoltsPair {
    std::int32_t mantissa = 1;
    int shift = 0;
};
std::optional<FftVoltsPair> Fft_EditFunctionVolts(bool multiplyDivide, int row);

void Fft_LevelDbZoom(std::span<const Q31Pair> bins, std::span<std::uint16_t> out, std::int32_t start,
                     const ZoomLevelScale& level, int correction);
void Fft_LevelLinearZoom(std::span<const Q31Pair> bins, std::span<std::uint16_t> out, std::int32_t start,
                         const ZoomLevelScale& level, int correction);
void Fft_LevelDbMathZoom(std::span<const Q31Pair> bins, std::span<std::uint16_t> out, std::int32_t start,
                         const ZoomLevelScale& level, int correction);

// re^2 + im^2 of each bin.
void Fft_PowerSpectrum(std::span<float> out, std::span<const FftBin> bins);
// The same, with the DC bin counting its real part only.
void Fft_PowerOfOutput(std::span<const FftBin> bins, std::span<float> out);
// The power of `count` band-zoom results into out[c..], c the state's first point of this sweep; a band from 0 Hz
// or below counts the DC bin's real part only.
struct SpectrumState;
void Fft_PowerOfSpectrumTrace(const SpectrumState* state, std::span<const FftBin> bins, std::span<float> out,
                              std::int32_t count);
// Volts rms (or dBV) at one bin; 1 and a value of 0 for a bin beyond N/2.
int Fft_AmplitudeAtBin(const FftObject& object, float voltsPerDiv, int window, std::uint32_t bin, float& out);
int Fft_AmplitudeDbAtBin(const FftObject& object, float voltsPerDiv, int window, std::uint32_t bin, float& out);
// The DC and bin reference factors of a band zoom of convolution length m and input length l.
std::array<float, 2> Fft_LevelScaleFactors(int window, std::uint32_t m, std::uint32_t l);

// log10 by the polynomial of the main dB converter.
float Fft_FastLog10(float y);
