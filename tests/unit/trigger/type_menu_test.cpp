// The type menu's keys and the records that a settings store keeps, against the simulated capture side.
#include <gtest/gtest.h>

#include "base/casts.h"
#include "scope/acq/handshake.h"
#include "scope/autoset/autoset_feed.h"
#include "scope/display/overlay/refresh.h"
#include "scope/hw/trigger_registers.h"
#include "scope/trigger/side_menus.h"
#include "scope/trigger/trigger.h"
#include "scope/ui/menu.h"
#include "scope/ui/menu_ids.h"
#include "scope/ui/menu_state.h"
#include "unit/sim/capture_rig.h"

namespace {

constexpr int EdgeKey = 1, DelayKey = 2, PulseWidthKey = 3, VideoKey = 4, OthersKey = 5;

class TypeMenu : public testing::Test, public CaptureRig {
protected:
    TypeMenu() { platform::InstallBoard(board); }
    void SetUp() override {
        Acq_BecomeServer();
        Menu_RegisterAll();
        MenuState.bottom = MenuState.pendingBottom = BottomMenu::TriggerEdge;
        MenuState.side = MenuState.pendingSide = SideMenu::TriggerType;
    }
    void TearDown() override {
        Trigger = TriggerFirstStage = TriggerDelayStage = TriggerMainRecord = {};
        AutorangeOn = false;
        MenuState = {};
    }
    static void press(int key) { Menu_DispatchKey(MenuKind::Side, Index(MenuState.side), key); }
};

// Others re-applies the type it shows even when that type is in force: a register image gone stale is written
// again, and the level line comes up.
TEST_F(TypeMenu, OthersAppliesTheTypeInForceAgain) {
    press(OthersKey);
    ASSERT_EQ(Trigger.type, TriggerType::Runt);
    TrigShadowRegs.typeCode = fpga::TrigMode::Edge;
    MarkerFlags.clear(MarkerFlag::TriggerLevelChanged);
    press(OthersKey);
    EXPECT_EQ(Trigger.type, TriggerType::Runt);
    EXPECT_EQ(TrigShadowRegs.typeCode, fpga::TrigMode::Runt);
    EXPECT_TRUE(MarkerFlags.test(MarkerFlag::TriggerLevelChanged));
}

// Any key but Edge ends autoranging, also when it chooses the type in force.
TEST_F(TypeMenu, EveryKeyButEdgeEndsAutorangingEvenOnTheTypeInForce) {
    for (const auto& [key, type] : {std::pair{EdgeKey, TriggerType::Edge},
                                    {DelayKey, TriggerType::Delay},
                                    {EdgeKey, TriggerType::Edge},
                                    {PulseWidthKey, TriggerType::PulseWidth},
                                    {VideoKey, TriggerType::Video},
                                    {OthersKey, TriggerType::Runt}}) {
        press(key);
        ASSERT_EQ(Trigger.type, type) << key;
        AutorangeOn = true;
        press(key);
        EXPECT_EQ(AutorangeOn, key == EdgeKey) << key;
    }
}

// The single window's record takes the external input's probe as it is set, so that it is still there when the
// screen is no longer split.
TEST_F(TypeMenu, TheSingleWindowKeepsTheExternalProbeSetMeanwhile) {
    Trig_SetExtProbeType(ProbeType::Current);
    Trig_SetExtProbeIndex(12);
    EXPECT_EQ(TriggerMainRecord.extProbeType, ProbeType::Current);
    EXPECT_EQ(TriggerMainRecord.extProbeIndex, 12);
    EXPECT_EQ(TriggerMainRecord.extProbeIndex2, 12);
}

// Leaving the delay type gives the edge set-up back, with the external input's probe as it was set meanwhile: the
// input has one probe, whichever stage looks at it.
TEST_F(TypeMenu, LeavingTheDelayTypeKeepsTheExternalProbe) {
    Trigger.slope = Slope::Falling;
    press(DelayKey);
    ASSERT_EQ(Trigger.type, TriggerType::Delay);
    Trigger.slope = Slope::Rising;
    Trig_SetExtProbeIndex(12);
    press(EdgeKey);
    EXPECT_EQ(Trigger.slope, Slope::Falling) << "the first stage";
    EXPECT_EQ(Trigger.extProbeIndex, 12);
}

// A recalled type puts the Others list on its own row when the list holds it; any other type leaves the list
// unchosen, and the key then takes the first row.
TEST_F(TypeMenu, ARecalledTypeSetsTheOthersRowAndAnUnchosenListStartsAtTheTop) {
    struct Case {
        TriggerType recalled;
        int row;
        TriggerType othersChooses;
    };
    using enum TriggerType;
    for (const Case& c :
         {Case{Edge, NoTypeListPos, Runt}, Case{Delay, NoTypeListPos, Runt}, Case{SetupHold, NoTypeListPos, Runt},
          Case{RiseFall, 1, RiseFall}, Case{Timeout, 2, Timeout}}) {
        Trigger = {};
        TriggerTypeListPos = 1;
        Trigger.type = c.recalled;
        Trig_ApplyAll();
        EXPECT_EQ(TriggerTypeListPos, c.row) << Index(c.recalled);
        if (c.recalled == Delay) Trigger.type = Edge;  // as the first stage would have it
        press(OthersKey);
        EXPECT_EQ(Trigger.type, c.othersChooses) << Index(c.recalled);
        Menu_RequestListClose();
    }
    TriggerTypeListPos = NoTypeListPos;
}

// The digital channels end the delay type from their own menu: the first stage comes back as an edge trigger on the
// hardware, and their menu stays.
TEST_F(TypeMenu, ResetToEdgeBringsBackTheFirstStageUnderAnotherMenu) {
    Trigger.slope = Slope::Falling;
    press(DelayKey);
    ASSERT_EQ(Trigger.type, TriggerType::Delay);
    MenuState.bottom = MenuState.pendingBottom = BottomMenu::LogicAnalyzer;
    Trig_ResetToEdge();
    EXPECT_EQ(Trigger.type, TriggerType::Edge);
    EXPECT_EQ(Trigger.slope, Slope::Falling) << "the first stage";
    EXPECT_EQ(TrigShadowRegs.typeCode, fpga::TrigMode::Edge);
    EXPECT_EQ(MenuState.bottom, BottomMenu::LogicAnalyzer);
}

// A sweep chosen in the delay menu leaves autoranging on; in the other trigger menus it ends it. Either way the sweep
// reaches the hardware and the single-shot return sweep follows it.
TEST_F(TypeMenu, OnlyTheModeKeysOutsideTheDelayMenuEndAutoranging) {
    constexpr int NormalKey = 2;
    for (const BottomMenu menu : {BottomMenu::TriggerDelay, BottomMenu::TriggerEdge}) {
        Trigger.sweep = Sweep::Auto;
        MenuState.bottom = MenuState.pendingBottom = menu;
        MenuState.side = MenuState.pendingSide =
            menu == BottomMenu::TriggerDelay ? SideMenu::TriggerModeHoldoff : SideMenu::TriggerMode;
        AutorangeOn = true;
        press(NormalKey);
        EXPECT_EQ(Trigger.sweep, Sweep::Normal);
        EXPECT_TRUE(Trigger.sequenceFlags & NormalSweepChosen);
        EXPECT_EQ(AutorangeOn, menu == BottomMenu::TriggerDelay) << Index(menu);
    }
}

// With the knob on the external input's attenuation, a clockwise turn goes one probe down the list and any other
// report, a still one too, one probe up; the ends of the list hold.
TEST_F(TypeMenu, TheAttenuationKnobGoesDownTheListClockwiseAndUpOtherwise) {
    constexpr int LastProbe = 18;
    MenuState.side = MenuState.pendingSide = SideMenu::TriggerSource;
    Trigger.source = TriggerSource::Ext;
    Menu_SetKnobKey(ExtAttenuationKey);
    struct Case {
        int from, steps, to;
    };
    for (const Case& c :
         {Case{9, 3, 8}, Case{9, -1, 10}, Case{9, 0, 10}, Case{0, 1, 0}, Case{LastProbe, 0, LastProbe}}) {
        Trigger.extProbeIndex = static_cast<std::int8_t>(c.from);
        Menu_DispatchKnob(c.steps);
        EXPECT_EQ(Trigger.extProbeIndex, c.to) << c.from << " by " << c.steps;
        EXPECT_EQ(Trigger.extProbeIndex2, c.to);
    }
}

// The knob of the Trigger On menu moves the line of the field whose key has it, one line a step, down for a
// clockwise turn; the keys of the fields without a line number give it nothing to move.
TEST_F(TypeMenu, TheVideoLineKnobMovesTheLineOfTheKeyThatHasIt) {
    Trigger.type = TriggerType::Video;
    Trigger.videoLine1 = Trigger.videoLine2 = 10;
    MenuState.bottom = MenuState.pendingBottom = BottomMenu::TriggerVideo;
    MenuState.side = MenuState.pendingSide = SideMenu::VideoTriggerOn;
    constexpr int OddKey = 1, EvenKey = 2, AllLinesKey = 4;
    Menu_SetKnobKey(EvenKey);
    Menu_DispatchKnob(-3);
    EXPECT_EQ(Trigger.videoLine2, 13);
    EXPECT_EQ(Trigger.videoLine1, 10);
    Menu_SetKnobKey(OddKey);
    Menu_DispatchKnob(1);
    EXPECT_EQ(Trigger.videoLine1, 9);
    Menu_SetKnobKey(AllLinesKey);
    Menu_DispatchKnob(1);
    EXPECT_EQ(Trigger.videoLine1, 9);
    EXPECT_EQ(Trigger.videoLine2, 13);
}

// A type that needs an analog channel falls back to CH1 from the external input or the line; the timeout type keeps
// AC coupling only on the external input.
TEST_F(TypeMenu, ANewTypeReplacesTheSourceOrCouplingItCannotUse) {
    struct Case {
        TriggerType type;
        TriggerSource source;
        TriggerSource wantSource;
        TriggerCoupling wantCoupling;
    };
    for (const auto& [type, source, wantSource, wantCoupling] :
         {Case{TriggerType::Video, TriggerSource::Ext, TriggerSource::Ch1, TriggerCoupling::Ac},
          Case{TriggerType::Runt, TriggerSource::Line, TriggerSource::Ch1, TriggerCoupling::Ac},
          Case{TriggerType::RiseFall, TriggerSource::Ch3, TriggerSource::Ch3, TriggerCoupling::Ac},
          Case{TriggerType::PulseWidth, TriggerSource::Ext, TriggerSource::Ext, TriggerCoupling::Ac},
          Case{TriggerType::Timeout, TriggerSource::Ch2, TriggerSource::Ch2, TriggerCoupling::Dc},
          Case{TriggerType::Timeout, TriggerSource::Ext, TriggerSource::Ext, TriggerCoupling::Ac}}) {
        Trigger = {};
        Trigger.source = source;
        Trigger.sourceListPos = 4;
        Trigger.coupling = TriggerCoupling::Ac;
        ASSERT_TRUE(Trig_SetType(type));
        EXPECT_EQ(Trigger.source, wantSource) << Index(type);
        EXPECT_EQ(Trigger.sourceListPos, wantSource == source ? 4 : 0) << Index(type);
        EXPECT_EQ(Trigger.coupling, wantCoupling) << Index(type);
    }
}

}  // namespace

namespace {

// The video trigger writes its coupling without the noise reject: the comparators keep the sensitivity they had, where
// the edge trigger takes the reject's.
TEST_F(TypeMenu, VideoLeavesTheSensitivityToTheOtherTypes) {
    Trigger.noiseReject = 1;
    Trigger.sensitivity.fill(NormalSensitivity);
    Trigger.type = TriggerType::Video;
    Trig_ApplyType(SharedTriggerSlot, Trigger);
    EXPECT_EQ(Trigger.sensitivity[0], NormalSensitivity);
    Trigger.type = TriggerType::Edge;
    Trig_ApplyType(SharedTriggerSlot, Trigger);
    EXPECT_EQ(Trigger.sensitivity[0], NoiseRejectSensitivity);
}

}  // namespace
