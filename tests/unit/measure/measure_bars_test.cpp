// The single window's measurement bar, painted slot by slot over the box it keeps.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "scope/core/system_settings.h"
#include "scope/display/display_settings.h"
#include "scope/display/redraw.h"
#include "scope/measure/measure.h"
#include "scope/measure/measure_lists.h"
#include "scope/measure/measure_settings.h"
#include "scope/ui/gui.h"
#include "scope/ui/menu_state.h"
#include "unit/screen_in_memory.h"

namespace {

std::vector<GrPixel>& Screen = ScreenInMemory();

class MeasureBar : public testing::Test {
protected:
    static void SetUpTestSuite() {
        OpenScreenInMemory();
        Gui_CreateWindows();
    }
    void SetUp() override {
        MenuState = {};
        MeasSelection = {};
        MeasSelection.main.capacity = 8;
        MeasListFlags.set(MeasBar::Main, true);
    }
    void TearDown() override {
        Panel_DestroyMeasBars();
        MeasSelection = {};
        MeasListFlags.set(MeasBar::Main, false);
        SystemSettings.commandSetMode = CommandSet::Native;
    }

    // Whether anything but the bar's black stands in a slot of the first row.
    static bool Drawn(int slot) {
        constexpr int BarX = 24, BarY = 441, SlotLeft = 3, SlotPitch = 186, SlotTop = 3;
        for (int y = BarY + SlotTop; y < BarY + SlotTop + 16; ++y) {
            const auto row = Screen.begin() + y * ScreenWidth + BarX + SlotLeft + slot * SlotPitch;
            if (std::any_of(row, row + 170, [](GrPixel pixel) { return pixel != ToPixel(Colour::Black); })) return true;
        }
        return false;
    }
};

// Each entry keeps its slot with the alternative command sets. A paint blanks every slot left without an entry, also
// when two entries went since the last one; with the instrument's own set the entries close up and the slots after
// them are blanked.
TEST_F(MeasureBar, APaintBlanksEverySlotThatNoEntryHolds) {
    struct Case {
        CommandSet set;
        std::vector<bool> drawn;
    };
    for (const Case& c : {Case{CommandSet::Alternative1, {true, false, false, true}},
                          Case{CommandSet::Native, {true, true, false, false}}}) {
        SCOPED_TRACE(static_cast<int>(c.set));
        SystemSettings.commandSetMode = c.set;
        for (int slot = 0; slot < 4; ++slot)
            MeasList_Add(MeasSelection.main, {.source = MeasSource::Ch1, .slot = slot});
        Panel_PlaceMeasBars();
        Panel_PaintMeasBars();
        for (int slot = 0; slot < 4; ++slot) ASSERT_TRUE(Drawn(slot)) << slot;

        MeasList_RemoveById(MeasSelection.main, 1);
        MeasList_RemoveById(MeasSelection.main, 2);
        Panel_PaintMeasBars();
        for (int slot = 0; slot < 4; ++slot)
            EXPECT_EQ(Drawn(slot), c.drawn[static_cast<std::size_t>(slot)]) << "slot " << slot;
        Panel_DestroyMeasBars();
        MeasList_Clear(MeasSelection.main);
    }
}

// Math's tag is one of the channels' size: a pair whose first source is math has its second tag at 16 pixels, as any
// pair has.
TEST_F(MeasureBar, MathsTagTakesTheRoomOfAChannelsTag) {
    constexpr int SlotX = 24 + 3, SlotY = 441 + 3;
    MeasList_Add(MeasSelection.main,
                 {.source = MeasSource::Math, .secondSource = MeasSource::Ch1, .group = MeasItemGroup::TwoSource});
    Panel_PlaceMeasBars();
    Panel_PaintMeasBars();
    int firstChannelColumn = -1;
    for (int x = SlotX; x < SlotX + 40 && firstChannelColumn < 0; ++x)
        for (int y = SlotY; y < SlotY + 16; ++y)
            if (Screen[y * ScreenWidth + x] == ToPixel(Colour::Channel1)) firstChannelColumn = x - SlotX;
    EXPECT_GE(firstChannelColumn, 16);
    EXPECT_LE(firstChannelColumn, 17) << "the badge's rounded corner may leave its first column";
}

// A bar of the two-window layout has no background to come back from: a pop-up that closed over it took its edge, and
// the next placing frames it again. Its place follows the bottom menu: the lower place once the menu has gone.
TEST_F(MeasureBar, ASplitWindowsBarIsFramedAndPlacedAgainAtEachPlacing) {
    constexpr int BarX = 27, BarYWithMenu = 234, EdgeX = BarX + 20;  // on the top edge, past the rounded corner
    const auto edgeShown = [] { return Screen[BarYWithMenu * ScreenWidth + EdgeX] == ToPixel(Colour::White); };
    DisplaySettings.displayLayout = DisplayLayout::TwoWindows;
    DisplaySettings.splitWindowSource = {TraceSource::Ch1, TraceSource::None};
    MeasListFlags.set(MeasBar::FirstWindow, true);
    MeasList_Add(MeasSelection.channels[0], {.source = MeasSource::Ch1});
    MenuState.pendingBottom = BottomMenu::Measure;

    Panel_PlaceMeasBars();
    ASSERT_TRUE(edgeShown());
    const DrawableId popup = GrNewWindowEx(MainWindow, {EdgeX - 5, BarYWithMenu - 5, 40, 20}, Colour::Red);
    GrMapWindow(popup);
    GrDestroyWindow(popup);
    EXPECT_FALSE(edgeShown());
    Panel_PlaceMeasBars();
    EXPECT_TRUE(edgeShown());

    MenuState.pendingBottom = BottomMenu::None;
    Panel_PlaceMeasBars();
    EXPECT_FALSE(edgeShown());

    MeasListFlags.set(MeasBar::FirstWindow, false);
    DisplaySettings.displayLayout = DisplayLayout::Single;
}

}  // namespace
