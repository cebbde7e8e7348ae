// The beeper level pop-up: the bars lit up to the level, and the speaker that tells whether the beeper is on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/board/display_registers.h"
#include "scope/display/display_settings.h"
#include "scope/display/panel_drawing.h"
#include "scope/display/redraw.h"
#include "scope/display/value_popup.h"
#include "scope/ui/gui.h"
#include "sim/board.h"

namespace {

constexpr GrBox PopupBox{195, 363, 295, 80};

struct BeeperPopup : testing::Test {
    BeeperPopup() {
        board.attach(platform::display::ScreenMemoryBase, platform::display::ScreenMemoryBytes, screenMemory);
        platform::InstallBoard(board);
        GrOpen();
        Gui_CreateGraphicsContexts();
        Gui_CreateWindows();
        DialogOpenFlag = false;
        BeeperSettings.beeperLevel = BeeperSettings.beeperPrevLevel = 4;
        BeeperSettings.beeperOn = true;
    }

    // Steps the level and paints the pop-up as the redraw dispatch does.
    void Step(int delta) {
        Disp_StepBeeperLevel(delta);
        PanelPaintFlags.take(Panel::BeeperPopup);
        Disp_ShowBeeperPopup();
    }

    static GrPixel At(int x, int y) {
        std::vector<GrPixel> pixel(1);
        GrReadArea(DrawableId::Root, PopupBox.x + x, PopupBox.y + y, 1, 1, pixel);
        return pixel.front();
    }

    // '#' for a white bar, '.' for a dark one, bars 0 to 9, each read at its middle: bar n stands from y 46 - 3n to
    // the foot of all bars at y 61.
    static std::string Bars() {
        std::string bars;
        for (int bar = 0; bar < 10; ++bar)
            bars += At(95 + 15 * bar + 5, 46 - 3 * bar + (15 + 3 * bar) / 2) == ToPixel(Colour::White) ? '#' : '.';
        return bars;
    }

    // The ink in the speaker's right part, where the on picture has its arcs and the off picture its cross.
    static std::string SpeakerRight() {
        std::string ink;
        for (int y = 22; y < 58; ++y)
            for (int x = 57; x < 76; ++x) ink += At(x, y) == ToPixel(Colour::Text) ? '#' : '.';
        return ink;
    }

    // It outlives the test, since the kit stays open on it.
    static inline sim::Memory screenMemory{platform::display::ScreenMemoryBytes};
    sim::Board board{4};
};

// The pop-up opens with every bar drawn; later steps repaint only those between the old and the new level, which
// leaves the picture as a full repaint would.
TEST_F(BeeperPopup, LightsTheBarsUpToTheLevelAsItSteps) {
    struct Case {
        int delta;
        const char* bars;
    };
    const Case cases[] = {{0, "#####....."},  {3, "########.."},  {5, "##########"},  {-6, "####......"},
                          {-3, "#........."}, {-1, ".........."}, {-1, ".........."}, {1, "#........."}};
    for (const Case& c : cases) {
        Step(c.delta);
        EXPECT_EQ(Bars(), c.bars) << "after a step of " << c.delta;
    }
}

// Switching the beeper off and on again redraws the speaker each time.
TEST_F(BeeperPopup, TheSpeakerFollowsTheBeeperOnAndOff) {
    Step(0);
    const std::string on = SpeakerRight();
    Step(-5);
    EXPECT_FALSE(BeeperSettings.beeperOn);
    const std::string off = SpeakerRight();
    EXPECT_NE(off, on);
    Step(1);
    EXPECT_EQ(SpeakerRight(), on);
}

}  // namespace
