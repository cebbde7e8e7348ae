#include "scope/acq/sample_ops.h"

#include <immintrin.h>

#include <algorithm>
#include <cmath>

#include "base/casts.h"
#include "base/vector_clones.h"
#include "scope/horizontal/horizontal_settings.h"
#include "scope/horizontal/sampling_plan.h"

namespace {

Code Limited(int code) { return static_cast<Code>(std::clamp(code, 0, MaxCode)); }

// Writes scale(distance from the old ground) above the new ground.
template <class Scale>
void MapAboutGround(std::span<Code> out, std::span<const Code> samples, const VerticalMap& map, Scale scale) {
    const std::size_t count = std::min(out.size(), samples.size());
    const int sign = map.gain < 0 ? -1 : 1;
    const int from = map.fromGround;
    const int to = map.toGround;
    for (std::size_t i = 0; i < count; ++i) out[i] = Limited(scale(sign * (samples[i] - from)) + to);
}

}  // namespace

namespace {

// A plain loop, which the compiler widens a vector of samples a step: 32 of them where the processor has 256-bit
// lanes.
DSO_VECTOR_CLONES void Widen(Code* to, const std::uint8_t* from, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) to[i] = from[i];
}

// The same for a record far larger than the caches: its words go straight to memory, without first reading what they
// replace and without driving the samples of the board and of the display out of the caches.
[[gnu::target("avx2")]] void WidenPastTheCaches(Code* to, const std::uint8_t* from, std::size_t count) {
    constexpr std::size_t Lanes = 16, Alignment = 32;
    std::size_t i = 0;
    for (; i < count && reinterpret_cast<std::uintptr_t>(to + i) % Alignment != 0; ++i) to[i] = from[i];
    for (; i + Lanes <= count; i += Lanes) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i));
        _mm256_stream_si256(reinterpret_cast<__m256i*>(to + i), _mm256_cvtepu8_epi16(bytes));
    }
    // Whoever reads the words next sees them all.
    _mm_sfence();
    for (; i < count; ++i) to[i] = from[i];
}

}  // namespace

void Acq_WidenSamples(std::span<Code> out, std::span<const std::uint8_t> samples) {
    Widen(out.data(), samples.data(), std::min(out.size(), samples.size()));
}

void Acq_WidenSamplesNeon(std::span<Code> out, std::span<const std::uint8_t> samples) {
    constexpr std::size_t Group = 8, CachedSamples = 256 * 1024;
    static const bool wide = (__builtin_cpu_init(), __builtin_cpu_supports("avx2"));
    const std::size_t count = std::min(out.size(), samples.size());
    const std::size_t groups = count - count % Group;
    Widen(out.data() + groups, samples.data() + groups, count - groups);
    (wide && groups > CachedSamples ? WidenPastTheCaches : Widen)(out.data(), samples.data(), groups);
}

void Acq_CopySamples16(std::span<Code> out, std::span<const Code> samples) {
    std::copy_n(samples.begin(), std::min(out.size(), samples.size()), out.begin());
}

void Acq_AverageSamples(bool seeded, std::span<Code> samples, std::span<std::uint16_t> accumulator, int exponent) {
    // The accumulator holds the average times 2^exponent - 1: the weight of the past.
    const std::uint32_t pastWeight = (1u << exponent) - 1;
    const std::uint32_t half = (1u << exponent) / 2;
    const std::size_t count = std::min(samples.size(), accumulator.size());
    if (!seeded) {
        for (std::size_t i = 0; i < count; ++i) accumulator[i] = static_cast<std::uint16_t>(samples[i] * pastWeight);
        return;
    }
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t sum = static_cast<std::uint32_t>(static_cast<std::uint16_t>(samples[i])) + accumulator[i];
        samples[i] = static_cast<Code>(sum >> exponent);
        accumulator[i] = static_cast<std::uint16_t>(std::min(0xFFFFu, (sum * pastWeight + half) >> exponent));
    }
}

int Acq_OffsetClampSamples(std::span<Code> samples, int offset) {
    // The samples after the last whole group of four first, then the groups from the start, as a vector unit takes
    // them.
    constexpr std::size_t Group = 4;
    const std::size_t groups = samples.size() - samples.size() % Group;
    for (Code& sample : samples.subspan(groups)) sample = Limited(sample + offset);
    for (Code& sample : samples.first(groups)) sample = Limited(sample + offset);
    return offset;
}

void Acq_ClampDisplayPoints(std::span<const Code> points, std::span<Code> out) {
    std::ranges::transform(points.first(WindowPoints), out.begin(), Limited);
}

void Acq_KeepSamplePoints(std::span<Code> points, int phase, int num, int den) {
    const bool halves = num == 5 && den == 2;
    if (num < 1 || (den > 1 && !halves)) return;
    den = std::max(den, 1);
    int position = phase;  // of the next sample, in 1/den of a point
    for (int i = 0; i < std::ssize(points); ++i) {
        if (i == position / den) {
            position += num;
        } else {
            points[i] = 0;
        }
    }
}

void Acq_MapPoints(std::span<Code> out, std::span<const Code> samples, const VerticalMap& map) {
    const float gain = std::abs(map.gain);
    const float halves = std::round(2 * gain);
    if (gain < 1) {
        const auto q15 = static_cast<int>(gain * 32767.0f);
        MapAboutGround(out, samples, map, [q15](int distance) { return (distance * q15 + 16384) >> 15; });
    } else if (map.seriesSteps && std::abs(2 * gain - halves) < 0.01f) {
        // The ratios of the 1-2-5 series are whole numbers of halves.
        const auto factor = static_cast<int>(halves);
        MapAboutGround(out, samples, map, [factor](int distance) { return (distance * factor + 1) >> 1; });
    } else {
        MapAboutGround(out, samples, map,
                       [gain](int distance) { return static_cast<int>(static_cast<float>(distance) * gain); });
    }
}

std::int32_t Acq_ClampPosition(std::int64_t& position, int numerator, int denominator, std::int64_t first,
                               std::int64_t last) {
    const std::int64_t limit = std::max<std::int64_t>(Acq_PositionLimit(numerator, denominator, first, last), 0);
    const std::int64_t held = std::clamp(position, -limit, limit);
    auto remainder = SaturateCast<std::int32_t>(held);
    const std::int32_t samples = Hor_ScaleWithRemainder(remainder, numerator, denominator);
    position = held != position ? position - held : remainder;
    return samples;
}
