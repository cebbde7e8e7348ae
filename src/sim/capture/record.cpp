#include "sim/capture/record.h"

#include <immintrin.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>

#include "base/vector_clones.h"

namespace sim {
namespace {

constexpr std::uint64_t Scramble(std::uint64_t value) {
    value = (value ^ value >> 31) * 0x9E3779B97F4A7C15;
    value = (value ^ value >> 29) * 0xBF58476D1CE4E5B9;
    return value ^ value >> 32;
}

// The noise of a sample is a value of a table of standard-normal values, its sign turned over or not by an entry of a
// table of random signs. The samples are taken in blocks of 256 by their numbers, and a hash of the block's number and
// of a key picks a place in each table; the block's samples read both tables straight on from there. A run of samples
// thus costs a hash a block and no scattered lookups, and both tables stay in the processor's nearest cache. The noise
// is white all the same: whatever correlation the order of a table holds is multiplied by that of the other at the same
// distance, and each is of the order of one over the square root of a table's size. With 2^24 pairs of places a record
// of a million samples holds about one pair of blocks with the same noise, at no fixed distance. The key holds the seed
// and the upper half of the sample's number.
constexpr int NoiseBits = 12;  // of a table's size
constexpr int NoiseBlockBits = 8;
constexpr std::size_t NoiseSize = std::size_t{1} << NoiseBits;
constexpr std::size_t NoiseBlock = std::size_t{1} << NoiseBlockBits;
constexpr std::uint32_t SignBit = 0x8000'0000;
// A block's worth more at the end repeats the start, so that a block read from the last places stays in the table.
template <class T>
using NoiseTable = std::array<T, NoiseSize + NoiseBlock>;

// The table in an order shuffled by the seed, and its start repeated.
template <class T>
NoiseTable<T> Shuffled(NoiseTable<T> table, std::uint64_t seed) {
    for (std::size_t i = NoiseSize - 1; i > 0; --i) std::swap(table[i], table[Scramble(seed << 32 | i) % (i + 1)]);
    std::copy_n(table.begin(), NoiseBlock, table.begin() + NoiseSize);
    return table;
}

// Equally likely values of the standard normal distribution, scaled to a mean square of exactly 1: the quantiles of the
// middles of equal shares, each found by Newton's steps from the one before. They must have a mean of 0, or the signs'
// correlations would pass through.
NoiseTable<float> NormalValues() {
    NoiseTable<float> table{};
    std::array<double, NoiseSize> values;
    double value = -4, squares = 0;
    for (std::size_t i = 0; i < NoiseSize; ++i) {
        const double probability = (static_cast<double>(i) + 0.5) / NoiseSize;
        for (int step = 0; step < 8; ++step) {
            const double below = std::erfc(-value / std::numbers::sqrt2) / 2;
            const double density = std::exp(-value * value / 2) * std::numbers::inv_sqrtpi / std::numbers::sqrt2;
            value -= (below - probability) / density;
        }
        values[i] = value;
        squares += value * value;
    }
    const double scale = 1 / std::sqrt(squares / NoiseSize);
    for (std::size_t i = 0; i < NoiseSize; ++i) table[i] = static_cast<float>(values[i] * scale);
    return Shuffled(table, 1);
}

// As many of each sign.
NoiseTable<std::uint32_t> RandomSigns() {
    NoiseTable<std::uint32_t> table{};
    for (std::size_t i = 0; i < NoiseSize; ++i) table[i] = i % 2 ? SignBit : 0;
    return Shuffled(table, 2);
}

const NoiseTable<float> NoiseValues = NormalValues();
const NoiseTable<std::uint32_t> NoiseSigns = RandomSigns();

[[gnu::always_inline]] inline float Signed(float value, std::uint32_t sign) {
    return std::bit_cast<float>(std::bit_cast<std::uint32_t>(value) ^ sign);
}

// A hash that works in 32-bit lanes, so that many samples' places can be computed at a time.
[[gnu::always_inline]] constexpr std::uint32_t Hash(std::uint32_t value) {
    value = (value ^ value >> 16) * 0x7FEB352D;
    value = (value ^ value >> 15) * 0x846CA68B;
    return value ^ value >> 16;
}

std::uint32_t NoiseKey(std::uint64_t seed, std::int64_t sample) {
    return static_cast<std::uint32_t>(Scramble(seed + static_cast<std::uint64_t>(sample >> 32)));
}

// The places in the two tables of the first sample of a block.
struct NoisePlaces {
    std::uint32_t first;
    std::uint32_t second;
};

[[gnu::always_inline]] constexpr NoisePlaces PlacesOf(std::uint32_t key, std::uint32_t block) {
    const std::uint32_t hash = Hash(block ^ key);
    constexpr std::uint32_t Places = NoiseSize - 1;
    return {hash >> (32 - NoiseBits), hash >> (32 - 2 * NoiseBits) & Places};
}

// Samples made at a time.
constexpr std::size_t ChunkSamples = 4096;

// How a channel's volts become codes: code = volts x scale + zero + sigma x noise, within the converter's range.
struct Conversion {
    float scale;
    float zero;
    float sigma;
};

[[gnu::always_inline]] inline std::uint8_t CodeOf(float value, float noise, Conversion conversion) {
    float made = value * conversion.scale + conversion.zero + conversion.sigma * noise;
    made = made > 0.0f ? made : 0.0f;
    made = made < 255.0f ? made : 255.0f;
    return static_cast<std::uint8_t>(static_cast<std::int32_t>(made));
}

// Codes of the samples low, low + 1 ..., whose numbers share the upper half that `key` holds.
void ConvertStraightOf(std::uint32_t key, std::uint32_t low, Conversion conversion, const float* value,
                       std::uint8_t* code, std::size_t count) {
    while (count != 0) {
        const std::uint32_t into = low & (NoiseBlock - 1);
        const std::size_t length = std::min(count, NoiseBlock - into);
        const NoisePlaces places = PlacesOf(key, low >> NoiseBlockBits);
        const float* normal = NoiseValues.data() + places.first + into;
        const std::uint32_t* sign = NoiseSigns.data() + places.second + into;
        for (std::size_t i = 0; i < length; ++i) code[i] = CodeOf(value[i], Signed(normal[i], sign[i]), conversion);
        low += static_cast<std::uint32_t>(length);
        value += length;
        code += length;
        count -= length;
    }
}

// The operands of CodeOf in 256-bit lanes.
struct WideConversion {
    __m256 scale, zero, sigma, lowest, highest;
};

// The codes of the eight samples from i on, as 32-bit words.
[[gnu::target("avx2"), gnu::always_inline]] inline __m256i WideCodes(const float* value, const float* normal,
                                                                     const std::uint32_t* sign, std::size_t i,
                                                                     const WideConversion& c) {
    const __m256i signs = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(sign + i));
    const __m256 noise = _mm256_xor_ps(_mm256_loadu_ps(normal + i), _mm256_castsi256_ps(signs));
    const __m256 signal = _mm256_add_ps(_mm256_mul_ps(_mm256_loadu_ps(value + i), c.scale), c.zero);
    // max and min return their second operand where the first is not a number, as the plain comparisons do.
    const __m256 made =
        _mm256_min_ps(_mm256_max_ps(_mm256_add_ps(signal, _mm256_mul_ps(c.sigma, noise)), c.lowest), c.highest);
    return _mm256_cvttps_epi32(made);
}

// With 256-bit lanes, eight samples are converted at a time without leaving the registers, each step the operation of
// CodeOf in the same order, so that the codes are the same to the bit, and four such eights are narrowed together into
// one store; the rest of a block goes the plain way.
[[gnu::target("avx2")]] void ConvertStraightWide(std::uint32_t key, std::uint32_t low, Conversion conversion,
                                                 const float* value, std::uint8_t* code, std::size_t count) {
    constexpr std::size_t Lanes = 8, Stored = 4 * Lanes;
    const WideConversion wide{_mm256_set1_ps(conversion.scale), _mm256_set1_ps(conversion.zero),
                              _mm256_set1_ps(conversion.sigma), _mm256_setzero_ps(), _mm256_set1_ps(255.0f)};
    // The narrowing packs within each half of a register; this puts the four eights back in order.
    const __m256i inOrder = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
    while (count != 0) {
        const std::uint32_t into = low & (NoiseBlock - 1);
        const std::size_t length = std::min(count, NoiseBlock - into);
        const NoisePlaces places = PlacesOf(key, low >> NoiseBlockBits);
        const float* normal = NoiseValues.data() + places.first + into;
        const std::uint32_t* sign = NoiseSigns.data() + places.second + into;
        std::size_t i = 0;
        for (; i + Stored <= length; i += Stored) {
            const __m256i first = _mm256_packus_epi32(WideCodes(value, normal, sign, i, wide),
                                                      WideCodes(value, normal, sign, i + Lanes, wide));
            const __m256i second = _mm256_packus_epi32(WideCodes(value, normal, sign, i + 2 * Lanes, wide),
                                                       WideCodes(value, normal, sign, i + 3 * Lanes, wide));
            const __m256i bytes = _mm256_permutevar8x32_epi32(_mm256_packus_epi16(first, second), inOrder);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(code + i), bytes);
        }
        for (; i + Lanes <= length; i += Lanes) {
            const __m256i whole = WideCodes(value, normal, sign, i, wide);
            const __m128i words = _mm_packus_epi32(_mm256_castsi256_si128(whole), _mm256_extracti128_si256(whole, 1));
            _mm_storel_epi64(reinterpret_cast<__m128i*>(code + i), _mm_packus_epi16(words, words));
        }
        for (; i < length; ++i) code[i] = CodeOf(value[i], Signed(normal[i], sign[i]), conversion);
        low += static_cast<std::uint32_t>(length);
        value += length;
        code += length;
        count -= length;
    }
}

