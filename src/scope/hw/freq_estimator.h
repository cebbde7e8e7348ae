// Estimates the dominant frequency of each channel from the spectrum of its records, for autoset. It works on records
// of 10,000 points only. A caller fills a request; the acquisition thread takes it when it re-arms and runs the
// estimate after each acquisition.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "base/flags.h"
#include "scope/acq/source.h"
#include "scope/math/fft_engine.h"

struct DisplayRecord;

enum class FreqRequestFlag : std::uint16_t {
    New = 0x1,
    Enabled = 0x2,  // the estimator's own copy only
};

enum class FreqOption : std::uint32_t {
    EveryAcquisition = 0x1,  // a result after every acquisition, until the next request
    Decibels = 0x4,          // the amplitude form (bits 1-2) is 2: decibels; any other, linear
    KeepFlags = 0x8,         // the request's flags stay when the estimator takes them
};
inline constexpr std::uint32_t AmplitudeFormMask = 0x6;

struct FreqRequest {
    std::uint8_t channels = 0;   // bit c for channel c
    std::uint8_t averaging = 0;  // 2 to this power spectra make one result
    std::uint8_t window = 0;     // an FFT window kind
    Flags<FreqRequestFlag> flags;
    std::uint32_t options = 0;  // FreqOption bits
};

enum class EstimateBit : std::uint16_t {
    StartPending = 0x01,
    Selected = 0x02,
    Ready = 0x04,
    Failed = 0x08,  // no peak
    Running = 0x10,
    Refused = 0x20,  // a record length that is not analysed
};

struct ChannelEstimate {
    int channel = 0;
    Flags<EstimateBit> state;
    std::int32_t spectra = 0;               // since the start; wraps from the largest value to 1
    const DisplayRecord* record = nullptr;  // the channel's record, taken at the start
    int offset = 0;                         // its ground line, from the centre code
    std::vector<float> spectrum;            // the newest power spectrum, then the running mean behind it
    float frequency = -1;                   // Hz; -1 when there is no peak
    float amplitude = 0;                    // V rms, or dBV
};

struct FreqEstimator {
    int recordLength = 0;
    float sampleRate = 0;  // samples a second
    // The engine's transform, on input and output buffers of the estimator's own, so that the math stage's stay as
    // they are.
    std::unique_ptr<FftObject> fft;
    std::vector<float> input;
    std::vector<FftBin> output;
    std::array<ChannelEstimate, MaxChannels> channels;
    FreqRequest own;
};

// A zeroed request.
std::unique_ptr<FreqRequest> Hw_NewFreqRequest();
void Hw_SetFreqRequestFlags(FreqRequest& request, Flags<FreqRequestFlag> flags);
void Hw_SetFreqRequestChannels(FreqRequest& request, unsigned channels);

// The request that callers fill and the estimator that takes it; both made once, at start-up.
inline std::unique_ptr<FreqRequest> FreqRequestShared;
inline std::unique_ptr<FreqEstimator> FreqEstimatorShared;
void Hw_CreateFreqEstimator();

// The acquisition thread: when it re-arms, and after each acquisition.
void Hw_StartFreqEstimate(FreqEstimator& estimator, FreqRequest& request);
void Hw_RunFreqEstimator(FreqEstimator& estimator);

enum class EstimateResult {
    NotEnabled = -2,
    Failed = -1,
    Copied = 0,
    NotSelected = 1,
    NotReady = 2,
};
// Any thread. A channel whose record length is not analysed reads Failed.
EstimateResult Hw_GetFreqEstimate(const FreqEstimator& estimator, int channel, float& frequency, float& amplitude);
