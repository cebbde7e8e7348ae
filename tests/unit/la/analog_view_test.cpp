#include <gtest/gtest.h>

#include <algorithm>

#include "scope/la/la_analog_view.h"
#include "scope/seams/la_hooks.h"
#include "scope/storage/setup/la_trigger_settings.h"

namespace {

TEST(AnalogView, GainAndPositionPlaceTheByte) {
    const std::vector<std::uint16_t> samples{0x0000, 0x00FF, 0xFF00, 0x1234};
    // Scale 10, position 0: offset 100, so 0 gives 100 and 255 gives 255.
    const auto full = La_AnalogViewCodes(samples, 0, 10, 0);
    EXPECT_EQ(full[0], 100);
    EXPECT_EQ(full[1], 255);
    EXPECT_EQ(full[2], 100);  // A1 sees only the low byte
    // Scale 1, position 199: offset 16, every code within 16..41.
    const auto low = La_AnalogViewCodes(samples, 1, 1, 199);
    EXPECT_EQ(low[0], 16);
    EXPECT_EQ(low[2], 16 + 25);
    EXPECT_EQ(low[3], 16 + static_cast<int>(0x12 * 0.1f));
}

// With the channels on other sample bits, the view still takes D0-D7 in order.
TEST(AnalogView, FollowsTheBitAssignment) {
    const auto saved = LaModuleState.parallelBitChannels;
    for (int bit = 0; bit < 16; ++bit) LaModuleState.parallelBitChannels[bit] = static_cast<std::uint32_t>(15 - bit);
    const std::vector<std::uint16_t> samples{0x8000};  // bit 15 carries D0
    EXPECT_EQ(La_AnalogViewCodes(samples, 0, 10, 0)[0], 101);
    EXPECT_EQ(La_AnalogViewCodes(samples, 1, 10, 0)[0], 100);
    LaModuleState.parallelBitChannels = saved;
}

TEST(AnalogView, KnobStepsAreClamped) {
    LaSettingsBlock.viewPosition = {100, 100};
    La_AnalogViewKnobStep(0, ViewKnob::Position, -500);
    EXPECT_EQ(LaSettingsBlock.viewPosition[0], LeastViewPosition);
    La_AnalogViewKnobStep(0, ViewKnob::Position, 500);
    EXPECT_EQ(LaSettingsBlock.viewPosition[0], MostViewPosition);
    LaSettingsBlock.viewScale = {2, 2};
    La_AnalogViewKnobStep(1, ViewKnob::Scale, 5);  // a turn up lowers the scale
    EXPECT_EQ(LaSettingsBlock.viewScale[1], LeastViewScale);
    La_AnalogViewKnobStep(1, ViewKnob::Scale, -20);
    EXPECT_EQ(LaSettingsBlock.viewScale[1], MostViewScale);
}

}  // namespace

namespace {

TEST(AnalogViewMarker, RowsFollowThePositionDownwardsTwiceAsFarOutsideTheZoom) {
    EXPECT_EQ(La_AnalogViewMarkerRow(0, false), 0);
    EXPECT_EQ(La_AnalogViewMarkerRow(199, false), 398);
    EXPECT_EQ(La_AnalogViewMarkerRow(199, true), 318);
    EXPECT_EQ(La_AnalogViewMarkerRow(3, true), 4);  // 4.8, cut towards zero
}

}  // namespace
