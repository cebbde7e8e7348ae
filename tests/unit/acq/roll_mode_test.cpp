// Roll mode follows the timebase and the sweep, and the record lengths that it greys are drawn again; its fetch takes
// what the board has written since the last one.
#include <gtest/gtest.h>

#include "scope/acq/display_mode.h"
#include "scope/acq/engine_state.h"
#include "scope/acq/requests.h"
#include "scope/acq/segmented_state.h"
#include "scope/acq/stages.h"
#include "scope/display/display_settings.h"
#include "scope/display/overlay/refresh.h"
#include "scope/horizontal/horizontal_settings.h"
#include "scope/search/segment_settings.h"
#include "scope/storage/setup/limit_test_settings.h"
#include "scope/storage/system_info.h"
#include "scope/trigger/trigger_settings.h"
#include "scope/ui/menu.h"
#include "scope/ui/menu_state.h"
#include "sim/board.h"

namespace {

class RollMode : public testing::Test {
protected:
    RollMode() {
        MainTimebase.index = Hw_GetRollThresholdIndex();
        Trigger.sweep = Sweep::Auto;
        MenuState.side = SideMenu::RecordLength;
        MenuRequests.clear();
    }
    ~RollMode() override {
        MainTimebase = savedTimebase_;
        Trigger = savedTrigger_;
        MaskSettings = savedMask_;
        MenuState = savedMenu_;
        DisplaySettings = savedDisplay_;
        SegmentStatSettings = savedSegments_;
        SysUtil_ModelVariant = savedVariant_;
        MenuRequests.clear();
    }

