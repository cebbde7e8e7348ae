// The threshold calibration's arithmetic: the switch-point search over a comparator with hysteresis, and the report.
#include <gtest/gtest.h>

#include <cmath>

#include "scope/la/la_threshold_cal.h"

namespace {

// A comparator whose input sits at `input` units above the converter's zero, with 2 units of hysteresis each side.
struct Comparator {
    double input;
    bool high = false;
    int samples = 0;
    std::optional<int> levelAt(int units) {
        ++samples;
        if (input > units + 2) high = true;
        if (input < units - 2) high = false;
        return high ? 10 : 0;
    }
};

TEST(SwitchPoint, TheMiddleOfBothCrossingsIsTheInputWhicheverWayTheSearchStarts) {
    for (const double input : {-30.0, 0.0, 17.0, 200.0, 231.0}) {
        for (const int start : {1, 200}) {
            Comparator comparator{.input = input};
            const auto point = La_FindSwitchPoint(start, [&](int units) { return comparator.levelAt(units); });
            ASSERT_TRUE(point.has_value()) << input << " from " << start;
            EXPECT_LE(std::abs(*point - input), 2) << input << " from " << start;
        }
    }
    // Beyond the converter's reach, and without records, there is none.
    Comparator far{.input = 400};
    EXPECT_FALSE(La_FindSwitchPoint(1, [&](int units) { return far.levelAt(units); }).has_value());
    EXPECT_FALSE(La_FindSwitchPoint(1, [](int) { return std::optional<int>(); }).has_value());
}

TEST(ThresholdCalReport, JudgesOnlyTheProbesChannelsAndThePodsSpread) {
    std::array<ChannelThresholdCal, MaxDigitalChannels> channels{};
    for (ChannelThresholdCal& c : channels) c = {.offset = 0, .gain = 0};  // channels that no probe has
    for (int n = 0; n < 8; ++n) channels[n] = {.offset = -2, .gain = 1.0f};
    channels[0].offset = -1;
    const ThresholdCalReport eight = La_ReportThresholdCalibration(channels, 8);
    EXPECT_TRUE(eight.passed);
    EXPECT_EQ(eight.pods[0].offset, -1);  // -7 / 4, toward zero
    EXPECT_EQ(eight.lines[0], "[00]1.00,-1, [01]1.00,-2, [02]1.00,-2, [03]1.00,-2");
    EXPECT_EQ(eight.lines[1], "[00~03 AVG]1.00,-1");
    EXPECT_TRUE(eight.lines[4].empty());
    EXPECT_FALSE(La_ReportThresholdCalibration(channels, 16).passed);

    channels[4] = {.offset = 10, .gain = 1};
    channels[5] = {.offset = 20, .gain = 1};
    channels[6] = {.offset = 30, .gain = 1};
    channels[7] = {.offset = 61, .gain = 1};
    EXPECT_FALSE(La_ReportThresholdCalibration(channels, 8).passed);
    channels[7].offset = 60;
    EXPECT_TRUE(La_ReportThresholdCalibration(channels, 8).passed);
    channels[7].gain = 1.6f;
    EXPECT_FALSE(La_ReportThresholdCalibration(channels, 8).passed);
}

}  // namespace
