#include "scope/math/spectrum_traces.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "base/casts.h"
#include "scope/acq/code.h"
#include "scope/horizontal/horizontal_settings.h"

namespace {

std::uint32_t SpecAverageCounter = 0;

std::span<float> WorkArray(SpectrumState& state, std::uint32_t trace) {
    if ((state.config & SpecScreenAverage) && static_cast<int>(trace) == Index(SpectrumTraceKind::Average))
        return state.data[0];
    return state.data[trace];
}

}  // namespace

void Spec_HoldValues(bool restart, const float* source, float* destination, HoldKind kind, std::uint32_t n) {
    if (n == 0) return;
    if (restart) {
        std::copy_n(source, n, destination);
        return;
    }
    for (std::uint32_t i = 0; i < n; ++i) {
        if (kind == HoldKind::Maximum && source[i] > destination[i]) destination[i] = source[i];
        if (kind == HoldKind::Minimum && source[i] < destination[i]) destination[i] = source[i];
    }
}

void Spec_AverageValues(bool restart, const float* source, float* destination, std::uint32_t passes, std::uint32_t n) {
    if (n == 0) return;
    if (restart) {
        std::copy_n(source, n, destination);
        SpecAverageCounter = 1;
        return;
    }
    const std::uint32_t k = SpecAverageCounter;
    if (k == 0) return;
    const auto weight = static_cast<float>(k);
    for (std::uint32_t i = 0; i < n; ++i) destination[i] = (destination[i] * weight + source[i]) / (weight + 1);
    if (k + 1 < passes) SpecAverageCounter = k + 1;
}

void Spec_DetectPoints(SpectrumState& state, std::uint32_t trace, SpectrumDetector detector) {
    if (trace >= SpectrumTraceCount || !(state.shownMask & (1u << trace)) || !state.traces[trace]) return;
    const std::span<float> work = WorkArray(state, trace);
    if (work.empty()) return;
    SpectrumTrace& record = *state.traces[trace];
    const auto k = static_cast<std::uint32_t>(std::max(state.decimation, 1.0f));
    const auto available = static_cast<std::uint32_t>(std::max(state.sweepPoints, 0));
    const auto startIndex = static_cast<std::uint32_t>(std::max(state.startIndex, 0));
    record.first = startIndex / k;
    record.capacity = std::min<std::uint32_t>(state.fftPoints / k, static_cast<std::uint32_t>(record.value.size()));
    record.count = std::min(available / k, record.capacity);
    if (record.count < record.capacity) {
        // The points without a value still get their frequencies.
        std::uint32_t at = record.first ? 0 : record.count;
        std::uint32_t j = record.first ? 0 : available;
        for (std::uint32_t left = record.capacity - record.count; left > 0 && at < record.capacity;
             --left, ++at, j += k)
            record.freq[at] = state.start + static_cast<float>(j) * state.rbw;
    }
    for (std::uint32_t i = 0; i < record.count && record.first + i < record.capacity; ++i) {
        const std::uint32_t base = startIndex + i * k;
        if (base + k > work.size()) break;
        const auto group = work.subspan(base, k);
        std::uint32_t at = 0;
        float value = group[0];
        switch (detector) {
        case SpectrumDetector::Sample: break;
        case SpectrumDetector::PositivePeak:
            at = static_cast<std::uint32_t>(std::max_element(group.begin(), group.end()) - group.begin());
            value = group[at];
            break;
        case SpectrumDetector::NegativePeak:
            at = static_cast<std::uint32_t>(std::min_element(group.begin(), group.end()) - group.begin());
            value = group[at];
            break;
        case SpectrumDetector::Average: {
            float sum = 0;
            for (float level : group) sum += level;
            value = sum / static_cast<float>(k);
            break;
        }
        default: return;
        }
        record.value[record.first + i] = value;
        record.freq[record.first + i] = state.start + static_cast<float>(base + at) * state.rbw;
    }
}

