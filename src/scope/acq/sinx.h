// Sin(x)/x interpolation: a 16-tap windowed sinc filter at 2000 phases between two samples.
#pragma once

#include <cstdint>
#include <span>

#include "scope/acq/code.h"

inline constexpr int SinxTaps = 16;
inline constexpr int SinxPhases = 2000;
inline constexpr int SinxLead = 8;  // samples that the filter needs before its first point

// Q15, for a point that lies phase / SinxPhases of a sample before tap SinxLead.
std::span<const std::int16_t, SinxTaps> SinxCoefficients(int phase);

// Fills `out` with `factor` points for every `step` samples. The first lies `first` / `factor` of a sample before
// source[SinxLead]. Where `source` is too short, its last point is repeated.
void Acq_InterpolateSinxStep(std::span<const Code> source, std::span<Code> out, int first, int factor, int step);
void Acq_InterpolateSinx(std::span<const Code> source, std::span<Code> out, int first, int factor);

// Copies `part` into `window` after `leading` fill values, and fills the rest of it. `leading` lies within `window`.
void Acq_PadWindow(std::span<const Code> part, std::span<Code> window, int leading, Code fill);

// The `length` samples of `record` from `start` on. Where they reach past one end they are copied to `scratch` and
// padded with `fill`. Empty when they miss the record or reach past both ends.
std::span<const Code> Acq_PrepareInterpolatedRange(std::span<const Code> record, std::span<Code> scratch, int start,
                                                   int length, Code fill);
