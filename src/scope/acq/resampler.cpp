/*
 * Computes each output point from a cubic through four neighbouring samples. The ratio of the
 * lengths is reduced first, so that the read position can be kept exactly, as a sample index plus
 * a whole-number phase below the reduced output count. Each step adds the reduced input count to
 * the phase and carries whole samples into the index, so no rounding error builds up over a long
 * record. The 16-bit and 32-bit entry points share one template.
 */
#include "scope/acq/resampler.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <numeric>
#include <optional>

#include "base/casts.h"

namespace {

// The last four samples that entered, the newest first, and the Lagrange cubic through them.
class CubicLine {
public:
    void push(std::int16_t sample) {
        std::shift_right(samples_.begin(), samples_.end(), 1);
        samples_[0] = sample;
    }

    // The value `fraction` of the way from the third newest sample to the second newest.
    std::int16_t at(float fraction) const {
        // Horner's scheme gives the rise above samples_[2]: none at fraction 0, and nearly the
        // whole way to samples_[1] as the fraction nears 1.
        const float rise = ((term(0) * fraction + term(1)) * fraction + term(2)) * fraction / 32768.0f;
        // The cubic can overshoot its samples: 0, 32000, 32000, 0 give 35999 midway, which is held
        // at 32767.
        return SaturateCast<std::int16_t>(samples_[2] + static_cast<int>(rise));
    }

private:
    // Q15; the rows are the cubic, the quadratic and the linear term.
    static constexpr std::array<std::array<int, 4>, 3> ResamplerFarrowTable{{
        {5461, -16384, 16384, -5461},
        {0, 16384, -32768, 16384},
        {-5461, 32767, -16384, -10923},
    }};

    float term(int row) const {
        const auto& weights = ResamplerFarrowTable[row];
        return static_cast<float>(
            std::inner_product(weights.begin(), weights.end(), samples_.begin(), std::int64_t{0}));
    }

    std::array<std::int16_t, 4> samples_{};
};

}  // namespace

int Acq_Gcd(int a, int b) {
    // Only magnitudes count. For 12 and 18 the pairs run (18, 12), (12, 6), (6, 0), giving 6; a
    // smaller first number just costs one more step.
    a = std::abs(a);
    b = std::abs(b);
    return b == 0 ? a : Acq_Gcd(b, a % b);
}

std::optional<ReducedRatio> Acq_ReduceRatio(int inLength, int outLength) {
    if (inLength == outLength) return std::nullopt;
    // Lengths of 1000 in and 1500 out share 500, leaving 3 points out for every 2 samples in.
    const int divisor = Acq_Gcd(outLength, inLength);
    if (divisor < 2) return ReducedRatio{.out = outLength, .in = inLength};
    return ReducedRatio{.out = outLength / divisor, .in = inLength / divisor};
}

namespace {

template <class Word>
void Resample(std::span<const Word> source, std::span<Word> out, int outLength, int inLength, int lead) {
    if (outLength < 1 || inLength < 1 || source.empty()) return;
    const std::optional<ReducedRatio> ratio = Acq_ReduceRatio(inLength, outLength);
    if (!ratio) return;
    const int period = ratio->out;
    const int advance = ratio->in;
    const auto sampleAt = [&](std::ptrdiff_t index) { return static_cast<std::int16_t>(ClampedAt(source, index)); };

    CubicLine line;
    std::ptrdiff_t next = 0;
    while (next < std::max(lead, 2)) line.push(sampleAt(next++));

    // One sample enters for each output, even where the position has moved by several.
    std::ptrdiff_t newest = next - 1;
    // 64 bits, because the phase and the advance may each come near the limit of int before they
    // are added.
    std::int64_t phase = 0;
    for (Word& result : out) {
        // When stretching, the index often stays put, and the same four samples then serve again
        // at a larger fraction. At 3 out for 2 in, the fractions run 0, 2/3, 1/3 and then 0 again,
        // the index moving on before the third and the fourth.
        if (next != newest) line.push(sampleAt(newest = next));
        result = line.at(static_cast<float>(phase) / static_cast<float>(period));
        phase += advance;
        next += phase / period;
        phase %= period;
    }
}

}  // namespace

void Acq_ResampleCubic16(std::span<const std::int16_t> source, std::span<std::int16_t> out, int outLength, int inLength,
                         int lead) {
    Resample(source, out, outLength, inLength, lead);
}

void Acq_ResampleCubic32(std::span<const std::int32_t> source, std::span<std::int32_t> out, int outLength, int inLength,
                         int lead) {
    Resample(source, out, outLength, inLength, lead);
}

// Equal lengths match none of the branches and leave the output as it was.
void Acq_ResampleCubic(std::span<const std::int32_t> source, std::span<std::int32_t> out) {
    const auto inLength = static_cast<int>(source.size());
    const auto outLength = static_cast<int>(out.size());
    if (inLength < outLength) {
        // A lead of 4 makes source[2] the first output, with source[1] already behind it in the
        // cubic.
        Acq_ResampleCubic32(source, out, outLength, inLength, 4);
    } else if (inLength == outLength + 2) {
        // Shrinking leaves out the last two samples, which makes this ratio 1.
        std::ranges::transform(source.first(out.size()), out.begin(),
                               [](std::int32_t word) { return static_cast<std::int16_t>(word); });
    } else if (inLength > outLength) {
        Acq_ResampleCubic32(source, out, outLength, inLength - 2, 2);
    }
}
