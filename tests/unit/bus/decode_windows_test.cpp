// The places of the decode rows: the knob's steps, the limits of one and two rows, the layouts, and which bus the
// event table follows when buses go on and off; and what a bus's lines are read with: the lines of each source kind
// and the threshold code of an analog line.
#include "scope/bus/decode_windows.h"

#include <gtest/gtest.h>

#include "base/soft_timer.h"
#include "scope/bus/bus_decode.h"
#include "scope/bus/event_table.h"
#include "scope/storage/setup/bus_source_store.h"
#include "scope/trigger/trigger_settings.h"
#include "unit/soft_tick.h"

namespace {

class DecodeWindows : public ::testing::Test {
protected:
    void SetUp() override {
        RunMoveTimerDown();  // a knob step that an earlier test left pending would land on these rows
        BusUartParams.tx = {OptionalBusLine::Ch1, OptionalBusLine::Ch1};
        BusUartParams.rx = {OptionalBusLine::Off, OptionalBusLine::Off};
        BusDecodeSettings.protocol = {{{BusType::Uart, 1}, {BusType::Uart, 1}}};
    }
    void TearDown() override {
        BusDecodeSettings = decode_;
        BusUartParams = uart_;
        BusTableBus = 0;
        BusZoomLayout = false;
        Bus_RefreshDecodeLayout();
    }

    // The service turns until the knob's sum has been applied; the windows move at most once in 10 ticks.
    static void RunMoveTimerDown() {
        for (int tick = 0; tick < 10; ++tick) TickTimersOnce();
        Bus_DecodeWindowService();
    }

private:
    BusDecodeRecord decode_ = BusDecodeSettings;
    BusUartRecord uart_ = BusUartParams;
};

TEST_F(DecodeWindows, KnobStepsBetweenTwoMovesAddUpAndTheRowsMoveOnceByTheirSum) {
    BusDecodeSettings.rows[1].main = 200;
    Bus_RefreshDecodeLayout();
    BusTableBus = 1;
    RunMoveTimerDown();  // whatever was pending goes first
    Bus_StepRowPosition(-7);
    Bus_StepRowPosition(-3);
    EXPECT_EQ(BusDecodeSettings.rows[1].main, 190);  // the setting follows at once
    Bus_DecodeWindowService();
    EXPECT_EQ(BusDecodeViews[1].rowPosition, 200);  // the windows wait for the timer
    RunMoveTimerDown();
    EXPECT_EQ(BusDecodeViews[1].rowPosition, 190);
    EXPECT_EQ(BusDecodeViews[0].rowPosition, BusDecodeSettings.rows[0].main);  // only the table bus moves
}

struct LimitCase {
    int rows;
    int steps;
    int expected;
};

TEST_F(DecodeWindows, RowsStopAtTheEdgesOfTheWaveformAreaAndTwoRowsKeepTheSecondOnTheScreen) {
    for (const LimitCase& c :
         {LimitCase{1, 1000, 387}, LimitCase{2, 1000, 362}, LimitCase{1, -1000, 26}, LimitCase{2, -1000, 26}}) {
        BusUartParams.rx[0] = c.rows == 2 ? OptionalBusLine::Ch2 : OptionalBusLine::Off;
        BusDecodeSettings.rows[0].main = 200;
        Bus_RefreshDecodeLayout();
        BusTableBus = 0;
        Bus_MoveTableBusRows(c.steps);
        EXPECT_EQ(BusDecodeViews[0].rowPosition, c.expected) << c.rows << " rows, " << c.steps;
        EXPECT_EQ(BusDecodeSettings.rows[0].main, c.expected);
    }
}

TEST_F(DecodeWindows, ATwoRowBusNearTheBottomIsShownWithBothRowsOnTheScreen) {
    BusUartParams.rx[0] = OptionalBusLine::Ch2;
    BusDecodeSettings.rows[0].main = 380;
    BusDecodeSettings.on[0] = 1;
    Bus_RefreshDecodeLayout();
    EXPECT_EQ(BusDecodeViews[0].rows, 2);
    EXPECT_EQ(BusDecodeViews[0].rowPosition, 362);
}

TEST_F(DecodeWindows, TheZoomLayoutCarriesARowPositionOverAndBackNearlyExactly) {
    BusDecodeSettings.rows[0].main = 205;
    Bus_RefreshDecodeLayout();
    Bus_ConvertRowPosition(0, true);
    EXPECT_EQ(BusDecodeViews[0].rowPosition, 250);
    EXPECT_EQ(BusDecodeViews[0].panePosition, 72);  // (250 - 107) / 2.5 + 18 = 75, kept within the pane
    Bus_ConvertRowPosition(0, false);
    EXPECT_EQ(BusDecodeViews[0].rowPosition, 204);
}

TEST_F(DecodeWindows, TheEventTableFollowsTheBusSwitchedOnAndTheOtherWhenOneGoesOff) {
    Bus_SetBusOn(1, true);
    Bus_SetBusOn(0, true);
    EXPECT_EQ(BusTableBus, 0);
    Bus_SetBusOn(0, false);
    EXPECT_EQ(BusTableBus, 1);
    EXPECT_TRUE(Bus_IsOn(1));
    Bus_AllBusesOff();
    EXPECT_FALSE(Bus_AnyOn());
}

}  // namespace

namespace {

// Each source kind keeps its own lines; B2's stay where they are while B1 changes kind.
TEST(SourceExchange, EachKindKeepsItsLinesAndTheOtherBusIsLeftAlone) {
    const BusDecodeRecord decode = BusDecodeSettings;
    const BusUartRecord uart = BusUartParams;
    const BusSourceStores stores = BusSourceStore;
    BusDecodeSettings.protocol[0].type = BusType::Uart;
    BusUartParams.tx = {OptionalBusLine::Ch3, OptionalBusLine::Ch4};
    Bus_ExchangeSourceSettings(0, false);  // the analog lines, as a change of line saves them
    BusDecodeSettings.sourceKind[0] = BusSourceKind::Digital;
    Bus_ExchangeSourceSettings(0, true);
    EXPECT_EQ(BusUartParams.tx[0], OptionalBusLine::D0);
    EXPECT_EQ(BusUartParams.rx[0], OptionalBusLine::D1);
    EXPECT_EQ(BusUartParams.tx[1], OptionalBusLine::Ch4);
    BusDecodeSettings.sourceKind[0] = BusSourceKind::Analog;
    Bus_ExchangeSourceSettings(0, true);
    EXPECT_EQ(BusUartParams.tx[0], OptionalBusLine::Ch3);
    BusDecodeSettings = decode;
    BusUartParams = uart;
    BusSourceStore = stores;
}

}  // namespace

namespace {

TEST(ThresholdCode, IsTheLevelAboveThePositionKeptOnTheScale) {
    const auto level = Trigger.level[0];
    struct Case {
        int position, level, code;
    };
    for (const Case& c : {Case{-100, 0, 28}, Case{100, 10, 228}, Case{0, 0, 128}, Case{-20, 25, 133}}) {
        Trigger.level[0] = c.level;
        EXPECT_EQ(Bus_ThresholdCode(0, c.position), c.code) << c.position << " " << c.level;
    }
    Trigger.level[0] = level;
}

}  // namespace
