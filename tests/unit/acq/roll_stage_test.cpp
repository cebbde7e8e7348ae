// The roll channel stage appends each fetch's samples to the channel's ring and says how much of a record it holds.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <numeric>
#include <vector>

#include "scope/acq/engine_state.h"
#include "scope/acq/sample_ops.h"
#include "scope/acq/stages.h"

namespace {

constexpr int Ring = 20;
constexpr int Factor = 3;                  // the interpolation factor that a filling record grows by
constexpr float SamplesPerPoint = 0.012f;  // a window of 12 samples
constexpr int WindowStart = Ring - 12;

// CH1 with a ring of 20 samples, as the fetch leaves the engine before the channel stages run.
class RollStage : public testing::Test {
protected:
    RollStage() {
        AcqMainTimebase.roll = 1;
        AcqRecordPoints = Ring;
        // The stage goes by the record it is handed, which the fetch takes from the applied ones.
        plan_.interpNum = Factor;
        plan_.ratio = SamplesPerPoint;
        AcqChannelWorkBuffers[0] = ring_;
        AcqMainStream.listChannels(AcqMainStream.channelMask() | 1u);
        AcqMainStream.data[0] = AcqDisplayRecords[0].raw = raw_;
        AcqRollCount = AcqRollNewCount = 0;
        AcqNewDisplayData = 0;
        AcqHeaderRefreshPending |= 1u;
    }
    ~RollStage() override {
        AcqMainTimebase = savedTimebase_;
        AcqRecordPoints = savedPoints_;
        AcqChannelWorkBuffers[0] = savedRing_;
        AcqMainStream = savedStream_;
        AcqDisplayRecords[0] = savedRecord_;
        AcqZoomDisplayRecords[0] = savedZoom_;
        AcqRollCount = savedCounts_[0];
        AcqRollNewCount = savedCounts_[1];
        AcqNewDisplayData = savedMasks_[0];
        AcqHeaderRefreshPending = savedMasks_[1];
        AcqHeaderRefreshed = savedMasks_[2];
    }

    // What the roll fetch does around the stage: it says how many samples are new, and counts them in round the ring
    // once the stage has placed them.
    void fetch(int samples) {
        std::iota(raw_.begin(), raw_.begin() + samples, static_cast<std::uint8_t>(next_));
        next_ += samples;
        AcqRollNewCount = samples;
        EXPECT_TRUE(Acq_RollChannelStage(0, plan_));
        AcqRollCount = (AcqRollCount + samples) % Ring;
    }

    static Code Widened(std::uint8_t sample) {
        Code code{};
        Acq_WidenSamples(std::span(&code, 1), std::span(&sample, 1));
        return code;
    }

