/*
 * Walks the words pair by pair and takes the masked data bits at the chosen clock edge, or at each
 * change of the data when there is no clock. `take` stores the values and ends the walk when the
 * list is full. A missing or out-of-range clock bit, or a `first` outside the words, gives an
 * empty result without overflow.
 */
#include "scope/la/parallel_decode.h"

#include <algorithm>

ParallelDecode La_DecodeParallel(std::span<const std::uint16_t> words, const ParallelBus& bus, int first) {
    ParallelDecode decode;
    const int width = std::clamp(bus.width, 1, 16);
    const auto dataMask = static_cast<std::uint16_t>((1u << width) - 1);
    const bool clocked = bus.clock != ParallelClock::Off;
    if (clocked && (!bus.clockBit || *bus.clockBit < 0 || *bus.clockBit > 15)) return decode;
    if (first < 0 || static_cast<std::size_t>(first) >= words.size()) return decode;
    const auto clockMask = clocked ? static_cast<std::uint16_t>(1u << *bus.clockBit) : std::uint16_t{0};

    const auto take = [&](int start, std::uint16_t word) {
        // The flag needs one value more than the list holds: exactly MostParallelValues values
        // leave it false.
        if (decode.values.size() >= MostParallelValues) {
            decode.overflow = true;
            return false;
        }
        decode.values.push_back({start, static_cast<std::uint16_t>(word & dataMask)});
        return true;
    };
    if (bus.clock == ParallelClock::Either || bus.clock == ParallelClock::Off) take(first, words[first]);

    const auto size = static_cast<int>(words.size());
    for (int w = first; w + 1 < size; ++w) {
        const std::uint16_t now = words[w], next = words[w + 1];
        const bool high = now & clockMask, nextHigh = next & clockMask;
        // For Rise, the levels low, high, low are a one-sample pulse and no edge. An edge into the
        // last word is not taken, as no further word confirms it.
        const bool stays = w + 2 < size && static_cast<bool>(words[w + 2] & clockMask) == nextHigh;
        bool taken = false;
        switch (bus.clock) {
        case ParallelClock::Rise: taken = !high && nextHigh && stays; break;
        case ParallelClock::Fall: taken = high && !nextHigh && stays; break;
        case ParallelClock::Either: taken = high != nextHigh; break;
        case ParallelClock::Off: taken = ((now ^ next) & dataMask) != 0; break;
        }
        if (taken && !take(w, next)) break;
    }
    return decode;
}
