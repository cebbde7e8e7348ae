#include "scope/apps/dlog/limit_zoom.h"

#include <gtest/gtest.h>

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
