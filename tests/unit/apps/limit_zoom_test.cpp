#include "scope/apps/dlog/limit_zoom.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>

#include "scope/apps/dlog/plot_items.h"

namespace {

// The value that a trend row shows for a range: one sixth of the range spare above and below over 320 rows.
float TrendValueAt(ValueRange r, int row) {
    const float margin = (r.upper - r.lower) / 6;
    return r.upper + margin - static_cast<float>(row) * (r.upper - r.lower + 2 * margin) / 320;
}

TEST(LimitZoom, TheBandBetweenTheLinesFillsThePlot) {
    const ValueRange range{6, 0};
    const ValueRange zoomed = Dlog_ZoomTrendItem(range, {240, 80});  // in either order
    EXPECT_NEAR(TrendValueAt(zoomed, 0), TrendValueAt(range, 80), 1e-5);
    EXPECT_NEAR(TrendValueAt(zoomed, 320), TrendValueAt(range, 240), 1e-5);

    const ValueRange x = Dlog_ZoomXyX({10, 0}, {150, 600});
    EXPECT_FLOAT_EQ(x.lower, 2);
    EXPECT_FLOAT_EQ(x.upper, 8);
    const ValueRange y = Dlog_ZoomXyY({8, 0}, {40, 280});
    EXPECT_FLOAT_EQ(y.upper, 7);
    EXPECT_FLOAT_EQ(y.lower, 1);
    const ValueRange bins = Dlog_ZoomHistogram({6, 0}, {200, 400});
    EXPECT_FLOAT_EQ(bins.lower, 2);
    EXPECT_FLOAT_EQ(bins.upper, 4);
}

TEST(LimitZoom, LinesMoveTogetherUpToTheEdgeOrAloneWithinIt) {
    LimitLines both{150, 600};
    Dlog_MoveLimitLines(both, 0, 500, 750);
    EXPECT_EQ(both, (LimitLines{300, 750}));  // stopped at the edge, the distance kept
    Dlog_MoveLimitLines(both, 0, -1000, 750);
    EXPECT_EQ(both, (LimitLines{0, 450}));
    LimitLines one{40, 280};
    Dlog_MoveLimitLines(one, 2, 100, 320);
    EXPECT_EQ(one, (LimitLines{40, 320}));
    Dlog_MoveLimitLines(one, 1, -100, 320);
    EXPECT_EQ(one, (LimitLines{0, 320}));
}

TEST(LimitZoom, FreezingMakesTheExtremesThePlotLimits) {
    const auto log = std::make_unique<DlogLog>();
    log->run.rangeMax[3] = 2;
    log->run.rangeMin[3] = -1;
    Dlog_FreezeRanges(*log);
    EXPECT_EQ(log->run.trendLimits[3], (DlogPlotLimits{2, -1, 0.5f, 3}));
    EXPECT_EQ(log->run.xyLimits[3], (DlogPlotLimits{2, -1, 2, -1}));
}

TEST(PlotItems, SearchesStopAtTheItemCountAndRolesPairUp) {
    DlogItemSet items;
    items.itemCount = 2;
    items.enabled = {1, 0, 0, 0, 0, 1, 0, 0};
    EXPECT_EQ(Dlog_CountEnabledItems(items), 1);
    EXPECT_EQ(Dlog_EnabledItemAt(2, items), 0);

    struct Case {
        PerDlogItem<std::uint8_t> roles;
        bool valid;
        int pairs;
    };
    const Case cases[]{
        {{RoleX1, RoleY1, RoleY2}, true, 2},
        {{RoleX1, RoleY1, RoleY1}, false, 1},
        {{RoleY1, RoleY2}, false, 2},
        {{RoleX1, NoRole, RoleY2}, true, 1},
    };
    items.itemCount = 3;
    for (const Case& c : cases) {
        items.xyRole = c.roles;
        EXPECT_EQ(Dlog_XyRolesValid(items), c.valid);
        Dlog_UpdateXyPairCount(items);
        EXPECT_EQ(items.xyPairCount, c.pairs);
    }
}

}  // namespace

namespace {

// Samples every 100 ms from 0 with the values 1, 2, 3, 4, 5.
struct WindowCase {
    std::uint32_t start, end;
    float upper, lower;
};

TEST(TrendWindowRange, TakesTheWindowsSamplesAndTheirNeighbours) {
    const std::array<std::uint32_t, 5> times{0, 100, 200, 300, 400};
    const std::array<float, 5> values{1, 2, 3, 4, 5};
    const std::array<std::int8_t, 5> flags{};
    const DlogWindowSamples samples{times, values, flags};
    const std::array<WindowCase, 7> cases{{
        {100, 200, 4, 1},  // two inside, and one on each side
        {0, 400, 5, 1},    // all of them
        {190, 210, 4, 2},  // one inside: it and its neighbours
        {0, 50, 2, 1},     // only the first inside: the first two
        {380, 900, 5, 4},  // only the last inside: the last two
        {120, 180, 3, 2},  // none inside: the two around the window
        {500, 900, 5, 4},  // after the last sample: the last two
    }};
    for (const WindowCase& c : cases) {
        const ValueRange range = Dlog_WindowRange(samples, c.start, c.end);
        EXPECT_EQ(range.upper, c.upper) << c.start << ".." << c.end;
        EXPECT_EQ(range.lower, c.lower) << c.start << ".." << c.end;
    }
}

TEST(TrendWindowRange, AnInvalidSampleCountsAsZeroAndOneSampleGivesNoRange) {
    const std::array<std::uint32_t, 3> times{0, 100, 200};
    const std::array<float, 3> values{5, 99, 7};
    const std::array<std::int8_t, 3> flags{0, DlogInvalid, 0};
    const ValueRange range = Dlog_WindowRange({times, values, flags}, 0, 200);
    EXPECT_EQ(range.upper, 7);
    EXPECT_EQ(range.lower, 0);
    const ValueRange single = Dlog_WindowRange({std::span(times).first(1), values, flags}, 0, 200);
    EXPECT_EQ(single.upper, 0);
    EXPECT_EQ(single.lower, 0);
}

}  // namespace
