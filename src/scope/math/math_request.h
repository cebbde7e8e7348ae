// How the UI thread, the acquisition thread and the math stage hand work to each other.
#pragma once

#include <atomic>
#include <cstdint>

#include "base/flags.h"
#include "scope/math/math_settings.h"

enum class MathRequest : std::uint32_t {
    Recompute = 0x001,
    TraceReady = 0x002,        // the dual-source result has been interpolated for display
    TraceInterpolate = 0x004,  // a source is shown expanded and holds no new data
    FftRecompute = 0x008,
    FftRestart = 0x010,
    DeviceRefresh = 0x020,  // the math waveform device is to refresh its picture
    DisplayCopy = 0x040,
    FftTraceReady = 0x080,
    FftReplan = 0x100,         // plan the acquisition read-out again
    StoppedRecompute = 0x200,  // FFT settings changed while stopped
    Advanced = 0x400,          // set while a formula is evaluated; keeps the math stage running every turn
};
inline FlagWord<MathRequest> MathRequestWord;

// What the acquisition thread leaves pending after a run of the math stage.
inline constexpr Flags<MathRequest> MathRequestsKept =
    MathRequest::DeviceRefresh | MathRequest::DisplayCopy | MathRequest::FftReplan | MathRequest::Advanced;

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
        if (MathSettings.shown) MathRequestWord.raise(MathRequest::DisplayCopy | MathRequest::Recompute);
        break;
    case MathUpdate::FftRecompute:
        if (MathSettings.shown && Fft_SourceIsChannel())
            MathRequestWord.raise(MathRequest::DisplayCopy | MathRequest::FftRecompute);
        break;
    case MathUpdate::FftRestart:
        FftRefreshNoticed = false;
        MathRequestWord.raise(MathRequest::DisplayCopy | MathRequest::FftRestart);
        break;
    case MathUpdate::DeviceRefresh: MathRequestWord.raise(MathRequest::DeviceRefresh); break;
    case MathUpdate::DisplayCopy: MathRequestWord.raise(MathRequest::DisplayCopy); break;
    case MathUpdate::FftReplan: MathRequestWord.raise(MathRequest::FftReplan); break;
    case MathUpdate::StoppedRecompute: MathRequestWord.raise(MathRequest::StoppedRecompute); break;
    }
    return update;
}

// A formula is evaluated every turn, so that its scale and its measurements follow the record; other math runs only
// when asked.
inline void Math_FollowEvaluationMode() {
    MathRequestWord.set(MathRequest::Advanced, MathSettings.type == MathType::Advanced);
}
