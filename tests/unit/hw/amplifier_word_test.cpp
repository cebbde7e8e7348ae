// The gain amplifiers' image words: which device each goes to, and what the caller is told.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "scope/hw/front_end.h"
#include "sim/board.h"

namespace {

// Keeps each request and its word; refuses all while `refuses` is set.
struct Amplifier : platform::Device {
    struct Request {
        std::uint32_t code, word;
    };
    std::vector<Request> requests;
    bool refuses = false;
    int request(std::uint32_t code, std::span<std::uint8_t> argument) override {
        std::uint32_t word = 0;
        std::memcpy(&word, argument.data(), sizeof word);
        requests.push_back({code, word});
        return refuses ? -1 : 0;
    }
};

// Only the second channel's amplifier is fitted.
class AmplifierWords : public testing::Test {
protected:
    AmplifierWords() {
        board.attach(platform::DvgaDevices[1], second);
        platform::InstallBoard(board);
    }
    sim::Board board{4};
    Amplifier second;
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