    std::vector<Code> ring_ = std::vector<Code>(Ring, Code{});
    std::vector<std::uint8_t> raw_ = std::vector<std::uint8_t>(Ring, 0);
    int next_ = 1;
    HorizontalRecord plan_;

private:
    const decltype(AcqMainTimebase) savedTimebase_ = AcqMainTimebase;
    const int savedPoints_ = AcqRecordPoints;
    const std::span<Code> savedRing_ = AcqChannelWorkBuffers[0];
    const ReadoutBuffer savedStream_ = AcqMainStream;
    const DisplayRecord savedRecord_ = AcqDisplayRecords[0];
    const DisplayRecord savedZoom_ = AcqZoomDisplayRecords[0];
    const int savedCounts_[2] = {AcqRollCount, AcqRollNewCount};
    const unsigned savedMasks_[3] = {AcqNewDisplayData, AcqHeaderRefreshPending, AcqHeaderRefreshed};
};

// A fetch that runs over the ring's end writes its last three places and goes on at the start with the other seven.
TEST_F(RollStage, SamplesPastTheRingsEndGoOnAtItsStart) {
    fetch(Ring - 3);
    std::ranges::fill(ring_, Code{});
    fetch(10);
    for (int place = 0; place < Ring; ++place) {
        const int sample = place >= Ring - 3 ? place + 1 : place < 7 ? Ring + 1 + place : 0;
        EXPECT_EQ(ring_[place], sample ? Widened(static_cast<std::uint8_t>(sample)) : Code{}) << "place " << place;
    }
}

// A filling record grows by whole steps of the interpolation factor; it is whole and new each time the ring reaches
// its end, and stays whole, but not new, while the ring goes on round.
TEST_F(RollStage, TheRecordIsNewEachTimeTheRingReachesItsEnd) {
    struct Step {
        int samples;
        int length;
        bool isNew;
    } const steps[]{
        {7, 6, false},     // 7 held, cut to a multiple of 3
        {8, 15, false},    // 15 held
        {8, Ring, true},   // past the end: full
        {5, Ring, false},  // round the ring again
        {12, Ring, true},  // up to its end
        {1, Ring, false},
    };
    for (const Step& step : steps) {
        AcqNewDisplayData = 0;
        AcqDisplayRecords[0].centredStart = -1;
        fetch(step.samples);
        const DisplayRecord& record = AcqDisplayRecords[0];
        const bool full = step.length == Ring;
        SCOPED_TRACE(testing::Message() << step.samples << " new, " << AcqRollCount << " in the ring");
        EXPECT_EQ(record.recordLength, step.length);
        EXPECT_EQ(AcqZoomDisplayRecords[0].recordLength, step.length);
        EXPECT_EQ(AcqNewDisplayData, step.isNew ? StageBitsOf(1u) : 0u);
        EXPECT_EQ(record.flags.test(RecordFlag::HoldsData), full);
        // The window at the newest end is noted whenever the record's length is.
        EXPECT_EQ(record.centredStart, !full || step.isNew ? WindowStart : -1);
    }
}

// A record of a sample or more a point grows sample by sample, whatever fraction the plan kept from an interpolating
// timebase before.
TEST_F(RollStage, ARecordWithASampleForEveryPointGrowsByEachSample) {
    plan_.ratio = 2;
    plan_.intRatio = 2;
    fetch(7);
    EXPECT_EQ(AcqDisplayRecords[0].recordLength, 7);
}

// After a change of settings both headers describe a roll record of the settings in force: the newest samples at the
// end, placed by no trigger position whatever the timebase's, one point a sample, and empty until the ring fills, so
// that a saved roll record does not claim a full screen.
// The update count never wraps to an empty record.
TEST_F(RollStage, ARefreshedHeaderDescribesARollRecord) {
    const ChannelSettings savedChannel = AcqChannelState[0];
    AcqMainTimebase.position = 250;
    AcqMainTimebase.index = 20;
    AcqChannelState[0].scaleIndex = 7;
    AcqDisplayRecords[0].flags = RecordFlag::HoldsData;
    AcqDisplayRecords[0].updateCount = std::numeric_limits<int>::max();
    AcqHeaderRefreshed = 0;
    fetch(7);
    // The main record has no position, the zoom record the main timebase's.
    EXPECT_EQ(AcqDisplayRecords[0].horizontalPosition, 0);
    EXPECT_EQ(AcqZoomDisplayRecords[0].horizontalPosition, 250);
    for (const DisplayRecord* header : {&AcqDisplayRecords[0], &AcqZoomDisplayRecords[0]}) {
        EXPECT_EQ(header->layoutCode, AcqLayout::Roll);
        EXPECT_EQ(header->timebaseIndex, 20);
        EXPECT_EQ(header->scaleIndex, 7);
        EXPECT_EQ(header->interpolationClass, RealTimeClass);
        EXPECT_EQ(header->flags, RecordFlag::OfCh1 | RecordFlag::Untriggered);
        EXPECT_EQ(header->recordLength, 6);
        EXPECT_EQ(header->centredStart, WindowStart);
    }
    EXPECT_EQ(AcqDisplayRecords[0].updateCount, 1);
    EXPECT_EQ(AcqHeaderRefreshed, 1u);

    AcqDisplayRecords[0].updateCount = std::numeric_limits<int>::max();
    fetch(1);
    EXPECT_EQ(AcqDisplayRecords[0].updateCount, 1);
    AcqChannelState[0] = savedChannel;
}

}  // namespace
