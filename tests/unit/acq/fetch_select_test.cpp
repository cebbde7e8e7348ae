// Which channels a re-armed capture fetches, on the simulated board.
#include <gtest/gtest.h>

#include <utility>

#include "scope/acq/applied.h"
#include "scope/acq/engine_state.h"
#include "scope/acq/held_run.h"
#include "scope/acq/pass_steps.h"
#include "scope/acq/segmented_state.h"
#include "scope/hw/streams.h"
#include "sim/operating_system.h"
#include "unit/sim/capture_rig.h"
#include "unit/temporary_root.h"

namespace {

class FetchSelect : public testing::Test, public CaptureRig {
protected:
    FetchSelect() {
        platform::InstallBoard(board);
        for (int channel = 0; channel < MaxChannels; ++channel) AcqChannelState[channel].display = channel % 2 == 1;
        AcqIndependentMask = AllChannelsMask;  // every channel running
    }
    ~FetchSelect() override {
        AcqIndependentMask = AcqRunning;
        AcqChannelState = DefaultChannels;
        AcqLayoutCode = AcqLayout::Normal;
        AcqHoldFlags.clear();
        AcqFetchSelect = 0;
        AcqChannelCursor = 0;
        AcqHeaderRefreshPending = 0;
    }

    unsigned inhibited() { return read(fpga::ChannelInhibit) & AllChannelsMask; }
};

// New settings leave the turn where it is: the channel whose turn it was, or a script's own channel, takes the next
// record; a cursor on a channel that is off moves on to the next one that is on.
TEST_F(FetchSelect, TakingTurnsGoesOnWithTheChannelWhoseTurnItIs) {
    AcqLayoutCode = AcqLayout::Alternate;
    const struct { int cursor, taken; } cases[] = {{3, 3}, {1, 1}, {0, 1}, {2, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cursor);
        AcqChannelCursor = c.cursor;
        Acq_SelectFetchChannels();
        EXPECT_EQ(AcqChannelCursor, c.taken);
        EXPECT_EQ(AcqFetchSelect, FetchBit(c.taken));
        EXPECT_EQ(inhibited(), AllChannelsMask & ~ChannelBit(c.taken));
    }
}

// Each row of the turn order names the channels still to take, from the lowest up; its last entry ends the round.
TEST(TurnOrder, ARowTakesItsChannelsInTurnAndEndsTheRoundOnTheLast) {
    const struct {
        unsigned running;
        TurnRow row;
    } cases[] = {
        {0b0001, {0, 0, 0, 0}}, {0b1010, {1, 3, 3, 3}}, {0b0111, {0, 1, 2, 2}},
        {0b1100, {2, 3, 3, 3}}, {0b1111, {0, 1, 2, 3}},
    };
    for (const auto& c : cases) EXPECT_EQ(TurnOrderTable[c.running], c.row) << c.running;

    const TurnRow& row = TurnOrderTable[0b1010];
    EXPECT_EQ(NextInTurn(row, 0), 1);
    EXPECT_EQ(NextInTurn(row, 2), 3);
    EXPECT_EQ(NextInTurn(row, 4), 1) << "after the last channel the round starts again";
}

TEST_F(FetchSelect, TheTurnPassesOverTheChannelsThatAreOffOrDone) {
    AcqLayoutCode = AcqLayout::Alternate;
    for (int channel = 0; channel < MaxChannels; ++channel) AcqChannelState[channel].display = true;
    AcqIndependentMask = AllChannelsMask & ~ChannelBit(1);  // CH2 has stopped
    AcqRearmWord = true;
    AcqChannelCursor = 1;
    Acq_StartChannelTurn();
    EXPECT_FALSE(AcqRearmWord) << "the turn re-arms the capture";
    EXPECT_EQ(AcqTurnOrder, &TurnOrderTable[0b1101]);
    EXPECT_EQ(AcqChannelCursor, 2) << "CH2's turn goes to the next channel";
    ASSERT_TRUE(Acq_StepFetchChannel());
    EXPECT_EQ(AcqChannelCursor, 3);
    ASSERT_TRUE(Acq_StepFetchChannel());
    EXPECT_EQ(AcqChannelCursor, 0) << "round again from CH1";
    EXPECT_EQ(AcqFetchSelect, FetchBit(0));
}

// The step moves the cursor on from where it stands: two channels take turns back and forth, and the channels that
// are off or done are passed over.
TEST_F(FetchSelect, TheStepMovesTheCursorToTheNextChannelStillToBeTaken) {
    AcqLayoutCode = AcqLayout::Alternate;
    const struct {
        unsigned on, running;
        int from, to;
    } cases[] = {
        {0b0011, 0b1111, 0, 1}, {0b0011, 0b1111, 1, 0}, {0b1111, 0b1011, 1, 3},
        {0b1111, 0b0101, 2, 0}, {0b1010, 0b1111, 3, 1}, {0b1111, 0b0100, 2, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.on << " " << c.running << " from " << c.from);
        for (int channel = 0; channel < MaxChannels; ++channel)
            AcqChannelState[channel].display = HasChannel(c.on, channel);
        AcqIndependentMask = c.running;
        AcqChannelCursor = c.from;
        ASSERT_TRUE(Acq_StepFetchChannel());
        EXPECT_EQ(AcqChannelCursor, c.to);
        EXPECT_EQ(AcqFetchSelect, FetchBit(c.to));
    }
    AcqIndependentMask = 0;
    EXPECT_FALSE(Acq_StepFetchChannel()) << "every channel done";
    EXPECT_EQ(AcqFetchSelect, 0u);
}

TEST_F(FetchSelect, NothingIsFetchedWhenEveryTurnIsDone) {
    AcqLayoutCode = AcqLayout::Alternate;
    AcqIndependentMask = ChannelBit(0) | ChannelBit(2);  // CH2 and CH4 have stopped
    AcqFetchSelect = FetchWholeRecord;
    Acq_SelectFetchChannels();
    EXPECT_EQ(AcqFetchSelect, 0u);
}

// New settings hold from each channel's next turn: a re-arm drops the records of the channels still taking turns. A
// channel that has stopped keeps its record, and so does one that is off. Taken together, the next capture replaces
// every record at once, and nothing is dropped.
TEST_F(FetchSelect, ARearmDropsTheRecordsThatTheTurnsTakeAgain) {
    Hw_CreateStreamObjects();
    const struct {
        AcqLayout layout;
        unsigned dropped;
    } cases[]{{AcqLayout::Alternate, ChannelBit(1)}, {AcqLayout::Normal, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.layout));
        AcqLayoutCode = c.layout;
        AcqIndependentMask = c.layout == AcqLayout::Alternate ? ChannelBit(1) : AcqRunning;  // CH4 has stopped
        for (DisplayRecord& record : AcqDisplayRecords) {
            record.updateCount = 7;
            record.flags.raise(RecordFlag::HoldsData);
        }
        AcqHeaderRefreshPending = 0;
        Acq_RearmStep(false);
        for (int channel = 0; channel < MaxChannels; ++channel) {
            const bool dropped = HasChannel(c.dropped, channel);
            EXPECT_EQ(AcqDisplayRecords[channel].hasData(), !dropped) << channel;
            EXPECT_EQ(AcqDisplayRecords[channel].flags.test(RecordFlag::HoldsData), !dropped) << channel;
        }
        EXPECT_EQ(AcqHeaderRefreshPending, c.dropped);
    }
    for (DisplayRecord& record : AcqDisplayRecords) {
        record.updateCount = 0;
        record.flags.clear();
    }
}

