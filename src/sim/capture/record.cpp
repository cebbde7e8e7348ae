#include "sim/capture/record.h"

#include <immintrin.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace sim {
namespace {

constexpr std::uint64_t Scramble(std::uint64_t value) {
    value = (value ^ value >> 31) * 0x9E3779B97F4A7C15;
    value = (value ^ value >> 29) * 0xBF58476D1CE4E5B9;
    return value ^ value >> 32;
}

constexpr int NoiseBits = 10;
using NoiseTable = std::array<float, 1 << NoiseBits>;

// Equally likely values of the standard normal distribution.
NoiseTable MakeNoiseTable() {
    NoiseTable table;
    for (std::size_t i = 0; i < table.size(); ++i) {
        const double probability = (static_cast<double>(i) + 0.5) / table.size();
        double low = -5, high = 5;
        while (high - low > 1e-6) {
            const double middle = (low + high) / 2;
            (std::erfc(-middle / std::numbers::sqrt2) / 2 < probability ? low : high) = middle;
        }
        table[i] = static_cast<float>(low);
    }
    return table;
}

const NoiseTable NormalValues = MakeNoiseTable();

// The noise of a sample is a value of the table picked by a hash of its number and of a key. The hash works in 32-bit
// lanes, so it is computed many samples at a time; the key holds the seed and the upper half of the number.
[[gnu::always_inline]] constexpr std::uint32_t Hash(std::uint32_t value) {
    value = (value ^ value >> 16) * 0x7FEB352D;
    value = (value ^ value >> 15) * 0x846CA68B;
    return value ^ value >> 16;
}

std::uint32_t NoiseKey(std::uint64_t seed, std::int64_t sample) {
    return static_cast<std::uint32_t>(Scramble(seed + static_cast<std::uint64_t>(sample >> 32)));
}

[[gnu::always_inline]] constexpr std::uint32_t NoiseIndex(std::uint32_t key, std::uint32_t sample) {
    return Hash(sample ^ key) >> (32 - NoiseBits);
}

// Samples made at a time.
constexpr std::size_t ChunkSamples = 1024;

// How a channel's volts become codes: code = volts x scale + zero + sigma x noise, within the converter's range.
struct Conversion {
    float scale;
    float zero;
    float sigma;
};

// Codes of at most a chunk of samples low, low + stride ... whose numbers share the upper half that `key` holds.
[[gnu::always_inline]] inline void ConvertRunOf(std::uint32_t key, std::uint32_t low, std::uint32_t stride,
                                                Conversion conversion, const float* normal, const float* value,
                                                std::uint8_t* code, std::size_t count) {
    // The hashes and the arithmetic run in vector lanes; the table lookups between them one at a time.
    std::uint32_t indices[ChunkSamples];
    float noises[ChunkSamples];
    for (std::size_t i = 0; i < count; ++i) indices[i] = NoiseIndex(key, low + stride * static_cast<std::uint32_t>(i));
    for (std::size_t i = 0; i < count; ++i) noises[i] = normal[indices[i]];
    for (std::size_t i = 0; i < count; ++i) {
        float made = value[i] * conversion.scale + conversion.zero + conversion.sigma * noises[i];
        made = made > 0.0f ? made : 0.0f;
        made = made < 255.0f ? made : 255.0f;
        code[i] = static_cast<std::uint8_t>(static_cast<std::int32_t>(made));
    }
}

// With 256-bit lanes, eight samples are hashed, looked up, converted and narrowed at a time, without leaving the
// registers; the lookup is one gather. Each step is the operation of ConvertRunOf in the same order, so the codes are
// the same to the bit. The samples after the last whole eight go the plain way.
[[gnu::target("avx2")]] void ConvertRunWide(std::uint32_t key, std::uint32_t low, std::uint32_t stride,
                                            Conversion conversion, const float* normal, const float* value,
                                            std::uint8_t* code, std::size_t count) {
    constexpr std::size_t Lanes = 8;
    const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256i advance = _mm256_set1_epi32(static_cast<int>(stride * Lanes));
    const __m256i keyLanes = _mm256_set1_epi32(static_cast<int>(key));
    const __m256i firstFactor = _mm256_set1_epi32(0x7FEB352D);
    const __m256i secondFactor = _mm256_set1_epi32(static_cast<int>(0x846CA68Bu));
    const __m256 scale = _mm256_set1_ps(conversion.scale), zero = _mm256_set1_ps(conversion.zero);
    const __m256 sigma = _mm256_set1_ps(conversion.sigma);
    const __m256 lowest = _mm256_setzero_ps(), highest = _mm256_set1_ps(255.0f);
    __m256i sample = _mm256_add_epi32(_mm256_set1_epi32(static_cast<int>(low)),
                                      _mm256_mullo_epi32(_mm256_set1_epi32(static_cast<int>(stride)), lanes));
    std::size_t i = 0;
    for (; i + Lanes <= count; i += Lanes, sample = _mm256_add_epi32(sample, advance)) {
        __m256i hash = _mm256_xor_si256(sample, keyLanes);
        hash = _mm256_mullo_epi32(_mm256_xor_si256(hash, _mm256_srli_epi32(hash, 16)), firstFactor);
        hash = _mm256_mullo_epi32(_mm256_xor_si256(hash, _mm256_srli_epi32(hash, 15)), secondFactor);
        const __m256i index = _mm256_srli_epi32(_mm256_xor_si256(hash, _mm256_srli_epi32(hash, 16)), 32 - NoiseBits);
        const __m256 noise = _mm256_i32gather_ps(normal, index, sizeof(float));
        const __m256 signal = _mm256_add_ps(_mm256_mul_ps(_mm256_loadu_ps(value + i), scale), zero);
        // max and min return their second operand where the first is not a number, as the plain comparisons do.
        const __m256 made =
            _mm256_min_ps(_mm256_max_ps(_mm256_add_ps(signal, _mm256_mul_ps(sigma, noise)), lowest), highest);
        const __m256i whole = _mm256_cvttps_epi32(made);
        const __m128i words = _mm_packus_epi32(_mm256_castsi256_si128(whole), _mm256_extracti128_si256(whole, 1));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(code + i), _mm_packus_epi16(words, words));
    }
    ConvertRunOf(key, low + stride * static_cast<std::uint32_t>(i), stride, conversion, normal, value + i, code + i,
                 count - i);
}

