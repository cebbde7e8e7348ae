#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "scope/core/view_code.h"
#include "scope/display/info_strip.h"
#include "scope/horizontal/horizontal_settings.h"
#include "scope/math/math_settings.h"
#include "scope/ui/gui.h"
#include "unit/screen_in_memory.h"

namespace {

std::vector<GrPixel>& ScreenMemory = ScreenInMemory();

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
    OpenScreenInMemory(3);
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

std::vector<GrPixel> PixelsOf(GrBox area) {
    std::vector<GrPixel> pixels;
    for (int y = area.y; y < area.y + area.height; ++y)
        pixels.insert(pixels.end(), ScreenMemory.begin() + y * ScreenWidth + area.x,
                      ScreenMemory.begin() + y * ScreenWidth + area.x + area.width);
    return pixels;
}

// While the box shows the main timebase, the zoom tag keeps telling it too: it follows a change of the main
// timebase rather than keeping the one of its last paint.
TEST(TimebaseTag, TheZoomTagFollowsTheMainTimebaseWhateverTheFocus) {
    OpenScreenInMemory(3);
    Gui_CreateWindows();
    Panel_ShowInfoStrips();
    ViewCode = View::Scope;
    const auto saved = MainTimebase;

    constexpr GrBox ZoomTag{370, 0, 70, 17};
    DisplayModeState = DisplayMode::Zoom;
    MainTimebase.zoomFocus = 1;
    MainTimebase.index = 20;
    Panel_PaintTimebaseBox();
    const std::vector<GrPixel> before = PixelsOf(ZoomTag);

    MainTimebase.zoomFocus = 0;
    MainTimebase.index = 23;
    Panel_PaintTimebaseBox();
    EXPECT_NE(PixelsOf(ZoomTag), before);
    MainTimebase.zoomFocus = 1;
    Panel_PaintTimebaseBox();
    const std::vector<GrPixel> focused = PixelsOf(ZoomTag);
    MainTimebase.zoomFocus = 0;
    Panel_PaintTimebaseBox();
    EXPECT_EQ(PixelsOf(ZoomTag), focused);

    MainTimebase = saved;
    DisplayModeState = DisplayMode::Normal;
}

}  // namespace
