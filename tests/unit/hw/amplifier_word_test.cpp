// The gain amplifiers' image words: which device each goes to, and what the caller is told.
#include <gtest/gtest.h>

#include <vector>

#include "scope/hw/front_end.h"
#include "sim/board.h"
#include "unit/hw/recording_device.h"

namespace {

// Only the second channel's amplifier is fitted.
class AmplifierWords : public testing::Test {
protected:
    AmplifierWords() {
        board.attach(platform::DvgaDevices[1], second);
        platform::InstallBoard(board);
    }
    sim::Board board{4};
    RecordingDevice second;
};

TEST_F(AmplifierWords, TheWordGoesToItsChannelsAmplifierWithTheWriteRequest) {
    const std::atomic<std::uint32_t> image{0x0000'00D3};
    ASSERT_TRUE(Hw_WriteDvga(image, 1));
    ASSERT_EQ(second.requests.size(), 1u);
    EXPECT_EQ(second.requests[0].code, 0x40044401u);
    EXPECT_EQ(second.requests[0].word, 0x0000'00D3u);
}

// A channel beyond the fourth touches no device; one without its device, or whose device refuses the word, fails.
TEST_F(AmplifierWords, ABadChannelAMissingDeviceOrARefusedWordFails) {
    const std::atomic<std::uint32_t> image{3};
    for (const int channel : {-1, MaxChannels, 0}) EXPECT_FALSE(Hw_WriteDvga(image, channel)) << channel;
    EXPECT_TRUE(second.requests.empty());

    second.refuses = true;
    EXPECT_FALSE(Hw_WriteDvga(image, 1));
    EXPECT_EQ(second.requests.size(), 1u);
}

}  // namespace
