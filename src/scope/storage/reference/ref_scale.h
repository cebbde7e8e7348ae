// The vertical scale of a stored waveform: its steps by kind, their values and texts, the fine steps between them, and
// how the stored codes follow a new scale or position. Pure computation.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "scope/storage/waveform_record.h"

inline constexpr int ChannelScaleSteps = 14;   // 0.5 mV/div .. 10 V/div at probe factor 1
inline constexpr int WideMathScaleSteps = 60;  // 2p .. 100M, for math operations that multiply
inline constexpr int MathScaleSteps = 18;      // 2m .. 1k
inline constexpr int AdvancedScaleSteps = 80;  // 2p .. 500T
inline constexpr int LowestFine = -99;

// Math operations whose scales use the wide list, and those that keep a sample of 0 at 0.
enum class RefMathOperation : std::int8_t { Multiply = 2, Divide = 3, Absolute = 7, Gate = 10 };

constexpr bool IsMathKind(WaveformKind kind) {
    return kind == WaveformKind::Math || kind == WaveformKind::AdvancedMath;
}

// The number of scale steps that a waveform of this header can take.
int Ref_ScaleStepCount(const WaveformHeader& header);
bool Ref_IsScaleIndexValid(const WaveformHeader& header, int scaleIndex);
// Per division, in the waveform's unit, at probe factor 1 for channel kinds; 0 for an index out of range.
double Ref_GetScaleValue(const WaveformHeader& header, int scaleIndex);
// "200m", "2.5k": channel kinds include the probe factor of the header.
std::string Ref_GetScaleText(const WaveformHeader& header, int scaleIndex);

// Volts per division between the 1-2-5 steps, as the channels compute it.
float Ref_FineScale(int scaleIndex, int fine);
// Of a channel kind: with the fine number and the probe; 0 when an index is out of range.
float Ref_GetVoltsPerDiv(const WaveformHeader& header);
// Ref_GetVoltsPerDiv with a prefix and without the unit: "200m".
std::string Ref_FormatScale(const WaveformHeader& header);

// One fine step in the direction of `step` (0 stays). Stops at 0.5 mV and 10 V without fine.
void Ref_StepFineScale(WaveformHeader& header, int step);

// How the captured samples were taken.
struct CapturedScale {
    int scaleIndex = 0;
    int fine = 0;
    int position = 0;  // codes
};

// The stored codes from the captured ones, for the scale and position in the header. Each result is clamped to
// 0..255; `stored` and `captured` have the same length.
void Ref_Rescale(const WaveformHeader& header, const CapturedScale& captured, std::span<const std::int16_t> samples,
                 std::span<std::uint16_t> stored);

// "1.23mV": the position of the trace in the header's unit.
std::string Ref_PositionText(const WaveformHeader& header);
