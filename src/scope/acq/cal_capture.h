// Single raw captures of one channel, measured on the acquisition thread, for calibration and for range searches.
#pragma once

#include <array>

#include "platform/clock.h"
#include "scope/acq/source.h"

enum class CalCapture {
    None,    // leaves the capture mode
    Level,   // mean and span of the whole record
    Window,  // mean of the middle of the record
    Peak,    // maximum and minimum
};

struct CalMeasureRequest {
    CalCapture kind = CalCapture::None;
    int channel = 0;
    int rateIndex = 1;  // Level and Window: 0..3. At 0 the converters interleave, and Level measures the partner too.
    int timebase = 0;   // Window and Peak
    int column = 0;     // Peak: its rate is that of this record column at `timebase`
    bool show = false;  // draw the capture
};

// The results, valid after Acq_WaitCalMeasure. A Level capture of channel n lands at n ^ 1, its converter core.
inline std::array<float, MaxChannels> CalChannelMean{};
inline std::array<int, MaxChannels> CalChannelSpan{};
inline std::array<int, MaxChannels> CalChannelLowest{};  // the record's lowest and highest code
inline std::array<int, MaxChannels> CalChannelHighest{};
inline float CalWindowMean = 0;
inline int CalPeakMax = 0;
inline int CalPeakMin = 0;
inline int CalPeakSpan = 0;

// Brings the count of completed measurements to 0, so that a wait sees only the measurement asked for after it.
void Acq_InitCalMeasureSem();

// Has the next pass start the capture, in place of the normal acquisition, which rests until CalCapture::None.
void Acq_RequestCalMeasure(const CalMeasureRequest& request);

// After that pass, waits for the result. False when the request was bad or no record came in time.
bool Acq_WaitCalMeasure(platform::Duration limit = 30s);
