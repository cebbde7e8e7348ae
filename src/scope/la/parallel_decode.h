// The parallel bus: a value of up to 16 digital bits, taken at an edge of a clock bit or at every change of the data
// bits. Words in, values out; bit i of a word carries bus bit i, as the module's bit assignment puts it there.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

enum class ParallelClock : std::uint8_t { Rise, Fall, Either, Off };

struct ParallelBus {
    int width = 8;                // 1..16 data bits, bus bit 0 upward
    std::optional<int> clockBit;  // the clock's place among the sample bits; none with ParallelClock::Off
    ParallelClock clock = ParallelClock::Off;
};

struct ParallelValue {
    int start = 0;  // the sample at which the value was taken
    std::uint16_t value = 0;
};

struct ParallelDecode {
    std::vector<ParallelValue> values;
    bool overflow = false;  // the decode stopped at MostParallelValues
};

inline constexpr std::size_t MostParallelValues = 4999;

// From sample `first` on. With a clock edge of either kind and without a clock, the value at `first` comes first;
// a rising or falling clock needs the clock to stay at its new level for a sample.
ParallelDecode La_DecodeParallel(std::span<const std::uint16_t> words, const ParallelBus& bus, int first = 0);
