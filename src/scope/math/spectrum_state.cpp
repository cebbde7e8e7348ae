/*
 * Builds spectrum states with their trace records and keeps centre, span, start, stop and RBW
 * within the limits that the sample rate sets. Creation stores the rate, derives the limits, then
 * deals out work arrays and records, which the shared memory block owns and the state reaches
 * through raw pointers. Later changes go through the setters: a new span refits the RBW, and that
 * fit decides how many points are evaluated for each display point. Setting start or stop ends in
 * the centre setter, which derives both edges again from centre and span.
 */
#include "scope/math/spectrum_state.h"

#include <algorithm>
#include <new>

#include "base/casts.h"
#include "platform/log.h"
#include "scope/acq/rate_tables.h"

namespace {

// A state made without a rate starts from the fastest the acquisition samples at: its first column at the first
// timebase.
float FastestSampleRate() { return Acq_LookupSampleRate(0, 0); }

// Numbers the states in the order they are made.
std::uint8_t SpecStateCounter = 0;

constexpr int AverageTrace = Index(SpectrumTraceKind::Average);

// Screen codes a point: the average trace keeps its accumulator behind its codes.
std::uint32_t ScreenCodesPerPoint(std::uint8_t index) { return index == AverageTrace ? 2 : 1; }

// Takes `count` values of T from the front of `memory`, or allocates them into `owned` when there is no memory.
template <class T>
std::span<T> TakeArray(std::span<std::byte>& memory, std::size_t count, std::unique_ptr<std::byte[]>& owned) {
    // Carved memory is handed out as it is, while allocated memory is zeroed. The front of the
    // memory must already be aligned for T. Memory that is too short gives an empty array and is
    // not consumed; memory used up exactly looks like none, so the next call allocates.
    const std::size_t bytes = count * sizeof(T);
    std::byte* at = nullptr;
    if (!memory.empty()) {
        if (memory.size() < bytes) return {};
        at = memory.data();
        memory = memory.subspan(bytes);
    } else {
        owned.reset(new (std::nothrow) std::byte[bytes]());
        at = owned.get();
    }
    return at ? std::span<T>(reinterpret_cast<T*>(at), count) : std::span<T>{};
}

}  // namespace

// The memory span is a copy, so the caller must advance its own by bytesUsed. That figure follows
// from the requested parts, even where an array came out empty or was allocated. An average trace
// of 1000 points takes 2 x 2000 bytes of codes and 8000 of floats, 12000 in all.
std::unique_ptr<SpectrumTrace> Spec_CreateTrace(std::uint8_t index, std::uint32_t capacity, std::span<std::byte> memory,
                                                std::uint32_t& bytesUsed, std::uint32_t parts) {
    std::unique_ptr<SpectrumTrace> trace(new (std::nothrow) SpectrumTrace{});
    if (!trace) return nullptr;
    trace->index = index;
    trace->capacity = capacity;
    // The screen codes come first: an odd count of them is padded by one, so that the floats behind stay aligned.
    const std::size_t codes = std::size_t{capacity} * ScreenCodesPerPoint(index);
    const std::size_t padded = codes + codes % 2;
    if (parts & SpecTraceScreen) {
        const std::span<std::uint16_t> screen = TakeArray<std::uint16_t>(memory, padded, trace->ownArrays[0]);
        // The padding code is cut off again: 1001 codes reserve 1002 but show 1001. The minimum
        // covers an empty array, from which first(codes) would be undefined.
        trace->screen = screen.first(std::min(codes, screen.size()));
    }
    if (parts & SpecTraceFreq) trace->freq = TakeArray<float>(memory, capacity, trace->ownArrays[1]);
    if (parts & SpecTraceValue) trace->value = TakeArray<float>(memory, capacity, trace->ownArrays[2]);
    bytesUsed = static_cast<std::uint32_t>((parts & SpecTraceScreen ? 2 * padded : 0) +
                                           std::size_t{capacity} *
                                               ((parts & SpecTraceFreq ? 4 : 0) + (parts & SpecTraceValue ? 4 : 0)));
    return trace;
}

