/*
 * Computes the points between a trace's samples and cuts the sample windows such a filter reads
 * out of a record. Acq_InterpolateSinxStep walks the output, turns each point's distance from a
 * sample into a coefficient column and has Acq_SinxDotProduct weigh the samples under it.
 * Acq_PrepareInterpolatedRange can supply the source, padded where it runs past one end of the
 * record.
 */
#include "scope/acq/sinx.h"

#include <algorithm>
#include <array>
#include <cstdlib>

// Constant data, so that nothing is computed when the instrument starts.
const std::array<std::int16_t, SinxTaps * SinxPhases> SinxCoefficientTable{
#include "scope/acq/sinx_table.inc"
};

// The phase must stay within 0..SinxPhases - 1: at 1999, tap 15 reads entry 15 * 2000 + 1999 =
// 31999, the table's last.
std::span<const std::int16_t> SinxPhaseCoefficients(int phase) {
    return std::span(SinxCoefficientTable).subspan(static_cast<std::size_t>(phase));
}

Code Acq_SinxDotProduct(std::span<const std::int16_t> coefficients, std::span<const Code> window, int taps) {
    std::int64_t sum = 0;  // wide enough for any 16-bit samples
    for (int tap = 0; tap < taps; ++tap) sum += coefficients[static_cast<std::size_t>(tap) * SinxPhases] * window[tap];
    // A sum of 49152 is 1.5 in Q15: the first shift gives 3, adding 1 makes 4, and halving gives
    // 2. For -49152 the result is -1.
    return static_cast<Code>(((sum >> 14) + 1) >> 1);
}

void Acq_InterpolateSinxStep(std::span<const Code> source, std::span<Code> out, int first, int factor, int step) {
    if (factor < 1 || step < 1) return;
    // The phase is counted in 1/factor of a sample, so that a factor that does not divide SinxPhases cannot drift.
    int phase = std::clamp(first, 0, factor - 1);
    std::size_t start = 0;
    Code point = 0;
    for (Code& result : out) {
        // The start only grows, so once too few samples remain, the point keeps its value to the
        // end. A source shorter than SinxTaps gives zeros throughout.
        if (start + SinxTaps <= source.size()) {
            const auto column = static_cast<int>(std::int64_t{phase} * SinxPhases / factor);
            point = column == 0 ? source[start + SinxLead]
                                : Acq_SinxDotProduct(SinxPhaseCoefficients(column), source.subspan(start));
        }
        result = point;
        // With factor 4 and step 10, phase 3 drops to -7 and returns to 1 in two rounds: the next
        // point lies 2.5 samples on.
        for (phase -= step; phase < 0; phase += factor) ++start;
    }
}

void Acq_InterpolateSinx(std::span<const Code> source, std::span<Code> out, int first, int factor) {
    Acq_InterpolateSinxStep(source, out, first, factor, 1);
}

void Acq_PadWindow(std::span<const Code> record, std::span<Code> window, int shift, Code fill) {
    if (shift == 0) return;
    const auto padding = static_cast<std::size_t>(std::abs(shift));
    const std::size_t kept = window.size() - padding;
    if (shift < 0) {
        std::ranges::fill(window.first(padding), fill);
        std::ranges::copy(record.first(kept), window.begin() + static_cast<std::ptrdiff_t>(padding));
    } else {
        std::ranges::copy(record.last(kept), window.begin());
        std::ranges::fill(window.last(padding), fill);
    }
}

PreparedRange Acq_PrepareInterpolatedRange(std::span<const Code> record, std::span<Code> scratch, int start, int length,
                                           Code fill) {
    const auto stored = std::ssize(record);
    const std::int64_t end = std::int64_t{start} + length;
    const bool startInside = start >= 0 && start < stored;
    const bool endInside = end > 0 && end <= stored;
    // Tested ahead of the cases below, where a length of 0 at a stored start would pass as Inside.
    if (length < 1) return {};
    if (startInside && endInside) return {RangeFit::Inside, record.subspan(start, length)};
    if ((!startInside && !endInside) || length > std::ssize(scratch)) return {};

    const auto window = scratch.first(length);
    if (startInside) {
        // With 100 stored samples, start 95 and length 10, the shift is 5: samples 95 to 99 are
        // followed by 5 fill values.
        Acq_PadWindow(record, window, static_cast<int>(end - stored), fill);
        return {RangeFit::PaddedAfter, window};
    }
    Acq_PadWindow(record, window, start, fill);
    return {RangeFit::PaddedBefore, window};
}
