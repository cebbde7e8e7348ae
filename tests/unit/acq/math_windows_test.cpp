/*
 * Checks how a run of samples is laid on a window of 1000 display points and 750 pixel columns,
 * given as a sample range, a step and a pixel range. A table of sources goes through one call with
 * a fresh context per row. The later tests reuse one object or fixture and change a few fields
 * between calls, so a step inherits what earlier steps set and their order matters.
 */
#include "scope/acq/math_windows.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

namespace {

struct SourceCase {
    const char* name;
    // In the row {4000, 500, 4}, 2000 samples at four a point take 500 points, centred on 250 to
    // 749. Position 500 moves them left to -250 to 249, so 1000 samples are cut off and pixels 0
    // to 187 remain.
    MathSourceDesc source;
    Overlap overlap;
    WindowGeometry geometry;
};

// Samples, ratio, columns of a source against the 1000 display points: wide, narrow, partly outside, and drawn from
// interpolated points (which are then addressed one a point).
const std::array SourceCases{
    SourceCase{"exactly the window", {2000, 0, 1}, Overlap::WindowInside, {0, 999, 1, 0, 0, 749}},
    SourceCase{"wide, more held than shown", {20000, 0, 4}, Overlap::WindowWellInside, {3000, 6999, 4, 0, 0, 749}},
    SourceCase{"narrow, centred", {4000, 0, 4}, Overlap::RecordInside, {0, 1999, 4, 0, 188, 562}},
    SourceCase{"narrow, half off the left", {4000, 500, 4}, Overlap::RecordOverLeft, {1000, 1999, 4, 0, 0, 187}},
    SourceCase{"wide, window past the end", {2000, 600, 0.5f}, Overlap::WindowOverEnd, {0, 899, 1, 0, 0, 674}},
    SourceCase{"sparse, inside", {400, 0, 0.5f}, Overlap::RecordInside, {0, 999, 1, 0, 0, 749}},
    SourceCase{"far off to the right", {2000, -1500, 1}, Overlap::None, {0, 0, 1, 0, 0, 0}},
    SourceCase{"at the lowest position", {20000, INT32_MIN, 4}, Overlap::None, {0, 0, 4, 0, 0, 0}},
    SourceCase{"at the highest position", {4000, INT32_MAX, 4}, Overlap::None, {0, 0, 4, 0, 0, 0}},
    // A ratio so small that the record would span more points than any count: still across the whole window.
    SourceCase{"vanishing ratio", {2000, 0, 1e-7f}, Overlap::WindowWellInside, {0, 999, 1, 0, 0, 749}},
    // A source without a ratio yet is placed one sample a point, not divided by zero.
    SourceCase{"no ratio", {2000, 0, 0}, Overlap::WindowInside, {0, 999, 1, 0, 0, 749}},
};

TEST(MathWindows, SourceWindowPlacesTheRecordOnTheDisplayPoints) {
    for (const SourceCase& c : SourceCases) {
        MathWindowContext context{.source = c.source};
        // Starts nonzero so that the zero expected below can only come from the call.
        context.result.overshoot = 7;
        Acq_MathSourceWindow(context);
        EXPECT_EQ(context.result.overlap, c.overlap) << c.name;
        EXPECT_EQ(context.geometry, c.geometry) << c.name;
        EXPECT_EQ(context.result.dataFirst, context.geometry.firstSample) << c.name;
        EXPECT_EQ(context.result.overshoot, 0) << c.name;
    }
}

TEST(MathWindows, ObjectGeometryFromItsPointCount) {
    WindowGeometry geometry{1, 2, 3, 4, 5, 6};
    MathWindowObject object;
    EXPECT_FALSE(Acq_MathWindowGeometry(object, geometry));
    EXPECT_EQ(geometry, (WindowGeometry{1, 2, 3, 4, 5, 6})) << "no points leave the geometry alone";

    object.pointCount = 500;
    object.samplesPerPoint = 1;
    object.startIndex = 10;
    object.flags = static_cast<std::uint32_t>(MathWindowFlag::RatioApplies);
    ASSERT_TRUE(Acq_MathWindowGeometry(object, geometry));
    // 500 points take 375 of the 750 columns, and 749 - 375 gives the first pixel, 374.
    EXPECT_EQ(geometry, (WindowGeometry{10, 509, 1, 0, 374, 749})) << "right-aligned";

    object.samplesPerPoint = 2;
    object.flags = 0;
    object.recordLength = 1000;
    ASSERT_TRUE(Acq_MathWindowGeometry(object, geometry));
    // Without the flag the range is counted back from the record's end and startIndex has no
    // effect: 500 / 2 = 250 samples, so 750 to 999.
    EXPECT_EQ(geometry, (WindowGeometry{750, 999, 1, 0, 561, 749})) << "one sample a point, at the record's end";

    object.startIndex = 0;
    object.pointCount = 1000;
    object.samplesPerPoint = 1;
    ASSERT_TRUE(Acq_MathWindowGeometry(object, geometry));
    EXPECT_EQ(geometry, (WindowGeometry{0, 999, 1, 0, 0, 749}));

    object.startIndex = 10;
    ASSERT_TRUE(Acq_MathWindowGeometry(object, geometry));
    EXPECT_EQ(geometry, (WindowGeometry{0, 999, 1, 0, 0, 749})) << "right-aligned across the whole window";
}

// The context views blocks, and the references below point into the context, so a copied fixture
// would still work on the original's data.
struct SegmentFixture {
    std::array<MathBlock, 1> blocks{MathBlock{.count = 100, .first = 0}};
    MathWindowContext context{
        .segmentSource = {.active = true, .blocks = blocks, .samplesPerPoint = 1, .sampleInterval = 0.5f}};
    MathWindowObject& source = context.segmentSource;
    MathWindowObject object{.samplesPerPoint = 1, .sampleInterval = 0.5f};
    WindowGeometry& geometry = context.geometry;
    WindowResult& result = context.result;