// New settings that reach a stopped run only halt the capture: nothing is armed and the stored segments stay as they
// are, but the record takes the planned readout length, as a running one does.
TEST_F(FetchSelect, AStoppedRearmTakesThePlannedPointsAndArmsNothing) {
    TemporaryRoot root;
    sim::OperatingSystem system{board};  // the clock that dates the first segment of a running capture
    Hw_CreateStreamObjects();
    const int savedPoints = AcqRecordPoints;
    const int savedPlanned = std::exchange(AcqCtrlImages.plannedPoints, 2000);
    for (const bool running : {false, true}) {
        SCOPED_TRACE(running);
        AcqIndependentMask = running ? AcqRunning : 0;
        AcqRecordPoints = 1000;
        AcqSegmentResult = SegmentResult::None;
        AcqSegState.viewFlag = true;
        Acq_RearmStep(false);
        EXPECT_EQ(AcqRecordPoints, 2000);
        EXPECT_EQ(AcqFetchSelect != 0, running);
        EXPECT_EQ(AcqSegmentResult == SegmentResult::SwitchedOnWhileStopped, running);
    }
    AcqSegState.viewFlag = false;
    AcqSegmentResult = SegmentResult::None;
    AcqCtrlImages.plannedPoints = savedPlanned;
    AcqRecordPoints = savedPoints;
}

