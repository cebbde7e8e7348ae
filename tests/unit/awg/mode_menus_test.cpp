// The keys of the generator's mode and parameter menus, on the settings and the lines sent to a companion.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "base/casts.h"
#include "scope/awg/awg_arb.h"
#include "scope/awg/awg_backend.h"
#include "scope/awg/awg_companion_link.h"
#include "scope/awg/awg_driver.h"
#include "scope/awg/awg_limits.h"
#include "scope/awg/awg_menus.h"
#include "scope/awg/awg_mode_menus.h"
#include "scope/awg/awg_numpad.h"
#include "scope/awg/awg_panel_requests.h"
#include "scope/awg/awg_steps.h"
#include "scope/awg/awg_tables.h"
#include "scope/awg/awg_texts.h"
#include "scope/awg/awg_value_steps.h"
#include "scope/core/system_settings.h"
#include "scope/ui/menu.h"
#include "scope/ui/menu_state.h"
#include "scope/ui/menu_tables.h"

namespace {

using P = AwgParam;

class ModeMenus : public testing::Test {
protected:
    // The arbitrary editor of CH1 on a ramp of 100 points at 2 V, saved for Undo; the ramp's points.
    static std::vector<int> EditARamp() {
        Menu_RegisterAll();
        MenuState.bottom = BottomMenu::ArbitraryCh1;
        AwgChannelSettings& s = Awg_Output(0);
        s.amplitude = 2;
        s.editor.newPointCount = 100;
        s.editor.newShape = static_cast<std::uint8_t>(AwgModShape::Ramp);
        Awg_GenerateShape(0);
        Awg_ArbEditSaveUndo(0);
        return {AwgArbPoints[0].begin(), AwgArbPoints[0].begin() + 100};
    }

