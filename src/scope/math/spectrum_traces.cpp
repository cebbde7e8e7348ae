#include "scope/math/spectrum_traces.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

#include "base/casts.h"
#include "scope/acq/code.h"
#include "scope/acq/resampler.h"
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

// The interpolator starts two stopped points before the one under the first current point.
constexpr int ResampleMargin = 2;
constexpr int ResampleFillCount = 2 * ResampleMargin;

// Scratch space of the resampling: a stopped trace's valid codes with their margins, room for the average trace's
// codes of twice the display points, and the interpolated codes before they are held to the code range. Its one user
// runs under MathDataMutex.
constexpr std::size_t ResampleRoom = 2 * std::size_t{WindowPoints} + 2 * ResampleMargin;
std::array<std::uint16_t, ResampleRoom> SpecResampleBuffer;
std::array<std::int16_t, ResampleRoom> SpecResampleOutput;

// The valid codes of a stopped trace; empty when it has none or they do not fit the resampling buffer.
std::span<const std::uint16_t> ValidCodes(const SpectrumTrace& held) {
    const std::size_t end = std::min<std::size_t>(std::size_t{held.first} + held.count, held.screen.size());
    if (held.first >= end || end - held.first + 2 * ResampleMargin > ResampleRoom) return {};
    return std::span<const std::uint16_t>(held.screen).subspan(held.first, end - held.first);
}

// Builds the interpolator's input in SpecResampleBuffer.
class ResampleInput {
public:
    explicit ResampleInput(std::span<const std::uint16_t> codes) : codes_(codes) {}
    // Code i of the valid ones; a trace shorter than its mirror repeats its last code.
    std::uint16_t at(std::size_t i) const { return codes_[std::min(i, codes_.size() - 1)]; }
    void put(std::uint16_t code) { SpecResampleBuffer[used_++] = code; }
    void putFrom(std::size_t from) {
        for (std::size_t i = from; i < codes_.size(); ++i) put(codes_[i]);
    }
    // Before code `from`, the `count` codes after it in reverse: the stopped data mirrored at its first point.
    void mirrorBefore(std::size_t count) {
        for (std::size_t i = count; i > 0; --i) put(at(i));
    }
    // Behind the last code, the last one again and the one before it.
    void mirrorBehind() {
        put(codes_.back());
        put(at(codes_.size() >= 2 ? codes_.size() - 2 : 0));
    }
    std::span<const std::uint16_t> built() const {
        return std::span<const std::uint16_t>(SpecResampleBuffer).first(used_);
    }

private:
    std::span<const std::uint16_t> codes_;
    std::size_t used_ = 0;
};

// Where the mapped codes go on the current grid, and what the interpolator reads for them.
struct FinerMapping {
    std::uint32_t first = 0;
    std::uint32_t count = 0;
    std::span<const std::uint16_t> input;
};

// A current grid finer than the stopped one, by the way the two windows lie (SpecMapMode): the interpolator reads
// from two stopped points before the one under the first current point. Empty for the data lying inside the window.
std::optional<FinerMapping> MapFiner(std::uint32_t mode, std::span<const std::uint16_t> codes, const SpectrumState& cur,
                                     std::uint32_t capacity, double gS, double gC, double f0, double f1) {
    const auto steps = [](double span, double spacing) {
        return static_cast<std::uint32_t>(std::max(0.0, std::trunc(span / spacing)));
    };
    ResampleInput input(codes);
    const auto lead = static_cast<std::int64_t>((cur.start - f0) / gS);  // the stopped point under the start
    const auto fromLead = [&](bool mirrorEnd) {
        if (lead < ResampleMargin) {
            input.mirrorBefore(static_cast<std::size_t>(ResampleMargin - lead));
            input.putFrom(0);
        } else {
            input.putFrom(static_cast<std::size_t>(lead - ResampleMargin));
        }
        if (mirrorEnd) input.mirrorBehind();
        return input.built();
    };
    switch (mode & SpecMapCases) {
    case SpecMapInside: {
        // Where the window stops before the stopped data does, the codes that follow serve as the margin.
        const bool endsTogether = lead >= ResampleMargin && cur.stop == static_cast<float>(f1);
        if (lead >= ResampleMargin && !endsTogether) {
            if (static_cast<std::size_t>(lead - ResampleMargin) >= codes.size()) return std::nullopt;
            return FinerMapping{0, capacity, codes.subspan(static_cast<std::size_t>(lead - ResampleMargin))};
        }
        return FinerMapping{0, capacity, fromLead(endsTogether)};
    }
    case SpecMapEndsInside: return FinerMapping{0, steps(f1 - cur.start, gC), fromLead(true)};
    case SpecMapBeginsInside:
        input.mirrorBefore(ResampleMargin);
        input.putFrom(0);
        return FinerMapping{steps(f0 - cur.start, gC), steps(cur.stop - f0, gC), input.built()};
    default: return std::nullopt;
    }
}

