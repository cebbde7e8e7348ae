// The ranges that the sweep plots are drawn over, by each plot form's range mode.
#include "scope/apps/view/sweep_ranges.h"

#include <gtest/gtest.h>

#include "scope/apps/sweep/sweep_results.h"
#include "scope/storage/setup/sweep_settings.h"

namespace {

// The settings and results are globals that outlive a test, so they are cleared both before and
// after each one.
class SweepRanges : public testing::Test {
protected:
    // Extremes, limits and work values mostly differ, so a returned number tells which source the
    // query read. The gain, for example, has extremes 3 and -20 but limits 6 and -30.
    SweepRanges() {
        FraSettings = {};
        ImpSettings = {};
        FraResults.block = {};
        ImpResults.block = {};
        FraResultsBlock& fra = FraResults.block;
        fra.highestGain = 3, fra.lowestGain = -20, fra.highestPhase = 10, fra.lowestPhase = -170;
        fra.traceRange = {{{6, -30}, {45, -180}}};
        fra.rangeWork = {1, 2, 3, 4};
        fra.gainPhaseHorizontalRange = {0, -90};
        fra.gainPhaseVerticalRange = {5, -5};
        ImpResultsBlock& imp = ImpResults.block;
        imp.highest = {10, 20, 30, 40, 50};
        imp.lowest = {1, 2, 3, 4, 5};
        // Each pair is the high end, then the low end, as in the frequency response's ranges
        // above.
        imp.range = {{{100, 11}, {200, 22}, {300, 33}, {400, 44}, {500, 55}}};
    }
    ~SweepRanges() override {
        FraSettings = {};
        ImpSettings = {};
        FraResults.block = {};
        ImpResults.block = {};
    }
};

TEST_F(SweepRanges, TheBodeRangeModeChoosesExtremesLimitsOrNothing) {
    struct Case {
        std::uint8_t mode;
        float gainUpper, gainLower, phaseUpper, phaseLower;
    };
    // Mode 0 gives the run's extremes, 1 the stored limits and 2 zeros; the unlisted mode 7 acts
    // like 1.
    for (const Case& c :
         {Case{0, 3, -20, 10, -170}, Case{1, 6, -30, 45, -180}, Case{2, 0, 0, 0, 0}, Case{7, 6, -30, 45, -180}}) {
        FraSettings.scaleMode = c.mode;
        EXPECT_EQ(AppView_FraRange(0, RangeUpper), c.gainUpper) << int{c.mode};
        EXPECT_EQ(AppView_FraRange(0, RangeLower), c.gainLower) << int{c.mode};
        EXPECT_EQ(AppView_FraRange(1, RangeUpper), c.phaseUpper) << int{c.mode};
        EXPECT_EQ(AppView_FraRange(1, 9), c.phaseLower) << "any which but 0 is the lower end";
    }
}

TEST_F(SweepRanges, EachPlaneFormHasItsOwnModeAndLimits) {
    FraSettings.scaleMode = 1;  // the Bode plot's mode does not count for the planes
    FraSettings.plotForm = 1;
    // The complex plane's own mode is still 0, so the gain's extreme 3 comes back and not the Bode
    // limit 6.
    EXPECT_EQ(AppView_FraRange(0, RangeUpper), 3);
    FraSettings.complexPlane.scaleMode = 1;
    // In mode 1 the complex plane takes its limits from the work values, here the first two.
    EXPECT_EQ(AppView_FraRange(1, RangeUpper), 1);
    EXPECT_EQ(AppView_FraRange(1, RangeLower), 2);
    EXPECT_EQ(AppView_FraRangeValue(0, RangeKind::Upper), 0) << "the complex plane has no range values";

    FraSettings.plotForm = 2;
    FraSettings.gainOverPhase.scaleMode = 1;
    // In this form index 0 is the horizontal axis, which carries the phase, so the limits 0 and
    // -90 answer where the Bode plot would give gain.
    EXPECT_EQ(AppView_FraRange(0, RangeUpper), 0);
    EXPECT_EQ(AppView_FraRange(0, RangeLower), -90);
    EXPECT_EQ(AppView_FraRangeValue(1, RangeKind::Centre), 10);
    EXPECT_EQ(AppView_FraRangeValue(1, RangeKind::Span), -170);
    // A kind outside the four named ones gives 0.
    EXPECT_EQ(AppView_FraRangeValue(1, static_cast<RangeKind>(4)), 0);

    FraSettings.plotForm = 0;
    // The Bode mode is still 1 from the start of the test, yet the range value is the extreme -20
    // and not the limit -30: these queries do not follow the mode.
    EXPECT_EQ(AppView_FraRangeValue(0, RangeKind::Lower), -20);
    EXPECT_EQ(AppView_FraRangeValue(0, RangeKind::Centre), 0);
}

TEST_F(SweepRanges, FreezingTakesTheRunsExtremesAndLeavesTheComplexLimits) {
    AppView_FreezeFraRanges();
    const FraResultsBlock& fra = FraResults.block;
    // The limit was 6 before the call. Freezing copies the extremes over the limits of both the
    // Bode plot and the gain-over-phase plot, the phase going to the horizontal range and the gain
    // to the vertical one.
    EXPECT_EQ(fra.traceRange[0].high, 3);
    EXPECT_EQ(fra.traceRange[0].low, -20);
    EXPECT_EQ(fra.traceRange[1].high, 10);
    EXPECT_EQ(fra.gainPhaseHorizontalRange.low, -170);
    EXPECT_EQ(fra.gainPhaseVerticalRange.high, 3);
    EXPECT_EQ(fra.rangeWork[2], 3);

    AppView_FreezeImpedanceRanges();
    // Only mode 1 reads the limits, so it must be set to see the copy: item 4 had 500 and 55 and
    // now has its extremes, 50 and 5.
    ImpSettings.scaleMode = 1;
    EXPECT_EQ(AppView_ItemPlotLimit(4, RangeUpper), 50);
    EXPECT_EQ(AppView_ItemPlotLimit(4, RangeLower), 5);
}

TEST_F(SweepRanges, ImpedanceQueriesFollowTheModeAndGiveNothingWithoutThePlot) {
    EXPECT_EQ(AppView_ItemPlotLimit(1, RangeUpper), 20);
    ImpSettings.scaleMode = 1;
    EXPECT_EQ(AppView_ItemPlotLimit(1, RangeLower), 22);
    ImpSettings.scaleMode = 2;
    EXPECT_EQ(AppView_ItemPlotLimit(1, RangeUpper), 0);
    // Mode 2 silences the plot limits but not the range values, which still give the lowest value
    // of item 2.
    EXPECT_EQ(AppView_ImpedanceRangeValue(2, RangeKind::Lower), 3);
    EXPECT_EQ(AppView_ImpedanceRangeValue(2, RangeKind::Span), 0);
    // Another plot form turns off both queries, whatever the mode.
    ImpSettings.plotForm = 1;
    EXPECT_EQ(AppView_ItemPlotLimit(1, RangeUpper), 0);
    EXPECT_EQ(AppView_ImpedanceRangeValue(2, RangeKind::Upper), 0);
}

// Phase across over 10 divisions and gain up over 8; in the plot-limit mode the limits stand for the extremes.
TEST_F(SweepRanges, TheGainOverPhaseAxesComeFromTheExtremesOrTheLimits) {
    const XyExtremes points{.xMax = 0, .xMin = -100, .yMax = 2, .yMin = -6};
    // The phase spans 100 over 10 divisions and the gain 8 over 8, so the steps are 10 and 1.
    XyAxes axes = AppView_AutoRangeFraGainPhase(points);
    EXPECT_FLOAT_EQ(axes.x.bottom, -100);
    EXPECT_FLOAT_EQ(axes.x.perDivision, 10);
    EXPECT_FLOAT_EQ(axes.y.bottom, -6);
    EXPECT_FLOAT_EQ(axes.y.perDivision, 1);
    FraSettings.gainOverPhase.scaleMode = 1;
    // The same points now count for nothing: the limits 0 to -90 give 90 / 10 = 9, and 5 to -5
    // give 10 / 8 = 1.25.
    axes = AppView_AutoRangeFraGainPhase(points);
    EXPECT_FLOAT_EQ(axes.x.bottom, -90);
    EXPECT_FLOAT_EQ(axes.x.perDivision, 9);
    EXPECT_FLOAT_EQ(axes.y.perDivision, 1.25f);
    // The call also leaves the vertical axis in the results block, besides returning it.
    EXPECT_FLOAT_EQ(FraResults.block.gainPhaseVertical.lowest, -5);
    EXPECT_FLOAT_EQ(FraResults.block.gainPhaseVertical.step, 1.25f);
}

}  // namespace