// The same for the samples low, low + stride ..., at most a chunk of them: the same noise, looked up a sample at a
// time.
DSO_VECTOR_CLONES void ConvertStrided(std::uint32_t key, std::uint32_t low, std::uint32_t stride, Conversion conversion,
                                      const float* __restrict value, std::uint8_t* __restrict code, std::size_t count) {
    float noises[ChunkSamples];
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t sample = low + stride * static_cast<std::uint32_t>(i);
        const NoisePlaces places = PlacesOf(key, sample >> NoiseBlockBits);
        const std::uint32_t into = sample & (NoiseBlock - 1);
        noises[i] = Signed(NoiseValues[places.first + into], NoiseSigns[places.second + into]);
    }
    for (std::size_t i = 0; i < count; ++i) code[i] = CodeOf(value[i], noises[i], conversion);
}

void ConvertRun(std::uint32_t key, std::uint32_t low, std::uint32_t stride, Conversion conversion,
                std::span<const float> volts, std::span<std::uint8_t> codes) {
    if (stride == 1) {
        static const bool wide = __builtin_cpu_supports("avx2");
        (wide ? ConvertStraightWide : ConvertStraightOf)(key, low, conversion, volts.data(), codes.data(),
                                                         volts.size());
        return;
    }
    for (std::size_t done = 0; done < volts.size(); done += ChunkSamples) {
        ConvertStrided(key, low + stride * static_cast<std::uint32_t>(done), stride, conversion, volts.data() + done,
                       codes.data() + done, std::min(ChunkSamples, volts.size() - done));
    }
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
