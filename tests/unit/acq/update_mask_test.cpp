// Which channels the display path is asked to take after a turn of the acquisition thread.
#include <gtest/gtest.h>

#include <tuple>

#include "scope/acq/display_record.h"
#include "scope/acq/engine_state.h"
#include "scope/acq/segmented_state.h"
#include "scope/core/model.h"
#include "scope/core/search_request.h"

namespace {

struct UpdateMask : testing::Test {
    void SetUp() override {
        saved_ = {AcqChannelState, AcqDisplayRecords, AcqChannelRedisplay, AcqChannelUpdateMask,
                  Sys_AnalogChannelCount};
        Sys_AnalogChannelCount = 4;
        for (int channel = 0; channel < MaxChannels; ++channel) {
            AcqChannelState[channel].display = true;
            AcqDisplayRecords[channel].updateCount = 1;
        }
        SearchHoldFlag = false;
        AcqSegState.viewFlag = false;
        AcqSegState.channelMask = 0;
    }
    void TearDown() override {
        std::tie(AcqChannelState, AcqDisplayRecords, AcqChannelRedisplay, AcqChannelUpdateMask,
                 Sys_AnalogChannelCount) = saved_;
        SearchHoldFlag = false;
        AcqSegState.viewFlag = false;
        AcqSegState.channelMask = 0;
    }
    std::tuple<decltype(AcqChannelState), decltype(AcqDisplayRecords), unsigned, unsigned, int> saved_;
};

}  // namespace

// Any of a channel's three redisplay requests counts as news; the bits of channels that are off or not fitted, and
// those above the channels, are left as they were.
TEST_F(UpdateMask, AChannelIsTakenOnlyWithNewsAndARecord) {
    struct Case {
        unsigned redisplay;
        int unrecorded;  // a channel without a record, or -1
        unsigned expected;
    };
    const Case cases[] = {
        {RedisplayFor(Redisplay::Main, 0b0001) | RedisplayFor(Redisplay::Vertical, 0b0010) |
             RedisplayFor(Redisplay::Zoom, 0b0100),
         -1, 0xF7},
        {AllRedisplaysOf(0b1111), 2, 0xFB},
        {0, -1, 0xF0},
    };
    for (const auto& [redisplay, unrecorded, expected] : cases) {
        AcqChannelUpdateMask = AllUpdateChannels;
        AcqChannelRedisplay = redisplay;
        for (int channel = 0; channel < MaxChannels; ++channel) {
            AcqDisplayRecords[channel].updateCount = channel == unrecorded ? 0 : 1;
        }
        Sys_UpdateChannelRunMask();
        EXPECT_EQ(AcqChannelUpdateMask, expected) << std::hex << redisplay;
    }

    AcqChannelUpdateMask = AllUpdateChannels;
    AcqChannelRedisplay = 0;
    AcqChannelState[1].display = false;
    Sys_AnalogChannelCount = 2;
    Sys_UpdateChannelRunMask();
    EXPECT_EQ(AcqChannelUpdateMask, 0xFEu);
}

// A held record keeps its channel without news: the segments' channels in segmented memory, else all while the
// search holds the record.
TEST_F(UpdateMask, AHeldRecordKeepsItsChannel) {
    AcqChannelRedisplay = 0;
    SearchHoldFlag = true;
    AcqChannelUpdateMask = 0x0F;
    Sys_UpdateChannelRunMask();
    EXPECT_EQ(AcqChannelUpdateMask, 0x0Fu);

    AcqSegState.viewFlag = true;
    AcqSegState.channelMask = 0b0101;
    Sys_UpdateChannelRunMask();
    EXPECT_EQ(AcqChannelUpdateMask, 0x05u);
}
