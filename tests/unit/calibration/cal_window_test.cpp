// The items of the hand-adjustment page: which ones each level shows, the way the knob walks them, and the steps.
#include "scope/calibration/cal_window.h"

#include <gtest/gtest.h>

#include "scope/calibration/cal_tables.h"
#include "scope/calibration/calibration.h"
#include "scope/calibration/service_adjust.h"
#include "scope/calibration/trigger_cal.h"
#include "scope/hw/front_end.h"
#include "scope/ui/menu_state.h"
#include "sim/board.h"

namespace {

constexpr int AdjCal = 6;
// The items of the second column are numbered from DebugItemBase in the walk, but
// Cal_StepDebugValue takes them without that base, hence the subtractions below.
constexpr int Interpolate = DebugItemBase + 16;
constexpr int Amplifier1 = DebugItemBase + 17;  // "6518_Ch1"

// Holds the service level for one test and puts the globals back when it goes out of scope, also
// when an assertion ends the test early. The constructor leaves CalStepSize alone, so a test that
// steps a value sets it afterwards.
struct Level {
    Level(int level, bool extended) {
        CalServiceLevel = level;
        CalExtendedService = extended;
    }
    ~Level() {
        CalServiceLevel = NormalLevel;
        CalExtendedService = false;
        CalStepSize = 0;
    }
};

TEST(CalWindow, TheFactoryLevelShowsOnlyTheCalLevelAndTheInterpolationTrim) {
    const Level factory(FactoryLevel, false);
    EXPECT_EQ(Cal_DebugItemNav(ItemNav::Visible, 0), 0);
    EXPECT_EQ(Cal_DebugItemNav(ItemNav::Visible, AdjCal), 1);
    EXPECT_EQ(Cal_DebugItemNav(ItemNav::Next, 0), AdjCal);
    EXPECT_EQ(Cal_DebugItemNav(ItemNav::Next, AdjCal), Interpolate) << "across the columns";
    EXPECT_EQ(Cal_DebugItemNav(ItemNav::Next, Interpolate), Interpolate) << "the walk stops at the end";
    EXPECT_EQ(Cal_DebugItemNav(ItemNav::Previous, Interpolate), AdjCal);
    // A row counts only the shown entries above the item in its own column. The sixteen before
    // this one are hidden at this level, so it moves up to row 0.
    EXPECT_EQ(Cal_DebugItemNav(ItemNav::Row, Interpolate), 0);
}

TEST(CalWindow, TheExtendedLevelSkipsTheUnnamedEntriesAndCountsRowsByColumn) {
    const Level extended(FactoryLevel, true);
    EXPECT_EQ(Cal_DebugItemNav(ItemNav::Next, LastServiceItem), DebugItemBase + 1);
    EXPECT_EQ(Cal_DebugItemNav(ItemNav::Previous, DebugItemBase + 1), LastServiceItem);
    EXPECT_EQ(Cal_DebugItemNav(ItemNav::Row, LastServiceItem), LastServiceItem);
    // Two of the four entries before this one are unnamed and take no row, so the fifth entry
    // lands on row 2.
    EXPECT_EQ(Cal_DebugItemNav(ItemNav::Row, DebugItemBase + 4), 2);
    EXPECT_EQ(Cal_DebugItemNav(ItemNav::Previous, 0), 0);
}

// The phase page walks its own items, of which the spare one never shows.
TEST(CalWindow, ThePhasePageWalksItsThreePhases) {
    const Level factory(FactoryLevel, false);
    // The side menu chooses which page the same item numbers refer to. The Level guard does not
    // restore it, so the test sets it back itself.
    MenuState.side = SideMenu::DelayTime;
    EXPECT_EQ(Cal_DebugItemNav(ItemNav::Visible, 2), 1);
    EXPECT_EQ(Cal_DebugItemNav(ItemNav::Visible, 3), 0);
    EXPECT_EQ(Cal_DebugItemNav(ItemNav::Next, 1), 2);
    EXPECT_EQ(Cal_DebugItemNav(ItemNav::Next, 2), 2) << "the walk stops before the spare";
    EXPECT_EQ(Cal_DebugItemNav(ItemNav::Previous, 0), 0);
    EXPECT_EQ(Cal_DebugItemNav(ItemNav::Row, 2), 2);
    MenuState.side = SideMenu::None;
    EXPECT_EQ(Cal_DebugItemNav(ItemNav::Next, 1), AdjCal) << "the adjustment page's walk again";
}

// The TRIGLV1 item adjusts the trigger-level correction of the source: the entry of its row that the slope, the
// coupling and the noise reject choose, where a coupling beyond HF reject counts as AC with the reject's filter.
TEST(CalWindow, TheTriggerLevelCorrectionIsTheEntryOfThePresentConditions) {
    using enum TriggerCoupling;
    // The expected entries add up as 1 for AC, 2 for noise reject, 4 for the HF filter and 8 for
    // the LF filter. LF reject coupling with the HF filter and noise reject is 1 + 2 + 4 = 7. The
    // table is 0 for a rising slope and 1 for the others.
    const struct {
        Slope slope;
        TriggerCoupling coupling;
        TriggerReject reject;
        std::int8_t noise;
        int table, entry;
    } cases[] = {
        {Slope::Rising, Dc, TriggerReject::Off, 0, 0, 0},      {Slope::Rising, Ac, TriggerReject::Off, 0, 0, 1},
        {Slope::Falling, Ac, TriggerReject::Off, 1, 1, 3},     {Slope::Either, HfReject, TriggerReject::Off, 1, 1, 6},
        {Slope::Rising, LfReject, TriggerReject::Lf, 0, 0, 9}, {Slope::Rising, LfReject, TriggerReject::Hf, 1, 0, 7}};
    for (const auto& c : cases) {
        Trigger.slope = c.slope;
        Trigger.coupling = c.coupling;
        Trigger.reject = c.reject;
        Trigger.noiseReject = c.noise;
        // Comparing addresses proves which entry was chosen, even where several entries hold the
        // same value.
        EXPECT_EQ(&Cal_TrigLevelEntry(TriggerSource::Ext), &ExtTrigCalTable[c.table][4][c.entry]) << c.entry;
    }
    // This relies on the settings that the last case left in Trigger, which give table 0 and entry
    // 7; a case added after it would change what is expected here.
    EXPECT_EQ(&Cal_TrigLevelEntry(TriggerSource::D0), &ExtTrigCalTable[0][5][7]) << "the AC line's row";
    Trigger = {};
}

TEST(CalWindow, AStepIsTheSignOfTheTurnTimesTheStepSizeAndStaysInRange) {
    const Level factory(FactoryLevel, false);
    CalStepSize = 3;
    // The step size is a power of ten, so 3 means 1000, and how far the knob turned does not
    // matter, only which way.
    EXPECT_EQ(Cal_ApplyStepMultiplier(5), 1000);
    EXPECT_EQ(Cal_ApplyStepMultiplier(-2), -1000);
    EXPECT_EQ(Cal_ApplyStepMultiplier(0), 0);
    CalStepSize = 1;
    InterpOffset = 295;
    // A step size of 1 moves by 10: 295 + 10 is held at the upper limit of 300, and the step back
    // from there gives 290.
    EXPECT_EQ(Cal_StepDebugValue(Interpolate - DebugItemBase, 1), 300);
    EXPECT_EQ(Cal_StepDebugValue(Interpolate - DebugItemBase, -1), 290);
    InterpOffset = 0;
}

TEST(CalWindow, TheAmplifierGainsShowOnlyAtTheExtendedLevelAndStayWithinTheirFiveBits) {
    {
        const Level factory(FactoryLevel, false);
        EXPECT_EQ(Cal_DebugItemNav(ItemNav::Visible, Amplifier1), 0);
    }
    const Level extended(FactoryLevel, true);
    sim::Board board{4};  // without amplifiers: the words are only kept
    platform::InstallBoard(board);
    EXPECT_EQ(Cal_DebugItemNav(ItemNav::Next, Interpolate), Amplifier1);
    EXPECT_EQ(Cal_DebugItemNav(ItemNav::Next, LastDebugItem), LastDebugItem);
    // The two fields start at different values so that a step written to the wrong channel shows
    // up.
    Hw_SetAmplifierGainField(0, 25);
    Hw_SetAmplifierGainField(3, 4);
    CalStepSize = 1;
    // 25 + 10 would be 35, but five bits hold at most 31; stepping down from the held value then
    // gives 21, not 25.
    EXPECT_EQ(Cal_StepDebugValue(Amplifier1 - DebugItemBase, 1), 31) << "the field saturates";
    EXPECT_EQ(Hw_AmplifierGainField(0), 31u) << "into the amplifier word";
    EXPECT_EQ(Cal_StepDebugValue(Amplifier1 - DebugItemBase, -1), 21);
    // 4 - 10 stops at 0, whereas stepping CH1's field would have given 11 and changed the 21
    // checked next.
    EXPECT_EQ(Cal_StepDebugValue(LastDebugItem - DebugItemBase, -1), 0) << "CH4's field, not CH1's";
    EXPECT_EQ(Hw_AmplifierGainField(0), 21u);
}

}  // namespace
