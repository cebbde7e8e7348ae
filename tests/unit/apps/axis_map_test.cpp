/*
 * Checks how values and times become pixel positions on a plot of 10 by 8 divisions, 750 pixels
 * wide and 320 high, so a division is 75 pixels across and 40 down. Most cases fill a Mapped, hand
 * its spans to one mapping function and compare the pixels that come back, with row 0 at the top.
 * The expected numbers follow from those division sizes, so a change of plot size changes them
 * throughout. The tests share no state and can run in any order.
 */
#include "scope/apps/view/axis_map.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

// Owns the three arrays that a mapping call reads and writes. The members are initialised in the
// order they are declared, so values must stay first: the sizes of the other two are taken from it
// after the move. Without flags each value is valid, and -999 marks a pixel that no call has
// written.
struct Mapped {
    std::vector<float> values;
    std::vector<std::int8_t> invalid;
    std::vector<float> pixels;

    explicit Mapped(std::vector<float> v, std::vector<std::int8_t> flags = {})
        : values(std::move(v)),
          invalid(flags.empty() ? std::vector<std::int8_t>(values.size()) : std::move(flags)),
          pixels(values.size(), -999) {}
    // The spans view this object's own vectors, so the object must outlive the call and its
    // vectors must not be resized meanwhile.
    ValueSpans spans() { return {values, invalid, pixels}; }
};

TEST(AxisMap, BodeFrequencyAxisPlacesDecadesOnDivisions) {
    // Two divisions a decade make 150 pixels a decade: 100 lies one decade above the start, at
    // 150, and 1e6 lies five above, at 750, the last position still on the plot. 5 and 2e6 fall
    // outside and get the marker instead of a clamped edge.
    const LogAxis axis{.start = 10, .divisionsPerDecade = 2};
    const std::vector<float> f{10, 100, 1e6f, 5, 2e6f, 1000};
    std::vector<float> x(f.size());
    AppView_MapLogFrequency(f, x, axis);
    EXPECT_EQ(x, (std::vector<float>{0, 150, 750, OffPlotX, OffPlotX, 300}));

    std::vector<float> angular(1);
    // An angular axis places 100 where a plain one places 628, so the factor is 6.28; the full two
    // pi would miss the float comparison.
    AppView_MapLogFrequency(std::vector<float>{100}, angular, {.start = 10, .divisionsPerDecade = 2, .angular = true});
    std::vector<float> placed(1);
    AppView_MapLogFrequency(std::vector<float>{628}, placed, axis);
    EXPECT_FLOAT_EQ(angular[0], placed[0]);
}

// An index past the table of divisions a decade gives an axis that leaves the pixels as they were.
TEST(AxisMap, BodeIndexPastTheTableMapsNothing) {
    EXPECT_EQ(AppView_BodeDivisionsPerDecade(4), 2.0f);
    EXPECT_EQ(AppView_BodeDivisionsPerDecade(15), 10.0f);
    EXPECT_EQ(AppView_BodeDivisionsPerDecade(16), 0.0f);
    std::vector<float> x{7, 8};
    AppView_MapLogFrequency(std::vector<float>{10, 100}, x,
                            {.start = 10, .divisionsPerDecade = AppView_BodeDivisionsPerDecade(16)});
    EXPECT_EQ(x, (std::vector<float>{7, 8}));
}

TEST(AxisMap, PadStepIsHalfAUnitOfTheDecade) {
    // The sign is ignored and a power of ten belongs to the decade it opens: 1 gives 5, and -42
    // lies in 10 to 100 and gives 50. The ends are held, 0 at 5e-12 and 1e12 at 5e11.
    for (const auto& [value, step] : std::vector<std::pair<float, float>>{
             {3.3f, 5}, {0.5f, 0.5f}, {-42, 50}, {0, 5e-12f}, {1e12f, 5e11f}, {1, 5}}) {
        EXPECT_FLOAT_EQ(AppView_RangePadStep(value), step) << value;
    }
}

TEST(AxisMap, RecordingRangeFillsTheMiddleSixDivisions) {
    // Row = 280 - 40 * value here, so 6 lies at 40 and 3 at 160. 12 and -5 stop at the edges of
    // the six divisions, not at those of the plot.
    Mapped m({0, 6, 12, -5, 1, 3}, {0, 0, 0, 0, 1, 0});
    const auto range = AppView_MapRecordingValue(m.spans(), 6, 0);
    ASSERT_TRUE(range);
    EXPECT_FLOAT_EQ(range->perDivision, 1);
    EXPECT_EQ(m.pixels, (std::vector<float>{280, 40, 40, 280, 280, 160}));  // the invalid one lies at 0

    // Equal limits leave nothing to divide by: no range is returned, yet the pixels are still
    // written, on the centre row.
    Mapped flat({2, 3});
    EXPECT_FALSE(AppView_MapRecordingValue(flat.spans(), 3.3f, 3.3f));
    EXPECT_EQ(flat.pixels, (std::vector<float>{160, 160}));
}

