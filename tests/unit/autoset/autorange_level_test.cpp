// The trigger level that autoranging keeps inside a channel's signal, from extremes measured at another scale.
#include <gtest/gtest.h>

#include "scope/acq/handshake.h"
#include "scope/autoset/autoset.h"
#include "scope/autoset/autoset_state.h"
#include "scope/core/frequency_counter.h"
#include "scope/core/system_settings.h"
#include "scope/horizontal/horizontal_settings.h"
#include "scope/measure/fast_levels.h"
#include "scope/trigger/trigger.h"
#include "scope/trigger/trigger_level.h"
#include "scope/vertical/channel_settings.h"
#include "unit/sim/capture_rig.h"

namespace {

class AutorangeLevelTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = Channels[0];
        Channels[0].coupling = Coupling::Dc;
        Channels[0].scaleIndex = 7;  // 100 mV/div
        Channels[0].finePercent = 0;
        Channels[0].position = 0;
    }
    void TearDown() override { Channels[0] = saved_; }

private:
    ChannelSettings saved_;
};

TEST_F(AutorangeLevelTest, FollowsTheSignalAtThePresentScale) {
    const struct {
        ChannelExtremes extremes;
        int scale, position;
        int level;
    } cases[] = {
        {{40, 10}, 8, 0, 50},              // measured at 0.2 V/div: 80 and 20 codes now, the midpoint
        {{40, 10}, 7, 0, 32},              // a small span: at most 22 codes above its bottom
        {{50, 20}, 7, 10, 32},             // from 0 V, not from the position of the look
        {{OverRangeMark, -40}, 7, 0, -7},  // the top beyond the screen: 33 codes above the bottom
        {{60, UnderRangeMark}, 7, 0, 27},  // and the bottom: 33 codes below the top
        {{OverRangeMark, OverRangeMark}, 7, 0, 0},
    };
    for (const auto& c : cases) {
        Autoset_NoteRangedLevels(0, c.extremes, c.scale, c.position);
        EXPECT_EQ(Autoset_TriggerLevelFor(0), c.level) << c.extremes.max << " " << c.extremes.min << " " << c.scale;
    }
}

TEST_F(AutorangeLevelTest, UsesTheSetOfTheChannelsCoupling) {
    Autoset_NoteRangedLevels(0, {40, 10}, 8, 0);
    Channels[0].coupling = Coupling::Ac;
    Autoset_NoteRangedLevels(0, {OverRangeMark, -40}, 7, 0);
    EXPECT_EQ(Autoset_TriggerLevelFor(0), -7);
    Channels[0].coupling = Coupling::Dc;
    EXPECT_EQ(Autoset_TriggerLevelFor(0), 50) << "the DC set kept what it had";
}

// The step notes the levels of every channel that it looks at, whether it triggers or not, even in horizontal-only
// autoranging, where no scale moves.
TEST_F(AutorangeLevelTest, TheVerticalStepNotesTheLevelsOfItsLook) {
    const AutorangeAxes savedAxes = SystemSettings.autorangeSetting;
    const bool shown = Channels[0].display;
    Channels[0].display = 1;
    MeasFastLevels[0].top = OverRangeMark;
    MeasFastLevels[0].bottom = UnderRangeMark;

    SystemSettings.autorangeSetting = AutorangeAxes::Horizontal;
    Autoset_NoteRangedLevels(0, {40, 10}, 7, 0);
    EXPECT_FALSE(Autorange_VerticalStep(0));
    EXPECT_EQ(Channels[0].scaleIndex, 7);
    EXPECT_EQ(Autoset_TriggerLevelFor(0), 0) << "the levels of this look, beyond both edges";

    MeasFastLevels[0].top = OverRangeMark;
    MeasFastLevels[0].bottom = OverRangeMark;
    SystemSettings.autorangeSetting = savedAxes;
    Channels[0].display = shown;
}

// A step of the trigger's channel to another scale writes the rescaled level to the comparator, which takes it in the
// codes of the new scale, even when the level then needs no following.
class AutorangeStepTest : public testing::Test, public CaptureRig {
protected:
    AutorangeStepTest() { platform::InstallBoard(board); }
    void SetUp() override { Acq_BecomeServer(); }
    void TearDown() override {
        Channels = DefaultChannels;
        Trigger = {};
        Trig_RebuildDerived();
        MeasFastLevels[0].top = OverRangeMark;
        MeasFastLevels[0].bottom = OverRangeMark;
        AutorangeFresh[0] = 0;
    }
};

TEST_F(AutorangeStepTest, AScaleStepOfTheTriggersChannelWritesItsLevelAgain) {
    Trig_StoreLevel(TriggerSource::Ch1, LevelKind::Main, 26);
    Trig_WriteChannelLevels(0);
    const std::uint32_t before = read(fpga::TrigLevel[0]);
    // The top beyond the screen at 100 mV/div: one step less sensitive, where the level's 13 pixels are the 33 codes
    // above the bottom that it is to keep.
    MeasFastLevels[0].top = OverRangeMark;
    MeasFastLevels[0].bottom = -40;
    AutorangeFresh[0] = AutorangeFreshNeeded;
    Autorange_TrackVertical();
    ASSERT_EQ(Channels[0].scaleIndex, 8);
    ASSERT_EQ(Trigger.level[0], 13);
    const std::uint32_t after = read(fpga::TrigLevel[0]);
    EXPECT_NE(after, before);
    Trig_WriteChannelLevels(0);
    EXPECT_EQ(read(fpga::TrigLevel[0]), after) << "the comparator holds the level of the new scale";
}

}  // namespace

// A jump of any size is taken whole: a thousandfold one is not wrapped into a small change and smoothed. Only a
// small change is smoothed.
TEST(AutorangeTimebase, ALargeJumpIsTakenWholeAndASmallChangeIsSmoothed) {
    Acq_BecomeServer();  // nothing else serves the pass that a timebase step waits for
    const HorizontalSettings savedTimebase = MainTimebase;
    const AutorangeAxes savedAxes = SystemSettings.autorangeSetting;
    const float savedFrequency = TrigFrequency;
    SystemSettings.autorangeSetting = AutorangeAxes::Both;
    DisplayModeState = DisplayMode::Normal;
    for (const float hertz : {100.0f, 100'000.0f}) {
        TrigFrequency = hertz;
        Autorange_TrackTimebase();
    }
    EXPECT_EQ(MainTimebase.index, Autoset_TimebaseForFrequency(1.95, 100'000, true));
    // Five percent more moves a quarter of the way.
    TrigFrequency = 105'000;
    Autorange_TrackTimebase();
    EXPECT_EQ(MainTimebase.index, Autoset_TimebaseForFrequency(1.95, 101'250, true));
    MainTimebase = savedTimebase;
    SystemSettings.autorangeSetting = savedAxes;
    TrigFrequency = savedFrequency;
}
