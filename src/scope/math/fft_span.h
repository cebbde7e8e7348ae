// How many bins of a spectrum fall on one screen point, and which part of the spectrum is in view.
#pragma once

#include <cstdint>
#include <span>

struct FftSpan {
    std::uint8_t spanIndex = 1;
    std::uint8_t maxSpanIndex = 1;  // the last index of the table; without one, the index itself
    std::uint8_t lengthMode = 1;
    std::int32_t points = 1000;
    std::int32_t position = 0;  // of the view centre from the spectrum's centre, in screen points at this zoom
    float zoom = 1;
    float halfK = 0;  // (points / 2) / 1000: bins on a screen point at zoom 1
    float binsPerPoint = 0;
    std::span<const float> table;  // the zoom factors of this length; empty for a length without spans
};

// The main view, the view that follows the horizontal zoom window, and the copies the drawing side reads.
inline FftSpan FftSpanMain, FftSpanZoom, FftSpanMainCopy, FftSpanZoomCopy;

// A record for the length mode at span index 1 and the centre of the spectrum.
FftSpan Fft_CreateSpan(std::uint32_t lengthMode);
void Fft_InitSpan(FftSpan& span, std::uint32_t spanIndex, std::int32_t position, std::uint32_t lengthMode);
void Fft_SetObjectPosition(FftSpan& span, std::int32_t position, bool noClamp);
void Fft_SetSpanIndex(FftSpan& span, std::uint32_t spanIndex, std::uint32_t lengthMode);
// Makes `zoom` show the part of `main`'s view that the horizontal zoom window covers (scale `x` <= 1, position `p`).
void Fft_FollowZoomWindow(const FftSpan& main, FftSpan& zoom, float x, std::int32_t p);
// The highest span index while the horizontal zoom window is shown.
std::uint8_t Fft_GetMaxSpanIndex();
