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

// Records of fewer than four samples stay as they are.
void Hw_LowPassZeroPhase(std::span<Code> samples, float alpha);
void Hw_HighPassZeroPhase(std::span<Code> samples, float feedback);
void Hw_BandPassZeroPhase(std::span<Code> samples, BandPassCoefs coefs, bool backward = true);
