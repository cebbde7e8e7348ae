// The reading of the trigger frequency counter.
#pragma once

#include <string>

inline float TrigFrequency = 0;  // Hz
inline std::string CounterText = "<20Hz";

enum class CounterRead {
    WithText,   // stores TrigFrequency and CounterText
    ValueOnly,  // stores TrigFrequency
    Fast,       // from a single period; stores nothing
};

float Hor_ReadFrequencyCounter(CounterRead kind);
