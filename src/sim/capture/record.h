// A captured record. It holds no samples, only what they follow from: they are worked out when they are read, and come
// out the same each time.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

#include "sim/capture/front_end.h"

namespace sim {

// What becomes of the converter's samples between two stored ones.
enum class Reduction { Drop, PeakDetect, Average };

struct Sampling {
    std::array<ChannelPath, ChannelCount> channels;
    std::array<double, ChannelCount> delays{};  // seconds
    double interval = 1;                        // between stored samples
    std::uint32_t divider = 1;                  // converter samples to a stored one
    Reduction reduction = Reduction::Drop;
};

// Samples taken in one go. A triggered record is one stretch; a roll starts a new one with each change or pause.
struct Stretch {
    std::int64_t first;  // the number of its first sample
    Time start;          // when that was taken
    std::shared_ptr<const Sampling> sampling;
};

// A rectangular pulse added to what a channel's input carries, in the signal's own time.
struct Glitch {
    int channel = 0;
    Time at = 0;
    double width = 0;  // seconds
    double volts = 0;
};

// The glitches that a record holds. They are given to a record once, before anything of it is read by the instrument,
// so that it still reads the same each time.
class GlitchList {
public:
    void add(const Glitch& glitch) {
        const std::scoped_lock lock(lock_);
        glitches_.push_back(glitch);
    }
    std::vector<Glitch> of(int channel) const {
        const std::scoped_lock lock(lock_);
        std::vector<Glitch> found;
        for (const Glitch& glitch : glitches_) {
            if (glitch.channel == channel) found.push_back(glitch);
        }
        return found;
    }

private:
    mutable std::mutex lock_;
    std::vector<Glitch> glitches_;
};

// A channel's codes as they were read out of a record, one for each place in its ring.
using KeptCodes = std::vector<std::uint8_t>;

// Samples are numbered from 0 on, and each lies in the ring at its number modulo the ring's size.
struct Record {
    std::vector<Stretch> stretches;
    std::int64_t newest = 0;
    std::int64_t ringSize = 0;
    std::uint64_t serial = 0;              // also seeds the noise
    Time triggeredAt = 0;                  // the trigger's moment, of a triggered record
    std::shared_ptr<GlitchList> glitches;  // of a triggered record
    // The channels whose samples were kept as codes, as memory keeps them, once the signal they came from was gone;
    // the others are worked out from their signals.
    std::array<std::shared_ptr<const KeptCodes>, ChannelCount> kept;

    bool keepsCodes() const {
        return std::ranges::any_of(kept, [](const auto& codes) { return codes != nullptr; });
    }

    // Every `step`-th sample from number `first` on.
    void read(int channel, std::int64_t first, std::int64_t step, std::span<std::uint8_t> codes) const;
    // The same from a ring address on, going round the ring.
    void readRing(int channel, std::int64_t address, std::int64_t step, std::span<std::uint8_t> codes) const;
};

// The record with the signals of the channels in the mask let go: the samples of those among them that memory holds
// it for (`held`) are read out and kept as codes first. It reads the same after as before, but for a thinned read in
// peak detect, which takes the least and the greatest of the kept codes that it skips.
Record WithSignalsLetGo(const Record& record, unsigned channels, unsigned held);

// Evenly spread over 0..1, and the same for the same seed.
double RandomFraction(std::uint64_t seed);

}  // namespace sim