    bool redrawsSideItems() { return MenuRequests.take(MenuRequest::RedrawSideItems).any(); }

private:
    const decltype(MainTimebase) savedTimebase_ = MainTimebase;
    const decltype(Trigger) savedTrigger_ = Trigger;
    const decltype(MaskSettings) savedMask_ = MaskSettings;
    const decltype(MenuState) savedMenu_ = MenuState;
    const decltype(DisplaySettings) savedDisplay_ = DisplaySettings;
    const decltype(SegmentStatSettings) savedSegments_ = SegmentStatSettings;
    const ModelVariant savedVariant_ = SysUtil_ModelVariant;
};

TEST_F(RollMode, StartsAtTheThresholdAndRedrawsTheOpenRecordLengthMenu) {
    Hor_UpdateRollMode();
    EXPECT_TRUE(MainTimebase.roll);
    EXPECT_TRUE(redrawsSideItems());

    MainTimebase.index = Hw_GetRollThresholdIndex() - 1;
    Hor_UpdateRollMode();
    EXPECT_FALSE(MainTimebase.roll);
    EXPECT_TRUE(redrawsSideItems());

    MenuState.side = SideMenu::None;
    Hor_UpdateRollMode();
    EXPECT_FALSE(redrawsSideItems());
}

// Either way the pass plans the timebase again and serves the display step, and the trigger marker is drawn again.
TEST_F(RollMode, SwitchingAsksForTheTimebaseAndDisplayStepsAndTheTriggerMarker) {
    constexpr Flags Steps = AcqJob::Timebase | AcqJob::Display;
    for (const bool on : {true, false}) {
        AcqRequest.take(Steps);
        OverlayRefreshBits.take(OverlayRefresh::TriggerLevel);
        Hw_SetRollMode(on);
        EXPECT_EQ(MainTimebase.roll, on);
        EXPECT_EQ(AcqRequest.take(Steps), Steps) << on;
        EXPECT_TRUE(OverlayRefreshBits.take(OverlayRefresh::TriggerLevel).any()) << on;
    }
}

// A running mask test and an analysis of the stored segments each switch it off without redrawing the menu.
TEST_F(RollMode, ARunningMaskTestOrSegmentAnalysisStopsItWithoutRedrawingTheMenu) {
    for (const bool mask : {true, false}) {
        SCOPED_TRACE(mask ? "mask test" : "segment analysis");
        Hw_SetRollMode(true);
        MenuRequests.clear();
        MaskSettings.running = mask ? 1 : 0;
        AcqSegState.statisticsRemaining = mask ? 0 : 3;
        Hor_UpdateRollMode();
        EXPECT_FALSE(MainTimebase.roll);
        EXPECT_FALSE(redrawsSideItems());
    }
    AcqSegState.statisticsRemaining = 0;
}

// Each of these keeps the trace triggered at a timebase that would roll. The alternate trigger is one of them: its
// channels are captured in turns, one trigger each, which a rolling record has not.
TEST_F(RollMode, EveryViewOrTriggerThatNeedsARecordPerTriggerKeepsItOff) {
    struct Case {
        const char* what;
        void (*set)();
    } const cases[]{
        {"two windows", [] { DisplaySettings.displayLayout = DisplayLayout::TwoWindows; }},
        {"zoom", [] { DisplayModeState = DisplayMode::Zoom; }},
        {"XY", [] { DisplayModeState = DisplayMode::Xy; }},
        {"spectrum view", [] { DisplayModeState = DisplayMode::Spectrum; }},
        {"normal sweep", [] { Trigger.sweep = Sweep::Normal; }},
        {"alternate trigger", [] { Trigger.alternate = 1; }},
        {"segmented memory", [] { SegmentStatSettings.on = 1; }},
    };
    for (const Case& c : cases) {
        DisplaySettings.displayLayout = DisplayLayout::Single;
        DisplayModeState = DisplayMode::Normal;
        Trigger.sweep = Sweep::Auto;
        Trigger.alternate = 0;
        SegmentStatSettings.on = 0;
        Hor_UpdateRollMode();
        ASSERT_TRUE(MainTimebase.roll) << c.what;
        c.set();
        Hor_UpdateRollMode();
        EXPECT_FALSE(MainTimebase.roll) << c.what;
    }
    DisplaySettings.displayLayout = DisplayLayout::Single;
    DisplayModeState = DisplayMode::Fft;
    Trigger.sweep = Sweep::Auto;
    Trigger.alternate = 0;
    SegmentStatSettings.on = 0;
    Hor_UpdateRollMode();
    EXPECT_TRUE(MainTimebase.roll) << "the FFT view rolls its source";
}

// The model whose external trigger shares a converter starts rolling one timebase step later.
TEST_F(RollMode, TheSharedConverterModelStartsOneStepLater) {
    for (const ModelVariant variant : {ModelVariant::Plain, ModelVariant::K2hd}) {
        SysUtil_ModelVariant = variant;
        const int first = variant == ModelVariant::K2hd ? 25 : 24;
        MainTimebase.index = static_cast<std::int8_t>(first - 1);
        Hor_UpdateRollMode();
        EXPECT_FALSE(MainTimebase.roll) << first - 1;
        MainTimebase.index = static_cast<std::int8_t>(first);
        Hor_UpdateRollMode();
        EXPECT_TRUE(MainTimebase.roll) << first;
    }
}

// What a roll fetch takes of the samples written since the last one, and what it tells the acquisition thread.
TEST(RollFetch, TakesWhatIsWaitingOrSaysWhyItTookNothing) {
    constexpr int Screen = 1'200'000;
    struct Case {
        int waiting, room;
        bool dataSeen;
        int samples;
        FetchResult result;
    } const cases[]{
        {0, Screen, false, 0, NothingFetched},                 // nothing yet at all
        {0, Screen, true, 0, NoNewRollSamples},                // the trace stands
        {1, Screen, true, 0, RollSamplesPending},              // left for the next fetch, which takes it with its own
        {2, Screen, true, 2, NothingFetched},                  // the next fetch: the pending sample and a new one
        {3, Screen, true, 3, NothingFetched},                  // never more than written: the rest is not there yet
        {5'000, 300, true, 300, NothingFetched},               // a single shot takes no more than its screenful
        {1'100'000, Screen, true, 1'024'000, NothingFetched},  // one fetch takes at most 1,024,000
    };
    for (const Case& c : cases) {
        const RollTake take = Acq_RollSamplesToTake(c.waiting, c.room, c.dataSeen);
        EXPECT_EQ(take.samples, c.samples) << c.waiting << " waiting";
        EXPECT_EQ(take.result, c.result) << c.waiting << " waiting";
    }
}

// Before any record is planned the rings have no room: a roll fetch of what the board has written takes nothing and
// counts nothing round them, where a count taken round rings of no samples would stop the instrument.
TEST(RollFetch, TakesNothingBeforeARecordIsPlanned) {
    sim::Board board{MaxChannels};
    platform::InstallBoard(board);
    const int savedPoints = AcqRecordPoints, savedCount = AcqRollCount;
    AcqRecordPoints = 0;
    platform::FpgaRegs.write(platform::fpga::WritePosition, 10);
    EXPECT_EQ(Acq_FetchRoll(), NothingFetched);
    EXPECT_EQ(AcqRollCount, savedCount);
    AcqRecordPoints = savedPoints;
    AcqRollCount = savedCount;
}

}  // namespace
