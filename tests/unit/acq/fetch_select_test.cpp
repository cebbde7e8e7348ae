// Which channels a re-armed capture fetches, on the simulated board.
#include <gtest/gtest.h>

#include "scope/acq/applied.h"
#include "scope/acq/engine_state.h"
#include "scope/acq/held_run.h"
#include "scope/acq/pass_steps.h"
#include "unit/sim/capture_rig.h"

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
    }

    unsigned inhibited() { return read(fpga::ChannelInhibit) & AllChannelsMask; }
};

TEST_F(FetchSelect, TakingTurnsStartsAgainAtTheFirstChannelThatIsOn) {
    AcqLayoutCode = AcqLayout::Alternate;
    AcqChannelCursor = 3;  // where the last turn had got to
    Acq_SelectFetchChannels(false);
    EXPECT_EQ(AcqFetchSelect, 0x20u) << "CH2's record alone";
    EXPECT_EQ(AcqChannelCursor, 1);
    EXPECT_EQ(inhibited(), AllChannelsMask & ~ChannelBit(1));

    // A script's single acquisition stays with its channel.
    AcqChannelCursor = 3;
    AcqHoldFlags.raise(HoldFlag::SinglePending);
    Acq_SelectFetchChannels(false);
    EXPECT_EQ(AcqChannelCursor, 3);
    EXPECT_EQ(AcqFetchSelect, 0x80u);
    EXPECT_EQ(inhibited(), AllChannelsMask & ~ChannelBit(3));

    // Unless the layout has just been entered: the channel it waited for is no longer the one whose turn it is.
    Acq_SelectFetchChannels(true);
    EXPECT_EQ(AcqChannelCursor, 1);
    EXPECT_EQ(AcqFetchSelect, 0x20u);
}

TEST_F(FetchSelect, NothingIsFetchedWhenEveryTurnIsDone) {
    AcqLayoutCode = AcqLayout::Alternate;
    AcqIndependentMask = ChannelBit(0) | ChannelBit(2);  // CH2 and CH4 have stopped
    AcqFetchSelect = FetchAllChannels;
    Acq_SelectFetchChannels(false);
    EXPECT_EQ(AcqFetchSelect, 0u);
}

TEST_F(FetchSelect, TogetherEveryChannelIsFetched) {
    AcqChannelCursor = 3;
    Acq_SelectFetchChannels(false);
    EXPECT_EQ(AcqFetchSelect, 0xF0u) << "all four channels";
    EXPECT_TRUE(AcqGeometryPending);
    EXPECT_EQ(AcqChannelCursor, 3);  // no turn to move
}

}  // namespace