void ConvertRun(std::uint32_t key, std::uint32_t low, std::uint32_t stride, Conversion conversion,
                std::span<const float> volts, std::span<std::uint8_t> codes) {
    static const bool wide = __builtin_cpu_supports("avx2");
    const float* normal = NormalValues.data();
    if (wide) return ConvertRunWide(key, low, stride, conversion, normal, volts.data(), codes.data(), volts.size());
    ConvertRunOf(key, low, stride, conversion, normal, volts.data(), codes.data(), volts.size());
}

// The codes of samples first, first + step ..., split where the upper half of their numbers changes.
void Convert(std::uint64_t seed, std::int64_t first, std::int64_t step, Conversion conversion,
             std::span<const float> volts, std::span<std::uint8_t> codes) {
    while (!volts.empty()) {
        const std::int64_t nextHalf = ((first >> 32) + 1) << 32;
        const std::size_t count =
            std::min(volts.size(), static_cast<std::size_t>((nextHalf - first + step - 1) / step));
        ConvertRun(NoiseKey(seed, first), static_cast<std::uint32_t>(first), static_cast<std::uint32_t>(step),
                   conversion, volts.first(count), codes.first(count));
        first += static_cast<std::int64_t>(count) * step;
        volts = volts.subspan(count);
        codes = codes.subspan(count);
    }
}

std::int64_t FloorDivide(std::int64_t a, std::int64_t b) { return a / b - (a % b < 0 ? 1 : 0); }

// Makes the samples of one channel in one stretch.
class Sampler {
public:
    Sampler(const Stretch& stretch, int channel, std::uint64_t serial, const GlitchList* glitches)
        : sampling_(*stretch.sampling),
          path_(sampling_.channels[channel]),
          waveform_(*path_.waveform),
          perSample_(waveform_.advance(sampling_.interval)),
          phaseOfZero_(waveform_.phaseAt(stretch.start - sampling_.delays[channel]) - perSample_ * stretch.first),
          seed_(Scramble(serial * ChannelCount + channel + 1)) {
        if (!glitches) return;
        // Sample n is taken at start - delay + (n - first) x interval, in the signal's time.
        const Time zero = stretch.start - sampling_.delays[channel] - stretch.first * sampling_.interval;
        for (const Glitch& glitch : glitches->of(channel)) {
            const auto from = static_cast<double>((glitch.at - zero) / sampling_.interval);
            glitches_.push_back({std::ceil(from), std::ceil(from + glitch.width / sampling_.interval),
                                 static_cast<float>(glitch.volts)});
        }
    }

    void read(std::int64_t first, std::int64_t step, std::span<std::uint8_t> codes) const {
        std::array<float, ChunkSamples> chunk;
        while (!codes.empty()) {
            const auto volts = std::span(chunk).first(std::min(codes.size(), chunk.size()));
            const double noise = measure(first, step, volts);
            addGlitches(first, step, volts);
            convert(first, step, noise, volts, codes);
            first += std::ssize(volts) * step;
            codes = codes.subspan(volts.size());
        }
    }

private:
    // A glitch over samples first..end - 1.
    struct SampleGlitch {
        double first;
        double end;
        float volts;
    };

