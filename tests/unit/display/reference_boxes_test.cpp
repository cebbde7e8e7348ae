// The boxes of the shown references in the row over the information strip, as they reach the screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "scope/core/view_code.h"
#include "scope/display/badge_row.h"
#include "scope/display/display_settings.h"
#include "scope/display/panel_drawing.h"
#include "scope/display/redraw.h"
#include "scope/measure/measure_settings.h"
#include "scope/storage/save_settings.h"
#include "scope/ui/gui.h"
#include "scope/ui/menu_state.h"
#include "scope/vertical/channel_settings.h"
#include "unit/screen_in_memory.h"

namespace {

std::vector<GrPixel>& ScreenMemory = ScreenInMemory();

constexpr int RowLeft = 24, RowWidth = 751, RowPitch = 186;
constexpr GrBox BadgeArea{2, 2, 24, 16};  // of each place in the row

long CountOf(GrBox area, GrColour colour) {
    long count = 0;
    for (int y = area.y; y < area.y + area.height; ++y)
        count += std::count(ScreenMemory.begin() + y * ScreenWidth + area.x,
                            ScreenMemory.begin() + y * ScreenWidth + area.x + area.width, ToPixel(colour));
    return count;
}

// The badge of the place of reference n in the row standing at `rowTop`, on the screen.
GrBox BadgeOf(int reference, int rowTop) {
    return {RowLeft + reference * RowPitch + BadgeArea.x, rowTop + BadgeArea.y, BadgeArea.width, BadgeArea.height};
}

class ReferenceBoxes : public testing::Test {
protected:
    static void SetUpTestSuite() {
        OpenScreenInMemory(3);
        Gui_CreateWindows();
    }
    void SetUp() override {
        ViewCode = View::Scope;
        DisplaySettings.displayLayout = DisplayLayout::Single;
        MenuState.pendingBottom = BottomMenu::None;
        SaveRecallSettings.refShown = {};
        MeasSelection = {};  // no measurement bar under the row
    }
    void TearDown() override {
        SaveRecallSettings.refShown = {};
        Panel_DestroyRefBoxes();
        MenuState = {};
        DisplaySettings.displayLayout = DisplayLayout::Single;
    }
};

// Each shown reference has its box at its own place; the places of the others keep the row's empty box. The row is
// wider than the scratch pixmap, which is its usual size again once the boxes are painted.
TEST_F(ReferenceBoxes, EachShownReferenceHasItsPlaceInTheRow) {
    constexpr int RowTop = 401;
    SaveRecallSettings.refShown = {0, 1, 0, 1};
    Panel_PaintRefBoxes();
    for (const int reference : {0, 2}) {
        EXPECT_EQ(CountOf(BadgeOf(reference, RowTop), Colour::White), 0) << reference;
        EXPECT_EQ(CountOf(BadgeOf(reference, RowTop), Colour::Black), BadgeArea.width * BadgeArea.height) << reference;
    }
    for (const int reference : {1, 3}) EXPECT_GT(CountOf(BadgeOf(reference, RowTop), Colour::White), 0) << reference;
    // the white edge of the box, across the row's whole width but for its rounded corners
    EXPECT_GT(CountOf({RowLeft, RowTop, RowWidth, 1}, Colour::White), RowWidth - 10);
    EXPECT_EQ(GrGetWindowInfo(ScratchPixmap).width, 747);
    EXPECT_EQ(GrGetWindowInfo(ScratchPixmap).height, 100);
}

TEST_F(ReferenceBoxes, ABottomMenuPushesTheRowUpAndNoReferenceTakesItAway) {
    SaveRecallSettings.refShown = {1, 0, 0, 0};
    MenuState.pendingBottom = BottomMenu::SaveRecall;
    Panel_PaintRefBoxes();
    EXPECT_GT(CountOf(BadgeOf(0, 380), Colour::White), 0);
    EXPECT_GT(CountOf({RowLeft, 380, RowWidth, 1}, Colour::White), RowWidth - 10);
    EXPECT_EQ(CountOf({RowLeft, 401, RowWidth, 1}, Colour::White), 0);

    SaveRecallSettings.refShown = {};
    Panel_PaintRefBoxes();
    EXPECT_EQ(CountOf({RowLeft, 380, RowWidth, 1}, Colour::White), 0);
    EXPECT_EQ(CountOf(BadgeOf(0, 380), Colour::White), 0);
}

// In a split layout a reference's box stands at its window's foot as it is now: opening the bottom menu moves the lower
// window's box above it, where the menu does not cover it.
TEST_F(ReferenceBoxes, ASplitWindowsBoxMovesAboveTheBottomMenu) {
    const auto savedChannels = Channels;
    for (auto& channel : Channels) channel.display = 0;
    DisplaySettings.displayLayout = DisplayLayout::TwoWindows;
    SaveRecallSettings.refShown = {1, 1, 0, 0};  // REF1 in the upper window, REF2 in the lower
    const int lowerFoot = Panel_LowerFootY(false);
    const GrBox lowerBadge{27 + BadgeArea.x, lowerFoot + BadgeArea.y, BadgeArea.width, BadgeArea.height};
    Panel_PaintRefBoxes();
    ASSERT_GT(CountOf(lowerBadge, Colour::White), 0);
    MenuState.pendingBottom = BottomMenu::SaveRecall;
    Panel_PaintRefBoxes();
    const GrBox raisedBadge{27 + BadgeArea.x, Panel_LowerFootY(true) + BadgeArea.y, BadgeArea.width, BadgeArea.height};
    EXPECT_GT(CountOf(raisedBadge, Colour::White), 0) << "the box above the menu";
    EXPECT_EQ(CountOf(lowerBadge, Colour::White), 0) << "none left under it";
    Channels = savedChannels;
}

}  // namespace
