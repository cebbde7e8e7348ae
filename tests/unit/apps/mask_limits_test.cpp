/*
 * Checks the two kinds of mask test and the file that stores mask areas. A tolerance band is built
 * from a reference trace, and a trace fails when a sample leaves it; mask areas are polygons
 * turned into limits for each column, and a trace fails when it enters one. In both, the limits
 * are computed first and then handed to the judging function together with the samples. Area
 * points count from the centre of the screen, so x = 0 is column 500 and y = 0 is code 128. The
 * remaining tests cover the result counters and the text form of the areas, including damaged
 * input.
 */
#include "scope/apps/limits/mask_limits.h"

#include <gtest/gtest.h>

#include <vector>

#include "scope/apps/limits/mask_file.h"

namespace {

std::vector<Code> Flat(std::size_t count, Code code) { return std::vector<Code>(count, code); }

ScreenSamples Screen(const std::vector<Code>& samples, float ratio) {
    return {.samples = samples, .ratio = ratio, .recordLength = static_cast<int>(samples.size())};
}

// Fills the slots from the first one and marks them used; the rest keep their defaults. The slot
// is not checked, so pass no more points than an area holds.
MaskArea AreaOf(std::initializer_list<std::pair<int, int>> points) {
    MaskArea area;
    int slot = 0;
    for (const auto& [x, y] : points) {
        area.points[slot++] = {.x = static_cast<std::int16_t>(x), .y = static_cast<std::int16_t>(y), .used = 1};
    }
    return area;
}

TEST(MaskBand, WidensTheEnvelopeAndLeavesTheEndsOpen) {
    std::vector<Code> samples = Flat(1000, 128);
    samples[600] = 150;  // a peak at column 600
    // Ten columns of reach and four codes of tolerance: the flat 128 gives 124 to 132, and the
    // peak of 150 gives 154 from column 590 to 610.
    const ColumnLimits limits = Mask_ToleranceLimits(Screen(samples, 1), 10, 4);
    EXPECT_EQ(limits.upper[500], 132);
    EXPECT_EQ(limits.lower[500], 124);
    // The peak reaches ten columns either way, and no further.
    EXPECT_EQ(limits.upper[590], 154);
    EXPECT_EQ(limits.upper[610], 154);
    EXPECT_EQ(limits.upper[611], 132);
    EXPECT_EQ(limits.upper[589], 132);
    // The first and last ten columns cannot fail.
    EXPECT_EQ(limits.upper[9], 255);
    // An open column spans all codes, 0 to 255, so no code in that range can fail there.
    EXPECT_EQ(limits.lower[9], 0);
    EXPECT_EQ(limits.upper[10], 132);
    EXPECT_EQ(limits.upper[991], 255);
}

TEST(MaskBand, ClampsToTheCodes) {
    // 250 + 10 and 5 - 10 would leave the code range, so they stop at 255 and 0.
    const ColumnLimits high = Mask_ToleranceLimits(Screen(Flat(1000, 250), 1), 1, 10);
    const ColumnLimits low = Mask_ToleranceLimits(Screen(Flat(1000, 5), 1), 1, 10);
    EXPECT_EQ(high.upper[500], 255);
    EXPECT_EQ(low.lower[500], 0);
}

TEST(MaskBand, TakesEachColumnsExtremesFromItsSamples) {
    // Ten samples a column: the column's peak widens the band although its other samples are flat.
    std::vector<Code> samples = Flat(10'000, 100);
    // Samples 5000 to 5009 form column 500, so its limits are 110 + 2 and 90 - 2. With a reach of
    // one column, column 502 is back at 100 + 2.
    samples[5'003] = 110;
    samples[5'007] = 90;
    const ColumnLimits limits = Mask_ToleranceLimits(Screen(samples, 10), 1, 2);
    EXPECT_EQ(limits.upper[500], 112);
    EXPECT_EQ(limits.lower[500], 88);
    EXPECT_EQ(limits.upper[502], 102);
}

TEST(MaskBand, JudgesEverySampleOnce) {
    const std::vector<Code> flat = Flat(10'000, 128);
    const ColumnLimits limits = Mask_ToleranceLimits(Screen(flat, 10), 5, 3);
    EXPECT_FALSE(Mask_LeavesBand(Screen(flat, 10), limits));
    struct Case {
        std::size_t at;
        Code code;
        bool leaves;
    };
    // The band is 125 to 131 and its edges are inside, so 131 passes while 132 and 124 fail. With
    // a reach of five columns the ends are open: samples 20 and 9'999 lie in open columns 2 and
    // 999, while 9'940 lies in column 994, which is still judged.
    for (const Case c : {Case{5'000, 131, false}, Case{5'000, 132, true}, Case{5'000, 124, true},
                         Case{20, 255, false},  // an open column
                         Case{9'999, 120, false}, Case{9'940, 120, true}}) {
        std::vector<Code> samples = flat;
        samples[c.at] = c.code;
        EXPECT_EQ(Mask_LeavesBand(Screen(samples, 10), limits), c.leaves) << c.at << " " << c.code;
    }
}

TEST(MaskBand, GroupsSamplesOfHalfRatiosIntoTheirColumns) {
    // At 2.5 samples a column, column 1 takes samples 3 and 4, and column 2 starts at sample 5.
    ColumnLimits limits;
    limits.upper.fill(200);
    limits.lower.fill(0);
    limits.upper[1] = 100;
    std::vector<Code> samples = Flat(2'500, 150);
    for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = i == 3 || i == 4 ? 90 : 150;
    EXPECT_FALSE(Mask_LeavesBand(Screen(samples, 2.5f), limits));
    // Samples 2 and 5 are the neighbours of column 1's group. They exceed its limit of 100 but
    // belong to columns 0 and 2, where 200 applies.
    samples[5] = 101;
    samples[2] = 101;
    EXPECT_FALSE(Mask_LeavesBand(Screen(samples, 2.5f), limits));
    samples[4] = 101;
    EXPECT_TRUE(Mask_LeavesBand(Screen(samples, 2.5f), limits));
}

TEST(MaskBand, ASampleAbove255IsAboveOnlyInGroupedWalks) {
    ColumnLimits limits;
    limits.upper.fill(200);
    std::vector<Code> samples = Flat(2'500, 100);
    samples[0] = 300;
    // The same 300 is met at one sample a column and then at 2.5; the remaining samples of 100 lie
    // within the band in both calls.
    EXPECT_FALSE(Mask_LeavesBand(Screen(std::vector<Code>(samples.begin(), samples.begin() + 1000), 1), limits));
    EXPECT_TRUE(Mask_LeavesBand(Screen(samples, 2.5f), limits));
}

TEST(MaskBand, AShortRecordIsWalkedOnlyAsFarAsItGoes) {
    ColumnLimits limits;
    limits.upper.fill(200);
    // 37 samples at ten a column end in the middle of the fourth column, so the walk must stop at
    // the record's length and not go on across the screen.
    const std::vector<Code> samples = Flat(37, 100);
    EXPECT_FALSE(Mask_LeavesBand(Screen(samples, 10), limits));
}

TEST(MaskAreas, CoverTheirPolygonColumnByColumn) {
    std::array<MaskArea, MaskAreaCount> areas{};
    areas[0] = AreaOf({{-100, -20}, {100, -20}, {100, 20}, {-100, 20}});  // a box
    areas[1] = AreaOf({{200, -10}, {200, 30}, {200, 5}});                 // all on one vertical line
    areas[2] = AreaOf({{300, 0}, {310, 0}});                              // two points are no area
    const AreaLimits limits = Mask_AreaLimits(areas);
    EXPECT_TRUE(limits.valid[0]);
    EXPECT_TRUE(limits.valid[1]);
    EXPECT_FALSE(limits.valid[2]);
    // The box spans codes 128 - 20 to 128 + 20 and columns 400 to 600, both ends included. An
    // upper limit of 0 marks a column that the area does not cover.
    EXPECT_EQ(limits.lower[0][500], 108);
    EXPECT_EQ(limits.upper[0][500], 148);
    EXPECT_EQ(limits.upper[0][399], 0);
    EXPECT_EQ(limits.upper[0][400], 148);
    EXPECT_EQ(limits.upper[0][601], 0);
    // The vertical line covers the single column 700, from its lowest point to its highest; the
    // point at 5 between them changes nothing.
    EXPECT_EQ(limits.lower[1][700], 118);
    EXPECT_EQ(limits.upper[1][700], 158);
    EXPECT_EQ(limits.upper[1][699], 0);
    EXPECT_EQ(limits.upper[1][701], 0);
}

TEST(MaskAreas, FollowASlopedEdgeThreeRowsToFourColumns) {
    // A triangle whose upper edge rises from (0, 0) to (40, 20): the codes climb by steps as the pixels do.
    std::array<MaskArea, MaskAreaCount> areas{};
    areas[0] = AreaOf({{0, 0}, {40, 20}, {40, 0}});
    const AreaLimits limits = Mask_AreaLimits(areas);
    EXPECT_EQ(limits.upper[0][500], 128);
    EXPECT_EQ(limits.upper[0][540], 148);
    // Only the two ends of the slope are fixed exactly. In between the limit climbs in steps, so
    // it is merely required not to fall, while the lower limit stays on the flat base.
    for (int column = 501; column <= 540; ++column) {
        EXPECT_GE(limits.upper[0][column], limits.upper[0][column - 1]) << column;
        EXPECT_EQ(limits.lower[0][column], 128) << column;
    }
}

TEST(MaskAreas, ASampleOnTheLimitIsInside) {
    std::array<MaskArea, MaskAreaCount> areas{};
    // The area covers columns 0 to 999 and codes 118 to 138. A trace at either limit has entered
    // it, unlike the tolerance band, where touching the limit still passes.
    areas[3] = AreaOf({{-500, -10}, {499, -10}, {499, 10}, {-500, 10}});
    const AreaLimits limits = Mask_AreaLimits(areas);
    EXPECT_FALSE(Mask_EntersArea(Screen(Flat(1000, 139), 1), limits, false));
    EXPECT_TRUE(Mask_EntersArea(Screen(Flat(1000, 138), 1), limits, false));
    EXPECT_TRUE(Mask_EntersArea(Screen(Flat(1000, 118), 1), limits, false));
    EXPECT_TRUE(Mask_EntersArea(Screen(Flat(2500, 128), 2.5f), limits, false));
}

TEST(MaskAreas, AJoinedLineThatCrossesAnAreaIsInside) {
    std::array<MaskArea, MaskAreaCount> areas{};
    // The area covers columns 500 and 501 from 118 to 138. The samples 200 and 50 both miss it,
    // but the line between them crosses it, which counts only when the last argument is true. Both
    // directions are tried, as the line may fall or rise.
    areas[0] = AreaOf({{0, -10}, {0, 10}, {1, 10}, {1, -10}});
    const AreaLimits limits = Mask_AreaLimits(areas);
    for (const auto& [first, second] : {std::pair{200, 50}, std::pair{50, 200}}) {
        std::vector<Code> samples = Flat(1000, 200);
        samples[500] = static_cast<Code>(first);
        samples[501] = static_cast<Code>(second);
        EXPECT_FALSE(Mask_EntersArea(Screen(samples, 1), limits, false));
        EXPECT_TRUE(Mask_EntersArea(Screen(samples, 1), limits, true));
    }
}

TEST(LimitCounts, StopAt99999999ButFailuresStillCount) {
    // Starting one below the limit lets the first pass reach it and the second show that it holds.
    // A failure then still raises fails although total is full, and fails stops at the same limit.
    std::uint32_t fails = 0, total = MostCounted - 1;
    Limits_Count(TestResult::Passed, fails, total);
    EXPECT_EQ(total, MostCounted);
    Limits_Count(TestResult::Passed, fails, total);
    Limits_Count(TestResult::Failed, fails, total);
    EXPECT_EQ(total, MostCounted);
    EXPECT_EQ(fails, 1u);
    fails = MostCounted;
    Limits_Count(TestResult::Failed, fails, total);
    Limits_Count(TestResult::None, fails, total);
    EXPECT_EQ(fails, MostCounted);
}

TEST(MaskFile, WritesTheUsedPointsOfTheAreasWithThree) {
    MaskAreas areas{};
    areas[0] = AreaOf({{-200, 25}, {0, 50}, {200, 25}});
    areas[4] = AreaOf({{500, -100}, {0, 0}});  // too few points: not written
    // The file holds divisions: x is divided by 100 and y by 25, so -200 and 25 become -2.00 and
    // 1.00. The total counts the areas written, not the slots.
    EXPECT_EQ(*Mask_EncodeFile(areas),
              "Format,5.0K,\r\nTotal Area Number,1,\r\nArea Number,1,\r\nPoints Number,3,\r\n"
              "-2.00,1.00,\r\n0.00,2.00,\r\n2.00,1.00,\r\n");
    // With no area of three points there is nothing to store, and no text is returned.
    EXPECT_FALSE(Mask_EncodeFile(MaskAreas{}));
}

TEST(MaskFile, ReadsBackWhatItWrote) {
    MaskAreas areas{};
    // 29 is stored as 0.29, and 0.29 * 100 falls just below 29 in binary floating point, so
    // reading must round, not truncate. The corner point and the negative ones check the limits
    // and the signs.
    areas[1] = AreaOf({{500, -100}, {-500, 100}, {29, 7}, {-1, -1}});
    areas[7] = AreaOf({{1, 2}, {3, 4}, {5, 6}});
    areas[1].points[9] = {.x = 12, .y = 12, .used = 0};  // not stored
    const auto read = Mask_DecodeFile(*Mask_EncodeFile(areas), MaskAreas{});
    ASSERT_TRUE(read);
    // The unused point was never written, so it is expected back in its default state.
    areas[1].points[9] = {};
    for (int a = 0; a < MaskAreaCount; ++a) {
        for (int p = 0; p < MaskPointsPerArea; ++p) {
            EXPECT_EQ((*read)[a].points[p].x, areas[a].points[p].x) << a << p;
            EXPECT_EQ((*read)[a].points[p].y, areas[a].points[p].y) << a << p;
            EXPECT_EQ((*read)[a].points[p].used, areas[a].points[p].used) << a << p;
        }
    }
}

TEST(MaskFile, KeepsTheAreaNumbersAndClampsThePoints) {
    const auto read = Mask_DecodeFile(
        "Format,5.0K,\r\nTotal Area Number,1,\r\nArea Number,5,\r\nPoints "
        "Number,3,\r\n6.00,-4.00,\r\n0.29,0,\r\n1,1,\r\n",
        MaskAreas{});
    ASSERT_TRUE(read);
    // 6.00 divisions would be 600, beyond the screen, and is brought to 500. -4.00 gives -100,
    // exactly the lower edge. The area number counts from 1, so area 5 is index 4.
    EXPECT_EQ((*read)[4].points[0].x, 500);
    EXPECT_EQ((*read)[4].points[0].y, -100);
    EXPECT_EQ((*read)[4].points[1].x, 29);
    EXPECT_EQ((*read)[0].points[0].used, 0);
}

TEST(MaskFile, RefusesForeignDamagedAndTruncatedFiles) {
    const std::string good =
        "Format,5.0K,\r\nTotal Area Number,1,\r\nArea Number,1,\r\nPoints Number,3,\r\n"
        "-2.00,1.00,\r\n0.00,2.00,\r\n2.00,1.00,\r\n";
    ASSERT_TRUE(Mask_DecodeFile(good, MaskAreas{}));
    // The longest piece tried ends in "1.0" without its comma, so even a number that can still be
    // read is refused when its field is not closed.
    for (std::size_t cut = 0; cut + 3 < good.size(); ++cut) {
        // Every cut before the last field's comma loses a field.
        EXPECT_FALSE(Mask_DecodeFile(good.substr(0, cut), MaskAreas{})) << cut;
    }
    // Each text breaks one thing: the format name, the number of areas, the area number, the
    // number of points, or a coordinate that is no number.
    for (const std::string bad :
         {"Format,4.0K,\r\n", "Format,5.0K,\r\nTotal Area Number,10,\r\n",
          "Format,5.0K,\r\nTotal Area Number,1,\r\nArea Number,9,\r\nPoints Number,3,\r\n",
          "Format,5.0K,\r\nTotal Area Number,1,\r\nArea Number,1,\r\nPoints Number,11,\r\n",
          "Format,5.0K,\r\nTotal Area Number,1,\r\nArea Number,1,\r\nPoints Number,1,\r\nx,1,"}) {
        EXPECT_FALSE(Mask_DecodeFile(bad, MaskAreas{})) << bad;
    }
    // The beginning is a valid file, so it is the length alone that must cause the refusal.
    EXPECT_FALSE(Mask_DecodeFile(good + std::string(LongestMaskFile, ' '), MaskAreas{}));
}

}  // namespace
