// The stages that fill a window by interpolation where the record has fewer samples than the window has points.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "scope/acq/applied.h"
#include "scope/acq/engine_state.h"
#include "scope/acq/stages.h"
#include "scope/hw/readout.h"
#include "scope/hw/trigger_point.h"

namespace {

// Ten display points a sample, so that the window's 1000 points cover 100 samples of a 200-sample record.
class InterpolatedStage : public testing::Test {
protected:
    static constexpr int Length = 200, PointsPerSample = 10;

    InterpolatedStage() {
        AcqRecordPoints = Length;
        AcqMemoryLength = Length;
        AcqCtrlImages.triggerCode[0] = CentreCode;
        AcqCtrlImages.triggerDirection[0] = 1;
        AcqMainStream.data[0] = bytes;
        AcqMainStream.length = Length;
        AcqMainStream.listChannels(0x1);
        AcqDisplayRecords[0].samples = samples;
        AcqDisplayRecords[0].raw = raw;
        AcqSourceHorizontal[0] = {.interpNum = PointsPerSample, .interpDen = 1, .trigWindowA = -Length / 2};
    }
    ~InterpolatedStage() override {
        AcqRecordPoints = savedPoints;
        AcqMemoryLength = savedDepth;
        AcqCtrlImages.triggerCode = savedCodes;
        AcqCtrlImages.triggerDirection = savedDirections;
        AcqMainStream = savedStream;
        AcqDisplayRecords[0] = savedRecord;
        AcqSourceHorizontal[0] = savedPlan;
        AcqChannelState[0] = savedChannel;
        AcqTriggerRefinement = {};
    }

    // A new record: a rising edge through the level between two samples of the middle, or a flat line.
    const DisplayRecord& acquire(bool crossing) {
        for (int i = 0; i < Length; ++i)
            bytes[i] = static_cast<std::uint8_t>(crossing ? CentreCode + 4 * (i - Length / 2) + 1 : FlatCode);
        AcqTriggerRefinement = {.state = TriggerPointState::Enabled | TriggerPointState::NewFitWanted};
        EXPECT_TRUE(Acq_InterpolateChannel(0, AcqSourceHorizontal[0]));
        return AcqDisplayRecords[0];
    }

    const int savedPoints = AcqRecordPoints, savedDepth = AcqMemoryLength;
    const std::array<int, MaxChannels> savedCodes = AcqCtrlImages.triggerCode;
    const std::array<int, MaxChannels> savedDirections = AcqCtrlImages.triggerDirection;
    const ReadoutBuffer savedStream = AcqMainStream;
    const DisplayRecord savedRecord = AcqDisplayRecords[0];
    const HorizontalRecord savedPlan = AcqSourceHorizontal[0];
    const ChannelSettings savedChannel = AcqChannelState[0];
    static constexpr int FlatCode = CentreCode + 50;
    std::vector<std::uint8_t> bytes = std::vector<std::uint8_t>(SampleCapacity);
    std::vector<std::uint8_t> raw = std::vector<std::uint8_t>(SampleCapacity);
    std::vector<Code> samples = std::vector<Code>(SampleCapacity);
};

// The crossing's fraction is kept for the next record in which the search finds none, so that a trace that loses its
// edge for one record is placed as the one before it and does not jump by part of a sample.
TEST_F(InterpolatedStage, ARecordWithoutACrossingIsPlacedWithTheLastFoundFraction) {
    const int found = acquire(true).triggerFraction;
    ASSERT_GT(found, 0);
    ASSERT_LT(found, 4096);
    EXPECT_EQ(acquire(false).triggerFraction, found);
    EXPECT_EQ(acquire(true).triggerFraction, found);
}

// The stage keeps the channel's bytes in the record's raw buffer and works on them widened. A window that reaches past
// the end of the record shows the channel's zero level there, as a converter code.
TEST_F(InterpolatedStage, TheReadoutIsKeptAndAWindowPastTheRecordShowsTheZeroLevel) {
    constexpr struct {
        int position, zeroLevel;
    } Cases[]{{0, CentreCode}, {-60, CentreCode - 60}, {90, CentreCode + 90}, {200, MaxCode}, {-200, 0}};
    // The window's middle 60 samples after the record's: its last 10 samples' worth of points lie past the end.
    AcqSourceHorizontal[0].readOffset = 60 * PointsPerSample;
    for (const auto& c : Cases) {
        AcqChannelState[0].position = c.position;
        const DisplayRecord& record = acquire(false);
        EXPECT_TRUE(std::equal(bytes.begin(), bytes.begin() + Length, raw.begin())) << c.position;
        EXPECT_EQ(record.samples[Length - 1], FlatCode) << c.position;
        EXPECT_EQ(record.points[0], FlatCode) << c.position;
        EXPECT_EQ(record.points[WindowPoints - 1], c.zeroLevel) << c.position;
    }
}

}  // namespace
