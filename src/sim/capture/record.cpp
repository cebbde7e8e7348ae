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
// A block's worth more at the end repeats the start, so that a block read from the last places stays in the table, and
// so does a whole store's worth more read past the block.
constexpr std::size_t NoiseStore = 32;
template <class T>
using NoiseTable = std::array<T, NoiseSize + NoiseBlock + NoiseStore>;

// The table in an order shuffled by the seed, and its start repeated.
template <class T>
NoiseTable<T> Shuffled(NoiseTable<T> table, std::uint64_t seed) {
    for (std::size_t i = NoiseSize - 1; i > 0; --i) std::swap(table[i], table[Scramble(seed << 32 | i) % (i + 1)]);
    std::copy_n(table.begin(), NoiseBlock + NoiseStore, table.begin() + NoiseSize);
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
NoiseTable<std::int16_t> RandomSigns() {
    NoiseTable<std::int16_t> table{};
    for (std::size_t i = 0; i < NoiseSize; ++i) table[i] = i % 2 ? -1 : 1;
    return Shuffled(table, 2);
}

const NoiseTable<float> NoiseValues = NormalValues();
const NoiseTable<std::int16_t> NoiseSigns = RandomSigns();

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

constexpr std::uint8_t CentreCode = 128;

// Samples made at a time: few enough that their volts stay in the nearest cache beside the noise tables.
constexpr std::size_t ChunkSamples = 1024;

// A sample is worked out in units of 2^-fraction of a code, in 16-bit lanes: the signal rounded to a unit, plus the
// noise, taken down to whole codes and kept within the converter's range. As many fraction bits as leave room in 16
// bits for the codes' range and the noise's reach to either side of it.
constexpr int Codes = 256;
constexpr int MostFractionBits = 6;
constexpr int MostUnits = 32767;

// The table of normal values scaled to a noise of `sigma` codes rms, in units.
struct ScaledNoise {
    float sigma = -1;
    int fraction = 0;
    int reach = 0;  // the largest value, in units
    NoiseTable<std::int16_t> values{};
};

void ScaleNoise(ScaledNoise& noise, float sigma) {
    const float largest = *std::ranges::max_element(NoiseValues, {}, [](float value) { return std::abs(value); });
    noise.sigma = sigma;
    noise.fraction = MostFractionBits;
    const auto reachAt = [&](int fraction) {
        return std::lrint(sigma * std::abs(largest) * std::ldexp(1.0f, fraction));
    };
    while (noise.fraction > 0 && (Codes << noise.fraction) + 2 * reachAt(noise.fraction) > MostUnits) --noise.fraction;
    // A noise so large that it fills the range even without fractions is cut off far beyond it.
    const long limit = (MostUnits - (Codes << noise.fraction)) / 2;
    const float unit = std::ldexp(1.0f, noise.fraction);
    for (std::size_t i = 0; i < NoiseValues.size(); ++i) {
        noise.values[i] =
            static_cast<std::int16_t>(std::clamp(std::lrint(sigma * NoiseValues[i] * unit), -limit, limit));
    }
    noise.reach = static_cast<int>(std::min(reachAt(noise.fraction), limit));
}

// The few noise sizes last used by this thread: a channel's, halved for peaks, or that left after averaging.
const ScaledNoise& NoiseOfSize(float sigma) {
    constexpr std::size_t Kept = 4;
    thread_local std::vector<ScaledNoise> kept;
    thread_local std::size_t next = 0;
    // A table, once made, stays where it is until it is made over for another size.
    if (kept.empty()) kept.reserve(Kept);
    for (const ScaledNoise& noise : kept) {
        if (std::bit_cast<std::uint32_t>(noise.sigma) == std::bit_cast<std::uint32_t>(sigma)) return noise;
    }
    if (kept.size() < Kept) kept.emplace_back();
    ScaledNoise& noise = kept.size() < Kept ? kept.back() : kept[next++ % Kept];
    ScaleNoise(noise, sigma);
    return noise;
}

// How a channel's volts become units: units = volts x gain + offset. Outside lowest..highest no noise can bring a
// sample into the converter's range, and a sample is taken to the nearer bound first, so that it fits 16 bits with its
// noise.
struct Conversion {
    float gain;
    float offset;  // with half a code, so that the code is the nearest
    float lowest;
    float highest;
    int fraction;
    const std::int16_t* noise;
    // Whether a sample may lie outside lowest..highest: where none can, the vector lanes leave out the bounds, which
    // would change nothing.
    bool bounded = true;
};

Conversion ConversionOf(const ChannelPath& path, double sigma) {
    const ScaledNoise& noise = NoiseOfSize(static_cast<float>(sigma));
    const float unit = std::ldexp(1.0f, noise.fraction);
    return {static_cast<float>(path.codesPerVolt) * unit,
            static_cast<float>(path.zeroCode + 0.5) * unit,
            static_cast<float>(-noise.reach - 1),
            static_cast<float>((Codes << noise.fraction) + noise.reach),
            noise.fraction,
            noise.values.data()};
}

[[gnu::always_inline]] inline std::uint8_t CodeOf(float units, int noise, const Conversion& conversion) {
    units = units > conversion.lowest ? units : conversion.lowest;
    units = units < conversion.highest ? units : conversion.highest;
    const int sum = static_cast<int>(std::lrint(units)) + noise;
    return static_cast<std::uint8_t>(std::clamp(sum >> conversion.fraction, 0, Codes - 1));
}

// Codes of the samples low, low + 1 ..., whose numbers share the upper half that `key` holds.
void ConvertStraightOf(std::uint32_t key, std::uint32_t low, const Conversion& conversion, const float* units,
                       std::uint8_t* code, std::size_t count) {
    while (count != 0) {
        const std::uint32_t into = low & (NoiseBlock - 1);
        const std::size_t length = std::min(count, NoiseBlock - into);
        const NoisePlaces places = PlacesOf(key, low >> NoiseBlockBits);
        const std::int16_t* normal = conversion.noise + places.first + into;
        const std::int16_t* sign = NoiseSigns.data() + places.second + into;
        for (std::size_t i = 0; i < length; ++i) code[i] = CodeOf(units[i], normal[i] * sign[i], conversion);
        low += static_cast<std::uint32_t>(length);
        units += length;
        code += length;
        count -= length;
    }
}

// The units of eight samples from `at` on, bounded and rounded. max and min return their second operand where the first
// is not a number, as the plain comparisons do, and the rounding is that of lrint.
template <bool Bounded>
[[gnu::target("avx2"), gnu::always_inline]] inline __m256i BoundedUnits(const float* units, __m256 lowest,
                                                                        __m256 highest) {
    const __m256 value = _mm256_loadu_ps(units);
    return _mm256_cvtps_epi32(Bounded ? _mm256_min_ps(_mm256_max_ps(value, lowest), highest) : value);
}

// The codes of sixteen samples, as 16-bit words: their units in the order of the samples (the packing works within
// each half of a register, and the permutation puts the quarters back in order), the noise added and the fraction
// shifted off.
template <bool Bounded>
[[gnu::target("avx2"), gnu::always_inline]] inline __m256i WideCodes(const float* units, const std::int16_t* normal,
                                                                     const std::int16_t* sign, __m256 lowest,
                                                                     __m256 highest, __m128i fraction) {
    const __m256i signal =
        _mm256_permute4x64_epi64(_mm256_packs_epi32(BoundedUnits<Bounded>(units, lowest, highest),
                                                    BoundedUnits<Bounded>(units + 8, lowest, highest)),
                                 0b11'01'10'00);
    const __m256i noise = _mm256_sign_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(normal)),
                                            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(sign)));
    return _mm256_sra_epi16(_mm256_adds_epi16(signal, noise), fraction);
}

