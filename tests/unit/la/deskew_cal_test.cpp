// The deskew calibration's arithmetic: the edge it looks for, its tolerances, the two searches against a model of how
// the delay moves the edge, the coarse values' final step and where a kind's values are stored.
#include <gtest/gtest.h>

#include <vector>

#include "scope/la/la_deskew_cal.h"

namespace {

TEST(DeskewEdge, TwoSamplesLowThenTwoHighOrTheReverse) {
    std::vector<std::uint16_t> samples(40, 0);
    samples[20] = 1 << 3;  // a one-sample spike is no edge
    for (std::size_t i = 30; i < samples.size(); ++i) samples[i] = 1 << 3;
    EXPECT_EQ(La_FindEdgeIndex(samples, 3, false), 29);
    EXPECT_EQ(La_FindEdgeIndex(samples, 2, false), NoEdgeIndex);
    EXPECT_EQ(La_FindEdgeIndex(samples, 3, true), NoEdgeIndex);
    // The search starts at sample 10.
    std::vector<std::uint16_t> early(20, 1);
    for (std::size_t i = 0; i < 5; ++i) early[i] = 0;
    EXPECT_EQ(La_FindEdgeIndex(early, 0, false), NoEdgeIndex);
}

TEST(DeskewSearch, TolerancesByTimebase) {
    EXPECT_EQ(La_DeskewTolerance(0), 200);
    EXPECT_EQ(La_DeskewTolerance(3), 20);  // an edge at 479-519 of a target 499
    EXPECT_EQ(La_DeskewTolerance(5), 4);
    EXPECT_EQ(La_DeskewTolerance(7), 2);  // 4997-5001 of 4999
}

// The edge's distance from its target sample: one sample a step of delay, from an edge `late` samples late at 0.
std::function<std::optional<int>(int)> EdgeModel(int late, int& tries) {
    return [late, &tries](int delay) -> std::optional<int> {
        ++tries;
        return late + delay;
    };
}

TEST(DeskewSearch, CoarseStepsTowardsTheTargetAndStopsWithinTheTolerance) {
    int tries = 0;
    EXPECT_EQ(La_DeskewCoarseSearch(0, 0, 2, 100, EdgeModel(19, tries)), -17);
    EXPECT_EQ(tries, 18);
    tries = 0;
    EXPECT_EQ(La_DeskewCoarseSearch(-10, 0, 2, 100, EdgeModel(-5, tries)), 3);
    // A target never reached fails at the limit, an edge lost at once.
    EXPECT_FALSE(La_DeskewCoarseSearch(0, 0, 2, 10, [](int) -> std::optional<int> { return 50; }));
    EXPECT_FALSE(La_DeskewCoarseSearch(0, 0, 2, 10, [](int) -> std::optional<int> { return std::nullopt; }));
}

TEST(DeskewSearch, FineAddsDelayUntilTheEdgeReachesTheTargetAndStaysAt31) {
    int tries = 0;
    EXPECT_EQ(La_DeskewFineSearch(0, 100, EdgeModel(-9, tries)), 9);
    EXPECT_EQ(*La_DeskewFineSearch(0, 100, EdgeModel(2, tries)), 0);
    // An edge that 31 steps do not bring far enough keeps measuring at 31 until the limit.
    std::vector<int> delays;
    EXPECT_FALSE(La_DeskewFineSearch(0, 40, [&](int delay) -> std::optional<int> {
        delays.push_back(delay);
        return -100;
    }));
    EXPECT_EQ(delays.size(), 40u);
    EXPECT_EQ(delays.back(), 31);
}

TEST(DeskewStore, CoarseStepsDownButAtIndexZeroAndAnEightChannelProbeCopiesGroupOne) {
    DeskewMeasured m;
    for (int t = 0; t < DeskewTimebases; ++t) {
        m.coarse[static_cast<std::size_t>(t)] = -10;
        m.coarse[static_cast<std::size_t>(DeskewTimebases + t)] = 7;
    }
    DeskewMeasured wide = m;
    La_DeskewFinishCoarse(wide, 16);
    EXPECT_EQ(wide.coarse[0], -10);
    EXPECT_EQ(wide.coarse[1], -11);
    EXPECT_EQ(wide.coarse[DeskewTimebases + 5], 6);
    La_DeskewFinishCoarse(m, 8);
    EXPECT_EQ(m.coarse[DeskewTimebases + 0], 7);
    EXPECT_EQ(m.coarse[DeskewTimebases + 5], -12);  // group one's -11, less one again

    std::array<std::uint8_t, DeskewFileBytes> tables{}, offsets{};
    offsets.fill(0x55);
    m.fine[3 * DeskewTimebases + 4] = 9;
    La_DeskewStoreResult(m, DeskewKind::PulseWidth, tables, offsets);
    EXPECT_EQ(La_DeskewCoarse(tables, DeskewKind::PulseWidth, 0, 5), -11);
    EXPECT_EQ(La_DeskewCoarse(tables, DeskewKind::Edge, 0, 5), 0);  // the other kinds keep theirs
    EXPECT_EQ(La_DeskewCoarse(offsets, DeskewKind::PulseWidth, 1, 5), 0);
    EXPECT_EQ(La_DeskewCoarse(offsets, DeskewKind::Edge, 1, 5), 0x5555);
    const DeskewDelays delays = La_DeskewDelaysOf(tables, tables, DeskewKind::PulseWidth, 4);
    EXPECT_EQ(delays.fine[3], 18);  // table plus offset, here the same table twice
}

}  // namespace