// The stopped codes interpolated onto the finer grid, `pixelRatio` stopped points apart, into the trace's screen
// codes; an overshoot of the cubic is held to the code range.
// False when the ratio leaves less than one stopped point for the window.
bool ResampleOnto(SpectrumTrace& q, const FinerMapping& at, const SpectrumState& cur) {
    const int points = cur.points;
    const auto stoppedPoints = static_cast<int>(static_cast<float>(points) * cur.pixelRatio);
    if (stoppedPoints < 1 || stoppedPoints >= points || at.input.empty()) return false;
    const std::span<std::int16_t> out = std::span(SpecResampleOutput).first(at.count);
    // The codes lie in 0..MaxCode, which the resampler's signed samples hold as they are.
    const auto input = std::span(reinterpret_cast<const std::int16_t*>(at.input.data()), at.input.size());
    Acq_ResampleCubic16(input, out, points, stoppedPoints, ResampleFillCount);
    std::ranges::transform(out, q.screen.begin() + at.first, [](std::int16_t code) {
        return static_cast<std::uint16_t>(std::clamp<int>(code, 0, MaxCode));
    });
    return true;
}

// A grid no finer than the stopped one, or the stopped data lying inside the window: each current point that the
// stopped data covers takes the Catmull-Rom cubic through the stopped codes around it. The painter draws the codes
// by point of the current grid, so a trace left on the stopped grid would show at its old frequencies.
void InterpolateCovered(SpectrumTrace& q, std::span<const std::uint16_t> codes, const SpectrumState& cur,
                        std::uint32_t capacity, double gS, double gC, double f0) {
    ResampleInput input(codes);
    input.mirrorBefore(ResampleMargin);
    input.putFrom(0);
    input.mirrorBehind();
    const std::span<const std::uint16_t> padded = input.built();
    const auto code = [&](std::int64_t i) {
        const auto last = static_cast<std::int64_t>(padded.size()) - 1;
        return static_cast<double>(
            padded[static_cast<std::size_t>(std::clamp<std::int64_t>(i + ResampleMargin, 0, last))]);
    };
    std::uint32_t first = capacity, last = 0;
    for (std::uint32_t i = 0; i < capacity; ++i) {
        // Stopped point x lies under current point i where f0 + x gS = start + i gC.
        const double x = (cur.start + i * gC - f0) / gS;
        if (x < 0 || x > static_cast<double>(codes.size() - 1) + 1e-6) continue;
        const auto whole = static_cast<std::int64_t>(std::floor(x));
        const double t = x - static_cast<double>(whole);
        const double p0 = code(whole - 1), p1 = code(whole), p2 = code(whole + 1), p3 = code(whole + 2);
        const double value =
            p1 + 0.5 * t * (p2 - p0 + t * (2 * p0 - 5 * p1 + 4 * p2 - p3 + t * (3 * (p1 - p2) + p3 - p0)));
        q.screen[i] = static_cast<std::uint16_t>(std::clamp(std::lround(value), 0L, static_cast<long>(MaxCode)));
        first = std::min(first, i);
        last = i;
    }
    q.first = first < capacity ? first : 0;
    q.count = first < capacity ? last - first + 1 : 0;
}

}  // namespace

int Spec_ResampleTrace(const SpectrumState& stopped, SpectrumState& current, const SpectrumTrace* held,
                       std::uint32_t mode) {
    if (!(mode & SpecMapCases) || !held || held->index >= SpectrumTraceCount ||
        !(stopped.shownMask & (1u << held->index)))
        return -1;
    SpectrumTrace* q = current.traces[held->index];
    const std::span<const std::uint16_t> codes = ValidCodes(*held);
    if (!q || codes.empty()) return -1;
    const double gS = stopped.decimation * stopped.rbw, gC = current.decimation * current.rbw;
    if (!(gS > 0) || !(gC > 0)) return -1;
    const double f0 = stopped.start + held->first * gS;  // the first stopped point with data
    const double f1 = f0 + static_cast<double>(codes.size()) * gS;
    const auto decimation = static_cast<std::uint32_t>(std::max(current.decimation, 1.0f));
    const std::uint32_t capacity = std::min({current.fftPoints / decimation, static_cast<std::uint32_t>(q->freq.size()),
                                             static_cast<std::uint32_t>(q->screen.size())});

    if (mode & SpecMapFiner) {
        // A finer grid that reaches past both ends of the stopped data has no mapping: the trace stays as it is.
        const std::optional<FinerMapping> at = MapFiner(mode, codes, current, capacity, gS, gC, f0, f1);
        if (!at) return -1;
        FinerMapping bounded = *at;
        bounded.first = std::min(bounded.first, capacity);
        bounded.count = std::min({bounded.count, capacity - bounded.first, static_cast<std::uint32_t>(ResampleRoom)});
        if (!ResampleOnto(*q, bounded, current)) return -1;
        q->first = bounded.first;
        q->count = bounded.count;
    } else {
        InterpolateCovered(*q, codes, current, capacity, gS, gC, f0);
    }
    q->capacity = capacity;
    for (std::uint32_t i = 0; i < capacity; ++i)
        q->freq[i] = current.start + static_cast<float>(i * decimation) * current.rbw;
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
