#include "scope/autoset/autoset_rules.h"

#include <gtest/gtest.h>

#include "scope/autoset/autoset_state.h"

namespace {

constexpr ScaleLimits Limits{.lowest = 2, .highest = 13};

TEST(AutosetRules, AcSearchFillsTheScreenWithoutClipping) {
    const struct {
        int scale;
        ChannelExtremes extremes;
        AcStep step;
    } cases[] = {
        // 50 codes at 100 mV/div: 50 mV/div doubles it, 20 mV/div would put the peak at 125 codes.
        {7, {25, -25}, {6, LevelJudgement::Spans}},
        {4, {OverRangeMark, UnderRangeMark}, {7, LevelJudgement::BothClipped}},
        {12, {OverRangeMark, -40}, {13, LevelJudgement::OneClipped}},
        {2, {10, -10}, {2, LevelJudgement::Narrow}},  // at the most sensitive scale and still small
    };
    for (const auto& c : cases) {
        const AcStep step = Autoset_JudgeAcLevels(c.scale, c.extremes, Limits);
        EXPECT_EQ(step.scale, c.step.scale) << c.scale;
        EXPECT_EQ(step.judgement, c.step.judgement) << c.scale;
    }
}

TEST(AutosetRules, DcSearchBringsTheSignalIntoView) {
    constexpr int PositionLimit = 1000;
    // Clipped at the top: the minimum goes to the bottom edge.
    const DcStep top = Autoset_JudgeDcLevels(7, 0, {OverRangeMark, 20}, Limits, PositionLimit);
    EXPECT_EQ(top.position, -120);
    EXPECT_EQ(top.judgement, LevelJudgement::OneClipped);
    // Both sides over range at 0.2 V/div.
    const DcStep over = Autoset_JudgeDcLevels(8, 0, {OverRangeMark, OverRangeMark}, Limits, PositionLimit);
    EXPECT_EQ(over.position, -100);
    EXPECT_EQ(over.scale, 9);
    // Above 0.2 V/div both clipped sides ask for the least sensitive scale that the channel takes: 1 V/div at 50 ohms.
    constexpr ScaleLimits Terminated{.lowest = 2, .highest = 10};
    EXPECT_EQ(Autoset_JudgeDcLevels(9, 0, {OverRangeMark, UnderRangeMark}, Terminated, PositionLimit).scale, 10);
    EXPECT_EQ(Autoset_JudgeDcLevels(9, 0, {OverRangeMark, UnderRangeMark}, Limits, PositionLimit).scale, 13);
    // A small signal off centre is centred and wants more sensitive scales.
    const DcStep small = Autoset_JudgeDcLevels(7, 0, {60, 40}, Limits, PositionLimit);
    EXPECT_EQ(small.centreShift, -50);
    EXPECT_LT(small.laterSteps, 0);
    // A flat trace grows by no step, so it is taken down to the most sensitive scale.
    const DcStep flat = Autoset_JudgeDcLevels(12, 0, {10, 10}, Limits, PositionLimit);
    EXPECT_EQ(flat.laterSteps, Limits.lowest - 12);
    EXPECT_EQ(flat.centreShift, -10);
}

// A fine scale is the 1-2-5 value above it and how far of the way down to the one below.
TEST(AutosetRules, FineScalesLieBetweenTheStepsOfTheSeries) {
    const struct {
        float voltsPerDiv;
        FineScale fine;
    } cases[] = {
        {0.1f, {8, -99}},                       // on a step of the series: its next one, nearly all the way down
        {0.1417f, {8, -58}},                    // 0.2 V/div less 58 % of the 0.1 V to 0.1 V/div
        {0.15f, {8, -49}},   {4.9f, {12, -3}},  // 5 V/div less 3 % of the 3 V down to 2 V/div
        {0.0001f, {1, -99}},                    // below the table: from its first step
    };
    for (const auto& c : cases) {
        const FineScale fine = Autoset_FineScaleFor(c.voltsPerDiv);
        EXPECT_EQ(fine.scale, c.fine.scale) << c.voltsPerDiv;
        EXPECT_EQ(fine.percent, c.fine.percent) << c.voltsPerDiv;
    }
    EXPECT_EQ(Autoset_ScaleIndexAtOrBelow(20), 12) << "the last step has none above it";
}

TEST(AutosetRules, TriggerLevelLiesInsideTheSignal) {
    EXPECT_EQ(Autoset_TriggerLevel(40, 10), 32);
    EXPECT_EQ(Autoset_TriggerLevel(100, 0), 50);
    EXPECT_EQ(Autoset_TriggerLevel(std::nullopt, 10), 43);
    EXPECT_EQ(Autoset_TriggerLevel(60, std::nullopt), 27);
    EXPECT_EQ(Autoset_TriggerLevel(std::nullopt, std::nullopt), 0);
}

TEST(AutosetRules, TimebaseAndPeriodsOnScreen) {
    constexpr int Slowest = 22;
    AutosetState.maxTimebaseIndex = Slowest;
    EXPECT_EQ(Autoset_TimebaseForFrequency(2.1, 1e3, true), 17);  // 500 us/div
    EXPECT_EQ(Autoset_TimebaseForFrequency(2.1, 50e6, true), 2);  // 5 ns/div
    EXPECT_EQ(Autoset_TimebaseForFrequency(2.1, 50e6, false), 6) << "the search counts from 100 ns/div";
    EXPECT_EQ(Autoset_TimebaseForFrequency(2.1, 5, true), Slowest);
    EXPECT_EQ(Autoset_TimebaseToShow(2.1, -1, true), Slowest);
    AutosetState.maxTimebaseIndex = Slowest + 1;
    EXPECT_EQ(Autoset_TimebaseForFrequency(2.1, 5, true), Slowest + 1) << "the wide search reaches 50 ms/div";
    // 8 Hz fits 50 ms/div; counted, it is too slow to trust and gets the slowest.
    AutosetState.maxTimebaseIndex = Slowest + 3;
    EXPECT_EQ(Autoset_TimebaseForFrequency(2.1, 8, true), Slowest + 1);
    EXPECT_EQ(Autoset_TimebaseToShow(2.1, 8, true), Slowest + 3);
    EXPECT_EQ(Autoset_TimebaseToShow(2.1, 9, true), Slowest + 1);
    AutosetState = {};
    EXPECT_EQ(Autoset_PeriodsOnScreen(9, 100e6), 0);  // 1000 periods at 1 us/div are too many
    EXPECT_EQ(Autoset_PeriodsOnScreen(5, 100e6), 50);
}

int Limit(int) { return 1000; }

TEST(AutosetRules, ChannelsShareTheScreenInBands) {
    // Two 1 V peak-to-peak signals about 0 V: 125 codes at 0.2 V/div do not fit a band of 95, 50 at 0.5 V/div do.
    constexpr int Centres[] = {50, -50};
    for (int slot = 0; slot < 2; ++slot) {
        const Arrangement a =
            Autoset_Arrange(0.5f, -0.5f, Coupling::Ac, FitMode::FitScreen, Autoset_Band(2, slot), Limits, Limit);
        EXPECT_EQ(a.scale, 9) << slot;
        EXPECT_EQ(a.position, Centres[slot]) << slot;
    }
    const Arrangement flat =
        Autoset_Arrange(0.0f, 0.0f, Coupling::Ac, FitMode::FitScreen, Autoset_Band(1, 0), Limits, Limit);
    EXPECT_EQ(flat.scale, Limits.lowest);
}

// In AC priority a signal 1 V above 0 V, 0.4 V peak to peak, fits a band of 95 codes at 0.2 V/div; its mid level,
// just under 125 codes there, needs the position range only when DC-coupled (0.5 V/div), and moves every channel but an
// AC-coupled one off the band centre.
TEST(AutosetRules, AcPriorityShiftsEveryChannelButAnAcCoupledOne) {
    const auto limit = [](int) { return 100; };
    const struct {
        Coupling coupling;
        int scale;
        int position;
    } cases[] = {{Coupling::Ac, 8, 50}, {Coupling::Ground, 8, -74}, {Coupling::Dc, 9, 0}};
    for (const auto& c : cases) {
        const Arrangement a = Autoset_Arrange(1.2f, 0.8f, c.coupling, FitMode::AcPriority, Autoset_Band(2, 0),
                                              {.lowest = 2, .highest = 12}, limit);
        EXPECT_EQ(a.scale, c.scale) << static_cast<int>(c.coupling);
        EXPECT_EQ(a.position, c.position) << static_cast<int>(c.coupling);
    }
}

TEST(AutosetRules, AutorangingStepsOnlyWhenTheSignalLeavesItsBand) {
    // A sine that doubles: its maximum passes the band's top, so one scale less sensitive.
    EXPECT_EQ(Autorange_ScaleForBand(7, 0, {115, -115}, 110, -110, Limits), 8);
    // Inside the band, and too big for one step more sensitive: nothing.
    EXPECT_EQ(Autorange_ScaleForBand(7, 0, {80, -80}, 110, -110, Limits), 7);
    // Small enough for one step more sensitive.
    EXPECT_EQ(Autorange_ScaleForBand(7, 0, {30, -30}, 110, -110, Limits), 6);
    // Clipped at the top only: less sensitive when the bottom stays on the screen a scale higher.
    EXPECT_EQ(Autorange_ScaleForBand(7, 0, {OverRangeMark, -40}, 110, -110, Limits), 8);
}

}  // namespace
