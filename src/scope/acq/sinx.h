// Sin(x)/x interpolation: a 16-tap windowed sinc filter at 2000 phases between two samples.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "scope/acq/code.h"

inline constexpr int SinxTaps = 16;
inline constexpr int SinxPhases = 2000;
inline constexpr int SinxLead = 8;  // samples that the filter needs before its first point

// Q15, row after row by tap: the coefficient of tap k for a point that lies phase / SinxPhases of a sample before
// tap SinxLead is at k * SinxPhases + phase, so the taps of one phase lie SinxPhases entries apart.
extern const std::array<std::int16_t, SinxTaps * SinxPhases> SinxCoefficientTable;

// The coefficients of one phase: its tap 0 and on, successive taps SinxPhases entries apart.
std::span<const std::int16_t> SinxPhaseCoefficients(int phase);

// The filtered point of `taps` samples of `window` under `coefficients` (of one phase), rounded half up.
Code Acq_SinxDotProduct(std::span<const std::int16_t> coefficients, std::span<const Code> window, int taps = SinxTaps);

// Fills `out` with `factor` points for every `step` samples. The first lies `first` / `factor` of a sample before
// source[SinxLead]. Where `source` is too short, its last point is repeated.
void Acq_InterpolateSinxStep(std::span<const Code> source, std::span<Code> out, int first, int factor, int step);
void Acq_InterpolateSinx(std::span<const Code> source, std::span<Code> out, int first, int factor);

// Fills `window` from a record that it reaches `shift` samples past: a negative shift puts -shift fill values ahead of
// the record's first samples, a positive one puts shift fill values after its last. Nothing for shift 0.
void Acq_PadWindow(std::span<const Code> record, std::span<Code> window, int shift, Code fill);

// How a window of samples lies against the stored record, and where the filter finds it.
enum class RangeFit { Missed, Inside, PaddedBefore, PaddedAfter };
struct PreparedRange {
    RangeFit fit = RangeFit::Missed;
    std::span<const Code> window;  // empty when missed
};

// The `length` samples of `record` from `start` on: in place when they lie inside it, else copied to `scratch` and
// padded with `fill` where they reach past one end. Missed when they miss the record or reach past both ends.
PreparedRange Acq_PrepareInterpolatedRange(std::span<const Code> record, std::span<Code> scratch, int start, int length,
                                           Code fill);
