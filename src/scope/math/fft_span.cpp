/*
 * Derives bins per screen point and zoom factor from the length mode and span index, and keeps the
 * view position in range. Fft_InitSpan fills a record from scratch; Fft_SetSpanIndex and
 * Fft_FollowZoomWindow change one in place and hand the new position to Fft_SetObjectPosition. The
 * zoom view is computed from the main view, so the main record has to be current first.
 */
#include "scope/math/fft_span.h"

#include <algorithm>
#include <array>

#include "base/casts.h"
#include "scope/math/fft_engine.h"

namespace {

// Each table starts at 1: Fft_SetSpanIndex multiplies by entry 0 where Fft_InitSpan does not, and
// both have to give the same binsPerPoint.
constexpr std::array<float, 5> Spans10k{1, 2, 5, 10, 25};
constexpr std::array<float, 8> Spans100k{1, 2, 5, 10, 25, 50, 100, 250};
constexpr std::array<float, 14> Spans1M{1, 2, 5, 10, 25, 50, 100, 250, 500, 1000, 2500, 5000, 10000, 25000};

std::span<const float> SpanTable(std::uint32_t lengthMode) {
    switch (lengthMode) {
    case FftMode10k: return Spans10k;
    case FftMode100k: return Spans100k;
    case FftMode1M: return Spans1M;
    default: return {};
    }
}

}  // namespace

FftSpan Fft_CreateSpan(std::uint32_t lengthMode) {
    FftSpan span;
    Fft_InitSpan(span, 1, 0, lengthMode);
    return span;
}

void Fft_InitSpan(FftSpan& span, std::uint32_t spanIndex, std::int32_t position, std::uint32_t lengthMode) {
    const std::uint32_t points = Fft_GetPoints(lengthMode);
    if (!points) return;
    span.lengthMode = static_cast<std::uint8_t>(lengthMode);
    span.points = static_cast<std::int32_t>(points);
    span.table = SpanTable(lengthMode);
    span.halfK = static_cast<float>((points >> 1) / 1000);
    if (span.table.empty()) {
        span.spanIndex = span.maxSpanIndex = static_cast<std::uint8_t>(spanIndex);
        span.position = position;
        span.zoom = 1;
        span.binsPerPoint = span.halfK;
        return;
    }
    span.maxSpanIndex = static_cast<std::uint8_t>(span.table.size() - 1);
    const std::uint32_t index = std::min<std::uint32_t>(spanIndex, span.maxSpanIndex);
    span.zoom = span.table[index];
    span.spanIndex = static_cast<std::uint8_t>(index);
    span.binsPerPoint = span.halfK / span.zoom;
    Fft_SetObjectPosition(span, position, false);
}

void Fft_SetObjectPosition(FftSpan& span, std::int32_t position, bool noClamp) {
    // A record of fewer than 2000 points has halfK 0, so its binsPerPoint is 0 and must not reach
    // the division below.
    if (span.table.empty()) return;
    if (!noClamp) {
        // Half the spectrum's width in screen points: 10k points at zoom 5 have 1 bin per point,
        // so bound is 2500 and the position runs from -2499 to 2500.
        const int bound = static_cast<int>(static_cast<float>(span.points >> 1) / span.binsPerPoint) >> 1;
        position = std::clamp(position, 1 - bound, bound);
    }
    span.position = position;
}

void Fft_SetSpanIndex(FftSpan& span, std::uint32_t spanIndex, std::uint32_t lengthMode) {
    if (lengthMode != span.lengthMode) {
        Fft_InitSpan(span, spanIndex, span.position, lengthMode);
        return;
    }
    if (span.table.empty() || spanIndex == span.spanIndex) return;
    const std::uint32_t index = std::min<std::uint32_t>(spanIndex, span.maxSpanIndex);
    const float ratio = span.table[index] / span.table[span.spanIndex];
    // Scaling the position keeps the same bin at the centre: at 10k points, 300 at zoom 2 becomes
    // 1500 at zoom 10, 750 bins off centre both times.
    const auto position = static_cast<std::int32_t>(static_cast<float>(span.position) * ratio);
    span.binsPerPoint = span.halfK * span.table[0] / span.table[index];
    span.spanIndex = static_cast<std::uint8_t>(index);
    span.zoom = span.table[index];
    Fft_SetObjectPosition(span, position, false);
}

void Fft_FollowZoomWindow(const FftSpan& main, FftSpan& zoom, float x, std::int32_t p) {
    if (x > 1) return;
    zoom.binsPerPoint = zoom.halfK * x * (1 / main.zoom);
    // A zoom window far narrower than the main one puts these beyond any position: they are held at the ends.
    const auto t = SaturateCast<int>(
        (static_cast<float>(main.position) + (static_cast<float>(zoom.position) - static_cast<float>(p) / x) * x) / x);
    // Holds the window's own magnification only, while binsPerPoint also includes main.zoom. With
    // x 0.5, main.position 20, and p and zoom.position 0, t is 40, zoom 2 and the new position 39.
    zoom.zoom = 1 / x;
    Fft_SetObjectPosition(zoom, SaturateCast<std::int32_t>(static_cast<float>(t) - (zoom.zoom - 1)), true);
}

std::uint8_t Fft_GetMaxSpanIndex() { return static_cast<std::uint8_t>(FftSpanMain.maxSpanIndex - 2); }
