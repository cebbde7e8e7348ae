#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "scope/core/view_code.h"
#include "scope/display/info_strip.h"
#include "scope/horizontal/horizontal_settings.h"
#include "scope/math/math_settings.h"
#include "scope/ui/gui.h"

namespace {

std::vector<GrPixel> ScreenMemory(ScreenWidth * 3 * ScreenHeight);

long CountOf(GrBox area, GrColour colour) {
    long count = 0;
    for (int y = area.y; y < area.y + area.height; ++y)
        count += std::count(ScreenMemory.begin() + y * ScreenWidth + area.x,
                            ScreenMemory.begin() + y * ScreenWidth + area.x + area.width, ToPixel(colour));
    return count;
}

// Under a split FFT the wide tag of the main timebase stands on a dark plate, so nothing beneath shows through it;
// the zoom window's tag lets the top row show through.
TEST(TimebaseTag, WideTagIsOpaqueAndTheZoomTagSeeThrough) {
    GrOpen(ScreenMemory);
    Gui_CreateGraphicsContexts();
    Gui_CreateWindows();
    Panel_ShowInfoStrips();
    ViewCode = View::Scope;

    constexpr GrBox WideTag{315, 0, 180, 16};
    DisplayModeState = DisplayMode::Fft;
    MathSettings.fftViewLayout = FftViewLayout::Split;
    Panel_PaintTimebaseBox();
    const long dark = CountOf(WideTag, Colour::ScreenBackground);
    EXPECT_GT(dark, WideTag.width * WideTag.height * 3 / 4);
    EXPECT_EQ(CountOf(WideTag, SeeThroughColour), 0);

    constexpr GrBox ZoomTag{370, 0, 70, 17};
    DisplayModeState = DisplayMode::Zoom;
    Panel_PaintTimebaseBox();
    EXPECT_GT(CountOf(ZoomTag, SeeThroughColour), ZoomTag.width * ZoomTag.height / 2);

    DisplayModeState = DisplayMode::Normal;
    MathSettings = {};
}

}  // namespace