    Overlap Place(float start, float end) {
        object.windowStart = start;
        object.windowEnd = end;
        Acq_MathSegmentWindow(context, object);
        return result.overlap;
    }
};

TEST(MathWindows, SegmentWindowOverlapsTheCurrentBlockByTime) {
    SegmentFixture f;
    // 100 samples of 0.5 cover the time 0 to 50, so touching at 50 is no overlap.
    EXPECT_EQ(f.Place(50, 100), Overlap::None) << "a block that ends where the window starts";

    f.object.sampleInterval = 0.125f;  // four points a sample: drawn from interpolated points
    EXPECT_EQ(static_cast<int>(f.Place(0, 100)), static_cast<int>(Overlap::WindowOverStart) + 1);
    EXPECT_EQ(f.geometry, (WindowGeometry{0, 99, 1, 0, 0, 299}));
    // 0.5 / 0.125 makes four points a sample: 100 samples become points 0 to 399, while the
    // geometry still counts samples.
    EXPECT_EQ(f.result.dataLast, 399);
    EXPECT_TRUE(f.object.geometryUpdated);
    EXPECT_FLOAT_EQ(f.object.ratioUsed, 0.25f);

    f.object.sampleInterval = 1.25f;
    f.Place(-5, 100);
    EXPECT_EQ(f.geometry.stepWhole, 2);
    // The step is 1.25 / 0.5 = 2.5. Its half is 512 of 1024 here, and 8 of 16 once FineFraction is
    // set, so the field's unit depends on that flag.
    EXPECT_EQ(f.geometry.stepSixteenths, 512) << "ten bits of fraction";
    f.object.flags = static_cast<std::uint32_t>(MathWindowFlag::FineFraction);
    f.Place(-5, 100);
    EXPECT_EQ(f.geometry.stepSixteenths, 8) << "four bits, as the hardware's step";

    f.source.active = false;
    EXPECT_EQ(f.Place(0, 100), Overlap::None);
}

TEST(MathWindows, SegmentWindowInsideALongBlockShowsTheSamplesUnderIt) {
    SegmentFixture f;
    f.blocks[0] = {.count = 10'000, .first = 0};
    // Replacing the whole object also resets its flags and window; Place then sets the window
    // again.
    f.object = {.samplesPerPoint = 5, .sampleInterval = 0.5f};
    EXPECT_EQ(f.Place(1000, 3500), Overlap::WindowInside);
    // Times 1000 and 3500 divided by 0.5 give samples 2000 up to, but not including, 7000; at five
    // a point these 5000 fill all 1000 points.
    EXPECT_EQ(f.geometry, (WindowGeometry{2000, 6999, 5, 0, 0, 749}));
}

}  // namespace