namespace {

// The work arrays of the enabled traces: slots of five evaluated points a display point, two for the average.
std::size_t DataSlots(std::uint32_t enabled) {
    std::size_t slots = 0;
    for (int trace = 0; trace < SpectrumTraceCount; ++trace)
        if (enabled & (1u << trace)) slots += trace == AverageTrace ? 2 : 1;
    return slots;
}

}  // namespace

std::unique_ptr<SpectrumState> Spec_CreateState(std::uint32_t config, float sampleRate, std::uint16_t points,
                                                std::uint8_t flags, std::span<std::byte> traceMemory,
                                                std::span<float> dataMemory) {
    std::unique_ptr<SpectrumState> state(new (std::nothrow) SpectrumState{});
    if (!state) return nullptr;
    state->memory = std::make_shared<SpecStateMemory>();
    state->sampleRate = sampleRate > 0 ? sampleRate : FastestSampleRate();
    state->config = config;
    state->points = points;
    state->flags |= flags;
    state->instance = SpecStateCounter++;
    // Needs points and config in place. Centre, span and RBW are still 0 here, so this only sets
    // the current rate and the limits; the grid itself is left to later setter calls.
    Spec_SetSampleRate(*state, state->sampleRate);
    // Dividing by the lowest enable bit shifts the four bits down: 0x78 / 8 = 0xF, all traces.
    const std::uint32_t enabled = (config / SpecTraceEnabled0) & 0xF;
    const std::size_t slot = std::size_t{SpecMaxDecimation} * points;
    if (dataMemory.empty()) {
        const std::size_t floats = DataSlots(enabled) * slot;
        state->memory->data.reset(new (std::nothrow) float[floats]());
        // With no trace enabled the size is 0, and a missing array is then no failure.
        if (!state->memory->data && floats) platform::Fatal("[Spec_CreateState]Mem. Init Failed!");
        // From here on the loop carves the state's own buffer just as it would the caller's.
        dataMemory = {state->memory->data.get(), floats};
    }
    for (std::uint8_t trace = 0; trace < SpectrumTraceCount; ++trace) {
        if (!(enabled & (1u << trace))) continue;
        // With 1000 points a slot is 5000 floats, and the average trace gets 10000. Short caller
        // memory leaves the later traces with shortened or empty arrays.
        const std::size_t length = std::min(dataMemory.size(), (trace == AverageTrace ? 2 : 1) * slot);
        state->data[trace] = dataMemory.first(length);
        dataMemory = dataMemory.subspan(length);
        // The live record and its held copy lie one after the other in trace memory, before those
        // of the next trace.
        for (SpectrumTrace** record : {&state->traces[trace], &state->held[trace]}) {
            std::uint32_t used = 0;
            std::unique_ptr<SpectrumTrace> made = Spec_CreateTrace(trace, points, traceMemory, used, SpecTraceAllParts);
            if (!traceMemory.empty())
                traceMemory = traceMemory.subspan(std::min<std::size_t>(used, traceMemory.size()));
            // A record that could not be made leaves its pointer null, so users of traces and held
            // must check for that.
            if (!made) continue;
            made->detector[0] = SpecAutoDetectors[trace];
            *record = made.get();
            // Moving the owner, or growing the vector, does not move the record, so the raw
            // pointer stays valid as long as the memory block lives.
            state->memory->records.push_back(std::move(made));
        }
    }
    return state;
}

// The span views the state's own list, so it must not outlive the state, and a change of the shown
// mask changes what it sees.
std::span<const std::uint8_t> Spec_ShownTraces(const SpectrumState& state) {
    return std::span(state.shownList).first(std::min<std::size_t>(state.shownCount, SpectrumTraceCount));
}

