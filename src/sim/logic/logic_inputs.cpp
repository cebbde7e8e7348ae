/*
 * Turns the voltages on the probe inputs into bits: the level at one moment, the samples of a
 * captured record, or the edges within a period. For a record, readRing turns ring addresses into
 * sample numbers, ReadNumbers divides these among the record's stretches, and ReadStretch computes
 * each wave afresh and compares it with its threshold. Nothing is stored on the way, so the
 * results depend only on the record and on the settings held in DigitalLines.
 */
#include "sim/logic/logic_inputs.h"

#include <algorithm>
#include <cmath>

namespace sim {
namespace {

constexpr double Hysteresis = ComparatorHysteresis;
constexpr std::size_t Chunk = 4096;

// Rounds towards minus infinity for a positive divisor, where plain division rounds towards zero:
// -1 by 8 gives -1, not 0.
std::int64_t FloorDivide(std::int64_t a, std::int64_t b) { return a / b - (a % b < 0 ? 1 : 0); }

// How many of first, first + step ... lie before `end`, at most `room`. With first 0, step 4 and
// end 10 it is (10 + 3) / 4 = 3, for 0, 4 and 8. The step must be positive.
std::size_t CountBefore(std::int64_t end, std::int64_t first, std::int64_t step, std::size_t room) {
    return end <= first ? 0 : std::min(room, static_cast<std::size_t>((end - first + step - 1) / step));
}

}  // namespace

// A channel that is not live reads low whatever its signal. The lag is subtracted, so a delayed
// input shows an earlier moment of its wave.
bool DigitalLines::levelAt(int channel, Time time) const {
    if (!(live >> channel & 1)) return false;
    const auto& wave = waves[channel];
    if (!wave) return calVolts > thresholds[channel];
    std::array<float, 1> volts{};
    wave->sample({wave->phaseAt(time - lags[channel]), 0}, 0, 1, volts);
    return volts[0] > thresholds[channel];
}

// Samples of one stretch, sample numbers `first`, `first + step` ...
static void ReadStretch(const DigitalLines& lines, const Stretch& stretch, std::int64_t first, std::int64_t step,
                        std::span<DigitalSample> out) {
    // Bits are only ever set below, so the cleared buffer is what makes low and dead channels read
    // 0.
    std::ranges::fill(out, 0);
    const double interval = stretch.sampling->interval;
    std::array<float, Chunk> volts;
    for (int bit = 0; bit < DigitalInputs; ++bit) {
        const int channel = lines.channelOfBit[bit];
        if (!(lines.live >> channel & 1)) continue;
        const auto mask = static_cast<DigitalSample>(1u << bit);
        const auto& wave = lines.waves[channel];
        if (!wave) {
            if (lines.calVolts > lines.thresholds[channel])
                for (DigitalSample& sample : out) sample |= mask;
            continue;
        }
        const Phase perSample = wave->advance(interval);
        // The phase that sample number 0 would have, counted back from the stretch's start. Sample
        // numbers can then be used directly, although the stretch begins at number stretch.first.
        const Phase zero = wave->phaseAt(stretch.start - lines.lags[channel]) - perSample * stretch.first;
        const auto threshold = static_cast<float>(lines.thresholds[channel]);
        for (std::size_t done = 0; done < out.size();) {
            const auto part = std::span(volts).first(std::min(Chunk, out.size() - done));
            const std::int64_t number = first + static_cast<std::int64_t>(done) * step;
            wave->sample({zero, perSample}, number, step, part);
            for (std::size_t i = 0; i < part.size(); ++i)
                if (part[i] > threshold) out[done + i] |= mask;
            done += part.size();
        }
    }
}

static void ReadNumbers(const DigitalLines& lines, const Record& record, std::int64_t first, std::int64_t step,
                        std::span<DigitalSample> out) {
    const auto& stretches = record.stretches;
    for (std::size_t i = 0; i < stretches.size() && !out.empty(); ++i) {
        const bool last = i + 1 == stretches.size();
        // A stretch reaches up to the first number of the next one, and the last takes all that
        // remains. The stretches must therefore be in ascending order.
        const std::size_t count = last ? out.size() : CountBefore(stretches[i + 1].first, first, step, out.size());
        if (count == 0) continue;
        ReadStretch(lines, stretches[i], first, step, out.first(count));
        first += static_cast<std::int64_t>(count) * step;
        out = out.subspan(count);
    }
    // Something is left here only when the record has no stretches.
    std::ranges::fill(out, 0);
}

void DigitalLines::readRing(const Record& record, std::int64_t address, std::int64_t step,
                            std::span<DigitalSample> out) const {
    if (record.ringSize <= 0) {
        std::ranges::fill(out, 0);
        return;
    }
    while (!out.empty()) {
        // The latest sample number, not beyond the newest, that falls on this address. With a ring
        // of 1000 and newest 2500, address 600 holds number 1600 and address 400 holds 2400.
        const std::int64_t first = address + FloorDivide(record.newest - address, record.ringSize) * record.ringSize;
        // The run stops after the newest sample, where the ring goes on with its oldest; the next
        // turn of the loop finds that number.
        const std::size_t count = std::max<std::size_t>(CountBefore(record.newest + 1, first, step, out.size()), 1);
        ReadNumbers(*this, record, first, step, out.first(std::min(count, out.size())));
        address += static_cast<std::int64_t>(count) * step;
        out = out.subspan(std::min(count, out.size()));
    }
}

// The times are relative to the shape's origin and leave out the channel's lag. An input on the
// calibration output has no edges here.
std::vector<Edge> DigitalLines::edges(int channel) const {
    if (!(live >> channel & 1) || !waves[channel]) return {};
    const double level = thresholds[channel];
    return EdgesOf(waves[channel]->shape(), {level, level - Hysteresis, level + Hysteresis});
}

Shape CounterBitShape(int bit, double frequency, double lowVolts, double highVolts) {
    // Steep enough that the bits of one count change together at any threshold, but not vertical.
    constexpr double EdgeShare = 1e-4, LongestEdge = 1e-13;
    // Bit n is low and then high for 2^n counts each: at 1 MHz, bit 0 changes every 1 us and bit 3
    // every 8 us. The edge does not depend on the bit, so a carry moves all its bits together.
    const double half = std::ldexp(1.0, bit) / frequency, edge = std::min(EdgeShare / frequency, LongestEdge);
    // Low for the first half period, from time 0 on.
    return {
        {{0, lowVolts}, {half - edge, lowVolts}, {half, highVolts}, {2 * half - edge, highVolts}, {2 * half, lowVolts}},
        0};
}

}  // namespace sim
