// The hardware counter, which measures the frequency of the trigger source. Results are in Hz, 0 without a signal.
#pragma once

enum class CounterMethod { Gate, Period };

float Hw_ReadFrequency(CounterMethod method = CounterMethod::Gate);
// Counts edges, unless the gate holds too few of them.
float Hw_ReadFreqByGate();
float Hw_ReadFreqByPeriod();
