// The channels' digital filters. Each runs forward and then backward over a record, so that it shifts no phase.
// Frequencies are fractions of the sample rate. Results may leave the converter's range.
#pragma once

#include <span>

#include "scope/acq/code.h"

// The coefficients put the -3 dB point of both passes together at `frequency`.
float Hw_FilterCoefFromFreq(float frequency);
float Hw_HighPassCoefFromFreq(float frequency);

struct BandPassCoefs {
    float bandwidth = 0;
    float centre = 0;  // the cosine of the centre frequency
};
BandPassCoefs Hw_BandPassCoefs(float centre, float width);

// Each filters the samples in place and returns them. Records of fewer than four samples stay as they are.
std::span<Code> Hw_LowPassZeroPhase(std::span<Code> samples, float alpha);
std::span<Code> Hw_HighPassZeroPhase(std::span<Code> samples, float feedback);
std::span<Code> Hw_BandPassZeroPhase(std::span<Code> samples, BandPassCoefs coefs, bool backward = true);
