/*
 * Reads the trigger frequency by either of two counter methods; only the gated one updates the
 * shared value and text.
 */
#include "scope/core/frequency_counter.h"

#include "base/number_format.h"
#include "scope/hw/frequency_counter.h"

float Hor_ReadFrequencyCounter(CounterRead kind) {
    if (kind == CounterRead::Fast) return Hw_ReadFrequency(CounterMethod::Period);
    TrigFrequency = Hw_ReadFrequency(CounterMethod::Gate);
    if (kind == CounterRead::WithText) CounterText = Fmt_CounterFrequency(TrigFrequency);
    return TrigFrequency;
}
