// What the instrument asks of the logic analyzer: the module's model and whether a logic pattern is clocked.
#include <gtest/gtest.h>

#include "scope/hw/presence.h"
#include "scope/la/la_firmware.h"
#include "scope/seams/la_hooks.h"
#include "scope/storage/setup/la_trigger_settings.h"

namespace {

TEST(LaServices, ModelIsTheChannelCountOfAPluggedModule) {
    struct Case {
        bool module;
        int channels, model;
    };
    for (const Case c : {Case{false, 16, 0}, Case{true, 0, 0}, Case{true, 8, 8}, Case{true, 16, 16}}) {
        HwPresence.laModule = c.module;
        LaChannelCount = c.channels;
        EXPECT_EQ(Hw_LaModulePresent(), c.module);
        EXPECT_EQ(La_ModuleModel(), c.model);
    }
    HwPresence.laModule = false;
    LaChannelCount = 0;
}

TEST(LaServices, APatternIsClockedWhileOneInputHoldsAnEdge) {
    LogicTriggerPattern = {};
    LaSearchPattern = {};
    EXPECT_FALSE(La_TriggerPatternDefined());
    LogicTriggerPattern.inputs[15] = DigitalInput::ClockEither;
    LaSearchPattern.inputs[3] = DigitalInput::Low;
    EXPECT_TRUE(La_TriggerPatternDefined());
    EXPECT_FALSE(La_SearchPatternDefined());
    LaSearchPattern.inputs[0] = DigitalInput::ClockFalling;
    EXPECT_TRUE(La_SearchPatternDefined());
    LogicTriggerPattern = {};
    LaSearchPattern = {};
}

// The bar moves on by a step each time more than 10,240 bytes have been copied since the last, in blocks of 2,048.
TEST(LaServices, TheFirmwareBarStepsOnceForEachTenKilobytesCopied) {
    struct Case {
        std::size_t bytes;
        int steps;
    };
    for (const Case c :
         {Case{0, 0}, Case{10'240, 0}, Case{10'241, 1}, Case{20'480, 1}, Case{20'481, 2}, Case{1 << 20, 102}}) {
        EXPECT_EQ(La_FirmwareCopySteps(c.bytes), c.steps) << c.bytes;
    }
}

}  // namespace
