#include "sim/capture/record.h"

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

// The noise of a sample is a value of the table picked by a hash of the seed and the sample's number.
constexpr std::uint64_t NoiseSpread = 0x9E3779B97F4A7C15;
constexpr std::uint64_t NoiseMix = 0xBF58476D1CE4E5B9;

// The noise of samples first, first + step ...: the hash's first product grows by the same amount from one sample to
// the next, modulo 2^64, so it is added rather than multiplied.
void Noises(std::uint64_t seed, std::int64_t first, std::int64_t step, std::span<float> noises) {
    std::uint64_t spread = (seed + static_cast<std::uint64_t>(first)) * NoiseSpread;
    const std::uint64_t stride = static_cast<std::uint64_t>(step) * NoiseSpread;
    for (float& noise : noises) {
        const std::uint64_t hash = (spread ^ spread >> 32) * NoiseMix;
        noise = NormalValues[hash >> (64 - NoiseBits)];
        spread += stride;
    }
}

// Samples made at a time.
constexpr std::size_t ChunkSamples = 1024;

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

    // Three loops, so that the last two can be vectorised.
    void convert(std::int64_t first, std::int64_t step, double noise, std::span<float> values,
                 std::span<std::uint8_t> codes) const {
        const auto scale = static_cast<float>(path_.codesPerVolt), sigma = static_cast<float>(noise);
        const auto zero = static_cast<float>(path_.zeroCode + 0.5);
        const std::uint64_t seed = seed_;
        // The noise of each sample first, whose table lookups cannot be vectorised; then the arithmetic, which can.
        std::array<float, ChunkSamples> noises;
        const std::size_t count = values.size();
        Noises(seed, first, step, std::span(noises).first(count));
        float* value = values.data();
        for (std::size_t i = 0; i < count; ++i)
            value[i] = std::min(std::max(value[i] * scale + zero + sigma * noises[i], 0.0f), 255.0f);
        std::ranges::transform(values, codes.begin(), [](float volts) { return static_cast<std::uint8_t>(volts); });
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
