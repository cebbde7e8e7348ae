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
// Copies a trace's detectors, counts, levels and frequencies: what a stopped display needs of it, which draws its codes
// again from the levels.
void SpecTrace_Copy(SpectrumTrace& destination, const SpectrumTrace& source);
// Keeps the shown traces in the held copies, for the display of a stopped spectrum.
void Spec_CopyShownTraces(SpectrumState& state);

// How a stopped trace lies on the current grid, as the stopped-spectrum mapping finds it.
enum SpecMapMode : std::uint32_t {
    SpecMapFiner = 0x01,         // the current point spacing is finer than the stopped one
    SpecMapInside = 0x10,        // the current window lies inside the stopped data
    SpecMapAround = 0x20,        // the stopped data lies inside the current window
    SpecMapEndsInside = 0x30,    // the stopped data ends inside the current window
    SpecMapBeginsInside = 0x40,  // the stopped data begins inside the current window
};
inline constexpr std::uint32_t SpecMapCases = 0xF0;

// The grid of a state that the resampling reads.
struct SpecGrid {
    float start = 0;
    float stop = 0;
    float rbw = 0;
    float decimation = 1;
    std::uint8_t shownMask = 0;
    float spacing() const { return decimation * rbw; }  // Hz between display points
};
SpecGrid Spec_GridOf(const SpectrumState& state);

// Maps `held`, a trace kept on the grid of the `stopped` state, onto the current state's trace of its kind, by `mode`
// (SpecMapMode) as the stopped-spectrum mapping found it. Onto a finer grid the four-point cubic resampler steps
// `pixelRatio` of the current state through the stopped codes; otherwise the current points that the stopped data
// covers are interpolated one by one. 0, or -1 when there was nothing to map.
int Spec_ResampleTrace(const SpectrumState& stopped, SpectrumState& current, const SpectrumTrace* held,
                       std::uint32_t mode);

// A trace's frequencies and screen codes, whole or one point (whole = false, at `index`); each out may be null.
// The valid count (whole) or 1 (one point) when anything was stored, 0 when nothing was asked for, -1 when the
// trace has no data or the index lies outside it.
int Spec_GetTraceData(const SpectrumTrace* trace, bool whole, std::int32_t index, std::span<float> freqOut,
                      std::span<std::uint16_t> codesOut);
// Trace `i` of a state with the index of its first valid point: the valid count, 0 when it has no data (nothing is
// written), -1 when there is no such trace.
int Spec_CopyTrace(SpectrumState* state, std::uint32_t i, std::span<float> freqOut, std::span<std::uint16_t> codesOut,
                   std::uint32_t* firstOut);