    void addGlitches(std::int64_t first, std::int64_t step, std::span<float> volts) const {
        for (const SampleGlitch& glitch : glitches_) {
            // A thinned or reduced read sees the glitch when it falls into the stretch of a kept sample.
            const double reach = sampling_.reduction == Reduction::Drop ? 1 : static_cast<double>(step);
            for (std::size_t i = 0; i < volts.size(); ++i) {
                const auto sample = static_cast<double>(first + static_cast<std::int64_t>(i) * step);
                if (sample + reach > glitch.first && sample < glitch.end) volts[i] += glitch.volts;
            }
        }
    }

    Phase phaseOf(std::int64_t sample) const { return phaseOfZero_ + perSample_ * sample; }

    // Each of these returns the noise, in codes rms, that is left on what it measured.
    double measure(std::int64_t first, std::int64_t step, std::span<float> volts) const {
        if (sampling_.reduction == Reduction::PeakDetect && sampling_.divider * step > 1) {
            return measurePeaks(first, step, volts);
        }
        if (sampling_.reduction == Reduction::Average && sampling_.divider > 1) return measureMeans(first, step, volts);
        waveform_.sample(phaseOf(first), perSample_ * step, volts);
        return path_.noise;
    }

    // Two samples hold the least and the greatest value of the time of both. A thinned read keeps the peaks of what it
    // skips in the same way.
    double measurePeaks(std::int64_t first, std::int64_t step, std::span<float> volts) const {
        const double conversions = 2.0 * sampling_.divider * static_cast<double>(step);
        const double crest = std::min(std::sqrt(std::log(conversions)), 2.5);
        const auto noisePeak = static_cast<float>(crest * path_.noise / path_.codesPerVolt);
        const double duration = 2 * sampling_.interval * static_cast<double>(step);
        std::int64_t place = FloorDivide(first, step);
        VoltRange range{};
        for (std::size_t i = 0; i < volts.size(); ++i, ++place) {
            const bool second = place % 2 != 0;
            if (i == 0 || !second) range = waveform_.extremes(phaseOf((place - second) * step), duration);
            volts[i] = second ? range.high + noisePeak : range.low - noisePeak;
        }
        return path_.noise / 2;
    }

    double measureMeans(std::int64_t first, std::int64_t step, std::span<float> volts) const {
        Phase phase = phaseOf(first) - waveform_.advance(sampling_.interval / 2);
        for (float& value : volts) {
            value = waveform_.mean(phase, sampling_.interval);
            phase += perSample_ * step;
        }
        return path_.noise / std::sqrt(sampling_.divider);
    }

    void convert(std::int64_t first, std::int64_t step, double noise, std::span<const float> values,
                 std::span<std::uint8_t> codes) const {
        const Conversion conversion{static_cast<float>(path_.codesPerVolt), static_cast<float>(path_.zeroCode + 0.5),
                                    static_cast<float>(noise)};
        Convert(seed_, first, step, conversion, values, codes);
    }

    const Sampling& sampling_;
    const ChannelPath& path_;
    const Waveform& waveform_;
    Phase perSample_;
    Phase phaseOfZero_;
    std::uint64_t seed_;
    std::vector<SampleGlitch> glitches_;
};

// How many of the samples `first`, `first + step` ... come before `end`, as far as there is room.
std::size_t CountBefore(std::int64_t end, std::int64_t first, std::int64_t step, std::size_t room) {
    return end <= first ? 0 : std::min(room, static_cast<std::size_t>((end - first + step - 1) / step));
}

}  // namespace

void Record::read(int channel, std::int64_t first, std::int64_t step, std::span<std::uint8_t> codes) const {
    for (std::size_t i = 0; i < stretches.size() && !codes.empty(); ++i) {
        const bool last = i + 1 == stretches.size();
        const std::size_t count = last ? codes.size() : CountBefore(stretches[i + 1].first, first, step, codes.size());
        if (count == 0) continue;
        Sampler(stretches[i], channel, serial, glitches.get()).read(first, step, codes.first(count));
        first += static_cast<std::int64_t>(count) * step;
        codes = codes.subspan(count);
    }
}

void Record::readRing(int channel, std::int64_t address, std::int64_t step, std::span<std::uint8_t> codes) const {
    while (!codes.empty()) {
        const std::int64_t first = address + FloorDivide(newest - address, ringSize) * ringSize;
        const std::size_t count = CountBefore(newest + 1, first, step, codes.size());
        read(channel, first, step, codes.first(count));
        address += static_cast<std::int64_t>(count) * step;
        codes = codes.subspan(count);
    }
}

double RandomFraction(std::uint64_t seed) { return static_cast<double>(Scramble(seed + 1) >> 11) * 0x1p-53; }

}  // namespace sim
