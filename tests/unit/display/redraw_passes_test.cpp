// The redraw dispatch on the real windows: which requests a turn serves, and in which order.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "scope/core/view_code.h"
#include "scope/display/redraw.h"
#include "scope/horizontal/run_state.h"
#include "scope/ui/gui.h"
#include "scope/ui/menu.h"
#include "scope/ui/menu_state.h"

namespace {

std::vector<GrPixel> ScreenMemory(ScreenWidth * 3 * ScreenHeight);

// The sample rate in the top row.
bool ShowsSampleRate() {
    constexpr GrBox Readout{237, 1, 70, 15};
    long white = 0;
    for (int y = Readout.y; y < Readout.y + Readout.height; ++y) {
        const auto row = ScreenMemory.begin() + y * ScreenWidth + Readout.x;
        white += std::count(row, row + Readout.width, ToPixel(Colour::White));
    }
    return white > 0;
}

void Turn(void (*betweenThePasses)() = [] {}) {
    Disp_ErasePanels();
    betweenThePasses();
    Disp_PaintPanels();
}

// A service between the erase and the paint pass may ask for a panel to be built again. The panel is rebuilt in
// that turn and stays: it is not painted now and erased in the next turn.
TEST(RedrawPasses, ARebuildAskedForBetweenThePassesLeavesThePanelShown) {
    GrOpen(ScreenMemory);
    Gui_CreateGraphicsContexts();
    Gui_CreateWindows();
    ViewCode = View::Scope;
    // Only the panel under test is asked for: the others, such as the top row's clock, need a board.
    for (auto* flags : {&PanelPaintFlags, &PanelEraseFlags}) flags->clear();
    for (auto* flags : {&AppPanelPaintFlags, &AppPanelEraseFlags}) flags->clear();

    Disp_RebuildPanels(AppPanel::SampleRate);
    Turn();
    ASSERT_TRUE(ShowsSampleRate());

    Turn([] { Disp_RebuildPanels(AppPanel::SampleRate); });
    EXPECT_TRUE(ShowsSampleRate());
    Turn();
    EXPECT_TRUE(ShowsSampleRate());
    EXPECT_FALSE(AppPanelEraseFlags.any());

    AppPanelEraseFlags.raise(AppPanel::SampleRate);
    Turn();
    EXPECT_FALSE(ShowsSampleRate());
}

// A window that stopped by itself changes what the record-length side menu offers: its choices are drawn again.
TEST(RedrawPasses, AStopByItselfRedrawsTheRecordLengthChoices) {
    GrOpen(ScreenMemory);
    Gui_CreateGraphicsContexts();
    Gui_CreateWindows();
    ViewCode = View::Scope;
    for (auto* flags : {&PanelPaintFlags, &PanelEraseFlags}) flags->clear();
    for (auto* flags : {&AppPanelPaintFlags, &AppPanelEraseFlags}) flags->clear();
    RunState = RunMode::Stopped;

    for (const SideMenu side : {SideMenu::None, SideMenu::RecordLength}) {
        MenuState.side = side;
        MenuRequests.clear();
        StopMarkFlags.raise(StopMark::Window1);
        Disp_PaintPanels();
        EXPECT_EQ(MenuRequests.test(MenuRequest::RedrawSideItems), side == SideMenu::RecordLength);
        StopMarkFlags.clear();
    }
    MenuState.side = SideMenu::None;
    MenuRequests.clear();
    RunState = RunMode::Running;
}

}  // namespace
