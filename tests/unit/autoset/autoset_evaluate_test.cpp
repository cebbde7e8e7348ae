// What one look of the channel search makes of a channel's extremes, with and without the vertical adjustment.
#include <gtest/gtest.h>

#include "scope/autoset/autoset.h"
#include "scope/autoset/autoset_state.h"
#include "scope/measure/fast_levels.h"
#include "scope/vertical/channel_settings.h"

namespace {

// CH1 at 100 mV/div, the most sensitive scale that the search tries, so that a small signal asks for no other scale.
class AutosetEvaluateTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedChannel_ = Channels[0];
        savedOptions_ = AutosetOptions;
        savedMinScale_ = AutosetState.minSearchScale;
        Channels[0].scaleIndex = 7;
        Channels[0].finePercent = 0;
        Channels[0].position = 0;
        AutosetState.minSearchScale = 7;
    }
    void TearDown() override {
        Channels[0] = savedChannel_;
        AutosetOptions = savedOptions_;
        AutosetState.minSearchScale = savedMinScale_;
        MeasFastLevels[0].top = OverRangeMark;
        MeasFastLevels[0].bottom = OverRangeMark;
    }

    static void Show(int top, int bottom) {
        MeasFastLevels[0].top = top;
        MeasFastLevels[0].bottom = bottom;
    }

private:
    ChannelSettings savedChannel_;
    Flags<AutosetOption> savedOptions_;
    int savedMinScale_ = 0;
};

using Evaluation = VerdictWord (*)(int ch);

// Only the vertical adjustment judges a channel: without it a look changes nothing and says the signal fits, small,
// clipped or absent as it may be; the levels it saw still count, for the trigger level that follows.
TEST_F(AutosetEvaluateTest, WithoutTheVerticalAdjustmentALookJudgesNothing) {
    const struct {
        const char* name;
        Evaluation evaluate;
        Coupling coupling;
    } looks[] = {{"AC", Autoset_EvaluateAc, Coupling::Ac}, {"DC", Autoset_EvaluateDc, Coupling::Dc}};
    const struct {
        int top, bottom;
    } signals[] = {{10, -10}, {OverRangeMark, UnderRangeMark}, {OverRangeMark, -40}, {0, 0}};
    for (const auto& look : looks) {
        Channels[0].coupling = look.coupling;
        for (const auto& signal : signals) {
            Show(signal.top, signal.bottom);
            AutosetOptions = AutosetOption::Horizontal;
            EXPECT_EQ(look.evaluate(0), NotJudged) << look.name << " " << signal.top << " " << signal.bottom;
            EXPECT_EQ(Channels[0].scaleIndex, 7) << look.name;
            EXPECT_EQ(Channels[0].position, 0) << look.name;
        }
        // The last look's levels, both on the screen centre, stand for the trigger level.
        EXPECT_EQ(Autoset_TriggerLevelFor(0), 0) << look.name;

        Show(10, -10);
        AutosetOptions = AutosetOption::Vertical | AutosetOption::Horizontal;
        EXPECT_EQ(Autoset_JudgementOf(look.evaluate(0)), LevelJudgement::Narrow) << look.name;
    }
}

}  // namespace
