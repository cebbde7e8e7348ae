/*
 * Converts display points to pixels, relates the main and zoom timebases, and picks the kind of
 * window the cursors are drawn in. The two conversions read the shared settings anew at each call,
 * while the layout update stores its pick in CursorLayoutIndex. A split layout decides that pick
 * alone; the display mode counts only in a single one. In XY mode the pick is the stored value
 * itself, so it stays as it was.
 */
#include "scope/cursor/cursor_geometry.h"

#include <algorithm>
#include <cmath>

#include "base/casts.h"
#include "scope/display/display_settings.h"
#include "scope/display/overlay/geometry.h"
#include "scope/display/overlay/refresh.h"
#include "scope/horizontal/horizontal_settings.h"
#include "scope/math/spectrum_settings.h"

namespace {

// An index beyond the table is held at its nearest end, so the lookup stays in range.
double NanosecondsOf(const HorizontalSettings& timebase) {
    return static_cast<double>(NanosecondsPerDivision(std::clamp<int>(timebase.index, 0, TimebaseCount - 1)));
}

double PixelsPerPoint(WindowKind window) { return ClampedAt(HorizontalScaleTable, Index(window)); }

WindowKind SingleLayoutWindow() {
    switch (DisplayModeState) {
    case DisplayMode::Zoom:
        return MainTimebase.zoomFocus || MarkerFlags.test(MarkerFlag::ZoomWindowPass) ? WindowKind::Lower
                                                                                      : WindowKind::ZoomOverview;
    case DisplayMode::Xy: return CursorLayoutIndex;  // the cursor mode chooses between overview and plot
    case DisplayMode::Spectrum: return SpectrumSettings.splitView == 1 ? WindowKind::Lower : WindowKind::Single;
    case DisplayMode::Fft:
        return MathSettings.fftViewLayout == FftViewLayout::FullScreen ? WindowKind::Single : WindowKind::Lower;
    default: return WindowKind::Single;
    }
}

}  // namespace

float Cursor_GetZoomRatio(bool inverse) {
    const double main = NanosecondsOf(MainTimebase);
    const double zoom = NanosecondsOf(ZoomTimebase);
    return static_cast<float>(inverse ? zoom / main : main / zoom);
}

int Cursor_PermilleToPixel(WindowKind window, int points, Rounding rounding) {
    const double pixels = points * PixelsPerPoint(window);
    if (rounding == Rounding::Nearest) return SaturateCast<int>(std::round(pixels));
    // The directions hold for negative points too: -2.5 pixels gives -2 up and -3 down.
    return SaturateCast<int>(rounding == Rounding::Up ? std::ceil(pixels) : std::floor(pixels));
}

void Cursor_UpdateLayoutIndex() {
    switch (DisplaySettings.displayLayout) {
    case DisplayLayout::TwoWindows: CursorLayoutIndex = WindowKind::Dual; break;
    case DisplayLayout::FourWindows: CursorLayoutIndex = WindowKind::Quad; break;
    default: CursorLayoutIndex = SingleLayoutWindow();
    }
}
