// The LED word and its device: a missing device loses no LED and holds no lock.
#include "scope/core/leds.h"

#include <gtest/gtest.h>

#include "sim/board.h"

namespace {

struct LedDriver : platform::Device {
    std::uint8_t shown = 0;
    std::uint32_t word = 0;  // of the word request, which shows the LEDs from 8 up too
    int request(std::uint32_t code, std::span<std::uint8_t> argument) override {
        if (code == platform::WriteLedsRequest) shown = argument[0];
        if (code == platform::WriteLedWordRequest)
            word = argument[0] | argument[1] << 8 | argument[2] << 16 | static_cast<std::uint32_t>(argument[3]) << 24;
        return 0;
    }
};

TEST(Leds, TheDeviceShowsTheWordAndAMissingOneLosesNothing) {
    static sim::Board board{4};
    static LedDriver driver;
    board.attach(platform::LedDevice, driver);
    platform::InstallBoard(board);

    Key_InitLeds();
    for (const Led led : {Led::Ch2, Led::Ch3, Led::Variable}) Key_LedOff(led);
    EXPECT_EQ(driver.shown, 0xE9);
    EXPECT_EQ(driver.word, 0xE9u);  // autoset, undo, hard copy and zoom start dark

    board.detach(platform::LedDevice);
    EXPECT_EQ(Key_WriteLeds(AllLeds), -1);
    EXPECT_EQ(Key_SetLed(true, Led::Ch2), -1);  // would hang if the failed write had kept the lock
    EXPECT_EQ(Key_LedOff(Led::Ch4), -1);
    EXPECT_TRUE(Key_IsLedOn(Led::Ch2));

    board.attach(platform::LedDevice, driver);
    EXPECT_EQ(Key_WriteLeds(0), 0);
    EXPECT_EQ(driver.shown, 0);
    Key_RestoreLeds();
    EXPECT_EQ(driver.shown, 0xE3);
    EXPECT_EQ(Key_LedOn(Led::Ch4), 0);
    EXPECT_EQ(driver.shown, 0xEB);
}

}  // namespace