// The rate given at creation is the ceiling, and the maximum frequency follows that ceiling, not
// the current rate: a state made for 100 MHz keeps 50 MHz when the rate drops to 20 MHz. The
// limits come first because the setters called below clamp against them.
void Spec_SetSampleRate(SpectrumState& state, float rate) {
    state.sampleRateNow = std::min(rate, state.sampleRate);
    if (state.config & SpecMaxFollowsRate) state.maxFrequency = state.sampleRate * 0.5f;
    state.maxRbw = state.maxFrequency / state.points;
    if (state.span > state.maxFrequency) Spec_SetSpanValue(state, state.maxFrequency);
    if (state.rbw > state.maxRbw) Spec_SetRbwValue(state, state.maxRbw);
    if (state.centre > state.maxFrequency) Spec_SetCentre(state, state.maxFrequency);
}

// The start may fall below 0 Hz: centre 0 with a span of 20 MHz starts at -10 MHz. The inner
// maximum keeps the clamp's bounds in order.
void Spec_SetCentre(SpectrumState& state, float hertz) {
    state.centre = std::clamp(hertz, 0.0f, std::max(state.maxFrequency, 0.0f));
    state.start = state.centre - state.span * 0.5f;
    state.stop = state.centre + state.span * 0.5f;
}

// The RBW in force is the one asked for at the new span. With 1000 points and 25 kHz, widening to
// 50 MHz keeps 25 kHz by evaluating two points for each display point; narrowing to 10 MHz can
// give no more than 10 kHz and returns 1.
int Spec_SetSpanValue(SpectrumState& state, float hertz) {
    state.span = hertz < SpecMinSpan ? SpecMinSpan : std::min(hertz, state.maxFrequency);
    const int fit = Spec_SetRbwValue(state, state.rbw);
    state.start = state.centre - state.span * 0.5f;
    state.stop = state.centre + state.span * 0.5f;
    return fit;
}

// The whole part of the quotient decides the result, the rounded one the decimation. A span of 25
// MHz over 1000 points with 10 kHz asked gives 2.5, so 3 points and about 8.33 kHz. A quotient of
// 5.7 still counts as applied with 5 points, 6 gives result 2, and 0.8 gives one point with result
// 1.
SpecRbwFit Spec_FitRbw(float span, std::uint16_t points, float maxRbw, float hertz) {
    hertz = hertz < 1.0f ? 1.0f : std::min(hertz, maxRbw);
    const float quotient = span / (static_cast<float>(points) * hertz);
    const auto whole = static_cast<int>(quotient);
    SpecRbwFit fit;
    if (whole > SpecMaxDecimation) {
        fit.decimation = SpecMaxDecimation;
        fit.result = 2;
    } else if (whole <= 0) {
        fit.result = 1;
    } else {
        fit.decimation = std::min(static_cast<int>(quotient + 0.5f), SpecMaxDecimation);
    }
    fit.rbw = span / static_cast<float>(static_cast<std::uint32_t>(fit.decimation) * points);
    return fit;
}

int Spec_SetRbwValue(SpectrumState& state, float hertz) {
    const SpecRbwFit fit = Spec_FitRbw(state.span, state.points, state.maxRbw, hertz);
    state.decimation = static_cast<float>(fit.decimation);
    state.fftPoints = static_cast<std::uint32_t>(fit.decimation) * state.points;
    state.rbw = state.span / static_cast<float>(state.fftPoints);
    return fit.result;
}

namespace {

float ClampSpan(const SpectrumState& state, float span) {
    return span < SpecMinSpan ? SpecMinSpan : std::min(span, state.maxFrequency);
}

}  // namespace

// The limits are where the extremes of centre and span put the start: centre 0 with the full span
// gives minus half the maximum, centre at the maximum with the 1000 Hz span gives 500 Hz below it.
// The stop holds unless the span has to be clamped: with the stop at 25 MHz, a start of 30 MHz
// pushes it to 30.001 MHz.
void Spec_SetStart(SpectrumState& state, float hertz) {
    const float lowest = -state.maxFrequency / 2, highest = state.maxFrequency - 500;
    state.start = hertz < lowest ? lowest : std::min(hertz, highest);
    state.span = ClampSpan(state, state.stop - state.start);
    state.stop = state.start + state.span;
    Spec_SetCentre(state, (state.start + state.stop) / 2);
}

