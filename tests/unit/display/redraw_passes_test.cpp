// The redraw dispatch on the real windows: which requests a turn serves, and in which order.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "scope/acq/handshake.h"
#include "scope/core/view_code.h"
#include "scope/display/display_settings.h"
#include "scope/display/redraw.h"
#include "scope/horizontal/run_state.h"
#include "scope/ui/gui.h"
#include "scope/ui/menu.h"
#include "scope/ui/menu_state.h"
#include "scope/vertical/channel.h"
#include "scope/vertical/channel_settings.h"
#include "sim/board.h"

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
        AcqStopBadgeRequest.raise(StopMark::Window1);
        Disp_PaintPanels();
        EXPECT_EQ(MenuRequests.test(MenuRequest::RedrawSideItems), side == SideMenu::RecordLength);
        AcqStopBadgeRequest.clear();
    }
    MenuState.side = SideMenu::None;
    MenuRequests.clear();
    RunState = RunMode::Running;
}

}  // namespace

namespace {

// The white of a badge's frame and text in the window of the four-window layout's third channel.
bool ShowsThirdWindowBadge() {
    constexpr GrBox Badge{330, 292, 50, 18};
    long white = 0;
    for (int y = Badge.y; y < Badge.y + Badge.height; ++y) {
        const auto row = ScreenMemory.begin() + y * ScreenWidth + Badge.x;
        white += std::count(row, row + Badge.width, ToPixel(Colour::White));
    }
    return white > 0;
}

// A channel switched off in the four-window layout takes its window's acquisition badge with it.
TEST(RedrawPasses, AChannelSwitchedOffInFourWindowsLosesItsBadge) {
    static sim::Board board{4};
    platform::InstallBoard(board);
    Acq_BecomeServer();  // no acquisition thread serves the passes that switching asks for
    GrOpen(ScreenMemory);
    Gui_CreateGraphicsContexts();
    Gui_CreateWindows();
    ViewCode = View::Scope;
    for (auto* flags : {&PanelPaintFlags, &PanelEraseFlags}) flags->clear();
    for (auto* flags : {&AppPanelPaintFlags, &AppPanelEraseFlags}) flags->clear();
    DisplaySettings.layout = DisplayLayout::FourWindows;
    for (int channel = 0; channel < MaxChannels; ++channel) Channels[channel].display = 1;

    PanelPaintFlags.raise(Panel::AcqStateAll);
    Turn();
    ASSERT_TRUE(ShowsThirdWindowBadge());

    Chan_SetDisplay(2, false);
    PanelPaintFlags.raise(Panel::AcqStateAll);
    Turn();
    EXPECT_FALSE(ShowsThirdWindowBadge());

    Chan_SetDisplay(2, true);
    PanelPaintFlags.raise(Panel::AcqStateAll);
    Turn();
    EXPECT_TRUE(ShowsThirdWindowBadge());
    DisplaySettings.layout = DisplayLayout::Single;
}

}  // namespace
