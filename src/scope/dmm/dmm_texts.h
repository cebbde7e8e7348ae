// The three texts of the meter, the reading and the MIN/MAX extremes, as every display and the remote queries show
// them: decimals by function and range, "OL" and "-OL" over the range, "---" where there is nothing to show.
#pragma once

#include <string>

#include "scope/dmm/dmm_state.h"

struct DmmTextInput {
    DmmFunction function;
    int range;  // in force
    bool manual;
    double value;  // in the function's unit; degrees Celsius for temperature
    double maxValue, minValue;
    bool fahrenheit = false;
    int tempLowLimit = 0, tempHighLimit = 0;
};

struct DmmTexts {
    std::string reading, max, min;
    double minValue;  // raised to the shown text where that is what the minimum reads
};

// `before` holds the texts as they were, which a case without a rule keeps: the reading by function and range, then
// the extremes, then the limit rules.
DmmTexts Dmm_FormatTexts(const DmmTextInput& in, const DmmTexts& before);
void Dmm_FormatMinMax(const DmmTextInput& in, DmmTexts& out);
// "OL", "-OL", "---" and the smallest step where the value or an extreme is beyond what the range shows.
void Dmm_ApplyLimitTexts(const DmmTextInput& in, DmmTexts& out);
// The reading for the data log, "OL" or "-OL" over the range: without the readout's hold, refresh and extremes.
std::string Dmm_FormatLogReading(const DmmTextInput& in);

// While recording the extremes widen to the value; otherwise both become it. Under the reading lock.
void Dmm_UpdateMinMax(float value, bool recording);

// Refreshes DmmState's texts from the last reading, at most every 200 ms, and not while HOLD is on.
void Dmm_UpdateReadingTexts();
// The texts for any thread, copied under the reading lock.
DmmTexts Dmm_CurrentTexts();
