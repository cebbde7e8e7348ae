// The settings of the math waveform (dual-source math, FFT and advanced math) and the selections derived from them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "scope/acq/source.h"

enum class MathType : std::uint8_t { Dual, Fft, Advanced };

// What the math waveform computes. Dual math and the edit function use the first four; a compiled formula may store
// further kinds, which have no entry in the per-operation tables.
enum class MathOperation : std::uint8_t { Plus, Minus, Multiply, Divide, Fft, Differentiate, Integrate, SquareRoot };

enum class FftUnit : std::uint8_t { Decibel, Linear };
enum class FftWindow : std::uint8_t { Hanning, Rectangular, Hamming, Blackman };

// How the FFT view shares the screen. Unset is only what the factory image holds; applying a setup makes it Split.
enum class FftViewLayout : std::uint8_t { Unset, FullScreen, Split };

// What the variable knob changes on a key that offers both.
enum class ScaleOrPosition : std::uint8_t { Scale, Position };

// As the source of the FFT or of a formula, the math code stands for the edit function, which combines two channels.
inline constexpr TraceSource EditFunctionSource = TraceSource::Math;
inline constexpr std::int8_t NoFftSpan = 127;

#pragma pack(push, 4)
struct MathSettingsRecord {
    MathType type = MathType::Dual;
    MathOperation dualOperator = MathOperation::Plus;
    TraceSource dualSource1 = TraceSource::Ch1;
    TraceSource dualSource2 = TraceSource::Ch2;
    std::uint8_t dualScaleIndex = 0;  // row of the plus/minus or of the multiply/divide table, by operator
    FftUnit fftUnit = FftUnit::Decibel;
    TraceSource fftSource = TraceSource::Ch1;
    std::uint8_t reserved1 = 1;
    std::uint8_t shown = 0;
    FftWindow fftWindow = FftWindow::Hanning;
    std::uint8_t fftDbScaleIndex = 0;
    std::uint8_t fftLengthMode = 0;
    std::int16_t fftLinearScaleIndex = 0;
    std::int16_t position = 0;     // of dual and advanced math, in codes, -300..300
    std::int16_t fftPosition = 0;  // the same for the FFT
    FftViewLayout fftViewLayout = FftViewLayout::Unset;
    std::uint8_t reserved2 = 0;
    std::int32_t fftHorizontalPosition = 1;  // display points
    ScaleOrPosition fftVerticalKnob = ScaleOrPosition::Scale;
    ScaleOrPosition fftHorizontalKnob = ScaleOrPosition::Scale;
    std::int8_t fftSpanIndex = 0;
    MathOperation advOperator = MathOperation::Plus;  // top-level operation of the compiled formula
    TraceSource advSource = TraceSource::Ch1;
    std::uint8_t advScaleIndex = 0;
    MathOperation funcOperator = MathOperation::Plus;
    TraceSource funcSource1 = TraceSource::Ch1;
    TraceSource funcSource2 = TraceSource::Ch2;
    std::uint8_t funcScaleIndex = 0;
    std::array<std::uint8_t, 10> reserved3{};
};
#pragma pack(pop)
static_assert(sizeof(MathSettingsRecord) == 44);
static_assert(offsetof(MathSettingsRecord, shown) == 8 && offsetof(MathSettingsRecord, fftViewLayout) == 18);
static_assert(offsetof(MathSettingsRecord, advOperator) == 27 && offsetof(MathSettingsRecord, funcScaleIndex) == 33);

inline MathSettingsRecord MathSettings;

inline MathOperation Math_GetFunctionIndex() {
    if (MathSettings.type == MathType::Fft) return MathOperation::Fft;
    return MathSettings.type == MathType::Advanced ? MathSettings.advOperator : MathSettings.dualOperator;
}

// True for the FFT and for a formula whose outermost operation is an FFT.
inline bool Math_IsFftKind() { return Math_GetFunctionIndex() == MathOperation::Fft; }

inline TraceSource Math_GetPrimarySource() {
    TraceSource source = MathSettings.dualSource1;
    if (MathSettings.type == MathType::Fft) source = MathSettings.fftSource;
    if (MathSettings.type == MathType::Advanced) source = MathSettings.advSource;
    return source == EditFunctionSource ? MathSettings.funcSource1 : source;
}

// For the FFT of a single source this is the primary source again.
inline TraceSource Math_GetSecondarySource() {
    if (MathSettings.type == MathType::Dual) return MathSettings.dualSource2;
    const TraceSource source = MathSettings.type == MathType::Fft ? MathSettings.fftSource : MathSettings.advSource;
    return source == EditFunctionSource ? MathSettings.funcSource2 : source;
}

// Whether new acquisitions change the math waveform, as opposed to math on references only.
inline bool Fft_SourceIsChannel() {
    return IsChannel(Math_GetPrimarySource()) || (!Math_IsFftKind() && IsChannel(Math_GetSecondarySource()));
}