// Mirrors Spec_SetStart: here the start gives way when the span is clamped. With a maximum of 50
// MHz the stop ranges from 500 Hz to 75 MHz.
void Spec_SetStop(SpectrumState& state, float hertz) {
    state.stop = hertz < 500 ? 500 : std::min(hertz, 1.5f * state.maxFrequency);
    state.span = ClampSpan(state, state.stop - state.start);
    state.start = state.stop - state.span;
    Spec_SetCentre(state, (state.start + state.stop) / 2);
}

int Spec_SetRbwRatio(SpectrumState& state, std::uint32_t index) {
    return index < SpecRbwRatios.size() ? Spec_SetRbwValue(state, state.span / SpecRbwRatios[index]) : 0;
}

// Only proposes a value; the caller applies it. The decimation is recovered by rounding from span
// and RBW, and one step changes it by one: at 25 MHz, 1000 points and 12.5 kHz it is 2, so the
// neighbours are 25 kHz and about 8.33 kHz. A direction of 0 counts as narrower.
int Spec_StepRbw(const SpectrumState& state, float& out, int direction) {
    out = state.rbw;
    const float points = state.points;
    const auto k = static_cast<int>(state.span / (state.rbw * points) + 0.5f);
    if (direction > 0) {
        if (k <= 1 || state.rbw >= state.maxRbw) return 1;
        const float wider = state.span / (static_cast<float>(k - 1) * points);
        if (wider > state.maxRbw) return 1;
        out = wider;
        return 0;
    }
    if (state.rbw <= 1.0f || k >= SpecMaxDecimation) return 2;
    const float narrower = state.span / (static_cast<float>(k <= 3 ? k + 1 : SpecMaxDecimation) * points);
    if (narrower < 1.0f) return 2;
    out = narrower;
    return 0;
}

void Spec_SetAverageExponent(SpectrumState& state, std::uint32_t exponent) {
    state.avgExponent = static_cast<std::uint8_t>(std::clamp<std::uint32_t>(exponent, 1, 8));
}

void Spec_RequestFlags(SpectrumState& state, std::uint8_t bits) { state.flags |= bits; }

// A trace that is not enabled, or an index out of range, yields no bit, so the mask stays as it
// was. The list is rebuilt from the mask each time, which keeps it ascending and free of
// duplicates.
void Spec_SetTraceShownMask(SpectrumState& state, std::uint32_t trace, bool on) {
    const std::uint32_t enabled = (state.config >> 3) & 0xF;
    const auto bit = static_cast<std::uint8_t>(trace < SpectrumTraceCount ? enabled & (1u << trace) : 0);
    state.shownMask = static_cast<std::uint8_t>(on ? state.shownMask | bit : state.shownMask & ~bit);
    state.shownList = {};
    state.shownCount = 0;
    for (std::uint8_t index = 0; index < SpectrumTraceCount; ++index)
        if (state.shownMask & (1u << index)) state.shownList[state.shownCount++] = index;
}

SpectrumTrace* Spec_GetTrace(SpectrumState& state, std::uint32_t index) {
    return index < SpectrumTraceCount ? state.traces[index] : nullptr;
}

std::uint8_t Spec_GetSelectedTrace(const SpectrumState* state) { return state ? state->selectedTrace : 0; }

void SpecTrace_SetDetector(SpectrumTrace* trace, std::uint32_t slot, std::uint32_t detector) {
    if (trace && slot < trace->detector.size() && detector <= static_cast<std::uint32_t>(SpectrumDetector::Average))
        trace->detector[slot] = static_cast<SpectrumDetector>(detector);
}

void SpecTrace_SetPosition(SpectrumTrace* trace, std::int32_t position) {
    if (trace) trace->position = position;
}
