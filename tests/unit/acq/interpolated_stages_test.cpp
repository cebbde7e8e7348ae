// The stages that fill a window by interpolation where the record has fewer samples than the window has points.
#include <gtest/gtest.h>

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
        AcqDisplayRecords[0].samples = samples;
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
        AcqTriggerRefinement = {};
    }

    // A new record: a rising edge through the level between two samples of the middle, or a flat line.
    const DisplayRecord& acquire(bool crossing) {
        for (int i = 0; i < Length; ++i)
            bytes[i] = static_cast<std::uint8_t>(crossing ? CentreCode + 4 * (i - Length / 2) + 1 : CentreCode + 50);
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
    std::vector<std::uint8_t> bytes = std::vector<std::uint8_t>(SampleCapacity);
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

}  // namespace