TEST(AxisMap, ZoomedValueMatchesRecordingAtUnitScaleAndWidensAFlatRange) {
    Mapped recording({0.5f, 2, 5.5f});
    Mapped zoomed = recording;
    AppView_MapRecordingValue(recording.spans(), 6, 0);
    AppView_MapZoomedValue(zoomed.spans(), 6, 0, {});
    for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(zoomed.pixels[i], recording.pixels[i], 1e-4) << i;

    Mapped flat({3.3f});
    // The flat range is widened by the pad step of 3.3, which is 5, to each side: -1.7 to 8.3 over
    // six divisions.
    const AxisRange range = AppView_MapZoomedValue(flat.spans(), 3.3f, 3.3f, {});
    EXPECT_FLOAT_EQ(range.bottom, -1.7f);
    EXPECT_NEAR(range.bottom + 6 * range.perDivision, 8.3f, 1e-5);
    EXPECT_FLOAT_EQ(flat.pixels[0], 160);

    Mapped doubled({3});  // twice the zoom about the centre: one division from it is now two
    AppView_MapZoomedValue(doubled.spans(), 6, 0, {.scale = 2});
    EXPECT_FLOAT_EQ(doubled.pixels[0], 160);
    Mapped shifted({3});  // an offset of a whole division moves the data up by one
    AppView_MapZoomedValue(shifted.spans(), 6, 0, {.offset = 100});
    EXPECT_FLOAT_EQ(shifted.pixels[0], 120);
}

TEST(AxisMap, LinearAxesClampOrZoomAndSubstituteAnEmptyRange) {
    Mapped x({-1, 5, 20});
    // The range is given as bottom and units per division, so {0, 1} covers 0 to 10 across and 0
    // to 8 upwards.
    AppView_MapLinearClamped(x.spans(), {.range = {0, 1}, .divisions = PlotDivisionsX});
    EXPECT_EQ(x.pixels, (std::vector<float>{0, 375, 750}));

    Mapped y({-1, 4, 20});
    AppView_MapLinearClamped(y.spans(), {.range = {0, 1}, .divisions = PlotDivisionsY, .vertical = true});
    EXPECT_EQ(y.pixels, (std::vector<float>{320, 160, 0}));

    // With 0 per division the axis is replaced by one from 2 to 4, which keeps the value 3 in the
    // middle. That is why 3 stays at 375 below, whatever the scale.
    const LinearAxis empty = AppView_SubstituteEmptyRange({.range = {3, 0}, .divisions = PlotDivisionsX});
    EXPECT_FLOAT_EQ(empty.range.bottom, 2);
    EXPECT_FLOAT_EQ(empty.range.perDivision, 0.2f);
    Mapped centred({3});
    AppView_MapLinearZoomed(centred.spans(), {.range = {3, 0}, .divisions = PlotDivisionsX}, {.scale = 4});
    EXPECT_FLOAT_EQ(centred.pixels[0], 375);
}

TEST(AxisMap, BodeRowsPutZeroOnTheCentreLine) {
    Mapped gain({20, 0});
    // 20 moves up one division of 40 pixels, and -90 below moves down two, so the table entries
    // used are 20 and 45 a division.
    AppView_MapBodeValue(gain.spans(), BodeGainPerDivision[0], 0);
    EXPECT_EQ(gain.pixels, (std::vector<float>{120, 160}));
    Mapped phase({-90});
    AppView_MapBodeValue(phase.spans(), BodePhasePerDivision[1], 0);
    EXPECT_FLOAT_EQ(phase.pixels[0], 240);
}

TEST(AxisMap, TimeScalesStepOneTwoFourSixEight) {
    EXPECT_EQ(AppView_TimeScaleText(0), "1ms");
    EXPECT_EQ(AppView_TimeScaleText(5), "10ms");
    EXPECT_EQ(AppView_TimeScaleText(15), "1s");
    EXPECT_EQ(AppView_TimeScaleText(39), "80ks");
    EXPECT_EQ(AppView_TimeScaleText(40), "100ks");
    // Five steps make a decade, so index 17 is two steps past 1 s at index 15: 1, 2, 4.
    EXPECT_DOUBLE_EQ(AppView_TimeScaleSeconds(17), 4);
    EXPECT_DOUBLE_EQ(AppView_TimeScaleSeconds(40), 1e5);
    std::vector<float> x(2);
    AppView_MapTrendTime(std::vector<float>{0, 4}, x, 0, 1);
    EXPECT_EQ(x, (std::vector<float>{0, 300}));
}

// The XY axes from the extremes: 10 divisions across and 8 up, or a square about 0 for the complex plane; an invalid
// value widens the range to 0.
TEST(AxisMap, XyAxesSpanTheExtremes) {
    const std::vector<float> x{3, -7, 10}, y{-4, 4, 2};
    const std::vector<std::int8_t> xInvalid{0, 1, 0}, none(3);
    const XyExtremes e = AppView_XyExtremes(x, xInvalid, y, none);
    EXPECT_EQ(e.xMin, 0);  // the invalid -7 stands as 0
    EXPECT_EQ(e.xMax, 10);
    const XyAxes plain = AppView_AutoRangeXy(e, XyPlotShape::Plain);
    EXPECT_FLOAT_EQ(plain.x.bottom, 0);
    EXPECT_FLOAT_EQ(plain.x.perDivision, 1);
    EXPECT_FLOAT_EQ(plain.y.bottom, -4);
    EXPECT_FLOAT_EQ(plain.y.perDivision, 1);

    // Neither axis follows its own extremes: both get the same start and scale, so that 0 lies at
    // the same place on each and the shape is not distorted.
    const XyAxes square = AppView_AutoRangeXy({.xMax = 1, .xMin = -2, .yMax = 3, .yMin = -0.5f}, XyPlotShape::Square);
    for (const AxisRange& axis : {square.x, square.y}) {
        EXPECT_FLOAT_EQ(axis.bottom, -4);
        EXPECT_FLOAT_EQ(axis.perDivision, 1);
    }
}

}  // namespace
