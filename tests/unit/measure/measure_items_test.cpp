#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>
#include <utility>

#include "scope/measure/delay.h"
#include "scope/measure/edge_counter.h"
#include "scope/measure/integrals.h"
#include "scope/measure/sample_kernels.h"
#include "scope/measure/source_measurement.h"
#include "unit/measure/measure_signals.h"

namespace {

using enum MeasItemId;

SourceMeasurement Measure(const std::vector<Code>& codes, MeasTopBaseMethod method = MeasTopBaseMethod::Auto) {
    return Meas_MeasureSamples(codes, TestZero, {.method = method});
}

// Values the shapes have by construction, with tolerances from the code step, the sample step and the noise.
TEST(MeasureItems, EveryShapeMeasuresWhatItWasMadeWith) {
    struct Expected {
        MeasItemId item;
        double value;
        double tolerance;
    };
    const struct {
        const char* name;
        SignalSpec signal;
        double noise;
        std::vector<Expected> expected;
    } cases[] = {
        {"sine",
         {Shape::Sine, 100, 1000},
         0,
         {{PeakToPeak, 100, 1},
          {Max, 50, 0.5},
          {Min, -50, 0.5},
          {Mean, 0, 0.1},
          {CycleMean, 0, 0.2},
          {Rms, 100 / 2 / std::sqrt(2.0), 0.3},
          {CycleRms, 100 / 2 / std::sqrt(2.0), 0.3},
          {Period, 1000, 3},
          {Frequency, 1e-3, 3e-6},
          {DutyCycle, 50, 0.5},
          {PositiveWidth, 500, 3},
          {NegativeWidth, 500, 3},
          {RiseTime, 1000 * (std::asin(0.8) / std::numbers::pi), 8}}},
        {"sine with noise",
         {Shape::Sine, 100, 1000},
         2,
         {{Mean, 0, 0.2}, {Period, 1000, 6}, {DutyCycle, 50, 1}, {Rms, std::sqrt(50.0 * 50 / 2 + 4), 0.5}}},
        {"square",
         {Shape::Square, 120, 400, 0.5, 4, 10},
         0,
         {{High, 70, 0.5},
          {Low, -50, 0.5},
          {Amplitude, 120, 1},
          {Mean, 10, 0.5},
          {Period, 400, 0.5},
          {PositiveWidth, 200, 0.5},
          {DutyCycle, 50, 0.3},
          {RiseTime, 0.8 * 4, 0.6},
          {FallTime, 0.8 * 4, 0.6},
          {RiseOvershoot, 0, 0.01}}},
        {"light from dark to full",
         {Shape::Square, 100, 400, 0.5, 4, 50},
         0,
         {{PercentFlicker, 100, 2}, {FlickerIndex, 0.5, 0.02}}},
        {"light between a fifth and full",
         {Shape::Sine, 80, 1000, 0.5, 0, 60},
         0,
         {{PercentFlicker, 100 * 80 / 120.0, 1}}},
        {"square with overshoot and noise",
         {Shape::Square, 100, 500, 0.5, 5, 0, 0.1},
         1,
         {{High, 50, 2}, {Low, -50, 1.5}, {RiseOvershoot, 10, 3}, {Period, 500, 1}, {DutyCycle, 50, 1}}},
        {"triangle",
         {Shape::Triangle, 160, 800},
         0,
         {{High, 80, 0.5},
          {Low, -80, 0.5},
          {Amplitude, 160, 1},
          {Rms, 160 / 2 / std::sqrt(3.0), 0.3},
          {Period, 800, 1},
          {RiseTime, 0.8 * 400, 3},
          {FallTime, 0.8 * 400, 3},
          {DutyCycle, 50, 0.5}}},
        {"pulse",
         {Shape::Pulse, 100, 1000, 0.2, 2},
         0,
         {{High, 50, 0.5},
          {Low, -50, 0.5},
          {Mean, -50 + 100 * 0.2, 0.6},
          {PositiveWidth, 200, 0.5},
          {NegativeWidth, 800, 0.5},
          {DutyCycle, 20, 0.2},
          {Period, 1000, 0.5}}},
    };
    for (const auto& c : cases) {
        const SourceMeasurement m = Measure(MakeRecord(c.signal, 10'000, c.noise));
        for (const Expected& e : c.expected) {
            ASSERT_TRUE(m.result[e.item].has_value()) << c.name << " item " << Index(e.item);
            EXPECT_NEAR(*m.result[e.item], e.value, e.tolerance) << c.name << " item " << Index(e.item);
        }
    }
}

TEST(MeasureItems, TopAndBaseFollowTheMethod) {
    const auto sine = MakeRecord({Shape::Sine, 100, 1000}, 10'000);
    const auto triangle = MakeRecord({Shape::Triangle, 100, 1000}, 10'000);
    // A sine's histogram peaks next to its extremes, and it passes as two-level; a triangle's is flat.
    const SourceMeasurement autoSine = Measure(sine);
    EXPECT_TRUE(autoSine.levels.twoLevel);
    EXPECT_NEAR(*autoSine.result[High], 50, 1);
    const SourceMeasurement autoTriangle = Measure(triangle);
    EXPECT_FALSE(autoTriangle.levels.twoLevel);
    EXPECT_EQ(autoTriangle.result[High], autoTriangle.result[Max]);
    EXPECT_EQ(autoTriangle.result[Low], autoTriangle.result[Min]);
    const SourceMeasurement minMax = Measure(sine, MeasTopBaseMethod::MinMax);
    EXPECT_EQ(minMax.result[High], minMax.result[Max]);
}

// A flat trace fills one bin: its coefficient keeps the unit size, so it counts as two levels only while it has fewer
// than 64 samples, and either way its levels are its one code.
TEST(MeasureItems, AFlatTraceIsTwoLevelOnlyWhenShort) {
    struct Case {
        std::size_t samples;
        bool twoLevel;
    };
    for (const Case c : {Case{60, true}, Case{64, false}, Case{10'000, false}}) {
        const std::vector<Code> flat(c.samples, TestZero + 20);
        MeasLevels levels = Meas_ComputeMaxMin(flat, TestZero, ClipRule::Clamp);
        Meas_ComputeTopBase(flat, TestZero, MeasTopBaseMethod::Auto, ClipRule::Clamp, levels);
        EXPECT_EQ(levels.twoLevel, c.twoLevel) << c.samples;
        EXPECT_EQ(levels.high, 20.0f) << c.samples;
        EXPECT_EQ(levels.low, 20.0f) << c.samples;
        EXPECT_EQ(levels.amplitude, 0.0f) << c.samples;
        EXPECT_FALSE(Meas_ComputeRefLevels(levels, TestZero, {}).has_value()) << c.samples;
    }
}

// An empty gate window clears the top, base and amplitude but keeps the last two-level verdict.
TEST(MeasureItems, AnEmptyWindowKeepsTheTwoLevelFlag) {
    MeasLevels levels{.high = 40.0f, .low = -40.0f, .amplitude = 80.0f, .twoLevel = true};
    Meas_ComputeTopBase({}, TestZero, MeasTopBaseMethod::Auto, ClipRule::Clamp, levels);
    EXPECT_TRUE(levels.twoLevel);
    EXPECT_FALSE(levels.high || levels.low || levels.amplitude);
}

// The channel's pass over the samples of the voltmeter's takes its levels, crossings and period, and gives the same
// results as a pass of its own.
TEST(MeasureItems, APassThatLendsItsLevelsGivesTheSameResults) {
    const std::vector<Code> codes = MakeRecord({Shape::Square, 100, 1000}, 4000, 2);
    const SourceMeasurement own = Measure(codes);
    const SourceMeasurement lent = Meas_MeasureSamples(codes, TestZero, {}, &own);
    for (int i = 0; i < SingleSourceItemCount; ++i) {
        const auto item = static_cast<MeasItemId>(i);
        EXPECT_EQ(lent.result[item], own.result[item]) << i;
    }
    EXPECT_TRUE(own.result[Period].has_value());
    EXPECT_EQ(lent.crossings.count, own.crossings.count);

    const MeasRefLevelWork standard = Meas_LoadRefLevels(MeasRefLevelsRecord{});
    MeasRefLevelWork moved = standard;
    moved.mid2 = 400;
    MeasRefLevelWork absolute = standard;
    absolute.mode = 1;
    EXPECT_TRUE(Meas_RefLevelsEqual(standard, MeasRefLevelWork{}));
    EXPECT_FALSE(Meas_RefLevelsEqual(standard, moved));
    EXPECT_FALSE(Meas_RefLevelsEqual(absolute, absolute));
}

TEST(MeasureItems, ADcLevelHasAmplitudeItemsButNoTimeItems) {
    const std::vector<Code> flat(5000, TestZero + 30);
    const SourceMeasurement m = Measure(flat);
    EXPECT_EQ(m.result[Mean], 30.0f);
    EXPECT_EQ(m.result[Rms], 30.0f);
    EXPECT_EQ(m.result[Amplitude], 0.0f);
    EXPECT_FALSE(m.thresholds.has_value());
    // Without thresholds both crossing lists are empty, and their counts say so.
    for (const MeasEdgeList* list : {&m.crossings, &m.mid2Crossings}) {
        EXPECT_EQ(list->count, 0);
        for (const Crossing& slot : list->slots) {
            EXPECT_EQ(slot.kind, MeasCrossingKind::Empty);
            EXPECT_EQ(slot.position, EmptyCrossingPosition);
        }
    }
    for (const MeasItemId item : {Period, Frequency, RiseTime, DutyCycle, CycleMean, PositivePulses, PercentFlicker}) {
        EXPECT_FALSE(m.result[item].has_value()) << Index(item);
    }
    EXPECT_EQ(Meas_AcRms(m.result[Mean], m.result[Rms]), 0.0f);
}

// The voltmeter's means alone: over the window, and over the span of a cycle, both samples included; nothing over an
// empty window or without a cycle.
TEST(MeasureItems, TheMeansAloneCoverTheWindowOrTheCycle) {
    std::vector<Code> codes(10, TestZero);
    for (int i = 0; i < 4; ++i) codes[static_cast<std::size_t>(i)] = static_cast<Code>(TestZero + 10);
    EXPECT_EQ(Meas_ComputeMean(codes, TestZero), 4.0f);
    EXPECT_EQ(Meas_ComputeCycleMean(codes, TestZero, SampleSpan{2, 5}), 5.0f);
    EXPECT_FALSE(Meas_ComputeMean({}, TestZero).has_value());
    EXPECT_FALSE(Meas_ComputeCycleMean(codes, TestZero, std::nullopt).has_value());
}

// Each family has its own mark; a count's mark is all ones read as a float, which saturates back to all ones.
TEST(MeasureItems, EachItemKnowsItsInvalidMark) {
    using enum MeasItemId;
    struct Case {
        MeasItemId item;
        float value;
        bool invalid;
    };
    for (const Case c : {Case{PeakToPeak, 30000, true},
                         {CycleArea, 600, false},
                         {RiseOvershoot, 600, true},
                         {DutyCycle, 30000, false},
                         {NegativeEdges, 4294967296.0f, true},
                         {PositiveEdges, 7, false},
                         {PositivePulses, 0, false},
                         {PercentFlicker, 600, false},
                         {FlickerIndex, 30000, true},
                         {DigitalFrequency, 600, true},
                         {Phase, 600, true},
                         {static_cast<MeasItemId>(43), 600, false}}) {
        EXPECT_EQ(Meas_IsInvalidValue(c.item, c.value), c.invalid) << Index(c.item) << " " << c.value;
    }
    EXPECT_EQ(Meas_SaturatedCount(-3), 0U);
    EXPECT_EQ(Meas_SaturatedCount(1e12f), 0xFFFF'FFFFU);
}

TEST(MeasureItems, AcRmsOfMeanAndRms) {
    EXPECT_EQ(Meas_AcRms(3.0f, 5.0f), 4.0f);
    EXPECT_FALSE(Meas_AcRms(std::nullopt, 5.0f).has_value());
    EXPECT_FALSE(Meas_AcRms(3.0f, std::nullopt).has_value());
    // Rounding can leave the mean a little above the RMS: the AC part is then none, not "nan".
    EXPECT_EQ(Meas_AcRms(5.0f, 4.999f), 0.0f);
}

TEST(MeasureItems, FlickerOfACycleThatGoesBelowZero) {
    // A sine from -20 to +60 codes: a depth of 80 over 40, and the area above its mean of 20 is 1/pi of the period
    // times its swing of 40 codes, over the whole area of 20 a sample.
    const SourceMeasurement below = Measure(MakeRecord({Shape::Sine, 80, 1000, 0.5, 0, 20}, 10'000));
    ASSERT_TRUE(below.result[PercentFlicker].has_value());
    EXPECT_NEAR(*below.result[PercentFlicker], 200, 3);
    ASSERT_TRUE(below.result[FlickerIndex].has_value());
    EXPECT_NEAR(*below.result[FlickerIndex], 2 / std::numbers::pi, 0.03);
    // Symmetric about 0 V, a square has no depth.
    const SourceMeasurement symmetric = Measure(MakeRecord({Shape::Square, 120, 400, 0.5, 4, 0}, 10'000));
    EXPECT_FALSE(symmetric.result[PercentFlicker].has_value());
}

TEST(MeasureItems, AValueThatUsedToMeanInvalidIsAResult) {
    // A period of exactly 600 samples and an amplitude of 30000 code samples are ordinary values.
    const SourceMeasurement m = Measure(MakeRecord({Shape::Square, 100, 600, 0.5, 0}, 6000));
    ASSERT_TRUE(m.result[Period].has_value());
    EXPECT_NEAR(*m.result[Period], 600, 0.01);
}

// The access by item id: every item of one source, and none of the pairs or of the digital channels; the flicker
// items are only read, and a count keeps its integer value.
TEST(MeasureItems, AResultIsReadAndWrittenByItemId) {
    MeasResult result;
    result[PercentFlicker] = 12.5f;
    result[FlickerIndex] = 0.25f;
    struct Case {
        MeasItemId item;
        bool written;
    };
    for (const Case c :
         {Case{PeakToPeak, true}, Case{DutyCycle, true}, Case{NegativeEdges, true}, Case{PercentFlicker, false},
          Case{FlickerIndex, false}, Case{DelayFrr, false}, Case{Phase, false}, Case{DigitalFrequency, false}}) {
        EXPECT_EQ(Meas_SetResultItem(c.item, result, 16777215.0f), c.written) << Index(c.item);
        EXPECT_EQ(Meas_GetResultItem(c.item, result).has_value(), c.written || IsFlickerItem(c.item)) << Index(c.item);
    }
    EXPECT_EQ(Meas_GetResultItem(NegativeEdges, result), 16777215.0f);
    EXPECT_EQ(Meas_GetResultItem(PercentFlicker, result), 12.5f);
}

TEST(MeasureItems, ClippedExtremesReportTheSideTheyLeft) {
    const std::vector<Code> below(100, 1);
    const MeasLevels low = Meas_ComputeMaxMin(below, TestZero, ClipRule::Clamp);
    EXPECT_EQ(low.max, 3.0f - TestZero);
    EXPECT_EQ(low.min, 3.0f - TestZero);
    std::vector<Code> both(100, 255);
    both[50] = 0;
    const MeasLevels clipped = Meas_ComputeMaxMin(both, TestZero, ClipRule::Clamp);
    EXPECT_EQ(clipped.max, 253.0f - TestZero);
    EXPECT_EQ(clipped.min, 3.0f - TestZero);
    EXPECT_EQ(clipped.peakToPeak, 255.0f);
    EXPECT_FALSE(Meas_ComputeMaxMin(both, TestZero, ClipRule::Refuse).max);
    // A window without a sample reports the clip levels and no span, and under the strict rule nothing.
    const MeasLevels none = Meas_ComputeMaxMin({}, TestZero, ClipRule::Clamp);
    EXPECT_EQ(none.max, 253.0f - TestZero);
    EXPECT_EQ(none.min, 3.0f - TestZero);
    EXPECT_EQ(none.peakToPeak, 0.0f);
    const MeasLevels strict = Meas_ComputeMaxMin({}, TestZero, ClipRule::Refuse);
    EXPECT_FALSE(strict.max || strict.min || strict.peakToPeak);
}

TEST(MeasureItems, UnderTheStrictRuleAClippedSideHasNoLevel) {
    // A pulse train whose top spikes run into the converter's ceiling: the top's histogram search starts in the
    // clipped bin, so the strict rule gives no High, though a peak lies further down; the base stays a level.
    std::vector<Code> codes;
    for (int cycle = 0; cycle < 20; ++cycle) {
        codes.insert(codes.end(), 100, 60);
        codes.insert(codes.end(), 100, 200);
        codes.push_back(255);
    }
    for (const MeasTopBaseMethod method : {MeasTopBaseMethod::Histogram, MeasTopBaseMethod::Auto}) {
        MeasLevels levels = Meas_ComputeMaxMin(codes, TestZero, ClipRule::Refuse);
        Meas_ComputeTopBase(codes, TestZero, method, ClipRule::Refuse, levels);
        EXPECT_FALSE(levels.high.has_value());
        EXPECT_FALSE(levels.amplitude.has_value());
        MeasLevels clamped = Meas_ComputeMaxMin(codes, TestZero, ClipRule::Clamp);
        Meas_ComputeTopBase(codes, TestZero, method, ClipRule::Clamp, clamped);
        EXPECT_EQ(clamped.high, 200.0f - TestZero);
    }
    MeasLevels levels = Meas_ComputeMaxMin(codes, TestZero, ClipRule::Refuse);
    Meas_ComputeTopBase(codes, TestZero, MeasTopBaseMethod::Histogram, ClipRule::Refuse, levels);
    EXPECT_EQ(levels.low, 60.0f - TestZero);
}

TEST(MeasureItems, SumsHoldAtAnyPosition) {
    // Far from mid-scale, a record's sums leave 32 bits.
    const std::vector<Code> record(1'000'000, 250);
    constexpr int FarZero = 128 - 20'000;
    EXPECT_EQ(Meas_SumOffsetSamplesVec(record, FarZero), std::int64_t{20'122} * 1'000'000);
    const SourceMeasurement m = Meas_MeasureSamples(record, FarZero, {});
    EXPECT_FLOAT_EQ(*m.result[Mean], 20'122.0f);
    EXPECT_FLOAT_EQ(*m.result[Area], 20'122.0f * 1e6f);
    for (int n = 1; n <= 5; ++n) {
        const std::vector<Code> few{7, 5, 9, 2, 11};
        const Extremes e = Meas_FindExtremes(std::span(few).first(static_cast<std::size_t>(n)));
        EXPECT_EQ(e.largest, *std::max_element(few.begin(), few.begin() + n));
        EXPECT_EQ(e.smallest, *std::min_element(few.begin(), few.begin() + n));
    }
}

TEST(MeasureItems, HistogramPeaksTieTowardsTheirStart) {
    CodeHistogram bins{};
    EXPECT_EQ(Meas_FindHistogramPeakAbove(bins, 10, 5, ClipRule::Clamp), 3.0f);
    bins[7] = bins[9] = 4;
    EXPECT_EQ(Meas_FindHistogramPeakAbove(bins, 10, 5, ClipRule::Clamp), 10.0f);
    EXPECT_EQ(Meas_FindHistogramPeakBelow(bins, 10, 12, ClipRule::Clamp), 12.0f);
    // The strict rule finds no peak from a clipped end bin, and searches from any other as the clamping rule does.
    for (const int start : {0, HistogramBinCount - 1}) {
        EXPECT_FALSE(Meas_FindHistogramPeakAbove(bins, 10, start, ClipRule::Refuse)) << start;
        EXPECT_FALSE(Meas_FindHistogramPeakBelow(bins, 10, start, ClipRule::Refuse)) << start;
        EXPECT_TRUE(Meas_FindHistogramPeakAbove(bins, 10, start, ClipRule::Clamp)) << start;
    }
    EXPECT_EQ(Meas_FindHistogramPeakAbove(bins, 10, 1, ClipRule::Refuse), 10.0f);
    EXPECT_EQ(Meas_FindHistogramPeakBelow(bins, 10, HistogramBinCount - 2, ClipRule::Refuse), 252.0f);
    const std::vector<Code> below(10, 1);
    const OccupiedBins occupied = Meas_BuildHistogram(below, bins, TopBaseBounds);
    EXPECT_EQ(occupied.highest, 0);
    EXPECT_EQ(occupied.lowest, 0);
}

// Other bounds clamp into their own end bins, for codes inside the converter's range and beyond it alike.
TEST(MeasureItems, AHistogramCountsEachCodeInTheBinOfItsBounds) {
    std::array<std::uint32_t, 6> bins{};
    bins.fill(99);
    const std::vector<Code> codes{0, 5, 7, 12, 300, -4, 6};
    const OccupiedBins occupied = Meas_BuildHistogram(codes, bins, {.upper = 10, .lower = 5});
    EXPECT_EQ(bins, (std::array<std::uint32_t, 6>{3, 1, 1, 0, 0, 2}));
    EXPECT_EQ(occupied.highest, 5);
    EXPECT_EQ(occupied.lowest, 0);
    const std::vector<Code> inside{6, 7, 7};
    const OccupiedBins narrow = Meas_BuildHistogram(inside, bins, {.upper = 10, .lower = 5});
    EXPECT_EQ(narrow.highest, 2);
    EXPECT_EQ(narrow.lowest, 1);
}

MeasEdgeList CrossingsOf(const std::vector<Code>& codes) {
    const SourceMeasurement m = Measure(codes);
    return m.crossings;
}

TEST(MeasureCrossings, KeepCyclicOrderThroughNoise) {
    // Low, then noise about the low threshold, then a clean rise.
    std::vector<Code> codes(40, 100);
    for (const Code c : {110, 100, 111, 99, 112}) codes.push_back(c);
    codes.resize(80, 200);
    codes.resize(120, 100);
    codes.resize(160, 200);
    const MeasEdgeList list = CrossingsOf(codes);
    ASSERT_GE(list.count, 6);
    for (int i = 0; i < list.count; ++i) {
        EXPECT_EQ(static_cast<int>(list.slots[static_cast<std::size_t>(i)].kind), i % 6) << i;
    }
    // The low crossing moved to the last time the trace rose through it.
    EXPECT_GT(list.slots[0].position, 43);

    const std::vector<Code> startsHigh = [] {
        std::vector<Code> c(50, 200);
        c.resize(100, 100);
        return c;
    }();
    const MeasEdgeList fall = CrossingsOf(startsHigh);
    EXPECT_EQ(fall.slots[0].kind, MeasCrossingKind::FallingHigh);
    // The slots behind the last crossing stay empty.
    ASSERT_LT(fall.count, EdgeListCapacity);
    EXPECT_EQ(fall.slots[static_cast<std::size_t>(fall.count)].kind, MeasCrossingKind::Empty);
    EXPECT_EQ(fall.slots[static_cast<std::size_t>(fall.count)].position, EmptyCrossingPosition);
}

// A list of crossings at the positions given, as a scan would have recorded them.
MeasEdgeList ListOf(std::initializer_list<Crossing> crossings) {
    MeasEdgeList list;
    for (const Crossing c : crossings) list.slots[static_cast<std::size_t>(list.count++)] = c;
    return list;
}

// The append rule on both lists: the next kind of the cycle takes a slot at its interpolated place; a repeated
// low-rising crossing moves to the later place; anything else is dropped without a position.
TEST(MeasureCrossings, AppendFollowsTheCycleAndInterpolatesOnTheScansSide) {
    using enum MeasCrossingKind;
    const std::vector<Code> codes{100, 120, 140, 160};
    MeasEdgeList forward;
    Meas_AppendCrossing(forward, RisingLow, codes, 1, 110);   // between samples 0 and 1
    Meas_AppendCrossing(forward, RisingLow, codes, 2, 130);   // the same kind again: moves
    Meas_AppendCrossing(forward, FallingMid, codes, 3, 150);  // out of the cycle: dropped
    Meas_AppendCrossing(forward, RisingMid, codes, 3, 150);
    ASSERT_EQ(forward.count, 2);
    EXPECT_FLOAT_EQ(forward.slots[0].position, 1.5f);
    EXPECT_FLOAT_EQ(forward.slots[1].position, 2.5f);
    EXPECT_EQ(forward.slots[2].kind, Empty);
    EXPECT_EQ(forward.slots[2].position, EmptyCrossingPosition);

    LastCrossingList backward;
    Meas_AppendLastCrossing(backward, FallingHigh, codes, 2, 150);  // between samples 2 and 3
    Meas_AppendLastCrossing(backward, FallingMid, codes, 1, 130);
    ASSERT_EQ(backward.count, 2);
    EXPECT_FLOAT_EQ(backward.slots[0].position, 2.5f);
    EXPECT_FLOAT_EQ(backward.slots[1].position, 1.5f);

    MeasEdgeList full;
    for (int i = 0; i < 20; ++i) Meas_AppendCrossing(full, static_cast<MeasCrossingKind>(i % 6), codes, 1, 110);
    EXPECT_EQ(full.count, EdgeListCapacity);
}

TEST(MeasureCrossings, FirstCycleRunsSixCrossingsOnFromTheFirstMidCrossing) {
    using enum MeasCrossingKind;
    const MeasEdgeList falling = ListOf({{FallingHigh, 3},
                                         {FallingMid, 4.5f},
                                         {FallingLow, 6},
                                         {RisingLow, 20},
                                         {RisingMid, 21},
                                         {RisingHigh, 22},
                                         {FallingHigh, 40},
                                         {FallingMid, 41.7f}});
    const std::optional<MeasCycle> cycle = Meas_GetFirstCycle(falling);
    ASSERT_TRUE(cycle);
    EXPECT_EQ(cycle->kind, FallingMid);
    EXPECT_EQ(cycle->span.first, 4);
    EXPECT_EQ(cycle->span.last, 41);
    // Five crossings hold no whole cycle.
    EXPECT_FALSE(Meas_GetFirstCycle(
        ListOf({{RisingLow, 1}, {RisingMid, 2}, {RisingHigh, 3}, {FallingHigh, 9}, {FallingMid, 10}})));
}

TEST(MeasureCrossings, OneEdgeGivesRiseTimeButNoPeriod) {
    std::vector<Code> codes(100, 100);
    for (int i = 0; i < 10; ++i) codes.push_back(static_cast<Code>(100 + i * 10));
    codes.resize(300, 200);
    const SourceMeasurement m = Measure(codes);
    EXPECT_FALSE(m.result[Period]);
    EXPECT_FALSE(m.result[DutyCycle]);
    ASSERT_TRUE(m.result[RiseTime]);
    EXPECT_NEAR(*m.result[RiseTime], 8, 0.01);
}

TEST(MeasureCrossings, AWindowEndingInsideAnEdgeStillHasAPeriod) {
    // Low, a rise, high, a fall, low, and a last rise that stops between the low and mid thresholds: seven crossings,
    // so the first mid crossing has no partner a cycle later and the period runs between the two low crossings.
    const auto ramp = [](std::vector<Code>& codes, int from, int to) {
        const int step = to > from ? 10 : -10;
        for (int c = from + step; c != to; c += step) codes.push_back(static_cast<Code>(c));
    };
    std::vector<Code> codes(40, 100);
    ramp(codes, 100, 200);
    codes.resize(codes.size() + 40, 200);
    ramp(codes, 200, 100);
    codes.resize(codes.size() + 40, 100);
    const auto secondRise = static_cast<float>(codes.size());
    codes.resize(codes.size() + 20, 130);
    const SourceMeasurement m = Measure(codes);
    ASSERT_EQ(m.crossings.count, 7);
    ASSERT_TRUE(m.result[Period]);
    EXPECT_NEAR(*m.result[Period], secondRise - 40, 1);
    ASSERT_TRUE(m.result[Frequency]);
    EXPECT_FALSE(m.result[CycleRms]);  // the cycle span still needs two mid crossings
}

TEST(MeasureCrossings, OvershootSearchStaysInsideTheSamples) {
    // A record that ends right after its rising edge: the search for the overshoot must stop at its end.
    std::vector<Code> codes(200, 100);
    codes.push_back(150);
    codes.push_back(210);
    codes.push_back(200);
    const SourceMeasurement m = Meas_MeasureSamples(codes, TestZero, {.method = MeasTopBaseMethod::MinMax});
    EXPECT_FALSE(m.result[RiseOvershoot].has_value());
}

TEST(MeasureCrossings, AnOvershootDownToTheConvertersFloorHasNoValue) {
    // Falling edges that ring down to code 0: the fall overshoot's extreme is 0 and gives no value, the rise
    // overshoot of the same trace still has one.
    std::vector<Code> codes;
    for (int cycle = 0; cycle < 4; ++cycle) {
        codes.insert(codes.end(), 100, 20);
        codes.push_back(120);
        codes.push_back(225);
        codes.insert(codes.end(), 100, 200);
        for (const Code code : {100, 30, 0}) codes.push_back(code);
    }
    codes.insert(codes.end(), 100, 20);
    const SourceMeasurement m = Meas_MeasureSamples(codes, TestZero, {.method = MeasTopBaseMethod::Histogram});
    ASSERT_TRUE(m.result[Amplitude].has_value());
    EXPECT_FALSE(m.result[FallOvershoot].has_value());
    ASSERT_TRUE(m.result[RiseOvershoot].has_value());
    EXPECT_NEAR(*m.result[RiseOvershoot], 25.0f / 180.0f * 100, 0.01);
}

// Shoots are measured from the settled level itself, fraction and all; only the walk to it goes by whole codes.
TEST(MeasureCrossings, ShootsAreMeasuredFromTheLevelWithItsFraction) {
    using enum MeasCrossingKind;
    const MeasEdgeList list = ListOf({{RisingLow, 10},
                                      {RisingMid, 11},
                                      {RisingHigh, 12},
                                      {FallingHigh, 30},
                                      {FallingMid, 31},
                                      {FallingLow, 32},
                                      {RisingLow, 50}});
    std::vector<Code> codes(60, TestZero - 50);
    for (int i = 12; i < 30; ++i) codes[static_cast<std::size_t>(i)] = TestZero + 50;
    codes[14] = TestZero + 62;  // over the high level, 11.5 codes above 50.5
    codes[28] = TestZero + 56;  // before the fall: 5.5 codes above
    codes[34] = TestZero - 60;  // under the low level, 9.5 codes below -50.5
    codes[48] = TestZero - 54;  // before the rise: 3.5 codes below
    const MeasLevels levels{.max = 62, .min = -60, .high = 50.5f, .low = -50.5f, .amplitude = 101};
    const MeasShootContext shoot{.samples = codes, .list = list, .levels = levels, .zero = TestZero};
    struct Case {
        const char* name;
        MeasValue (*compute)(const MeasShootContext&);
        float excess;
    };
    for (const Case c : {Case{"rise overshoot", Meas_ComputeRiseOvershoot, 11.5f},
                         {"fall preshoot", Meas_ComputeFallPreshoot, 5.5f},
                         {"fall overshoot", Meas_ComputeFallOvershoot, 9.5f},
                         {"rise preshoot", Meas_ComputeRisePreshoot, 3.5f}}) {
        const MeasValue value = c.compute(shoot);
        ASSERT_TRUE(value.has_value()) << c.name;
        EXPECT_NEAR(*value, c.excess / 101 * 100, 1e-4) << c.name;
    }
}

// With fewer than four crossings the list has no edge whose length sets the search: an overshoot is then the first
// sample past the level, and a spike far along the top does not count.
TEST(MeasureCrossings, WithoutAFourthCrossingTheOvershootIsTheFirstSamplePastTheLevel) {
    using enum MeasCrossingKind;
    const MeasEdgeList list = ListOf({{RisingHigh, 5}, {FallingHigh, 250}, {FallingMid, 251}});
    std::vector<Code> codes(400, TestZero - 50);
    for (int i = 5; i < 250; ++i) codes[static_cast<std::size_t>(i)] = TestZero + 50;
    codes[5] = TestZero + 56;    // 5.5 codes over the high level of 50.5, where the top starts
    codes[150] = TestZero + 90;  // a spike well past the edge
    const MeasLevels levels{.max = 90, .min = -50, .high = 50.5f, .low = -50.5f, .amplitude = 101};
    const MeasValue overshoot =
        Meas_ComputeRiseOvershoot({.samples = codes, .list = list, .levels = levels, .zero = TestZero});
    ASSERT_TRUE(overshoot.has_value());
    EXPECT_NEAR(*overshoot, 5.5f / 101 * 100, 1e-4);
}

// With a mid2 above the high threshold the zones overlap; a sample within the hysteresis above high is then tested
// as lying between low and mid2, and the rise through low is found.
TEST(MeasureCrossings, OverlappingZonesAreTestedFromTheTopDown) {
    std::vector<Code> codes(10, 100);
    codes.resize(20, 191);
    const MeasEdgeList list =
        Meas_FindCrossings(codes, {.low = 110, .mid = 195, .high = 190, .top = 255, .bottom = 0, .hysteresis = 2});
    ASSERT_EQ(list.count, 1);
    EXPECT_EQ(list.slots[0].kind, MeasCrossingKind::RisingLow);
}

std::vector<Code> Zones(std::initializer_list<int> zones) {
    // Codes in the middle of zones 1..4 of a trace from 100 to 200 (low 110, mid 150, high 190).
    constexpr Code Middle[] = {0, 100, 130, 170, 200};
    std::vector<Code> codes;
    for (const int zone : zones) codes.insert(codes.end(), 20, Middle[zone]);
    return codes;
}

MeasEdgeCounts CountZones(std::initializer_list<int> zones) {
    const std::vector<Code> codes = Zones(zones);
    const std::vector<Code> extremes{100, 200};
    MeasLevels levels = Meas_ComputeMaxMin(extremes, TestZero, ClipRule::Clamp);
    Meas_ComputeTopBase(extremes, TestZero, MeasTopBaseMethod::MinMax, ClipRule::Clamp, levels);
    const auto thresholds = Meas_ComputeRefLevels(levels, TestZero, {});
    MeasZoneWindow window;
    return Meas_CountZoneRuns(codes, levels, thresholds, TestZero, window);
}

TEST(MeasureCounts, CountWholePulsesAndEdgesOnce) {
    const struct {
        std::initializer_list<int> zones;
        MeasEdgeCounts counts;
    } cases[] = {
        {{1, 2, 3, 4, 3, 2, 1, 2, 3, 4, 3, 2, 1, 2, 3, 4}, {2, 2, 3, 2}},
        {{2, 3, 2}, {1, 0, 0, 0}},        // a positive runt
        {{4, 3, 2, 3, 4}, {0, 1, 0, 0}},  // a negative runt, once
        {{2, 3, 4, 3, 2, 1}, {1, 0, 0, 1}},
        // A turn back at mid on the way is a runt each way and no edge, since the edge's zones are not in order; one
        // at high is no second edge.
        {{1, 2, 3, 2, 3, 4}, {1, 1, 0, 0}},
        {{4, 3, 2, 3, 2, 1}, {1, 1, 0, 0}},
        {{1, 3, 4, 2, 1, 4, 3, 1}, {2, 1, 2, 2}},  // edges straight and through one middle zone
        {{1, 2, 3, 4, 3, 4}, {0, 0, 1, 0}},
    };
    for (const auto& c : cases) {
        const MeasEdgeCounts counts = CountZones(c.zones);
        EXPECT_EQ(counts.positivePulses, c.counts.positivePulses);
        EXPECT_EQ(counts.negativePulses, c.counts.negativePulses);
        EXPECT_EQ(counts.risingEdges, c.counts.risingEdges);
        EXPECT_EQ(counts.fallingEdges, c.counts.fallingEdges);
    }
}

// Each run of the window keeps how many further samples stayed in its zone: samples of no zone inside a run (here on
// the low threshold) are not counted and do not end it, and a run may span many lines of samples.
TEST(MeasureCounts, TheWindowKeepsTheLengthOfEachRun) {
    constexpr Code Bottom = 100, OnLow = 110, Top = 200;
    std::vector<Code> codes(5, Bottom);
    codes.insert(codes.end(), 3, OnLow);
    codes.insert(codes.end(), 4, Bottom);
    codes.insert(codes.end(), 300, Top);
    codes.insert(codes.end(), 2, Bottom);
    const std::vector<Code> extremes{100, 200};
    MeasLevels levels = Meas_ComputeMaxMin(extremes, TestZero, ClipRule::Clamp);
    Meas_ComputeTopBase(extremes, TestZero, MeasTopBaseMethod::MinMax, ClipRule::Clamp, levels);
    SourceMeasurement source{.levels = levels, .thresholds = Meas_ComputeRefLevels(levels, TestZero, {})};
    Meas_CountPulsesAndEdges(source, codes, TestZero);
    const auto& runs = source.zoneRuns.runs;
    EXPECT_EQ(runs[0].zone, 1);
    EXPECT_EQ(runs[0].repeat, 1);
    EXPECT_EQ(runs[1].zone, 4);
    EXPECT_EQ(runs[1].repeat, 299);
    EXPECT_EQ(runs[2].zone, 1);
    EXPECT_EQ(runs[2].repeat, 8);
    EXPECT_EQ(runs[3].zone, 0);
    EXPECT_EQ(source.edgeCounts.risingEdges, 1u);
    EXPECT_EQ(source.edgeCounts.fallingEdges, 1u);
}

// Without the levels there is nothing to count against: every count carries the mark of one not measured.
TEST(MeasureCounts, ATraceWithoutLevelsIsNotCounted) {
    const std::vector<Code> codes = Zones({1, 4, 1});
    MeasZoneWindow window;
    window.runs[0] = {.zone = 4, .repeat = 9};
    const MeasEdgeCounts counts = Meas_CountZoneRuns(codes, MeasLevels{}, std::nullopt, TestZero, window);
    EXPECT_EQ(window.runs[0].zone, 0);  // emptied, as every count starts
    for (const std::uint32_t count :
         {counts.positivePulses, counts.negativePulses, counts.risingEdges, counts.fallingEdges})
        EXPECT_EQ(count, NotCounted);
}

TEST(MeasureCounts, ASineWithNoiseWithinTheHysteresisHasAnEdgeEachWayAPeriod) {
    // Ten periods of 1000 samples from mid, 100 codes from low to high (a hysteresis of one code), with noise that
    // moves a code by one at most: the rising edge that the record starts in is not whole.
    const std::vector<Code> codes = MakeRecord({.shape = Shape::Sine, .amplitude = 100, .period = 1000}, 10'000, 0.25);
    const SourceMeasurement m = Measure(codes);
    EXPECT_EQ(m.result[PositiveEdges], 9.0f);
    EXPECT_EQ(m.result[NegativeEdges], 10.0f);
}

struct Measured {
    SourceMeasurement m;
    std::vector<Code> samples;
};

Measured MeasureWithLast(const std::vector<Code>& samples) { return {Measure(samples), samples}; }

DelaySource SourceOf(int code, const Measured& measured) {
    return {.code = code,
            .main = &measured.m.crossings,
            .mid2 = &measured.m.mid2Crossings,
            .samples = measured.samples,
            .mid2Levels = Meas_Mid2Levels(measured.m, TestZero),
            .period = measured.m.result[Period]};
}

TEST(MeasureDelays, CompareTheCrossingsOfTwoSources) {
    constexpr double Period = 400;
    const auto a = MakeRecord({Shape::Square, 100, Period, 0.5, 2}, 4000);
    std::vector<Code> b(100, a.front());  // the same, a quarter period later
    b.insert(b.end(), a.begin(), a.end() - 100);
    const Measured ma = MeasureWithLast(a);
    const Measured mb = MeasureWithLast(b);
    const DelaySource first = SourceOf(0, ma);
    const DelaySource second = SourceOf(1, mb);
    const struct {
        MeasItemId item;
        const DelaySource& to;
        double value;
    } cases[] = {
        {DelayFrr, second, 100},           {DelayFff, second, 100}, {DelayFrf, second, 300}, {Phase, second, 90},
        {DelayFrr, first, Period},          // the same source: one period on
        {DelayFfr, first, Period / 2},      // to the next rise
        {DelayFrf, first, Period * 1.5},    // one and a half periods on
        {DelayLrr, first, 9 * Period},      // first to last rise
        {DelayLff, first, 9 * Period},      // first to last fall
        {DelayLrf, second, 9.75 * Period},  // to the last fall of the other, half a period after its rise
    };
    for (const auto& c : cases) {
        const MeasValue value = Meas_ComputeTwoSourceItem(c.item, first, c.to);
        ASSERT_TRUE(value) << Index(c.item);
        EXPECT_NEAR(*value, c.value, 1) << Index(c.item);
    }
    EXPECT_NEAR(*Meas_ComputePhase(second, first), -90, 1);

    const std::vector<Code> flat(4000, 150);
    const Measured mf = MeasureWithLast(flat);
    EXPECT_FALSE(Meas_ComputeTwoSourceItem(DelayFrr, SourceOf(2, mf), second));
    EXPECT_FALSE(Meas_ComputeTwoSourceItem(Phase, SourceOf(2, mf), second));
}

}  // namespace

namespace {

// The phase comes first in the table of two-source items, the delays after it in the order of their items.
TEST(MeasureDelays, TheTableServesEachItemByItsEntry) {
    using enum MeasItemId;
    const std::array<std::pair<MeasItemId, DelayMeasurement>, 9> cases{{{Phase, Meas_ComputePhase},
                                                                        {DelayFrr, Meas_DelayFRR},
                                                                        {DelayFrf, Meas_DelayFRF},
                                                                        {DelayFfr, Meas_DelayFFR},
                                                                        {DelayFff, Meas_DelayFFF},
                                                                        {DelayLrr, Meas_DelayLRR},
                                                                        {DelayLrf, Meas_DelayLRF},
                                                                        {DelayLfr, Meas_DelayLFR},
                                                                        {DelayLff, Meas_DelayLFF}}};
    for (std::size_t entry = 0; entry < cases.size(); ++entry) {
        const auto [item, function] = cases[entry];
        EXPECT_EQ(Meas_DelayTableEntry(item), entry);
        EXPECT_EQ(DelayMeasurementTable[entry], function) << entry;
    }
}

}  // namespace

// Levels in another unit than a share of the amplitude are not worked out here: the source keeps the thresholds it
// had, and the low and high that go with mid2 are refreshed from them.
TEST(MeasureItems, LevelsOfAnotherModeKeepTheSourcesThresholds) {
    const std::vector<Code> extremes{100, 200};
    MeasLevels levels = Meas_ComputeMaxMin(extremes, TestZero, ClipRule::Clamp);
    Meas_ComputeTopBase(extremes, TestZero, MeasTopBaseMethod::MinMax, ClipRule::Clamp, levels);
    const MeasLevelSet previous{.low = 120, .mid = 160, .mid2 = 145, .high = 180, .mid2Low = 0, .mid2High = 0};
    const MeasRefLevelWork other{.mode = RelativeRefLevels + 1};

    const auto kept = Meas_ComputeRefLevels(levels, TestZero, other, previous);
    ASSERT_TRUE(kept.has_value());
    EXPECT_EQ(kept->mid, 160.0f);
    EXPECT_EQ(kept->mid2, 145.0f);
    EXPECT_EQ(kept->mid2Low, 120.0f);
    EXPECT_EQ(kept->mid2High, 180.0f);
    EXPECT_FALSE(Meas_ComputeRefLevels(levels, TestZero, other).has_value());

    const auto relative = Meas_ComputeRefLevels(levels, TestZero, {}, previous);
    ASSERT_TRUE(relative.has_value());
    EXPECT_EQ(relative->low, 110.0f);  // 10 % of 100 codes above the base
    EXPECT_EQ(relative->mid2Low, relative->low);
    EXPECT_EQ(relative->mid2High, relative->high);
}

// The crossings with mid2 take the copies of low and high that go with it.
TEST(MeasureItems, TheMid2CrossingsTakeTheirOwnLowAndHigh) {
    const MeasLevels levels{.max = 100.0f, .min = 0.0f, .amplitude = 100.0f};
    const MeasLevelSet set{.low = 10, .mid = 50, .mid2 = 60, .high = 90, .mid2Low = 20, .mid2High = 80};
    const CrossingLevels mid2 = Meas_CrossingLevels(levels, set, 0, true);
    EXPECT_EQ(mid2.low, 20.0f);
    EXPECT_EQ(mid2.mid, 60.0f);
    EXPECT_EQ(mid2.high, 80.0f);
    const CrossingLevels main = Meas_CrossingLevels(levels, set, 0, false);
    EXPECT_EQ(main.low, 10.0f);
    EXPECT_EQ(main.high, 90.0f);
}