// A re-arm with stored segments on view starts the ring again from its first segment, and says so in the segment
// result; without segments on view it leaves the result alone.
TEST_F(FetchSelect, ARearmStartsTheSegmentRingAgainWhileSegmentsAreOnView) {
    TemporaryRoot root;
    sim::OperatingSystem system{board};  // the clock that dates the first segment
    Hw_CreateStreamObjects();
    for (const bool onView : {true, false}) {
        SCOPED_TRACE(onView);
        AcqSegState.viewFlag = onView;
        AcqSegState.shownSegment = 5;
        AcqSegState.flags.raise(SegmentFlag::TimeStampsValid);
        AcqSegmentResult = SegmentResult::None;
        Acq_RearmStep(false);
        EXPECT_EQ(AcqSegmentResult, onView ? SegmentResult::SwitchedOnWhileStopped : SegmentResult::None);
        EXPECT_EQ(AcqSegState.shownSegment, onView ? 0u : 5u);
        EXPECT_EQ(AcqSegState.flags.test(SegmentFlag::TimeStampsValid), !onView);
    }
    AcqSegState.viewFlag = false;
    AcqSegState.shownSegment = 0;
    AcqSegState.flags.clear();
    AcqSegmentResult = SegmentResult::None;
}

// Channels taking turns start each turn after a re-arm at the last place of the ring: the segments that the old turns
// left are no longer selected. Other layouts leave the selection to the board while the ring holds a segment.
TEST_F(FetchSelect, ARearmOfTheTurnsForgetsTheSegmentsTheyLeft) {
    Hw_CreateStreamObjects();
    const int blocks = std::exchange(AcqCtrlImages.appliedBlocks, 2);
    constexpr std::uint32_t BoardsOwn = 6;  // where the board's last capture left the selection
    for (const AcqLayout layout : {AcqLayout::Alternate, AcqLayout::Normal}) {
        SCOPED_TRACE(static_cast<int>(layout));
        AcqLayoutCode = layout;
        const StreamObject& stream = Hw_GetStreamObject(AcqCtrlImages.appliedColumn);
        Hw_SetStreamSegmentRange(stream.column, 0, 1);
        ASSERT_GT(stream.capacity(), 1);
        write(fpga::SegmentSelect, BoardsOwn);
        Acq_RearmStep(false);
        const auto lastPlace = static_cast<std::uint32_t>((stream.capacity() - 1) * 2);
        EXPECT_EQ(read(fpga::SegmentSelect), layout == AcqLayout::Alternate ? lastPlace : BoardsOwn);
    }
    AcqCtrlImages.appliedBlocks = blocks;
}

TEST_F(FetchSelect, TogetherEveryChannelIsFetched) {
    AcqChannelCursor = 3;
    Acq_SelectFetchChannels();
    EXPECT_EQ(AcqFetchSelect, 0x10u) << "one capture brings all four channels";
    EXPECT_TRUE(AcqGeometryPending);
    EXPECT_EQ(AcqChannelCursor, 3);  // no turn to move

    // A capture started on its own, as calibration starts one, asks for the records of all four channels.
    AcqFetchSelect = 0;
    AcqGeometryPending = false;
    Acq_StartCapture();
    EXPECT_EQ(AcqFetchSelect, 0xF0u);
    EXPECT_TRUE(AcqGeometryPending);
}

}  // namespace
