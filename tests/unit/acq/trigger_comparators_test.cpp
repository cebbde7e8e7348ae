// The level and direction at which the interpolating stages look for the trigger point in each channel's samples.
#include <gtest/gtest.h>

#include "scope/acq/engine_state.h"
#include "scope/acq/pass_steps.h"
#include "scope/hw/trigger_point.h"

namespace {

constexpr int Untouched = -77;

class TriggerComparators : public testing::Test {
protected:
    void SetUp() override {
        AcqCtrlImages.triggerCode.fill(Untouched);
        AcqCtrlImages.triggerDirection.fill(Untouched);
        AcqCtrlImages.channelEnable = 0b0111;
        for (int channel = 0; channel < MaxChannels; ++channel) {
            AcqChannelState[channel].position = 10 * channel;
            AcqChannelState[channel].invert = channel == 0;
            Trigger.level[channel] = channel + 1;
        }
        Trigger.type = TriggerType::Edge;
        Trigger.slope = Slope::Falling;
        AcqLayoutCode = AcqLayout::Normal;
    }
    void TearDown() override {
        AcqChannelState = savedChannels;
        Trigger = savedTrigger;
        AcqTriggerSource = savedSource;
        AcqLayoutCode = savedLayout;
        AcqCtrlImages.triggerCode = savedImages.triggerCode;
        AcqCtrlImages.triggerDirection = savedImages.triggerDirection;
        AcqCtrlImages.channelEnable = savedImages.channelEnable;
        AcqTriggerRefinement = {};
    }

    const decltype(AcqChannelState) savedChannels = AcqChannelState;
    const TriggerSettings savedTrigger = Trigger;
    const TriggerSource savedSource = AcqTriggerSource;
    const AcqLayout savedLayout = AcqLayoutCode;
    struct Images {
        std::array<int, MaxChannels> triggerCode, triggerDirection;
        unsigned channelEnable;
    };
    const Images savedImages{AcqCtrlImages.triggerCode, AcqCtrlImages.triggerDirection, AcqCtrlImages.channelEnable};
};

// All channels are taken at one trigger: every channel is searched at the source's level, each in the direction that
// its inversion gives the source's slope.
TEST_F(TriggerComparators, EveryChannelTakesTheLevelOfTheTriggerSource) {
    AcqTriggerSource = TriggerSource::Ch2;
    Acq_ApplyTriggerComparators();
    const int ch2Code = 128 + 10 + 2;
    EXPECT_EQ(AcqCtrlImages.triggerCode, (std::array{ch2Code, ch2Code, ch2Code, ch2Code}));
    EXPECT_EQ(AcqCtrlImages.triggerDirection, (std::array{1, -1, -1, -1}));
    EXPECT_FALSE(AcqTriggerRefinement.state.test(TriggerPointState::SkipSearch));
}

// Each channel triggers its own turn, at its own level.
TEST_F(TriggerComparators, TakingTurnsEachChannelKeepsItsOwnLevel) {
    AcqLayoutCode = AcqLayout::Alternate;
    AcqTriggerSource = TriggerSource::Ext;
    Acq_ApplyTriggerComparators();
    EXPECT_EQ(AcqCtrlImages.triggerCode, (std::array{128 + 1, 128 + 12, 128 + 23, 128 + 34}));
    EXPECT_FALSE(AcqTriggerRefinement.state.test(TriggerPointState::SkipSearch));
}

// EXT, or a channel that is not acquired, has no samples to search: the images stay and the search is skipped.
TEST_F(TriggerComparators, ASourceWithoutSamplesLeavesTheImagesAndSkipsTheSearch) {
    for (const TriggerSource source : {TriggerSource::Ext, TriggerSource::Ch4}) {
        AcqTriggerRefinement = {};
        AcqTriggerSource = source;
        Acq_ApplyTriggerComparators();
        EXPECT_EQ(AcqCtrlImages.triggerCode, (std::array{Untouched, Untouched, Untouched, Untouched}));
        EXPECT_EQ(AcqCtrlImages.triggerDirection, (std::array{Untouched, Untouched, Untouched, Untouched}));
        EXPECT_TRUE(AcqTriggerRefinement.state.test(TriggerPointState::SkipSearch)) << static_cast<int>(source);
    }
}

// Slope bytes 0, 1, 2 are rising, falling and either; a type without a slope searches rising edges.
TEST_F(TriggerComparators, TheSlopeByteOfTheTypeGivesTheDirection) {
    struct Case {
        TriggerType type;
        int slopeByte;
        int direction;
    };
    AcqTriggerSource = TriggerSource::Ch2;
    Trigger.pulsePolarity = Polarity::Negative;
    Trigger.runtPolarity = Polarity::Either;
    Trigger.videoPolarity = Polarity::Negative;
    for (const Case c : {Case{TriggerType::PulseWidth, 1, -1}, Case{TriggerType::Runt, 2, 0},
                         Case{TriggerType::Video, 1, -1}, Case{TriggerType::Logic, 0, 1}}) {
        Trigger.type = c.type;
        EXPECT_EQ(Acq_TriggerSlopeSetting(Trigger), c.slopeByte) << static_cast<int>(c.type);
        Acq_ApplyTriggerComparators();
        EXPECT_EQ(AcqCtrlImages.triggerDirection[1], c.direction) << static_cast<int>(c.type);
        EXPECT_EQ(AcqCtrlImages.triggerDirection[0], -c.direction) << "inverted";
    }
    // A byte beyond the three leaves the directions as they were.
    Trigger.type = TriggerType::Edge;
    Trigger.slope = static_cast<Slope>(3);
    AcqCtrlImages.triggerDirection.fill(Untouched);
    Acq_ApplyTriggerComparators();
    EXPECT_EQ(AcqCtrlImages.triggerDirection, (std::array{Untouched, Untouched, Untouched, Untouched}));
}

// The image table's kinds: the comparator codes of the four channels are held to the converter's range, their slope
// signs are taken as given, and a kind outside the table changes nothing.
TEST_F(TriggerComparators, CodeImagesAreLimitedAndSlopeImagesAreNot) {
    Hw_SetChannelLevelImage(CodeImageOf(0), -5);
    Hw_SetChannelLevelImage(TriggerCodeImage::Ch4Code, 300);
    Hw_SetChannelLevelImage(SlopeImageOf(1), -1);
    Hw_SetChannelLevelImage(TriggerCodeImage::Ch4Slope, 7);
    Hw_SetChannelLevelImage(static_cast<TriggerCodeImage>(1), 9);
    Hw_SetChannelLevelImage(static_cast<TriggerCodeImage>(10), 9);
    EXPECT_EQ(AcqCtrlImages.triggerCode, (std::array{0, Untouched, Untouched, 255}));
    EXPECT_EQ(AcqCtrlImages.triggerDirection, (std::array{Untouched, -1, Untouched, 7}));
}

}  // namespace
