// The spectrum view's grid and traces: centre and span (or start and stop) with a resolution bandwidth, kept
// consistent with each other and with the sample rate, and the four trace records.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "scope/math/spectrum_settings.h"

enum SpectrumStateFlag : std::uint8_t {
    SpecPlanAgain = 0x01,
    SpecPassComplete = 0x02,
    SpecRestartSweep = 0x04,
    SpecRestartTraces = 0x08,
    SpecRbwOutOfReach = 0x10,
    SpecLive = 0x80,
};

enum SpectrumConfig : std::uint32_t {
    SpecSkipDetectors = 1u << 1,
    SpecUserDetectors = 1u << 2,
    SpecTraceEnabled0 = 1u << 3,  // bits 3..6: traces 0..3
    SpecScreenAverage = 1u << 7,
    SpecSplitView = 1u << 8,
    SpecMaxFollowsRate = 1u << 11,
};
// The kinds of Spec_SetProcessFlags: the bit numbers of the config word.
enum SpectrumConfigKind : std::uint32_t {
    SpecUserDetectorsKind = 2,
    SpecSplitKind = 8,
    SpecFftDisplay = 9,
    SpecFftDisplayMark = 15,
};
inline constexpr std::uint32_t SpecFftDisplayConfig = 0x600;  // stops the screen service and the stopped remap
inline constexpr std::uint32_t SpecAllTraces = 0xFu << 3;

inline constexpr std::array<float, 3> SpecRbwRatios{1000, 2000, 5000};
inline constexpr int SpecMaxDecimation = 5;
inline constexpr float SpecMinSpan = 1000;

// The bits of a trace record's flags: start its sweeps again; new screen codes are ready.
enum TraceFlag : std::uint8_t { TraceRestart = 0x1, TraceNewCodes = 0x2 };

// The arrays that Spec_CreateTrace gives a record.
enum SpecTracePart : std::uint32_t {
    SpecTraceFreq = 0x1,
    SpecTraceScreen = 0x2,
    SpecTraceValue = 0x4,
    SpecTraceAllParts = SpecTraceFreq | SpecTraceScreen | SpecTraceValue,
};

// A trace record does not own the memory of its arrays when it was carved from memory that its caller gave; the
// arrays it allocated itself are kept in `ownArrays`.
struct SpectrumTrace {
    std::uint8_t flags = 0;  // TraceFlag bits
    std::uint8_t index = 0;
    std::array<SpectrumDetector, 2> detector{};  // automatic, the user's
    std::int32_t sweeps = 0;
    std::int32_t position = 0;
    std::uint32_t capacity = 0;
    std::uint32_t count = 0;
    std::uint32_t first = 0;
    std::span<std::uint16_t> screen;  // twice the capacity for the average trace
    std::span<float> freq;
    std::span<float> value;
    std::array<std::unique_ptr<std::byte[]>, 3> ownArrays;
};

// What a state allocated for itself: its trace records and, without memory from its caller, their arrays and the
// work arrays. The images of a state are copies that share it, as they share the records.
struct SpecStateMemory {
    std::vector<std::unique_ptr<SpectrumTrace>> records;
    std::unique_ptr<float[]> data;
};

struct SpectrumState {
    std::uint8_t flags = 0;       // SpectrumStateFlag bits
    std::uint8_t shownCount = 0;  // entries of shownList
    std::uint8_t avgExponent = 4;
    std::uint8_t shownMask = 0;
    std::array<std::uint8_t, SpectrumTraceCount> shownList{};  // the shown traces, ascending
    FftWindow window = FftWindow::Hanning;
    SpectrumUnit unitKind = SpectrumUnit::DbV;
    std::array<std::uint8_t, 3> scaleIndex{};
    std::uint8_t source = 0;
    std::uint8_t selectedTrace = 0;
    std::uint8_t remapped = 0;  // 1 once a stopped spectrum was mapped onto the grid, 0 after a fresh pass
    std::uint8_t instance = 0;  // creation number; the unit converters serve the first state only
    std::uint16_t points = 1000;
    std::uint32_t config = 0;
    // The pass: points of this sweep so far, the same once it is complete, and the sweeps since the last restart.
    std::int32_t producedPoints = 0;
    std::int32_t sweepPoints = 0;
    std::uint32_t sweepCount = 0;
    std::uint32_t fftLengthK = 0;  // thousands of record samples that the transform takes, by the sampling plan
    std::uint32_t fftPoints = 0;
    std::int32_t startIndex = 0;  // the first evaluated point; those below 0 Hz are not
    std::array<SpectrumTrace*, SpectrumTraceCount> held{};
    std::array<SpectrumTrace*, SpectrumTraceCount> traces{};
    // The levels of every evaluated point: the pass in data[0], each other trace's combination in its own; empty for
    // a trace that is not enabled.
    std::array<std::span<float>, SpectrumTraceCount> data{};
    float pixelRatio = 0;  // point spacing of the grid over that of the stopped image, by the last remap
    float decimation = 0;
    float centre = 0;
    float sampleRateNow = 0;
    float span = 0;
    float start = 0;
    float stop = 0;
    float rbw = 0;
    float maxFrequency = 0;
    float maxRbw = 0;
    float sampleRate = 0;
    std::uint32_t stoppedMapMode = 0;  // how the stopped spectrum last lay on the grid (SpecMapMode bits), 0 for not
    std::shared_ptr<SpecStateMemory> memory;
};

