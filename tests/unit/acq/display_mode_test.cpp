// The display-mode switches: what each stores, what it asks of the next settings pass, and the zoom LED.
#include "scope/acq/display_mode.h"

#include <gtest/gtest.h>

#include "scope/acq/requests.h"
#include "scope/core/leds.h"
#include "scope/core/model.h"
#include "scope/display/display_settings.h"
#include "scope/horizontal/horizontal_settings.h"
#include "scope/trigger/trigger_settings.h"
#include "sim/board.h"

namespace {

class DisplayModes : public testing::Test {
protected:
    DisplayModes() {
        platform::InstallBoard(board);
        Trigger.alternate = 0;
        clearRequests();
    }
    ~DisplayModes() override {
        MainTimebase = savedTimebase_;
        DisplaySettings = savedDisplay_;
        Trigger = savedTrigger_;
        clearRequests();
    }

    static void clearRequests() {
        AcqRequest.clear();
        AcqTimebaseRequest.clear();
        AcqWindowModeRequest = AcqLayout::None;
    }
    static Led zoomLed() { return Sys_IsFourChannelModel() ? Led::Zoom : Led::Ch3; }

    sim::Board board{4};

private:
    const decltype(MainTimebase) savedTimebase_ = MainTimebase;
    const decltype(DisplaySettings) savedDisplay_ = DisplaySettings;
    const decltype(Trigger) savedTrigger_ = Trigger;
};

// XY and the spectrum view also plan the record again; XY restarts the display at its scale and position. The XY
// flag is set by XY alone, cleared by the two analysis views, and left by the others.
TEST_F(DisplayModes, EachViewStoresItsStateAndAsksForItsLayout) {
    constexpr Flags ModeOnly{AcqJob::WindowMode};
    constexpr Flags Replanned = AcqJob::WindowMode | AcqJob::Timebase | AcqJob::Replan;
    const struct {
        ViewKind kind;
        DisplayMode state;
        DisplayLayout layout;
        AcqLayout acquisition;
        Flags<AcqJob> jobs;
        Flags<TimebaseChange> timebase;
        std::uint8_t xyFlag;
    } cases[]{
        {ViewKind::Normal, DisplayMode::Normal, DisplayLayout::Single, AcqLayout::Normal, ModeOnly, {}, 1},
        {ViewKind::TwoWindows, DisplayMode::Split, DisplayLayout::TwoWindows, AcqLayout::SplitWindows, ModeOnly, {}, 1},
        {ViewKind::FourWindows,
         DisplayMode::Split,
         DisplayLayout::FourWindows,
         AcqLayout::SplitWindows,
         ModeOnly,
         {},
         1},
        {ViewKind::Zoom, DisplayMode::Zoom, DisplayLayout::Single, AcqLayout::Zoom, ModeOnly, {}, 1},
        {ViewKind::Xy, DisplayMode::Xy, DisplayLayout::Single, AcqLayout::Xy, Replanned,
         TimebaseChange::Scale | TimebaseChange::Position, 1},
        {ViewKind::Spectrum, DisplayMode::Spectrum, DisplayLayout::Single, AcqLayout::Spectrum, Replanned, {}, 0},
        {ViewKind::Fft, DisplayMode::Fft, DisplayLayout::Single, AcqLayout::Fft, ModeOnly, {}, 0},
    };
    for (const auto& c : cases) {
        const int kind = static_cast<int>(c.kind);
        clearRequests();
        DisplaySettings.xyActiveFlag = 1;
        Key_SetLed(c.kind != ViewKind::Zoom, zoomLed());
        Hw_SetDisplayMode(c.kind);
        EXPECT_EQ(DisplayModeState, c.state) << kind;
        EXPECT_EQ(DisplaySettings.displayLayout, c.layout) << kind;
        EXPECT_EQ(AcqWindowModeRequest.load(), c.acquisition) << kind;
        EXPECT_EQ(AcqRequest.take().bits(), c.jobs.bits()) << kind;
        EXPECT_EQ(AcqTimebaseRequest.take().bits(), c.timebase.bits()) << kind;
        EXPECT_EQ(DisplaySettings.xyActiveFlag, c.xyFlag) << kind;
        EXPECT_EQ(Key_IsLedOn(zoomLed()), c.kind == ViewKind::Zoom) << kind;
    }
}

// Under the alternate trigger the channels trigger in turn, so the normal view is captured a channel at a time.
TEST_F(DisplayModes, TheNormalViewTakesTurnsUnderTheAlternateTrigger) {
    Trigger.alternate = 1;
    Hw_SetDisplayMode(ViewKind::Normal);
    EXPECT_EQ(AcqWindowModeRequest.load(), AcqLayout::Alternate);
}

TEST_F(DisplayModes, UnchangedLeavesEverythingButSwitchesTheZoomLedOff) {
    Hw_SetDisplayMode(ViewKind::Zoom);
    clearRequests();
    Hw_SetDisplayMode(ViewKind::Unchanged);
    EXPECT_EQ(DisplayModeState, DisplayMode::Zoom);
    EXPECT_EQ(AcqWindowModeRequest.load(), AcqLayout::None);
    EXPECT_FALSE(AcqRequest.load().any());
    EXPECT_FALSE(Key_IsLedOn(zoomLed()));
}

// The reset keeps the split layout, which the next normal view then gives up.
TEST_F(DisplayModes, TheResetDropsTheXyPairAndKeepsTheLayoutUntilTheNormalView) {
    Hw_SetDisplayMode(ViewKind::TwoWindows);
    DisplaySettings.xyActiveFlag = 1;
    DisplaySettings.xyPair = XyPair::Ch34;
    clearRequests();
    Hw_ResetDisplayMode();
    EXPECT_EQ(DisplayModeState, DisplayMode::Normal);
    EXPECT_EQ(DisplaySettings.xyActiveFlag, 0);
    EXPECT_EQ(DisplaySettings.xyPair, XyPair::None);
    EXPECT_EQ(DisplaySettings.displayLayout, DisplayLayout::TwoWindows);
    EXPECT_EQ(AcqWindowModeRequest.load(), AcqLayout::Normal);
    EXPECT_EQ(AcqRequest.take().bits(), (AcqJob::WindowMode | AcqJob::Replan).bits());

    Hw_SetDisplayMode(ViewKind::Normal);
    EXPECT_EQ(DisplaySettings.displayLayout, DisplayLayout::Single);
}

// An analysis application enters the zoom by itself and keeps the LED as it is.
TEST_F(DisplayModes, AnApplicationsZoomLeavesTheLedAndPlansTheRecordAgain) {
    for (const bool led : {false, true}) {
        clearRequests();
        Key_SetLed(led, zoomLed());
        Hw_EnterZoomState();
        EXPECT_EQ(DisplayModeState, DisplayMode::Zoom);
        EXPECT_EQ(AcqWindowModeRequest.load(), AcqLayout::Zoom);
        EXPECT_EQ(AcqRequest.take().bits(), (AcqJob::WindowMode | AcqJob::Timebase | AcqJob::Replan).bits());
        EXPECT_EQ(AcqTimebaseRequest.take().bits(), (TimebaseChange::Scale | TimebaseChange::Position).bits());
        EXPECT_EQ(Key_IsLedOn(zoomLed()), led);
    }
}

}  // namespace
