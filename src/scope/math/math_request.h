// How the UI thread, the acquisition thread and the math stage hand work to each other.
#pragma once

#include <atomic>
#include <cstdint>

#include "base/flags.h"
#include "scope/math/math_settings.h"

enum class MathRequest : std::uint32_t {
    MathReqRecompute = 0x001,
    MathReqTraceReady = 0x002,        // the dual-source result has been interpolated for display
    MathReqTraceInterpolate = 0x004,  // a source is shown expanded and holds no new data
    MathReqFftRecompute = 0x008,
    MathReqFftRestart = 0x010,
    MathReqDeviceRefresh = 0x020,  // the math waveform device is to refresh its picture
    MathReqDisplayCopy = 0x040,
    MathReqFftTraceReady = 0x080,
    MathReqFftReplan = 0x100,         // plan the acquisition read-out again
    MathReqStoppedRecompute = 0x200,  // FFT settings changed while stopped
    MathReqAdvanced = 0x400,          // set while a formula is evaluated; keeps the math stage running every turn
};
// The bits carry their word's prefix, so they are named without the enumeration's.
using enum MathRequest;
inline FlagWord<MathRequest> MathRequestWord;

// What the acquisition thread leaves pending after a run of the math stage.
inline constexpr Flags<MathRequest> MathRequestsKept =
    MathReqDeviceRefresh | MathReqDisplayCopy | MathReqFftReplan | MathReqAdvanced;

// The math buffers hold the result of the last run of the math stage.
inline std::atomic<bool> MathDataValid{false};

// Set once the screen has been told of the current FFT refresh.
inline std::atomic<bool> FftRefreshNoticed{false};

// Set once the display step has cleared the math buffers for a missing result, until it shows a valid one again.
inline std::atomic<bool> MathDisplayBlanked{false};

enum class MathUpdate : std::uint8_t {
    Recompute = 0,
    FftRecompute = 3,
    FftRestart = 4,
    DeviceRefresh = 5,
    DisplayCopy = 6,
    FftReplan = 8,
    StoppedRecompute = 9,
};

// Posts the request of a kind and gives the kind back; the two recomputations are dropped while math is off.
inline MathUpdate Math_PostUpdate(MathUpdate update) {
    switch (update) {
    case MathUpdate::Recompute:
        if (MathSettings.shown) MathRequestWord.raise(MathReqDisplayCopy | MathReqRecompute);
        break;
    case MathUpdate::FftRecompute:
        if (MathSettings.shown && Fft_SourceIsChannel())
            MathRequestWord.raise(MathReqDisplayCopy | MathReqFftRecompute);
        break;
    case MathUpdate::FftRestart:
        FftRefreshNoticed = false;
        MathRequestWord.raise(MathReqDisplayCopy | MathReqFftRestart);
        break;
    case MathUpdate::DeviceRefresh: MathRequestWord.raise(MathReqDeviceRefresh); break;
    case MathUpdate::DisplayCopy: MathRequestWord.raise(MathReqDisplayCopy); break;
    case MathUpdate::FftReplan: MathRequestWord.raise(MathReqFftReplan); break;
    case MathUpdate::StoppedRecompute: MathRequestWord.raise(MathReqStoppedRecompute); break;
    }
    return update;
}

// A formula is evaluated every turn, so that its scale and its measurements follow the record; other math runs only
// when asked.
inline void Math_FollowEvaluationMode() {
    MathRequestWord.set(MathReqAdvanced, MathSettings.type == MathType::Advanced);
}