// The bytes of trace memory that the records of a state of `points` points take, both copies of every trace: 10 a
// point, 12 for the average trace, whose screen codes are twice as long.
inline constexpr std::size_t SpecTraceBytes(std::uint16_t points) { return std::size_t{2} * (3 * 10 + 12) * points; }
// The work arrays of a state with all traces: five evaluated points a display point, two slots for the average.
inline constexpr std::size_t SpecDataFloats(std::uint16_t points) {
    return std::size_t{SpectrumTraceCount + 1} * SpecMaxDecimation * points;
}

// A record of `capacity` points with the arrays that `parts` (SpecTracePart bits) names, carved from `memory` in the
// order screen, freq, value when it is given, else each allocated apart (an allocation that fails leaves its array
// empty). `bytesUsed` is what the arrays take. Null when the record itself cannot be allocated.
std::unique_ptr<SpectrumTrace> Spec_CreateTrace(std::uint8_t index, std::uint32_t capacity, std::span<std::byte> memory,
                                                std::uint32_t& bytesUsed, std::uint32_t parts);
// A state with a trace record and a held copy for each trace that `config` enables, their arrays carved from
// `traceMemory` (at least SpecTraceBytes) and the work arrays from `dataMemory`, or allocated when these are empty.
// Null when the state cannot be allocated; a failed allocation of the work arrays ends the program.
std::unique_ptr<SpectrumState> Spec_CreateState(std::uint32_t config, float sampleRate, std::uint16_t points,
                                                std::uint8_t flags, std::span<std::byte> traceMemory = {},
                                                std::span<float> dataMemory = {});
// The indices of the shown traces, ascending.
std::span<const std::uint8_t> Spec_ShownTraces(const SpectrumState& state);
void Spec_SetSampleRate(SpectrumState& state, float rate);
void Spec_SetCentre(SpectrumState& state, float hertz);
// Both give the result of the Spec_SetRbwValue that fits the RBW to the new span (0 for an index beyond the ratios).
int Spec_SetSpanValue(SpectrumState& state, float hertz);
void Spec_SetStart(SpectrumState& state, float hertz);
void Spec_SetStop(SpectrumState& state, float hertz);
// 0 applied; 1 the RBW was too wide for the span, 2 too narrow: the decimation went to its end.
int Spec_SetRbwValue(SpectrumState& state, float hertz);
// The RBW that a span of `points` display points takes for the one asked: span / (points x m), m = 1..5 evaluated
// points a display point, with the result of Spec_SetRbwValue.
struct SpecRbwFit {
    int decimation = 1;
    float rbw = 0;
    int result = 0;
};
SpecRbwFit Spec_FitRbw(float span, std::uint16_t points, float maxRbw, float hertz);
int Spec_SetRbwRatio(SpectrumState& state, std::uint32_t index);
// 0 with the next RBW in `out`; 1 none larger, 2 none smaller, with the current one in `out`.
int Spec_StepRbw(const SpectrumState& state, float& out, int direction);
void Spec_SetAverageExponent(SpectrumState& state, std::uint32_t exponent);
// Asks the next pass for what the SpectrumStateFlag bits name: plan again, restart the traces.
void Spec_RequestFlags(SpectrumState& state, std::uint8_t bits);
void Spec_SetTraceShownMask(SpectrumState& state, std::uint32_t trace, bool on);
SpectrumTrace* Spec_GetTrace(SpectrumState& state, std::uint32_t index);
// 0 without a state.
std::uint8_t Spec_GetSelectedTrace(const SpectrumState* state);
// Slot 0 is the automatic detector, 1 the user's; detectors above 3 and other slots are ignored.
void SpecTrace_SetDetector(SpectrumTrace* trace, std::uint32_t slot, std::uint32_t detector);
void SpecTrace_SetPosition(SpectrumTrace* trace, std::int32_t position);