    ModeMenus() {
        AwgSettingsBlock = AwgDefaultSettings;
        MenuState.bottom = BottomMenu::GeneratorCh1;
        Awg_SelectChannel(0);
        Awg_AttachCompanionLink({.write = [this](std::string_view line) { lines.emplace_back(line); }});
        AwgBackend = AwgBackendKind::Companion;
    }
    ~ModeMenus() override {
        Awg_DetachCompanionLink();
        AwgBackend = AwgBackendKind::BuiltIn;
        MenuState.bottom = BottomMenu::None;
    }
    // The cursor digits that the unit key visits from digit 1 until it is back.
    std::vector<int> UnitCycle(AwgParam param) {
        Awg_SelectParam(param);
        Awg_StepDigitPtr(param) = 1;
        std::vector<int> digits{1};
        do {
            Awg_ParamMenuKey(Awg_ParamMenu(param), 3);
            digits.push_back(Awg_StepDigitPtr(param));
        } while (digits.back() != 1 && digits.size() < 10);
        return digits;
    }
    int CursorAfter(AwgParam param, int start, int key, int presses) {
        Awg_SelectParam(param);
        Awg_StepDigitPtr(param) = static_cast<std::uint8_t>(start);
        for (int i = 0; i < presses; ++i) Awg_ParamMenuKey(Awg_ParamMenu(param), key);
        return Awg_StepDigitPtr(param);
    }
    std::vector<std::string> lines;
};

TEST_F(ModeMenus, TheCursorKeysKeepTheDigitWithinWhatTheOutputAllows) {
    AwgBackend = AwgBackendKind::BuiltIn;
    AwgChannelSettings& s = Awg_Output(0);
    s.waveform = static_cast<std::uint8_t>(AwgWaveform::Square);
    s.frequency = 10e6;
    EXPECT_EQ(CursorAfter(P::Frequency, 4, 2, 5), 6);  // below the seventh digit at 10 MHz
    EXPECT_EQ(CursorAfter(P::Frequency, 4, 1, 6), 0);
    EXPECT_EQ(UnitCycle(P::Frequency), (std::vector<int>{1, 4, 6, 1}));
    s.frequency = 150e3;
    EXPECT_EQ(CursorAfter(P::Frequency, 4, 2, 9), 8);
    EXPECT_EQ(CursorAfter(P::Amplitude, 2, 1, 4), 1);
    EXPECT_EQ(CursorAfter(P::Offset, 2, 2, 9), 5);
    EXPECT_EQ(CursorAfter(P::SweepSpan, 3, 1, 9), 1);

    AwgBackend = AwgBackendKind::Companion;
    s.frequency = 10e6;
    EXPECT_EQ(CursorAfter(P::Frequency, 4, 2, 20), 13);
    EXPECT_EQ(UnitCycle(P::Frequency), (std::vector<int>{1, 4, 7, 10, 13, 1}));
    EXPECT_TRUE(lines.empty());  // moving the cursor sends nothing
}

TEST_F(ModeMenus, DefaultSetsTheFixedValueAndWhatDependsOnIt) {
    // The frequency has no Default while its preset index is the user's value.
    Awg_ParamMenuKey(Awg_ParamMenu(P::Frequency), 4);
    EXPECT_EQ(Awg_Output(0).frequency, 100'000);
    Awg_Output(0).frequencyDefaultPreset = 5;
    Awg_ParamMenuKey(Awg_ParamMenu(P::Frequency), 4);
    EXPECT_EQ(Awg_Output(0).frequency, 1000);

    AwgSweepSettings& sweep = Awg_Output(0).sweep;
    sweep.stop = 5000;
    sweep.span = 4900;
    sweep.centre = 2550;
    lines.clear();
    Awg_ParamMenuKey(Awg_ParamMenu(P::SweepStop), 4);
    EXPECT_EQ(sweep.stop, 1000);
    EXPECT_EQ(sweep.span, 900);
    EXPECT_EQ(sweep.centre, 550);
    EXPECT_EQ(lines.at(0), "SOURce1:FREQuency:STOP 1000.000000\r\n");
}

TEST_F(ModeMenus, TheDefaultKeysShowTheirValuesInTheirOwnForms) {
    AwgBackend = AwgBackendKind::BuiltIn;
    const auto text = [](AwgParam param) { return Awg_DrawPresetText(Awg_ParamMenu(param)); };
    EXPECT_EQ(text(P::Frequency), "");  // the user's value has no Default
    for (const auto& [preset, shown] : {std::pair{1, "100.00mHz"}, {5, "1.00kHz"}, {9, "10.00MHz"}}) {
        Awg_Output(0).frequencyDefaultPreset = static_cast<std::uint8_t>(preset);
        EXPECT_EQ(text(P::Frequency), shown);
    }
    for (const auto& [param, shown] : {std::pair{P::Amplitude, "1.00Vpp"},  // the built-in generator's family
                                       {P::Offset, "0.0Vdc"},
                                       {P::PulseWidth, "50.00uSec"},
                                       {P::AmFrequency, "100.0Hz"},
                                       {P::SweepStop, "1000.0Hz"},
                                       {P::SweepTime, "1.0Sec"},
                                       {P::BurstCycles, "1Cyc"},
                                       {P::CouplingOffset, "0.0Hz"},
                                       {P::CouplingRatio, "1.000"}}) {
        EXPECT_EQ(text(param), shown) << static_cast<int>(param);
    }
    EXPECT_EQ(Awg_DrawPresetName(PresetKind::Frequency)[3], " 10  Hz");
    EXPECT_EQ(Awg_DrawPresetName(PresetKind::Amplitude)[9], "+20.0 Vpp");
    EXPECT_EQ(Awg_DrawPresetName(PresetKind::Offset).size(), 16u);
    EXPECT_TRUE(Awg_DrawPresetName(5).empty());
}

TEST_F(ModeMenus, TheKeysShowTheirValuesWithTheirUnits) {
    AwgChannelSettings& s = Awg_Output(0);
    s.amplitude = 0.5f;
    s.offset = -0.25f;
    s.burst.cycles = 3;
    s.burst.period = 0.01;
    s.sweep.time = 1;
    s.frequency = 24.9995e6;
    s.sweep.span = 900;
    s.modulation.amFrequency = 100;
    AwgSettingsBlock.coupling.frequencyOffset = -1234.5;
    // Frequencies with four digits, cut (not rounded) from 1 MHz on.
    for (const auto& [param, shown] : {std::pair{P::Frequency, "24.99MHz"},
                                       {P::SweepSpan, "900.0Hz"},
                                       {P::AmFrequency, "100.0Hz"},
                                       {P::CouplingOffset, "-1.234kHz"},
                                       {P::Amplitude, "500mVpp"},
                                       {P::Offset, "-250mVdc"},
                                       {P::BurstCycles, "3"},
                                       {P::BurstPeriod, "10.00mSEC"},
                                       {P::SweepTime, "1.000Sec"}}) {
        EXPECT_EQ(Awg_ParamText(0, param), shown) << static_cast<int>(param);
    }
}

TEST_F(ModeMenus, TheAmplitudeLimitsFollowTheLoadAndThePoweredUsbPort) {
    AwgBackend = AwgBackendKind::BuiltIn;
    AwgChannelSettings& s = Awg_Output(0);
    s.offset = 0.25f;
    const UsbPortMode kept = SystemSettings.usbPortMode;
    struct Case {
        std::uint8_t highImpedance;
        UsbPortMode port;
        double lower, upper;
    };
    for (const Case& c : {Case{0, UsbPortMode::Computer, 0.01, 2.0}, Case{1, UsbPortMode::Computer, 0.02, 4.5},
                          Case{0, UsbPortMode::UsbPower, 0.01, 1.5}, Case{1, UsbPortMode::UsbPower, 0.02, 3.5}}) {
        s.highImpedance = c.highImpedance;
        SystemSettings.usbPortMode = c.port;
        const AwgLimits limits = Awg_ParamLimits(0, P::Amplitude);
        EXPECT_NEAR(limits.lower, c.lower, 1e-7);
        EXPECT_NEAR(limits.upper, c.upper, 1e-7);
    }
    SystemSettings.usbPortMode = kept;
    s.highImpedance = 0;
    s.amplitude = 1;
    EXPECT_NEAR(Awg_ParamLimits(0, P::Offset).upper, 0.75, 1e-7);
    s.waveform = static_cast<std::uint8_t>(AwgWaveform::Square);
    EXPECT_EQ(Awg_ParamLimits(0, P::Frequency).upper, 15e6);
}

TEST_F(ModeMenus, SwitchingAModeOnBringsTheFrequencyIntoItsLimitsAndATypeChangeLeavesIt) {
    AwgChannelSettings& s = Awg_Output(0);
    s.waveform = static_cast<std::uint8_t>(AwgWaveform::Square);
    s.frequency = 20e6;
    Awg_SetModulationType(0, AwgModType::Fm);
    EXPECT_EQ(s.frequency, 20e6);  // no mode is on
    Awg_SetModulationOn(0, true);
    EXPECT_EQ(s.frequency, 15e6);
    EXPECT_EQ(s.userFrequency, 15e6);
    s.frequency = 20e6;
    Awg_SetModulationType(0, AwgModType::Am);
    EXPECT_EQ(s.frequency, 20e6);
}

TEST_F(ModeMenus, ModulationSweepAndBurstExcludeEachOther) {
    Awg_Output(0).sweep.on = 1;
    AwgSettingsBlock.coupling.frequencyCoupling = 1;
    Awg_ModulationMenuKey(SideMenu::GeneratorModulation, 1);
    EXPECT_EQ(Awg_Output(0).modulation.on, 1);
    EXPECT_EQ(Awg_Output(0).sweep.on, 0);
    EXPECT_EQ(AwgSettingsBlock.coupling.frequencyCoupling, 0);
    Awg_SweepMenuKey(SideMenu::GeneratorSweep, 1);
    EXPECT_EQ(Awg_Output(0).sweep.on, 1);
    EXPECT_EQ(Awg_Output(0).modulation.on, 0);

    // A waveform that cannot take the mode leaves everything as it was; burst is refused for every waveform.
    Awg_Output(0).waveform = static_cast<std::uint8_t>(AwgWaveform::Dc);
    Awg_Output(0).sweep.on = 0;
    Awg_ModulationMenuKey(SideMenu::GeneratorModulation, 1);
    Awg_SweepMenuKey(SideMenu::GeneratorSweep, 1);
    Awg_Output(0).waveform = static_cast<std::uint8_t>(AwgWaveform::Sine);
    Awg_BurstMenuKey(SideMenu::GeneratorBurst, 1);
    EXPECT_EQ(Awg_Output(0).modulation.on + Awg_Output(0).sweep.on + Awg_Output(0).burst.on, 0);
}

TEST_F(ModeMenus, TheInternalTriggerStretchesThePeriodToHoldTheBurst) {
    AwgBurstSettings& b = Awg_Output(0).burst;
    b.period = 0.01;
    b.cycles = 1000;
    b.infinite = 1;
    Awg_BurstMenuKey(SideMenu::GeneratorBurstTrigger, 1);
    EXPECT_EQ(b.period, 0.01);
    EXPECT_EQ(b.trigger, 1);
    EXPECT_EQ(b.infinite, 0);
    b.cycles = 1001;
    Awg_BurstMenuKey(SideMenu::GeneratorBurstTrigger, 1);
    EXPECT_DOUBLE_EQ(b.period, 0.01001);

    // Endless cycles are started by hand.
    Awg_BurstMenuKey(SideMenu::GeneratorBurstCycles, 2);
    EXPECT_EQ(b.infinite, 1);
    EXPECT_EQ(b.trigger, 0);
}

TEST_F(ModeMenus, TheKnobStepsOneDigitOfEachParametersLayout) {
    struct Case {
        AwgParam param;
        int digit;
        double before, after;
    };
    for (const Case& c :
         {Case{P::Amplitude, 3, 1.234, 1.134}, Case{P::Amplitude, 2, 2.5, 1.5}, Case{P::AmFrequency, 5, 100, 99},
          Case{P::FskRate, 3, 1000, 900}, Case{P::SweepTime, 1, 2, 1}, Case{P::BurstCycles, 4, 5, 4}}) {
        Awg_SelectParam(c.param);
        Awg_StepDigitPtr(c.param) = static_cast<std::uint8_t>(c.digit);
        Awg_SetParamValue(0, c.param, c.before);
        Awg_KnobStepParam(c.param, 7);  // however fast the knob turns
        EXPECT_NEAR(Awg_ParamValue(0, c.param), c.after, 1e-6) << static_cast<int>(c.param);
    }
}

// A preset plays its frequency with the cursor on its leading digit; a knob step leaves the preset for the user's
// own frequency.
TEST_F(ModeMenus, AFrequencyPresetPlaysItsFrequencyAndTheKnobLeavesIt) {
    AwgChannelSettings& s = Awg_Output(0);
    s.frequencyPreset = 5;
    Awg_ApplyFrequencyPreset(PresetKind::Amplitude, 0);  // another list: nothing
    EXPECT_EQ(s.frequency, 100'000);
    Awg_ApplyFrequencyPreset(PresetKind::Frequency, 0);
    EXPECT_EQ(s.frequency, 1000);
    EXPECT_EQ(Awg_StepDigitPtr(P::Frequency), 4);  // the kilohertz digit
    Awg_StepDigitPtr(P::Frequency) = 5;
    Awg_ApplyFrequencyPreset(PresetKind::Frequency, 1);
    EXPECT_EQ(s.frequency, 900);
    EXPECT_EQ(s.frequencyPreset, 0);
    EXPECT_EQ(s.userFrequency, 900);
}

// The arbitrary frequency and the sample rate keep the point count between them.
TEST_F(ModeMenus, TheSampleRateIsTheArbitraryFrequencyTimesThePointCount) {
    AwgChannelSettings& s = Awg_Output(0);
    s.arbFrequency = 1000;
    Awg_CommitParam(P::ArbFrequency, 1000);
    EXPECT_EQ(s.sampleRate, 200'000);
    s.sampleRate = 400'000;
    Awg_CommitParam(P::SampleRate, 200'000);
    EXPECT_EQ(s.arbFrequency, 2000);
    EXPECT_EQ(s.userArbFrequency, 2000);
}

// The stored default duty lies below what the default frequency allows: a pulse chosen there plays the least
// allowed duty, and a remote set is held to it.
TEST_F(ModeMenus, APulseAtTheDefaultFrequencyPlaysTheLeastDutyItAllows) {
    Awg_Output(0).waveform = static_cast<std::uint8_t>(AwgWaveform::Pulse);
    Awg_FitPulseDuty();
    EXPECT_FLOAT_EQ(Awg_Output(0).duty, 0.4f);
    Awg_SetPulseDuty(0, AwgDefaultSettings.outputs[0].duty);
    EXPECT_FLOAT_EQ(Awg_Output(0).duty, 0.4f);
}

// Percentages and angles move by tenths, further on a fast turn (a count of 16 is 90 units), within their bounds.
TEST_F(ModeMenus, AFastTurnMovesPercentagesAndAnglesFurther) {
    Menu_RegisterAll();
    const auto turn = [](SideMenu side, int key, int count) {
        MenuState.side = MenuState.pendingSide = side;
        MenuKeyState[MenuState.bottom].knobKey = key;
        Menu_DispatchKnob(count);
    };
    AwgChannelSettings& s = Awg_Output(0);
    s.modulation.amDepth = 50;
    turn(SideMenu::GeneratorAm, 1, 4);  // a positive count lowers
    EXPECT_FLOAT_EQ(s.modulation.amDepth, 45);
    turn(SideMenu::GeneratorAm, 1, -16);
    EXPECT_FLOAT_EQ(s.modulation.amDepth, 120);  // 45 + 90 stops at the top
    turn(SideMenu::GeneratorAm, 1, -2);
    EXPECT_FLOAT_EQ(s.modulation.amDepth, 120);
    MenuState.bottom = BottomMenu::Generator;
    turn(SideMenu::GeneratorOutputSetup, 4, -9);
    EXPECT_FLOAT_EQ(s.phase, 60);
    turn(SideMenu::GeneratorOutputSetup, 4, -16);
    EXPECT_FLOAT_EQ(s.phase, 150);
    turn(SideMenu::GeneratorOutputSetup, 4, -16);
    EXPECT_FLOAT_EQ(s.phase, 180);
    MenuState.bottom = BottomMenu::GeneratorCh1;
    s.waveform = static_cast<std::uint8_t>(AwgWaveform::Ramp);
    s.frequency = 1000;
    s.symmetry = 50;
    turn(SideMenu::GeneratorWaveformFirst + static_cast<int>(AwgWaveform::Ramp), 4, 3);
    EXPECT_FLOAT_EQ(s.symmetry, 49);  // ten tenths of a percent
    MenuState.side = SideMenu::None;
}

// Each group's knob function steps the pages of its own group and leaves the others alone.
TEST_F(ModeMenus, EachKnobFunctionStepsOnlyThePagesOfItsGroup) {
    Menu_RegisterAll();
    AwgSettingsBlock.coupling.frequencyCoupling = 1;  // the offset is its own, not the outputs' difference
    struct Case {
        AwgValueStep step;
        AwgParam page;
        bool owns;
    };
    for (const Case& c :
         {Case{Awg_BasicValueStep, P::Amplitude, true}, Case{Awg_ModulationValueStep, P::Amplitude, false},
          Case{Awg_ModulationValueStep, P::FmFrequency, true}, Case{Awg_SweepValueStep, P::SweepTime, true},
          Case{Awg_BurstValueStep, P::SweepTime, false}, Case{Awg_BurstValueStep, P::BurstCycles, true},
          Case{Awg_CouplingValueStep, P::CouplingOffset, true}, Case{Awg_BasicValueStep, P::CouplingRatio, false}}) {
        MenuState.side = MenuState.pendingSide = Awg_ParamMenu(c.page);
        const double before = Awg_ParamValue(0, c.page);
        c.step(-1);  // up by the cursor digit
        EXPECT_EQ(Awg_ParamValue(0, c.page) != before, c.owns) << static_cast<int>(c.page);
    }
    MenuState.side = MenuState.pendingSide = SideMenu::None;
}

// A knob turn that leaves the phase where it is sends nothing; a remote command's step sends the value it stored, to
// the output that it named, unless the phase key is grey. The menus shown stay as they were.
TEST_F(ModeMenus, ARemoteStepSendsTheStoredPhaseOfItsOutput) {
    Menu_RegisterAll();
    AwgSettingsBlock.outputs[0].setupOutput = 1;
    Awg_Output(1).phase = 180;
    MenuState.bottom = BottomMenu::Generator;
    MenuState.side = MenuState.pendingSide = SideMenu::GeneratorOutputSetup;
    MenuKeyState[BottomMenu::Generator].knobKey = OutputSetupKey::Phase;
    Awg_BasicValueStep(-5);
    EXPECT_TRUE(lines.empty());
    MenuState.bottom = BottomMenu::GeneratorCh1;
    MenuState.side = MenuState.pendingSide = SideMenu::None;
    const auto remote = [] {
        Awg_RemoteValueStep(BottomMenu::Generator, SideMenu::GeneratorOutputSetup, OutputSetupKey::Phase,
                            Awg_BasicValueStep);
    };
    remote();
    EXPECT_EQ(lines, std::vector<std::string>{"SOURce2:PHASe 180.0\r\n"});
    EXPECT_EQ(MenuState.bottom, BottomMenu::GeneratorCh1);
    EXPECT_EQ(MenuState.side, SideMenu::None);
    EXPECT_FALSE(Awg_RemoteApply);
    lines.clear();
    Awg_Output(1).waveform = static_cast<std::uint8_t>(AwgWaveform::Dc);
    remote();
    EXPECT_TRUE(lines.empty());
    MenuKeyState[BottomMenu::Generator].knobKey = 0;
}

// The same for a modulation value on the key that owns it: the AM depth at its top.
TEST_F(ModeMenus, ARemoteStepSendsTheStoredModulationValue) {
    Menu_RegisterAll();
    Awg_Output(0).modulation.amDepth = 120;
    MenuState.side = MenuState.pendingSide = SideMenu::GeneratorAm;
    MenuKeyState[BottomMenu::GeneratorCh1].knobKey = 1;
    Awg_ModulationValueStep(-3);
    EXPECT_TRUE(lines.empty());
    MenuState.side = MenuState.pendingSide = SideMenu::None;
    Awg_RemoteValueStep(BottomMenu::GeneratorCh1, SideMenu::GeneratorAm, 1, Awg_ModulationValueStep);
    EXPECT_FALSE(lines.empty());
    EXPECT_FLOAT_EQ(Awg_Output(0).modulation.amDepth, 120);
    MenuKeyState[BottomMenu::GeneratorCh1].knobKey = 0;
}

// A frequency keeps no digit finer than the knob may reach at the output's waveform and frequency.
TEST_F(ModeMenus, AFrequencyIsCutToTheFinestDigitTheOutputAllows) {
    struct Case {
        AwgWaveform waveform;
        double before, after;
        int cursorAfter;  // from the tenth of a hertz
    };
    for (const Case& c :
         {Case{AwgWaveform::Square, 3'000'123.4, 3'000'120, 6}, Case{AwgWaveform::Square, 500'123.4, 500'123, 7},
          Case{AwgWaveform::Ramp, 250'000.75, 250'000, 7}, Case{AwgWaveform::Sine, 1'234'567.8, 1'234'567.8, 8}}) {
        AwgChannelSettings& s = Awg_Output(0);
        s.waveform = static_cast<std::uint8_t>(c.waveform);
        s.frequency = c.before;
        Awg_SelectParam(P::Frequency);
        Awg_StepDigitPtr(P::Frequency) = 8;
        Awg_CheckParamRange(0, 0, P::Frequency);
        EXPECT_DOUBLE_EQ(s.frequency, c.after) << c.before;
        EXPECT_EQ(Awg_StepDigitPtr(P::Frequency), c.cursorAfter) << c.before;
    }
}

// The Action key of the scale method starts it from the table as it stands, at a scale of 1: an edit made before it
// is scaled too.
TEST_F(ModeMenus, TheScaleMethodStartsFromTheTableAsItStands) {
    Menu_RegisterAll();
    MenuState.bottom = BottomMenu::ArbitraryCh1;
    AwgChannelSettings& s = Awg_Output(0);
    s.amplitude = 2;
    s.editor.newPointCount = 10;
    s.editor.newShape = static_cast<std::uint8_t>(AwgModShape::Ramp);
    Awg_GenerateShape(0);
    Awg_FillPoints(0, 1, 1, 1.0f);  // the first two points at the top
    s.editor.scaleTenths = 30;
    constexpr std::uint8_t ScaleMethod = 2;
    s.editor.method = ScaleMethod;
    MenuState.side = MenuState.pendingSide = SideMenu::GeneratorArbFunctionEdit;
    Menu_SideKeyAction(SideMenu::GeneratorArbFunctionEdit, 2);
    EXPECT_EQ(MenuState.pendingSide, SideMenu::GeneratorArbScale);
    EXPECT_EQ(s.editor.scaleTenths, 10);
    const int top = AwgArbPoints[0][1];
    Awg_ScalePoints(0, 5);
    EXPECT_EQ(AwgArbPoints[0][1], AwgMiddleCode + (top - AwgMiddleCode) / 2);
    Menu_ResetAllMenuStates();
    MenuState.side = MenuState.pendingSide = SideMenu::None;
}

// The knob on the editor's menus goes to the key that has it: the point editor's point brings its level along and its
// level is written into the table; the new waveform's point count stays within 2..16384; a key without a value
// changes nothing.
TEST_F(ModeMenus, TheEditorsKnobStepsTheKeyThatHasIt) {
    Menu_RegisterAll();
    MenuState.bottom = BottomMenu::ArbitraryCh1;
    AwgChannelSettings& s = Awg_Output(0);
    s.amplitude = 2;
    s.editor.newPointCount = 100;
    s.editor.newShape = static_cast<std::uint8_t>(AwgModShape::Ramp);
    Awg_GenerateShape(0);
    const auto turn = [](SideMenu side, int key, int count) {
        MenuState.side = MenuState.pendingSide = side;
        Menu_SetKnobKey(key);
        Menu_DispatchKnob(count);
    };
    s.editor.editPoint = 10;
    turn(SideMenu::GeneratorArbPoint, 1, -1);
    EXPECT_EQ(s.editor.editPoint, 11u);
    EXPECT_FLOAT_EQ(s.editor.editLevel, Awg_PointToVolts(0, 11));
    const int before = AwgArbPoints[0][10];
    turn(SideMenu::GeneratorArbPoint, 2, -1);
    EXPECT_GT(AwgArbPoints[0][10], before);
    turn(SideMenu::GeneratorArbPoint, 3, -1);  // Insert Point
    EXPECT_EQ(s.editor.editPoint, 11u);
    EXPECT_EQ(s.editor.pointCount, 100u);
    for (const auto& [from, count, to] : {std::tuple{16384u, -1, 16384u}, std::tuple{3u, 5, 2u}}) {
        s.editor.newPointCount = from;
        turn(SideMenu::GeneratorArbCreate, 1, count);
        EXPECT_EQ(s.editor.newPointCount, to) << from;
    }
    Menu_ResetAllMenuStates();
    MenuState.side = MenuState.pendingSide = SideMenu::None;
}

// The editor's Point / Line method: a second press of its key edits the level, Preview writes the level over the
// range and opens the preview, and Undo takes it back.
TEST_F(ModeMenus, TheEditorWritesALevelOverARangeAndUndoesIt) {
    AwgChannelSettings& s = Awg_Output(0);
    const std::vector<int> ramp = EditARamp();
    const auto show = [](SideMenu side) { MenuState.side = MenuState.pendingSide = side; };
    show(SideMenu::GeneratorArbLine);
    Menu_SideKeyAction(SideMenu::GeneratorArbLine, 1);  // the knob on the point
    Menu_DispatchKnob(-4);                              // up by 50 points (the fine table)
    EXPECT_EQ(s.editor.linePoint, 51u);
    Menu_SideKeyAction(SideMenu::GeneratorArbLine, 2);
    Menu_DispatchKnob(-3);
    EXPECT_EQ(s.editor.lineLength, 11u);
    Menu_SideKeyAction(SideMenu::GeneratorArbLine, 1);
    Menu_SideKeyAction(SideMenu::GeneratorArbLine, 1);  // now the level
    s.editor.lineLevel = 0;
    Menu_DispatchKnob(-4);  // 50 mV up
    EXPECT_NEAR(s.editor.lineLevel, 0.05f, 1e-6);
    Menu_SideKeyAction(SideMenu::GeneratorArbLine, 4);
    EXPECT_EQ(MenuState.pendingSide, SideMenu::GeneratorArbLinePreview);
    const int level = Awg_VoltsToCode(0, 0.05f);
    for (int point = 51; point <= 62; ++point) EXPECT_EQ(AwgArbPoints[0][point - 1], level) << point;
    EXPECT_EQ(AwgArbPoints[0][49], ramp[49]);
    EXPECT_EQ(AwgArbPoints[0][62], ramp[62]);
    Menu_SideKeyAction(SideMenu::GeneratorArbLinePreview, 1);  // Undo
    EXPECT_EQ(std::vector<int>(AwgArbPoints[0].begin(), AwgArbPoints[0].begin() + 100), ramp);
    // Insert and Delete keep the count within 2..16384.
    show(SideMenu::GeneratorArbCreate);
    Menu_SideKeyAction(SideMenu::GeneratorArbCreate, 1);
    s.editor.newPointCount = 3;
    Menu_DispatchKnob(16);
    EXPECT_EQ(s.editor.newPointCount, 2u);
    Menu_SideKeyAction(SideMenu::GeneratorArbCreate, 3);  // OK
    EXPECT_EQ(s.editor.pointCount, 2u);
    show(SideMenu::GeneratorArbPoint);
    Menu_SideKeyAction(SideMenu::GeneratorArbPoint, 4);
    EXPECT_EQ(s.editor.pointCount, 2u);
    MenuState.side = SideMenu::None;
}

// A change of waveform brings the frequency into the new waveform's limits and puts the preset list on its decade.
TEST_F(ModeMenus, AWaveformChangeFitsTheFrequencyAndItsPreset) {
    AwgChannelSettings& s = Awg_Output(0);
    s.frequency = 20e6;
    Awg_ChangeWaveform(AwgWaveform::Square);
    EXPECT_EQ(s.frequency, 15e6);
    EXPECT_EQ(s.userFrequency, 15e6);
    EXPECT_EQ(s.frequencyPreset, 9);
    s.frequency = 1500;
    Awg_ChangeWaveform(AwgWaveform::Ramp);
    EXPECT_EQ(s.frequency, 1500);
    EXPECT_EQ(s.frequencyPreset, 5);  // the list's "1 kHz"
}

// The keys of a mode's settings are grey while the mode is off; the coupling keys follow the coupling type.
TEST_F(ModeMenus, TheKeysOfAModeThatIsOffAreGrey) {
    Menu_RegisterAll();
    const auto greyed = [](SideMenu side, int key) {
        MenuState.side = MenuState.pendingSide = side;
        return Menu_IsSideItemGreyed(key);
    };
    AwgChannelSettings& s = Awg_Output(0);
    struct Case {
        SideMenu side;
        int key;
    };
    for (const Case c : {Case{SideMenu::GeneratorSweep, 2},
                         {SideMenu::GeneratorSweepMore, 1},
                         {SideMenu::GeneratorBurst, 2},
                         {SideMenu::GeneratorModulationMore, 1},
                         {SideMenu::GeneratorFrequencyCoupling, 2},
                         {SideMenu::GeneratorFrequencyCoupling, 3}}) {
        EXPECT_TRUE(greyed(c.side, c.key)) << static_cast<int>(c.side) << " key " << c.key;
    }
    EXPECT_TRUE(greyed(SideMenu::GeneratorModulation, 2));  // a type is chosen with the modulation on
    EXPECT_FALSE(greyed(SideMenu::GeneratorSweep, 1));      // the switch itself stays
    EXPECT_FALSE(greyed(SideMenu::GeneratorBurst, 1));
    s.modulation.on = 1;
    EXPECT_FALSE(greyed(SideMenu::GeneratorModulation, 3));
    s.waveform = static_cast<std::uint8_t>(AwgWaveform::Pulse);
    EXPECT_TRUE(greyed(SideMenu::GeneratorModulation, 3));  // no FM for a pulse
    EXPECT_FALSE(greyed(SideMenu::GeneratorModulation, 2));
    s.waveform = static_cast<std::uint8_t>(AwgWaveform::Sine);
    s.modulation.on = 0;
    s.sweep.on = 1;
    s.burst.on = 1;
    s.burst.trigger = 0;
    EXPECT_FALSE(greyed(SideMenu::GeneratorSweepMore, 1));
    EXPECT_FALSE(greyed(SideMenu::GeneratorBurst, 2));
    EXPECT_TRUE(greyed(SideMenu::GeneratorBurstCycles, 4));        // the period counts with the internal trigger only
    EXPECT_TRUE(greyed(SideMenu::GeneratorFrequencyCoupling, 1));  // no coupling while a mode is on
    AwgSettingsBlock.coupling.frequencyCoupling = 2;
    EXPECT_FALSE(greyed(SideMenu::GeneratorFrequencyCoupling, 3));
    EXPECT_TRUE(greyed(SideMenu::GeneratorFrequencyCoupling, 2));
    s.modulation.amShape = static_cast<std::uint8_t>(AwgModShape::Noise);
    EXPECT_TRUE(greyed(SideMenu::GeneratorAm, 2));                 // a noise shape has a rate, not a frequency
    EXPECT_TRUE(greyed(SideMenu::GeneratorWaveformFirst + 1, 1));  // the sweep sets a sine's frequency
    s.waveform = static_cast<std::uint8_t>(AwgWaveform::Dc);
    EXPECT_TRUE(greyed(SideMenu::GeneratorOutputSetup, 4));  // DC has no phase
    EXPECT_TRUE(greyed(SideMenu::GeneratorOutputSetup, 5));
    s.editor.pointCount = 16384;
    MenuState.bottom = BottomMenu::ArbitraryCh1;
    EXPECT_TRUE(greyed(SideMenu::GeneratorArbPoint, 3));  // no room for one more point
    EXPECT_FALSE(greyed(SideMenu::GeneratorArbPoint, 4));
    s.editor.pointCount = 2;
    EXPECT_TRUE(greyed(SideMenu::GeneratorArbPoint, 4));  // two points are the fewest
    MenuState.side = MenuState.pendingSide = SideMenu::None;
}

// The output's setup keys follow its waveform: DC and noise take no modulation, only sine, square and ramp sweep, and
// the editor is for the arbitrary waveform alone.
TEST_F(ModeMenus, TheSetupKeysFollowTheWaveform) {
    Menu_RegisterAll();
    MenuState.bottom = MenuState.pendingBottom = BottomMenu::GeneratorCh1;
    constexpr int EditKey = 2, ModulationKey = 4, SweepKey = 5;
    struct Case {
        AwgWaveform waveform;
        bool modulation, sweep;  // greyed
    };
    using enum AwgWaveform;
    for (const Case c :
         {Case{Arbitrary, false, true}, Case{Sine, false, false}, Case{Square, false, false}, Case{Pulse, false, true},
          Case{Ramp, false, false}, Case{Dc, true, true}, Case{Noise, true, true}, Case{Sinc, false, true}}) {
        Awg_Output(0).waveform = static_cast<std::uint8_t>(c.waveform);
        const int code = static_cast<int>(c.waveform);
        EXPECT_EQ(Menu_IsBottomKeyGreyed(EditKey), c.waveform != Arbitrary) << code;
        EXPECT_EQ(Menu_IsBottomKeyGreyed(ModulationKey), c.modulation) << code;
        EXPECT_EQ(Menu_IsBottomKeyGreyed(SweepKey), c.sweep) << code;
        EXPECT_FALSE(Menu_IsBottomKeyGreyed(1)) << code;
    }
    MenuState.pendingBottom = BottomMenu::None;
}

}  // namespace

namespace {

// The page that a key opens, and the key of that page that then has the knob (0: the knob stays where it was).
TEST_F(ModeMenus, APageKeyGivesTheKnobToTheFirstNumberOfThePageItOpens) {
    Menu_RegisterAll();
    AwgChannelSettings& s = Awg_Output(0);
    struct Case {
        AwgWaveform waveform;
        SideMenu side;
        int key;
        SideMenu opens;
        int knobKey;
    };
    const SideMenu sine = SideMenu::GeneratorWaveformFirst + static_cast<int>(AwgWaveform::Sine);
    const SideMenu dc = SideMenu::GeneratorWaveformFirst + static_cast<int>(AwgWaveform::Dc);
    const SideMenu noise = SideMenu::GeneratorWaveformFirst + static_cast<int>(AwgWaveform::Noise);
    const AwgWaveform w = AwgWaveform::Sine;
    for (const Case c : {Case{w, SideMenu::GeneratorWaveformList, 2, sine, 1},
                         {w, sine, 5, SideMenu::GeneratorWaveformList, 0},
                         {AwgWaveform::Dc, SideMenu::GeneratorWaveformList, 2, dc, 3},
                         {AwgWaveform::Noise, SideMenu::GeneratorWaveformList, 2, noise, 2},
                         {w, SideMenu::GeneratorDualChannel, 1, SideMenu::GeneratorFrequencyCoupling, 2},
                         {w, SideMenu::GeneratorModulation, 2, SideMenu::GeneratorAm, 1},
                         {w, SideMenu::GeneratorModulation, 3, SideMenu::GeneratorAm + 1, 4},
                         {w, SideMenu::GeneratorModulation, 4, SideMenu::GeneratorAm + 2, 1},
                         {w, SideMenu::GeneratorModulationMore, 1, SideMenu::GeneratorAm + 3, 1},
                         {w, SideMenu::GeneratorBurst, 2, SideMenu::GeneratorBurstCycles, 1},
                         {w, SideMenu::GeneratorSweep, 5, SideMenu::GeneratorSweepMore, 1},
                         {w, SideMenu::GeneratorSweepMore, 5, SideMenu::GeneratorSweep, 3},
                         {w, SideMenu::GeneratorMarker, 5, SideMenu::GeneratorSweepMore, 1}}) {
        s.waveform = static_cast<std::uint8_t>(c.waveform);
        MenuState.side = c.side;
        const MenuItemRecord& key = Menu_Definition(c.side).keys[static_cast<std::size_t>(c.key - 1)];
        EXPECT_EQ(key.opens(), c.opens) << static_cast<int>(c.side) << " key " << c.key;
        EXPECT_EQ(key.knobKey(), c.knobKey) << static_cast<int>(c.side) << " key " << c.key;
    }
    s.waveform = static_cast<std::uint8_t>(AwgWaveform::Sine);
    MenuState.side = SideMenu::None;
}

// A value page goes back to the page of its value, whichever page or command opened it; the arbitrary waveform's
// frequency and sample rate pages have no way back.
TEST_F(ModeMenus, EachValuePageGoesBackToThePageOfItsValue) {
    Menu_RegisterAll();
    constexpr int BackKey = 5;
    Awg_Output(0).waveform = static_cast<std::uint8_t>(AwgWaveform::Pulse);
    const SideMenu pulse = SideMenu::GeneratorWaveformFirst + static_cast<int>(AwgWaveform::Pulse);
    const std::vector<std::pair<AwgParam, SideMenu>> parents{
        {P::Frequency, pulse},
        {P::Amplitude, pulse},
        {P::Offset, pulse},
        {P::PulseWidth, pulse},
        {P::ArbFrequency, SideMenu::None},
        {P::SampleRate, SideMenu::None},
        {P::AmFrequency, SideMenu::GeneratorAm},
        {P::FmDeviation, SideMenu::GeneratorAm + 1},
        {P::FskRate, SideMenu::GeneratorAm + 2},
        {P::PmFrequency, SideMenu::GeneratorAm + 3},
        {P::SumFrequency, SideMenu::GeneratorAm + 4},
        {P::SweepStop, SideMenu::GeneratorSweep},
        {P::SweepCentre, SideMenu::GeneratorSweepMore},
        {P::MarkerFrequency, SideMenu::GeneratorMarker},
        {P::BurstPeriod, SideMenu::GeneratorBurstCycles},
        {P::BurstDelay, SideMenu::GeneratorBurstTrigger},
        {P::CouplingRatio, SideMenu::GeneratorFrequencyCoupling},
    };
    for (const auto& [param, parent] : parents) {
        // Opened from another page, as a remote command or Select may open it.
        MenuState.side = SideMenu::GeneratorUtility;
        Awg_OpenParamMenu(param);
        MenuState.side = MenuState.pendingSide;
        MenuState.pendingSide = SideMenu::None;
        AwgNumPadRequest = {};
        Menu_SideKeyAction(MenuState.side, BackKey);
        EXPECT_EQ(MenuState.pendingSide, parent) << static_cast<int>(param);
        EXPECT_EQ(AwgNumPadRequest.test(PopupStep::Close), parent != SideMenu::None) << static_cast<int>(param);
    }
    Awg_Output(0).waveform = static_cast<std::uint8_t>(AwgWaveform::Sine);
    AwgNumPadRequest = {};
    MenuState.side = MenuState.pendingSide = SideMenu::None;
}

// The Settings key brings the waveform's offset within what its amplitude leaves and sends the waveform again. DC and
// noise have no frequency to couple: opening their settings leaves the coupling, which a sine keeps.
TEST_F(ModeMenus, TheSettingsKeyFitsTheWaveformAndSendsIt) {
    Menu_RegisterAll();
    MenuState.side = SideMenu::GeneratorWaveformList;
    constexpr float FarOffset = 100;
    struct Case {
        AwgWaveform waveform;
        int coupled;
        bool clamped;
    };
    for (const Case c : {Case{AwgWaveform::Sine, 1, true},
                         {AwgWaveform::Square, 1, true},
                         {AwgWaveform::Dc, 0, false},
                         {AwgWaveform::Noise, 0, false}}) {
        AwgChannelSettings& s = Awg_Output(0);
        s.waveform = static_cast<std::uint8_t>(c.waveform);
        s.offset = FarOffset;
        AwgSettingsBlock.coupling.frequencyCoupling = 1;
        lines.clear();
        Menu_SideKeyAction(SideMenu::GeneratorWaveformList, 2);
        EXPECT_EQ(AwgSettingsBlock.coupling.frequencyCoupling, c.coupled) << static_cast<int>(c.waveform);
        EXPECT_EQ(s.offset, c.clamped ? Awg_OffsetBound(0) : FarOffset) << static_cast<int>(c.waveform);
        EXPECT_FALSE(lines.empty()) << static_cast<int>(c.waveform);
    }
    Awg_Output(0) = AwgDefaultSettings.outputs[0];
    MenuState.side = MenuState.pendingSide = SideMenu::None;
}

// The Waveform key of an output's setup shows the carrier alone: a modulation that is on goes off, and the output is
// told so; an output that is not modulated is left as it is.
TEST_F(ModeMenus, TheWaveformKeyOfAnOutputsSetupSwitchesItsModulationOff) {
    Menu_RegisterAll();
    for (const auto& [menu, output] : {std::pair{BottomMenu::GeneratorCh1, 0}, {BottomMenu::GeneratorCh2, 1}}) {
        for (const bool modulated : {true, false}) {
            AwgModulationSettings& m = Awg_Output(output).modulation;
            m.type = static_cast<std::uint8_t>(AwgModType::Fm);
            m.on = modulated ? 1 : 0;
            lines.clear();
            MenuState.bottom = MenuState.pendingBottom = menu;
            Menu_ResetAllMenuStates();
            Menu_BottomKeyAction(menu, 1);
            EXPECT_EQ(m.on, 0);
            EXPECT_EQ(MenuState.pendingSide, SideMenu::GeneratorWaveformList);
            const std::vector<std::string> sent =
                modulated ? std::vector<std::string>{"SOURce" + std::to_string(output + 1) + ":FM:STATe OFF\r\n"}
                          : std::vector<std::string>{};
            EXPECT_EQ(lines, sent) << output;
        }
    }
    MenuState = {};
    Menu_ResetAllMenuStates();
}

// Opening a generator menu while the panel is shown points the panel at what the side menu that the menu brings
// back edits: the coupling lines, or the current output's mode lines or waveform. Closing it, or opening it with the
// panel off, leaves the panel as it was.
TEST_F(ModeMenus, OpeningAGeneratorMenuShowsOnThePanelWhatItsSideMenuEdits) {
    using I = AwgPanelItem;
    Menu_RegisterAll();
    struct Case {
        BottomMenu menu;
        SideMenu side;
        I edited, second;  // the second output is the current one
    };
    for (const Case& c :
         {Case{BottomMenu::Generator, SideMenu::GeneratorUtility, I::Coupling, I::OutputSetup},
          Case{BottomMenu::Generator, SideMenu::GeneratorFrequencyCoupling, I::Coupling, I::OutputSetup},
          Case{BottomMenu::Generator, SideMenu::GeneratorOutputSetup, I::None, I::Waveform},
          Case{BottomMenu::GeneratorCh2, SideMenu::GeneratorModulation, I::None, I::Modulation},
          Case{BottomMenu::GeneratorCh2, SideMenu::GeneratorAm + 4, I::None, I::Modulation},
          Case{BottomMenu::GeneratorCh2, SideMenu::GeneratorMarker, I::None, I::Sweep},
          Case{BottomMenu::GeneratorCh2, SideMenu::GeneratorBurstGate, I::None, I::Burst},
          Case{BottomMenu::GeneratorCh2, SideMenu::GeneratorWaveformList, I::None, I::Waveform},
          Case{BottomMenu::ArbitraryCh2, SideMenu::None, I::None, I::Waveform}}) {
        SCOPED_TRACE(Index(c.side));
        for (const bool shown : {true, false}) {
            Awg_Output(0).stateDisplayOn = shown ? 1 : 0;
            MenuState = {};
            MenuState.bottom = BottomMenu::Options;
            Menu_ResetAllMenuStates();
            MenuKeyState[c.menu].side = c.side;
            AwgPanelItems = {};
            Awg_SelectChannel(1);
            Menu_OpenAppMenu(c.menu);
            EXPECT_EQ(AwgPanelItems.edited, shown ? c.edited : I::None);
            EXPECT_EQ(AwgPanelItems.outputs[1], shown ? c.second : I::OutputSetup);
            EXPECT_EQ(AwgPanelItems.outputs[0], I::OutputSetup);

            // A second request closes the menu.
            MenuState.bottom = c.menu;
            AwgPanelItems = {};
            Menu_OpenAppMenu(c.menu);
            EXPECT_EQ(AwgPanelItems.edited, I::None);
            EXPECT_EQ(AwgPanelItems.outputs[1], I::OutputSetup);
        }
    }
    Menu_CancelRequests();
    AwgPanelRequest.clear();
    MenuState = {};
    Menu_ResetAllMenuStates();
}

// The keys that lead to what the panel shows set it: the main menu's Output Setup (for the setup output), its output
// pages (the page's output becomes the current one, with its waveform) and UTIL (the coupling lines); an output page's
// Waveform, Modulation, Sweep and Burst keys, the last only where bursts are played.
TEST_F(ModeMenus, TheGeneratorsMenuKeysSetWhatThePanelShows) {
    using I = AwgPanelItem;
    Menu_RegisterAll();
    Awg_Output(0).stateDisplayOn = 1;
    struct Case {
        BottomMenu menu;
        int key;
        AwgBackendKind backend;
        I edited, first, second;
    };
    const auto B = AwgBackendKind::BuiltIn, C = AwgBackendKind::Companion;
    for (const Case& c : {Case{BottomMenu::Generator, 5, B, I::Coupling, I::Burst, I::Sweep},
                          Case{BottomMenu::Generator, 1, B, I::None, I::OutputSetup, I::Sweep},
                          Case{BottomMenu::Generator, 3, C, I::None, I::Burst, I::Waveform},
                          Case{BottomMenu::GeneratorCh2, 4, C, I::None, I::Burst, I::Modulation},
                          Case{BottomMenu::GeneratorCh2, 5, C, I::None, I::Burst, I::Sweep},
                          Case{BottomMenu::GeneratorCh2, 6, C, I::None, I::Burst, I::Burst},
                          Case{BottomMenu::GeneratorCh2, 6, B, I::Coupling, I::Burst, I::Sweep},
                          Case{BottomMenu::GeneratorCh2, 1, C, I::None, I::Burst, I::Waveform}}) {
        SCOPED_TRACE(testing::Message() << Index(c.menu) << " key " << c.key);
        AwgBackend = c.backend;
        MenuState = {};
        MenuState.bottom = MenuState.pendingBottom = c.menu;
        Menu_ResetAllMenuStates();
        AwgPanelItems = {.edited = I::Coupling, .outputs = {I::Burst, I::Sweep}};
        Awg_Output(0).setupOutput = 0;
        Awg_SelectChannel(0);
        Menu_BottomKeyAction(c.menu, c.key);
        EXPECT_EQ(AwgPanelItems.edited, c.edited);
        EXPECT_EQ(AwgPanelItems.outputs[0], c.first);
        EXPECT_EQ(AwgPanelItems.outputs[1], c.second);
        if (c.menu == BottomMenu::Generator && c.key == 3) {
            EXPECT_EQ(Awg_CurrentChannel(), 1);
        }
    }
    Menu_CancelRequests();
    AwgPanelRequest.clear();
    MenuState = {};
    Menu_ResetAllMenuStates();
}

// The Select key of the output setup opens the list of the two outputs and gives the knob to it; the row chosen is
// the output that the keys below address, and its state goes out again. A second press closes the list and leaves
// the knob without a key.
TEST_F(ModeMenus, TheOutputSetupChoosesItsOutputFromTheSelectList) {
    Menu_RegisterAll();
    MenuState.bottom = MenuState.pendingBottom = BottomMenu::Generator;
    MenuState.side = MenuState.pendingSide = SideMenu::GeneratorOutputSetup;
    Menu_ResetAllMenuStates();
    Menu_SideKeyAction(SideMenu::GeneratorOutputSetup, 1);
    EXPECT_EQ(Menu_ListKey(), 1);
    EXPECT_EQ(Menu_KnobKey(), 4);

    Awg_Output(1).on = 1;
    lines.clear();
    const MenuList list = Menu_ListOf(Menu_KeyOf(SideMenu::GeneratorOutputSetup, 1));
    ASSERT_EQ(list.count(), 2);
    list.choose(1);
    EXPECT_EQ(Awg_Output(0).setupOutput, 1);
    EXPECT_EQ(Awg_CurrentChannel(), 1);
    EXPECT_EQ(list.index(), 1);
    EXPECT_EQ(lines, std::vector<std::string>{"OUTP2 ON\r\n"});
    list.choose(1);  // the same row again sends nothing
    EXPECT_EQ(lines.size(), 1u);

    Menu_SideKeyAction(SideMenu::GeneratorOutputSetup, 1);
    EXPECT_EQ(Menu_ListKey(), 0);
    EXPECT_EQ(Menu_KnobKey(), 0);
    Menu_CancelRequests();
    MenuCloseRequests.take();
    MenuState = {};
    Menu_ResetAllMenuStates();
}

// The N Cycle page is that of a triggered burst: its key leaves a gated burst.
TEST_F(ModeMenus, TheNCycleKeyMakesTheBurstATriggeredOne) {
    Menu_RegisterAll();
    AwgBurstSettings& b = Awg_Output(0).burst;
    b.on = 1;
    b.gated = 1;
    MenuState.side = SideMenu::GeneratorBurst;
    Menu_SideKeyAction(SideMenu::GeneratorBurst, 2);
    EXPECT_EQ(b.gated, 0);
    EXPECT_EQ(MenuState.pendingSide, SideMenu::GeneratorBurstCycles);
    EXPECT_NE(std::ranges::find(lines, "SOURce1:BURS:MODE TRIGgered\r\n"), lines.end());
    MenuState.side = MenuState.pendingSide = SideMenu::None;
}

// The trigger page of the burst takes the knob for its delay; going back hands it to the key of the N Cycle page that
// had it before.
TEST_F(ModeMenus, BackFromTheBurstTriggerPageTheKnobReturnsToTheKeyThatHadIt) {
    Menu_RegisterAll();
    Menu_ResetAllMenuStates();
    constexpr int TriggerSetKey = 5, BackKey = 5, CyclesKey = 1, PhaseKey = 3, DelayKey = 4;
    for (const int before : {CyclesKey, PhaseKey}) {
        MenuState.side = SideMenu::GeneratorBurstCycles;
        Menu_SetKnobKey(before);
        Menu_SideKeyAction(SideMenu::GeneratorBurstCycles, TriggerSetKey);
        EXPECT_EQ(MenuState.pendingSide, SideMenu::GeneratorBurstTrigger);
        EXPECT_EQ(Menu_KnobKey(), DelayKey);
        MenuState.side = SideMenu::GeneratorBurstTrigger;
        Menu_SideKeyAction(SideMenu::GeneratorBurstTrigger, BackKey);
        EXPECT_EQ(MenuState.pendingSide, SideMenu::GeneratorBurstCycles);
        EXPECT_EQ(Menu_KnobKey(), before);
    }
    MenuState.side = MenuState.pendingSide = SideMenu::None;
    Menu_ResetAllMenuStates();
}

// The built-in generator keeps its modulation to one page; the frequency presets stop where the waveform does.
TEST_F(ModeMenus, TheBuiltInGeneratorHasOneModulationPageAndSlowShapesFewerPresets) {
    Menu_RegisterAll();
    const MenuItemRecord& more = Menu_Definition(SideMenu::GeneratorModulation).keys[4];
    EXPECT_EQ(more.opens(), SideMenu::GeneratorModulationMore);
    AwgBackend = AwgBackendKind::BuiltIn;
    EXPECT_EQ(more.opens(), SideMenu::None);

    const auto presets = [](AwgWaveform waveform) {
        return Menu_Definition(SideMenu::GeneratorWaveformFirst + static_cast<int>(waveform)).keys[0].list.count();
    };
    EXPECT_EQ(presets(AwgWaveform::Sine), 10);
    EXPECT_EQ(presets(AwgWaveform::Noise), 10);
    EXPECT_EQ(presets(AwgWaveform::Ramp), 9);
    EXPECT_EQ(presets(AwgWaveform::Cardiac), 9);
}

}  // namespace