// With 256-bit lanes, sixteen samples are worked out at a time, each step the operation of CodeOf, so that the codes
// are the same to the bit, and two such sixteens are narrowed together into one store; the rest of a block goes the
// plain way.
template <bool Bounded>
[[gnu::target("avx2")]] void ConvertStraightWide(std::uint32_t key, std::uint32_t low, const Conversion& conversion,
                                                 const float* units, std::uint8_t* code, std::size_t count) {
    constexpr std::size_t Lanes = 16, Stored = 2 * Lanes;
    const __m256 lowest = _mm256_set1_ps(conversion.lowest), highest = _mm256_set1_ps(conversion.highest);
    const __m128i fraction = _mm_cvtsi32_si128(conversion.fraction);
    while (count != 0) {
        const std::uint32_t into = low & (NoiseBlock - 1);
        const std::size_t length = std::min(count, NoiseBlock - into);
        const NoisePlaces places = PlacesOf(key, low >> NoiseBlockBits);
        const std::int16_t* normal = conversion.noise + places.first + into;
        const std::int16_t* sign = NoiseSigns.data() + places.second + into;
        std::size_t i = 0;
        for (; i + Stored <= length; i += Stored) {
            const __m256i bytes = _mm256_packus_epi16(
                WideCodes<Bounded>(units + i, normal + i, sign + i, lowest, highest, fraction),
                WideCodes<Bounded>(units + i + Lanes, normal + i + Lanes, sign + i + Lanes, lowest, highest, fraction));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(code + i), _mm256_permute4x64_epi64(bytes, 0b11'01'10'00));
        }
        if (i < length) {
            // The rest as a whole store too, of which only the block's codes are kept: the units and the tables go on
            // far enough for it.
            alignas(32) std::array<std::uint8_t, Stored> rest;
            const __m256i bytes = _mm256_packus_epi16(
                WideCodes<Bounded>(units + i, normal + i, sign + i, lowest, highest, fraction),
                WideCodes<Bounded>(units + i + Lanes, normal + i + Lanes, sign + i + Lanes, lowest, highest, fraction));
            _mm256_store_si256(reinterpret_cast<__m256i*>(rest.data()), _mm256_permute4x64_epi64(bytes, 0b11'01'10'00));
            std::copy_n(rest.begin(), length - i, code + i);
        }
        low += static_cast<std::uint32_t>(length);
        units += length;
        code += length;
        count -= length;
    }
}

// The same for the samples low, low + stride ..., at most a chunk of them: the same noise, looked up a sample at a
// time.
DSO_VECTOR_CLONES void ConvertStrided(std::uint32_t key, std::uint32_t low, std::uint32_t stride,
                                      const Conversion& conversion, const float* __restrict units,
                                      std::uint8_t* __restrict code, std::size_t count) {
    std::int16_t noises[ChunkSamples];
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t sample = low + stride * static_cast<std::uint32_t>(i);
        const NoisePlaces places = PlacesOf(key, sample >> NoiseBlockBits);
        const std::uint32_t into = sample & (NoiseBlock - 1);
        noises[i] = static_cast<std::int16_t>(conversion.noise[places.first + into] * NoiseSigns[places.second + into]);
    }
    for (std::size_t i = 0; i < count; ++i) code[i] = CodeOf(units[i], noises[i], conversion);
}

void ConvertRun(std::uint32_t key, std::uint32_t low, std::uint32_t stride, const Conversion& conversion,
                std::span<const float> units, std::span<std::uint8_t> codes) {
    if (stride == 1) {
        static const bool wide = __builtin_cpu_supports("avx2");
        const auto convert = !wide                ? ConvertStraightOf
                             : conversion.bounded ? ConvertStraightWide<true>
                                                  : ConvertStraightWide<false>;
        convert(key, low, conversion, units.data(), codes.data(), units.size());
        return;
    }
    for (std::size_t done = 0; done < units.size(); done += ChunkSamples) {
        ConvertStrided(key, low + stride * static_cast<std::uint32_t>(done), stride, conversion, units.data() + done,
                       codes.data() + done, std::min(ChunkSamples, units.size() - done));
    }
}

// The noise of a read whose units go straight to codes, as ConvertStraightWide looks it up.
struct NoiseOfRead {
    std::uint64_t seed;
    const std::int16_t* values;
};

CodeMap::Noise NoiseFrom(const void* context, std::int64_t sample) {
    static_assert(CodeMap::NoiseBlock == NoiseBlock);
    const auto& noise = *static_cast<const NoiseOfRead*>(context);
    const auto low = static_cast<std::uint32_t>(sample);
    const NoisePlaces places = PlacesOf(NoiseKey(noise.seed, sample), low >> NoiseBlockBits);
    const std::uint32_t into = low & (NoiseBlock - 1);
    return {noise.values + places.first + into, NoiseSigns.data() + places.second + into};
}

// The codes of samples first, first + step ..., split where the upper half of their numbers changes.
void Convert(std::uint64_t seed, std::int64_t first, std::int64_t step, const Conversion& conversion,
             std::span<const float> units, std::span<std::uint8_t> codes) {
    while (!units.empty()) {
        const std::int64_t nextHalf = ((first >> 32) + 1) << 32;
        const std::size_t count =
            std::min(units.size(), static_cast<std::size_t>((nextHalf - first + step - 1) / step));
        ConvertRun(NoiseKey(seed, first), static_cast<std::uint32_t>(first), static_cast<std::uint32_t>(step),
                   conversion, units.first(count), codes.first(count));
        first += static_cast<std::int64_t>(count) * step;
        units = units.subspan(count);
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
        Conversion conversion = ConversionOf(path_, noiseLeft(step));
        conversion.bounded = !withinBounds(step, conversion);
        if (step == 1 && !peaks(step) && !means() && glitches_.empty()) {
            // The runs that the waveform can take straight to codes, and the samples before and after them.
            const auto head = std::min(codes.size(), static_cast<std::size_t>(-first) % Waveform::CodeRun);
            const std::size_t runs = (codes.size() - head) / Waveform::CodeRun * Waveform::CodeRun;
            const NoiseOfRead noise{seed_, conversion.noise};
            const CodeMap map{{conversion.gain, conversion.offset},
                              conversion.lowest,
                              conversion.highest,
                              conversion.bounded,
                              conversion.fraction,
                              NoiseFrom,
                              &noise};
            if (runs != 0 && waveform_.sampleCodes({phaseOfZero_, perSample_}, first + static_cast<std::int64_t>(head),
                                                   map, codes.subspan(head, runs))) {
                convert(first, step, conversion, codes.first(head));
                const std::size_t tail = head + runs;
                convert(first + static_cast<std::int64_t>(tail), step, conversion, codes.subspan(tail));
                return;
            }
        }
        convert(first, step, conversion, codes);
    }

private:
    // A glitch over samples first..end - 1.
    struct SampleGlitch {
        double first;
        double end;
        float volts;
    };

    // The samples' units a chunk at a time, and their codes.
    void convert(std::int64_t first, std::int64_t step, const Conversion& conversion,
                 std::span<std::uint8_t> codes) const {
        // With room for a whole store read past the last sample.
        std::array<float, ChunkSamples + NoiseStore> chunk{};
        while (!codes.empty()) {
            const auto units = std::span(chunk).first(std::min(codes.size(), ChunkSamples));
            measure(first, step, {conversion.gain, conversion.offset}, units);
            addGlitches(first, step, conversion.gain, units);
            Convert(seed_, first, step, conversion, units, codes);
            first += std::ssize(units) * step;
            codes = codes.subspan(units.size());
        }
    }

    void addGlitches(std::int64_t first, std::int64_t step, float gain, std::span<float> units) const {
        for (const SampleGlitch& glitch : glitches_) {
            // A thinned or reduced read sees the glitch when it falls into the stretch of a kept sample.
            const double reach = sampling_.reduction == Reduction::Drop ? 1 : static_cast<double>(step);
            const float added = glitch.volts * gain;
            for (std::size_t i = 0; i < units.size(); ++i) {
                const auto sample = static_cast<double>(first + static_cast<std::int64_t>(i) * step);
                if (sample + reach > glitch.first && sample < glitch.end) units[i] += added;
            }
        }
    }

    Phase phaseOf(std::int64_t sample) const { return phaseOfZero_ + perSample_ * sample; }

    // Whether every sample of a plain read, in units, lies well within the conversion's bounds: a float's rounding
    // of the waveform's samples strays from its range by far less than the margin.
    bool withinBounds(std::int64_t step, const Conversion& conversion) const {
        if (peaks(step) || means() || !glitches_.empty()) return false;
        const VoltRange range = waveform_.range();
        // The list form returns values: the pair form would refer to the two temporaries after this line.
        const auto [low, high] = std::minmax(
            {range.low * conversion.gain + conversion.offset, range.high * conversion.gain + conversion.offset});
        const float margin = 1 + 1e-3f * (std::abs(low) + std::abs(high));
        return low - margin > conversion.lowest && high + margin < conversion.highest;
    }

    bool peaks(std::int64_t step) const {
        return sampling_.reduction == Reduction::PeakDetect && sampling_.divider * step > 1;
    }
    bool means() const { return sampling_.reduction == Reduction::Average && sampling_.divider > 1; }

    // The noise, in codes rms, that is left on what a read measures: half of it on peaks, less on means.
    double noiseLeft(std::int64_t step) const {
        if (peaks(step)) return path_.noise / 2;
        if (means()) return path_.noise / std::sqrt(sampling_.divider);
        return path_.noise;
    }

    // The samples' volts, mapped to the conversion's units.
    void measure(std::int64_t first, std::int64_t step, UnitMap map, std::span<float> units) const {
        if (peaks(step) || means()) {
            peaks(step) ? measurePeaks(first, step, units) : measureMeans(first, step, units);
            for (float& value : units) value = value * map.gain + map.offset;
            return;
        }
        waveform_.sample({phaseOfZero_, perSample_}, first, step, units, map);
    }

    // Two samples hold the least and the greatest value of the time of both. A thinned read keeps the peaks of what it
    // skips in the same way.
    void measurePeaks(std::int64_t first, std::int64_t step, std::span<float> volts) const {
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
    }

    void measureMeans(std::int64_t first, std::int64_t step, std::span<float> volts) const {
        Phase phase = phaseOf(first) - waveform_.advance(sampling_.interval / 2);
        for (float& value : volts) {
            value = waveform_.mean(phase, sampling_.interval);
            phase += perSample_ * step;
        }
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

// Every `step`-th of a channel's kept codes from sample `first` on. A thinned read in peak detect keeps the least and
// the greatest of what it skips, as a read of the signal does: the even samples hold the least of each stretch of twice
// the step, and the odd ones the greatest.
void ReadKept(const KeptCodes& kept, const Sampling& sampling, std::int64_t first, std::int64_t step,
              std::span<std::uint8_t> codes) {
    const auto size = static_cast<std::int64_t>(kept.size());
    const auto at = [&](std::int64_t sample) {
        return kept[static_cast<std::size_t>(sample - FloorDivide(sample, size) * size)];
    };
    if (sampling.reduction != Reduction::PeakDetect || step == 1) {
        for (std::size_t i = 0; i < codes.size(); ++i) codes[i] = at(first + static_cast<std::int64_t>(i) * step);
        return;
    }
    std::int64_t place = FloorDivide(first, step);
    for (std::size_t i = 0; i < codes.size(); ++i, ++place) {
        const bool second = place % 2 != 0;
        const std::int64_t from = (place - second) * step;
        std::uint8_t low = at(from), high = low;
        for (std::int64_t sample = from + 1; sample < from + 2 * step; ++sample) {
            low = std::min(low, at(sample));
            high = std::max(high, at(sample));
        }
        codes[i] = second ? high : low;
    }
}

}  // namespace

void Record::read(int channel, std::int64_t first, std::int64_t step, std::span<std::uint8_t> codes) const {
    if (kept[channel]) return ReadKept(*kept[channel], *stretches.front().sampling, first, step, codes);
    for (std::size_t i = 0; i < stretches.size() && !codes.empty(); ++i) {
        const bool last = i + 1 == stretches.size();
        const std::size_t count = last ? codes.size() : CountBefore(stretches[i + 1].first, first, step, codes.size());
        if (count == 0) continue;
        // A channel whose signal was let go without keeping its codes is not held by memory, and nothing reads it.
        if (!stretches[i].sampling->channels[channel].waveform) {
            std::ranges::fill(codes.first(count), CentreCode);
        } else {
            Sampler(stretches[i], channel, serial, glitches.get()).read(first, step, codes.first(count));
        }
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

Record WithSignalsLetGo(const Record& record, unsigned channels, unsigned held) {
    Record kept = record;
    for (int channel = 0; channel < ChannelCount; ++channel) {
        if (!((channels & held) >> channel & 1) || kept.kept[channel]) continue;
        // Ring place n holds the sample of the newest number that lies there.
        auto codes = std::make_shared<KeptCodes>(static_cast<std::size_t>(record.ringSize));
        const std::int64_t oldest = record.newest - record.ringSize + 1;
        const auto split = static_cast<std::size_t>(oldest - FloorDivide(oldest, record.ringSize) * record.ringSize);
        record.read(channel, oldest, 1, std::span(*codes).subspan(split));
        record.read(channel, oldest + record.ringSize - static_cast<std::int64_t>(split), 1,
                    std::span(*codes).first(split));
        kept.kept[channel] = std::move(codes);
    }
    for (Stretch& stretch : kept.stretches) {
        auto sampling = std::make_shared<Sampling>(*stretch.sampling);
        for (int channel = 0; channel < ChannelCount; ++channel) {
            if (channels >> channel & 1) sampling->channels[channel].waveform.reset();
        }
        stretch.sampling = std::move(sampling);
    }
    return kept;
}

double RandomFraction(std::uint64_t seed) { return static_cast<double>(Scramble(seed + 1) >> 11) * 0x1p-53; }

}  // namespace sim
