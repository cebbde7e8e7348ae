// The vertical scale between the steps of the 1-2-5 series.
#pragma once

// `finePercent` of the way to the next (+) or previous (-) step. The series is taken to go on beyond its ends.
float Hw_VoltsPerDivFine(int scaleIndex, int finePercent);

// Together they turn any volts per division into the step at or above it and a fine percent of -99..0.
int Hw_FindScaleIndex(double voltsPerDiv, int firstIndex, int lastIndex);
int Hw_FindScaleFine(int scaleIndex, double voltsPerDiv);

float Hw_ApplyProbeFactor(float value, int probeIndex);

// The fine scale's volts per division over those of its step.
float Hw_FineScaleRatio(int scaleIndex, int finePercent);

// The amplifier has no finer range than this scale. Those below it magnify the samples instead.
inline constexpr int FinestAnalogScale = 2;
constexpr int Hw_MagnificationShift(int scaleIndex) {
    return scaleIndex < FinestAnalogScale ? FinestAnalogScale - scaleIndex : 0;
}
constexpr float Hw_DigitalMagnification(int scaleIndex) {
    return static_cast<float>(1 << Hw_MagnificationShift(scaleIndex));
}