void Spec_UpdateTraces(SpectrumState& state, const float* levels, std::uint32_t index, std::uint32_t n) {
    if (!state.shownMask) return;
    for (std::uint8_t trace : Spec_ShownTraces(state)) {
        SpectrumTrace* record = state.traces[trace];
        if (!record) continue;
        if (state.flags & SpecRestartTraces) record->flags |= TraceRestart;
        const bool restart = record->flags & TraceRestart;
        float* destination = state.data[trace].data() + index;
        const float* source = levels + index;
        if (state.data[trace].size() < index + n) continue;
        switch (static_cast<SpectrumTraceKind>(trace)) {
        case SpectrumTraceKind::MaxHold: Spec_HoldValues(restart, source, destination, HoldKind::Maximum, n); break;
        case SpectrumTraceKind::MinHold: Spec_HoldValues(restart, source, destination, HoldKind::Minimum, n); break;
        case SpectrumTraceKind::Average:
            if (!(state.config & SpecScreenAverage))
                Spec_AverageValues(restart, source, destination, 1u << state.avgExponent, n);
            break;
        case SpectrumTraceKind::Normal: break;
        }
    }
    if (state.config & SpecSkipDetectors) return;
    const int slot = (state.config & SpecUserDetectors) ? 1 : 0;
    for (std::uint8_t trace : Spec_ShownTraces(state))
        if (state.traces[trace]) Spec_DetectPoints(state, trace, state.traces[trace]->detector[slot]);
}

void Spec_AverageScreenPoints(bool restart, std::uint16_t* codes, std::uint16_t* accumulator, std::uint32_t exponent,
                              std::uint32_t n) {
    exponent = std::clamp<std::uint32_t>(exponent, 1, 15);
    const auto w = static_cast<std::uint16_t>((1u << exponent) - 1);
    for (std::uint32_t i = 0; i < n; ++i) {
        if (restart) {
            accumulator[i] = static_cast<std::uint16_t>(w * codes[i]);
            continue;
        }
        const std::uint32_t sum = std::uint32_t{accumulator[i]} + codes[i];
        codes[i] = static_cast<std::uint16_t>(sum >> exponent);
        accumulator[i] = static_cast<std::uint16_t>((((w * sum) >> (exponent - 1)) + 1) >> 1);
    }
}

void SpecTrace_Copy(SpectrumTrace& destination, const SpectrumTrace& source) {
    destination.detector = source.detector;
    destination.sweeps = source.sweeps;
    destination.position = source.position;
    destination.capacity = source.capacity;
    destination.count = source.count;
    destination.first = source.first;
    const std::size_t n = std::min({std::size_t{source.capacity}, source.value.size(), destination.value.size()});
    std::copy_n(source.value.begin(), n, destination.value.begin());
    std::copy_n(source.freq.begin(), n, destination.freq.begin());
}

void Spec_CopyShownTraces(SpectrumState& state) {
    for (std::uint8_t trace : Spec_ShownTraces(state))
        if (state.held[trace] && state.traces[trace]) SpecTrace_Copy(*state.held[trace], *state.traces[trace]);
}

SpecGrid Spec_GridOf(const SpectrumState& state) {
    return {.start = state.start,
            .stop = state.stop,
            .rbw = state.rbw,
            .decimation = state.decimation,
            .shownMask = state.shownMask};
}

namespace {

// The interpolator takes two points on each side of the one it interpolates from.
constexpr std::size_t ResampleMargin = 2;

// Scratch space of the resampling: a stopped trace's valid codes with their margins, room for the average trace's
// codes of twice the display points. Its one user runs under MathDataMutex.
std::array<std::uint16_t, 2 * std::size_t{WindowPoints} + 2 * ResampleMargin> SpecResampleBuffer;

// The valid codes of a stopped trace into SpecResampleBuffer, between margins mirrored where the data ends: s[2], s[1]
// before the first code and s[n-1], s[n-2] behind the last. Empty when they do not fit.
std::span<const std::uint16_t> WithMirroredMargins(std::span<const std::uint16_t> data) {
    const std::size_t n = data.size();
    if (n == 0 || n + 2 * ResampleMargin > SpecResampleBuffer.size()) return {};
    const auto at = [&](std::size_t i) { return data[std::min(i, n - 1)]; };
    std::uint16_t* out = SpecResampleBuffer.data();
    *out++ = at(2);
    *out++ = at(1);
    out = std::copy(data.begin(), data.end(), out);
    *out++ = data[n - 1];
    *out++ = data[n - std::min<std::size_t>(n, 2)];
    return std::span<const std::uint16_t>(SpecResampleBuffer).first(n + 2 * ResampleMargin);
}

// Catmull-Rom through the codes around `at`, a place in the data between the margins of `padded`.
std::uint16_t CubicAt(std::span<const std::uint16_t> padded, double at) {
    const auto last = static_cast<std::int64_t>(padded.size()) - 1;
    const auto code = [&](std::int64_t i) {
        const std::int64_t place = std::clamp<std::int64_t>(i + static_cast<std::int64_t>(ResampleMargin), 0, last);
        return static_cast<double>(padded[static_cast<std::size_t>(place)]);
    };
    const auto whole = static_cast<std::int64_t>(std::floor(at));
    const double t = at - static_cast<double>(whole);
    const double p0 = code(whole - 1), p1 = code(whole), p2 = code(whole + 1), p3 = code(whole + 2);
    const double value = p1 + 0.5 * t * (p2 - p0 + t * (2 * p0 - 5 * p1 + 4 * p2 - p3 + t * (3 * (p1 - p2) + p3 - p0)));
    return static_cast<std::uint16_t>(std::clamp(std::lround(value), 0L, static_cast<long>(MaxCode)));
}

}  // namespace

