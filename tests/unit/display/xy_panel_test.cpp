// The XY display's table of cursor readings.
#include "scope/display/xy_panel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "scope/display/display_settings.h"
#include "scope/display/panel_drawing.h"
#include "scope/ui/gui.h"
#include "unit/screen_in_memory.h"

namespace {

std::vector<GrPixel>& ScreenMemory = ScreenInMemory();

class XyPanel : public testing::Test {
protected:
    void SetUp() override {
        OpenScreenInMemory(3);
        Gui_CreateWindows();
        DisplaySettings.xyPair = XyPair::None;
        // An existing panel is painted as it is: its pair is left alone.
        EnsureWindow(XyPanelWindow, DrawableId::Root, {347, 98, 350, 302});
        Panel_DrawXyPanel();
    }
    void TearDown() override {
        Gui_DestroyWindow(XyPanelWindow);
        XyValueTexts = {};
    }
};

// Every reading fills its nine cells, so a short one covers a longer one before it; the texts keep the padding.
TEST_F(XyPanel, TheReadingsArePaddedToNineCharactersInPlace) {
    XyValueTexts[0] = "1.2m";
    XyValueTexts[20] = "";
    XyValueTexts[5] = "123456789";
    GrTakeDrawnTexts();
    Panel_DrawXyValues();
    EXPECT_EQ(XyValueTexts[0], "1.2m     ");
    EXPECT_EQ(XyValueTexts[20], std::string(9, ' '));
    EXPECT_EQ(XyValueTexts[5], "123456789");
    const std::vector<std::string> drawn = GrTakeDrawnTexts();
    EXPECT_NE(std::ranges::find(drawn, "1.2m     "), drawn.end());
}

}  // namespace
