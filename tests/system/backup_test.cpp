// The settings across a loss of power.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "system/instrument.h"

namespace {

std::string Fram(const Instrument& scope) {
    std::ifstream file(scope.path("/fram.bin"), std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
}

TEST(SettingsBackup, SurvivesAPowerCutAndADamagedOneGivesTheDefaults) {
    Instrument scope({.speed = 8});
    scope.press("ch3");
    // The FRAM is blank until the first change has been backed up.
    ASSERT_TRUE(Eventually([&] { return Fram(scope).find_first_not_of('\0') != std::string::npos; }));
    scope.stop(true);
    scope.start();
    EXPECT_TRUE(Eventually([&] { return FirstLeds(scope) == "0 2 6"; })) << scope.sim("leds");

    scope.stop(true);
    std::string damaged = Fram(scope);
    damaged[200] ^= 0x55;
    std::ofstream(scope.path("/fram.bin"), std::ios::binary) << damaged;
    scope.start();
    EXPECT_TRUE(Eventually([&] { return FirstLeds(scope) == "0 6"; })) << scope.sim("leds");
}

// A firmware update leaves a mark for the next start, which then writes the backup anew from the defaults instead of
// bringing back what the other firmware stored.
TEST(SettingsBackup, TheFirstStartAfterAnUpdateKeepsTheDefaultsAndBacksThemUp) {
    Instrument scope({.speed = 8});
    scope.press("ch3");
    ASSERT_TRUE(Eventually([&] { return Fram(scope).find_first_not_of('\0') != std::string::npos; }));
    scope.stop(true);
    const std::string mark = scope.path("/home/dso/checkupdateconf");
    std::ofstream(mark) << "1";
    scope.start();
    EXPECT_TRUE(Eventually([&] { return FirstLeds(scope) == "0 6"; })) << scope.sim("leds");
    EXPECT_FALSE(std::ifstream(mark).good());

    // What it backed up is what the next start brings back.
    scope.stop(true);
    scope.start();
    EXPECT_TRUE(Eventually([&] { return FirstLeds(scope) == "0 6"; })) << scope.sim("leds");
}

}  // namespace