int Spec_ResampleTrace(const SpecGrid& stopped, SpectrumState& current, const SpectrumTrace* held, std::uint32_t mode) {
    if (!(mode & SpecMapCases) || !held || held->index >= SpectrumTraceCount ||
        !(stopped.shownMask & (1u << held->index)) || held->count == 0)
        return -1;
    SpectrumTrace* q = current.traces[held->index];
    if (!q) return -1;
    const double gS = stopped.spacing(), gC = current.decimation * current.rbw;
    if (!(gS > 0) || !(gC > 0)) return -1;
    const std::uint32_t capacity =
        std::min<std::uint32_t>(current.fftPoints / static_cast<std::uint32_t>(std::max(current.decimation, 1.0f)),
                                static_cast<std::uint32_t>(q->freq.size()));
    const std::uint32_t end =
        std::min<std::uint32_t>(held->first + held->count, static_cast<std::uint32_t>(held->screen.size()));
    const std::span<const std::uint16_t> data(held->screen.data() + held->first, end - std::min(held->first, end));
    const std::span<const std::uint16_t> padded = WithMirroredMargins(data);
    if (padded.empty()) return -1;
    const double f0 = stopped.start + held->first * gS;  // the first stopped point with data
    // Stopped point x lies under current point i where f0 + x gS = start + i gC.
    std::uint32_t first = capacity, last = 0;
    for (std::uint32_t i = 0; i < capacity; ++i) {
        const double x = (current.start + i * gC - f0) / gS;
        q->freq[i] = static_cast<float>(current.start + i * gC);
        if (x < 0 || x > static_cast<double>(data.size() - 1) + 1e-6) continue;
        q->screen[i] = CubicAt(padded, x);
        first = std::min(first, i);
        last = i;
    }
    q->capacity = capacity;
    q->first = first < capacity ? first : 0;
    q->count = first < capacity ? last - first + 1 : 0;
    q->sweeps = std::max(held->sweeps, 1);
    q->flags = static_cast<std::uint8_t>(q->flags | TraceNewCodes);
    return 0;
}

int Spec_GetTraceData(const SpectrumTrace* trace, bool whole, std::int32_t index, std::span<float> freqOut,
                      std::span<std::uint16_t> codesOut) {
    if (!trace || trace->sweeps == 0 || trace->count == 0 || trace->capacity == 0) return -1;
    if (whole) {
        const std::size_t n = std::min<std::size_t>(trace->capacity, trace->freq.size());
        const std::size_t f = std::min(n, freqOut.size()), c = std::min({n, codesOut.size(), trace->screen.size()});
        std::copy_n(trace->freq.begin(), f, freqOut.begin());
        std::copy_n(trace->screen.begin(), c, codesOut.begin());
        return f || c ? static_cast<int>(trace->count) : 0;
    }
    if (index < 0 || static_cast<std::uint32_t>(index) >= trace->capacity) return -1;
    const auto at = static_cast<std::size_t>(index);
    bool stored = false;
    if (!freqOut.empty() && at < trace->freq.size()) freqOut[0] = trace->freq[at], stored = true;
    if (!codesOut.empty() && at < trace->screen.size()) codesOut[0] = trace->screen[at], stored = true;
    return stored ? 1 : 0;
}

int Spec_CopyTrace(SpectrumState* state, std::uint32_t i, std::span<float> freqOut, std::span<std::uint16_t> codesOut,
                   std::uint32_t* firstOut) {
    const SpectrumTrace* trace = state ? Spec_GetTrace(*state, i) : nullptr;
    if (!trace) return -1;
    if (trace->sweeps == 0 || trace->count == 0 || trace->capacity == 0) return 0;
    if (firstOut) *firstOut = trace->first;
    Spec_GetTraceData(trace, true, 0, freqOut, codesOut);
    return static_cast<int>(trace->count);
}
