// Estimates the dominant frequency of each channel from the spectrum of its records, for autoset. It works on records
// of 10,000 points only.
#pragma once

#include "scope/acq/source.h"

struct FreqRequest {
    unsigned channels = 0;
    int averaging = 0;        // 2 to this power spectra make one result
    bool continuous = false;  // a result after every acquisition, until the next request
    bool decibels = false;
};

enum class EstimateState { NotRequested, Pending, Failed, Ready };

struct FreqEstimate {
    EstimateState state = EstimateState::NotRequested;
    float frequency = -1;  // Hz
    float amplitude = 0;   // V rms, or dBV
};

// Any thread. The request takes effect at the next re-arm; one for no channels ends the estimate.
void Hw_RequestFreqEstimate(const FreqRequest& request);
FreqEstimate Hw_GetFreqEstimate(int channel);

// The acquisition thread: when it re-arms, and after each acquisition.
void Hw_StartFreqEstimate();
void Hw_RunFreqEstimator();
