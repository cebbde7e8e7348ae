// The zoom window's stage, which averages the zoom record where the main window's stage averages the main one.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "scope/acq/engine_state.h"
#include "scope/acq/segmented_state.h"
#include "scope/acq/stages.h"
#include "scope/hw/readout.h"

namespace {

class ZoomStage : public testing::Test {
protected:
    static constexpr int Channel = 1, Length = 4;

    ZoomStage() {
        AcqRecordPoints = Length;
        AcqZoomStream.data[Channel] = bytes;
        AcqZoomStream.length = Length;
        AcqZoomDisplayRecords[Channel].source = TraceSource::Ref1;  // no widening owed to the main readout
        AcqZoomDisplayRecords[Channel].samples = samples;
        AcqRecordAccumulators[Channel] = accumulator;
        AcqChannelAcqSettings[Channel].averageIndex = 2;
        AcqAverageStarted = 0;
    }
    ~ZoomStage() override {
        AcqRecordPoints = savedPoints;
        AcqZoomStream = savedStream;
        AcqZoomDisplayRecords[Channel] = savedRecord;
        AcqRecordAccumulators[Channel] = savedAccumulator;
        AcqChannelAcqSettings = savedSettings;
        AcqAverageStarted = savedStarted;
        AcqSegState.viewFlag = savedView;
    }

    // The zoom record after the stage has taken a record of `first` samples and then one of `second` samples.
    std::vector<Code> AfterTwoRecords(ChannelStage stage, std::uint8_t first, std::uint8_t second) {
        bytes.fill(first);
        stage(Channel, AcqSourceHorizontal[Channel]);
        bytes.fill(second);
        stage(Channel, AcqSourceHorizontal[Channel]);
        return {samples.begin(), samples.end()};
    }

    std::array<std::uint8_t, Length> bytes{};
    std::array<Code, Length> samples{};
    std::array<std::uint16_t, 2 * Length> accumulator{};

private:
    const int savedPoints = AcqRecordPoints;
    const ReadoutBuffer savedStream = AcqZoomStream;
    const DisplayRecord savedRecord = AcqZoomDisplayRecords[Channel];
    const std::span<std::uint16_t> savedAccumulator = AcqRecordAccumulators[Channel];
    const decltype(AcqChannelAcqSettings) savedSettings = AcqChannelAcqSettings;
    const unsigned savedStarted = AcqAverageStarted;
    const bool savedView = AcqSegState.viewFlag;
};

}  // namespace

// Outside the average type, and on a stored segment, the averaged stage shows the last record as the plain stage does;
// in the average type the record of a live capture is averaged with the one before it.
TEST_F(ZoomStage, TheAveragedStageAveragesOnlyALiveRecordOfTheAverageType) {
    const std::vector<Code> plain = AfterTwoRecords(Acq_ZoomChannelStage, 40, 200);
    const struct {
        const char* name;
        AcquireMode mode;
        bool storedSegment;
        bool averages;
    } cases[]{
        {"sample", AcquireMode::Sample, false, false},
        {"peak detect", AcquireMode::PeakDetect, false, false},
        {"average", AcquireMode::Average, false, true},
        {"average of a stored segment", AcquireMode::Average, true, false},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        AcqChannelAcqSettings[0].mode = test.mode;
        AcqSegState.viewFlag = test.storedSegment;
        AcqAverageStarted = 0;
        const std::vector<Code> shown = AfterTwoRecords(Acq_ZoomChannelStageAveraged, 40, 200);
        if (test.averages) {
            EXPECT_LT(shown[0], plain[0]);
        } else {
            EXPECT_EQ(shown, plain);
        }
    }
}
