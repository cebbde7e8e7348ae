// The four traces of the spectrum view from the levels of each pass: holds, the running average and the detectors
// that reduce the evaluated points to display points.
#pragma once

#include <cstdint>
#include <span>

#include "scope/math/spectrum_state.h"

enum class HoldKind : std::uint32_t { Copy, Maximum, Minimum };

// Combines `n` new levels from `levels[index]` into the shown traces, then detects their display points.
void Spec_UpdateTraces(SpectrumState& state, const float* levels, std::uint32_t index, std::uint32_t n);
void Spec_HoldValues(bool restart, const float* source, float* destination, HoldKind kind, std::uint32_t n);
// A running average over at most `passes` passes; the count of passes is shared by every caller.
void Spec_AverageValues(bool restart, const float* source, float* destination, std::uint32_t passes, std::uint32_t n);
void Spec_DetectPoints(SpectrumState& state, std::uint32_t trace, SpectrumDetector detector);
// Averages screen codes; `accumulator` holds (2^exponent - 1) times the running average.
void Spec_AverageScreenPoints(bool restart, std::uint16_t* codes, std::uint16_t* accumulator, std::uint32_t exponent,
                              std::uint32_t n);
void SpecTrace_Copy(SpecTraceRecord& destination, const SpecTraceRecord& source);
void Spec_CopyShownTraces(SpectrumState& state);
