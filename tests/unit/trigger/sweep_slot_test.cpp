// The sweep mode reaches the trigger of the window whose settings the menus show.
#include <gtest/gtest.h>

#include "scope/acq/handshake.h"
#include "scope/acq/requests.h"
#include "scope/display/display_settings.h"
#include "scope/trigger/trigger.h"
#include "scope/trigger/trigger_settings.h"
#include "scope/trigger/trigger_time.h"

namespace {

class SweepSlot : public testing::Test {
protected:
    void SetUp() override {
        display_ = DisplaySettings;
        AcqTriggerRequest.clear();
    }
    void TearDown() override {
        DisplaySettings = display_;
        Trigger = {};
        AcqTriggerRequest.clear();
        AcqRequest.clear();
    }

private:
    DisplaySettingsRecord display_;
};

TEST_F(SweepSlot, GoesToThePickedWindowOfTheFourWindowLayout) {
    DisplaySettings.displayLayout = DisplayLayout::FourWindows;
    DisplaySettings.selectedWaveWindow[OfFourWindows] = 2;
    Trig_SetSweepMode(Sweep::Normal);
    EXPECT_TRUE(AcqTriggerRequest.test(TriggerChange::Ch3));
    EXPECT_FALSE(AcqTriggerRequest.test(TriggerChange::Ch1)) << "the first window's trigger keeps its sweep";
}

TEST_F(SweepSlot, GoesToEveryChannelUnderAlternateTriggering) {
    DisplaySettings.displayLayout = DisplayLayout::Single;
    Trigger.alternate = 1;
    Trig_SetSweepMode(Sweep::Normal);
    EXPECT_TRUE(AcqTriggerRequest.testAll(TriggerChange::Ch1 | TriggerChange::Ch2));
}

// Every time of the picked window is its own: the first window's trigger keeps its pulse time, holdoff and timeout.
TEST_F(SweepSlot, ATimeGoesToThePickedWindowOnly) {
    Acq_BecomeServer();  // nothing else serves the pass that a change waits for
    DisplaySettings.displayLayout = DisplayLayout::FourWindows;
    DisplaySettings.selectedWaveWindow[OfFourWindows] = 2;
    for (const TriggerTime which : {TriggerTime::Pulse, TriggerTime::Holdoff, TriggerTime::Timeout}) {
        AcqTriggerRequest.clear();
        Trig_SetTime(which, 12'345);
        EXPECT_TRUE(AcqTriggerRequest.test(TriggerChange::Ch3)) << static_cast<int>(which);
        EXPECT_FALSE(AcqTriggerRequest.test(TriggerChange::Ch1)) << static_cast<int>(which);
    }
}

}  // namespace
