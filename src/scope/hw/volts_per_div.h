// The vertical scale between the steps of the 1-2-5 series.
#pragma once

// `finePercent` of the way to the next (+) or previous (-) step. The series is taken to go on beyond its ends.
float Hw_VoltsPerDivFine(int scaleIndex, int finePercent);

// Together they turn any volts per division into the step at or above it and a fine percent of -99..0.
int Hw_FindScaleIndex(double voltsPerDiv, int firstIndex, int lastIndex);
int Hw_FindScaleFine(int scaleIndex, double voltsPerDiv);

float Hw_ApplyProbeFactor(float value, int probeIndex);
