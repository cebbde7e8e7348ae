// The counters of the channels: each counts the frequency of its channel's signal over the record that the capture
// takes, where the trigger's counter counts only the trigger source.
#pragma once

#include <cstdint>

// The channels that the counters count, bit n for channel n.
void Hw_CounterSetEnable(unsigned mask);

enum class CounterFlag : std::uint8_t { Start = 0x01 };  // counts the enabled channels, or counts them again
// ORs `flags` into the counters' control word.
void Hw_CounterSetFlags(CounterFlag flags);

// A channel's two result words.
struct CounterResult {
    float hertz = 0;
    std::uint32_t edges = 0;  // the rising edges counted in the record
};

enum class CounterStatus : std::int8_t {
    Counted = 0,
    NotReady = -2,   // the counter block does not answer
    NotCounted = 1,  // the channel is not enabled, or no count was started
    Counting = 2,    // the record holds too few of its periods yet
    Overflow = -1,   // its signal is too fast for the record's samples
};
CounterStatus Hw_CounterReadChannel(int channel, CounterResult& result);
