// In the XY display the single window's cursor readout is the XY panel's value table, not a bar.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "scope/core/view_code.h"
#include "scope/cursor/cursor.h"
#include "scope/display/panel_drawing.h"
#include "scope/display/redraw.h"
#include "scope/display/xy_panel.h"
#include "scope/horizontal/horizontal_settings.h"
#include "scope/ui/gui.h"
#include "unit/screen_in_memory.h"

namespace {

std::vector<GrPixel>& ScreenMemory = ScreenInMemory();

TEST(CursorBarsInXy, AReadoutRefreshRedrawsTheValueTableAndTheBarRequestsWait) {
    OpenScreenInMemory(3);
    Gui_CreateWindows();
    ViewCode = View::Scope;
    DisplayModeState = DisplayMode::Xy;
    ActiveCursorSet->mode = CursorMode::Time;
    EnsureWindow(XyPanelWindow, DrawableId::Root, {347, 98, 350, 302});
    XyValueTexts[0] = "-12.5us";
    // Leftover requests and texts drawn during the setup are dropped here, so the checks below see
    // only what the one update does.
    WaveAreaRequestFlags.clear();
    GrTakeDrawnTexts();

    // Both requests go up together, so a single update shows one being served and the other left
    // pending.
    WaveAreaRequestFlags.raise(WaveArea::CursorReadout1 | WaveArea::PaintCursorBar);
    Disp_UpdateWindowInfoBars();

    const std::vector<std::string> drawn = GrTakeDrawnTexts();
    // The search compares whole strings: the seven characters of "-12.5us" need two trailing
    // spaces to match.
    EXPECT_NE(std::ranges::find(drawn, "-12.5us  "), drawn.end()) << "padded to its nine cells";
    EXPECT_FALSE(WaveAreaRequestFlags.test(WaveArea::CursorReadout1));
    EXPECT_TRUE(WaveAreaRequestFlags.test(WaveArea::PaintCursorBar)) << "served once the XY display is left";

    // These globals outlive the test, and the bar request is still raised; EXPECT failures do not
    // return early, so this reset runs after them too.
    DisplayModeState = DisplayMode::Normal;
    ActiveCursorSet->mode = CursorMode::Off;
    WaveAreaRequestFlags.clear();
}

}  // namespace
