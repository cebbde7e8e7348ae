// How far a knob event moves a value of a side menu: one step an event, or a step that grows with the turning speed.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <tuple>
#include <utility>

#include "base/soft_timer.h"
#include "scope/acq/handshake.h"
#include "scope/acq/requests.h"
#include "scope/awg/fgen_module.h"
#include "scope/calibration/calibration.h"
#include "scope/core/deferred_action.h"
#include "scope/display/overlay/refresh.h"
#include "scope/display/redraw.h"
#include "scope/horizontal/acquire_settings.h"
#include "scope/horizontal/horizontal_settings.h"
#include "scope/horizontal/run_state.h"
#include "scope/hw/presence.h"
#include "scope/la/la_layout.h"
#include "scope/la/la_move.h"
#include "scope/math/formula/formula.h"
#include "scope/math/formula/formula_eval.h"
#include "scope/math/formula/formula_program.h"
#include "scope/math/math_menus.h"
#include "scope/math/math_settings.h"
#include "scope/math/spectrum_menus.h"
#include "scope/math/spectrum_process.h"
#include "scope/math/spectrum_settings.h"
#include "scope/math/spectrum_state.h"
#include "scope/measure/measure_menus.h"
#include "scope/measure/measure_settings.h"
#include "scope/search/search_settings.h"
#include "scope/search/segment_settings.h"
#include "scope/ui/menu.h"
#include "scope/ui/menu_tables.h"
#include "scope/vertical/channel_settings.h"
#include "sim/board.h"
#include "unit/soft_tick.h"

namespace {

class KnobSteps : public testing::Test {
protected:
    KnobSteps() {
        platform::InstallBoard(board);
        Acq_BecomeServer();  // no acquisition thread serves the passes that a step asks for
        Menu_RegisterAll();
    }
    ~KnobSteps() override {
        MeasOptions = {};
        SegmentStatSettings = {};
        SearchSettings = {};
        SpectrumSettings = {};
        LaSettingsBlock = {};
        LaChannelCount = 0;
        CalExtendedService = false;
    }

    // Each count turns the key's knob once; the value after each is expected.
    template <class Value>
    static void Turn(SideMenu menu, int key, const Value& value, std::initializer_list<std::pair<int, int>> turns) {
        const MenuItemRecord& definition = Menu_KeyOf(menu, key);
        ASSERT_TRUE(definition.knob);
        for (const auto& [count, expected] : turns) {
            definition.knob(count);
            EXPECT_EQ(value, expected) << "after a count of " << count;
        }
    }

    // It outlives the test, since the board stays installed.
    static inline sim::Board board{4};
};

TEST_F(KnobSteps, StatisticsSamplesMoveOneAnEventWithin2To1000) {
    MeasSelection.statisticsWeighting = 10;
    Turn(SideMenu::MeasureStatistics, 2, MeasSelection.statisticsWeighting, {{-15, 11}, {1, 10}, {9, 9}});
    MeasSelection.statisticsWeighting = 2;
    Turn(SideMenu::MeasureStatistics, 2, MeasSelection.statisticsWeighting, {{15, 2}});
}

TEST_F(KnobSteps, ReferenceLevelsMoveByTheirCurveWithin0To1000) {
    MeasRefLevels.high = 900;
    Turn(SideMenu::MeasureRefLevels, 2, MeasRefLevels.high, {{1, 899}, {4, 849}, {-3, 859}, {6, 559}, {15, 0}});
    Turn(SideMenu::MeasureRefLevels, 2, MeasRefLevels.high, {{-15, 900}, {-15, 1000}});
    MeasRefLevels = {};
}

// The mid key's knob moves the mid level that its selector names; a second press hands it to source 2's.
TEST_F(KnobSteps, TheMidKnobMovesTheMidLevelItsSelectorNames) {
    MeasRefLevels = {};
    const MenuItemRecord& high = Menu_KeyOf(SideMenu::MeasureRefLevels, 2);
    const MenuItemRecord& mid = Menu_KeyOf(SideMenu::MeasureRefLevels, 3);
    high.press();
    mid.press();
    mid.knob(1);
    EXPECT_EQ(MeasRefLevels.mid, 499);
    mid.press();
    mid.knob(1);
    EXPECT_EQ(MeasRefLevels.mid2, 499);
    EXPECT_EQ(MeasRefLevels.mid, 499);
    high.press();
    MeasRefLevels = {};
}

// Set as a number, a level is kept within 0 .. 1000 tenths of a percent; a level that is not one changes nothing.
TEST_F(KnobSteps, AReferenceLevelSetAsANumberIsKeptWithinItsRange) {
    struct Case {
        int which, value;
        std::int16_t MeasRefLevelsRecord::*level;
        int expected;
    };
    const Case cases[] = {
        {0, 1200, &MeasRefLevelsRecord::high, 1000},
        {1, 350, &MeasRefLevelsRecord::mid, 350},
        {2, 650, &MeasRefLevelsRecord::mid2, 650},
        {3, -5, &MeasRefLevelsRecord::low, 0},
    };
    for (const Case& c : cases) {
        MeasRefLevels = {};
        Menu_SetMeasRefLevel(c.value, c.which, true);
        EXPECT_EQ(MeasRefLevels.*c.level, c.expected) << "level " << c.which;
    }
    MeasRefLevels = {};
    Menu_SetMeasRefLevel(100, 4, true);
    Menu_SetMeasRefLevel(100, -1, true);
    const MeasRefLevelsRecord defaults;
    EXPECT_EQ(MeasRefLevels.high, defaults.high);
    EXPECT_EQ(MeasRefLevels.mid, defaults.mid);
    EXPECT_EQ(MeasRefLevels.mid2, defaults.mid2);
    EXPECT_EQ(MeasRefLevels.low, defaults.low);
}

TEST_F(KnobSteps, TheNumberOfPeaksMovesOneAnEventWithin1To10) {
    for (const SideMenu menu : {SideMenu::SearchPeakMethod, SideMenu::SpectrumPeakMethod}) {
        SearchSettings.peakCount = 5;
        Turn(menu, 1, SearchSettings.peakCount, {{-15, 6}, {9, 5}, {-1, 6}});
        SearchSettings.peakCount = 10;
        Turn(menu, 1, SearchSettings.peakCount, {{-15, 10}});
    }
}

TEST_F(KnobSteps, SegmentsMoveByTheirCurve) {
    SegmentStatSettings.captured = 500;
    SegmentStatSettings.current = 250;
    Turn(SideMenu::SelectSegments, 1, SegmentStatSettings.current, {{1, 249}, {5, 229}, {-15, 329}, {15, 229}});
    SegmentStatSettings.current = 50;
    Turn(SideMenu::SelectSegments, 1, SegmentStatSettings.current, {{15, 1}});
}

// The trace menu with the knob on the average trace's key, where selecting that trace puts it.
class AverageKnob {
public:
    AverageKnob() : side(std::exchange(MenuState.side, SideMenu::SpectrumTraces)) { Menu_SetKnobKey(4); }
    ~AverageKnob() {
        Menu_SetKnobKey(0);
        MenuState.side = side;
    }

private:
    SideMenu side;
};

// The list of 256 .. 2 averages: one entry an event, a positive count towards fewer, wrapping round at either end.
TEST_F(KnobSteps, TheAverageCountWalksItsListOneAnEventAndWrapsAtTheEnds) {
    const AverageKnob knob;
    SpectrumSettings.selectedTrace = SpectrumTraceKind::Average;
    SpectrumSettings.avgExponent = 4;
    Turn(SideMenu::SpectrumTraces, 4, SpectrumSettings.avgExponent,
         {{15, 3}, {-1, 4}, {-15, 5}, {-1, 6}, {-1, 7}, {-1, 8}, {-15, 1}});
    Turn(SideMenu::SpectrumTraces, 4, SpectrumSettings.avgExponent, {{1, 8}, {0, 8}, {-1, 1}});
    SpectrumSettings.selectedTrace = SpectrumTraceKind::Normal;
    Turn(SideMenu::SpectrumTraces, 4, SpectrumSettings.avgExponent, {{-1, 1}});
}

// On a running acquisition the spectrum's knob steps are handed over together once the knob rests; stopped, each
// step is handed over at once.
TEST_F(KnobSteps, SpectrumKnobStepsWaitForTheKnobToRestOnlyWhileRunning) {
    // Whatever an earlier turn left pending has run.
    for (int tick = 0; tick <= TicksPerSecond && Hor_GetDeferredAction() != DeferredAction::None; ++tick) {
        TickTimersOnce();
        Hor_RunDeferredAction();
    }
    ASSERT_EQ(Hor_GetDeferredAction(), DeferredAction::None);
    const AverageKnob knob;
    SpectrumSettings.selectedTrace = SpectrumTraceKind::Average;
    SpectrumSettings.avgExponent = 4;
    RunState = RunMode::Stopped;
    Turn(SideMenu::SpectrumTraces, 4, SpectrumSettings.avgExponent, {{1, 3}});
    EXPECT_EQ(Hor_GetDeferredAction(), DeferredAction::None);
    RunState = RunMode::Running;
    Turn(SideMenu::SpectrumTraces, 4, SpectrumSettings.avgExponent, {{1, 2}});
    EXPECT_EQ(Hor_GetDeferredAction(), DeferredAction::Spectrum);
    // The position knob is the math position knob, which in the spectrum view moves the view's traces.
    const DisplayMode mode = DisplayModeState;
    DisplayModeState = DisplayMode::Spectrum;
    Turn(SideMenu::SpectrumAmplitude, 3, SpectrumSettings.position, {{-1, 76}, {-1, 77}, {-16, 95}});
    DisplayModeState = mode;
    EXPECT_EQ(Hor_GetDeferredAction(), DeferredAction::Spectrum);
}

// The math waveform's position and scale knob steps on a 1M or 10M record hand their pass over together, half a second
// after the last step; on shorter records each step waits for its own pass.
TEST_F(KnobSteps, MathKnobStepsOnALongRecordWaitForTheKnobToRest) {
    for (int tick = 0; tick <= TicksPerSecond && Hor_GetDeferredAction() != DeferredAction::None; ++tick) {
        TickTimersOnce();
        Hor_RunDeferredAction();
    }
    ASSERT_EQ(Hor_GetDeferredAction(), DeferredAction::None);
    const AcquireSettings acquire = Acquire;
    const MathSettingsRecord math = MathSettings;
    MathSettings.type = MathType::Dual;
    for (const auto step : {+[](int count) { Math_StepPosition(count); }, +[](int count) { Math_StepScale(count); }}) {
        for (const auto& [length, deferred] : {std::pair{RecordLength::Points100k, DeferredAction::None},
                                               std::pair{RecordLength::Points1M, DeferredAction::Math}}) {
            Acquire.recordLength = length;
            AcqRequest.take(AcqJob::MathSettings);
            step(1);
            step(-1);
            EXPECT_EQ(Hor_GetDeferredAction(), deferred);
            EXPECT_EQ(AcqRequest.take(AcqJob::MathSettings).any(), deferred == DeferredAction::None);
        }
        // Once the knob has rested for half a second, the pass is asked for once.
        for (int tick = 0; tick < TicksPerSecond / 2; ++tick) {
            EXPECT_FALSE(AcqRequest.test(AcqJob::MathSettings)) << tick;
            TickTimersOnce();
            Hor_RunDeferredAction();
        }
        EXPECT_TRUE(AcqRequest.take(AcqJob::MathSettings).any());
        EXPECT_EQ(Hor_GetDeferredAction(), DeferredAction::None);
    }
    MathSettings = math;
    Acquire = acquire;
}

// The FFT's Vertical key turns the math FFT's choice of scale or position, and in the spectrum view the view's own,
// whose knob then stands on the scale key.
TEST_F(KnobSteps, TheFftVerticalKeyTogglesTheChoiceOfItsView) {
    const DisplayMode mode = DisplayModeState;
    const MathSettingsRecord math = MathSettings;
    const MenuItemRecord& vertical = Menu_KeyOf(SideMenu::Fft, 4);
    ASSERT_TRUE(vertical.press);
    MenuKeyState[MenuState.bottom].knobKey = 4;
    MathSettings.fftVerticalKnob = ScaleOrPosition::Scale;
    DisplayModeState = DisplayMode::Spectrum;
    SpectrumSettings.knobTarget = ScaleOrPosition::Scale;
    vertical.press();
    EXPECT_EQ(SpectrumSettings.knobTarget, ScaleOrPosition::Position);
    EXPECT_EQ(MathSettings.fftVerticalKnob, ScaleOrPosition::Scale);
    EXPECT_EQ(MenuKeyState[MenuState.bottom].knobKey, 2);
    vertical.press();
    EXPECT_EQ(SpectrumSettings.knobTarget, ScaleOrPosition::Scale);

    DisplayModeState = DisplayMode::Fft;
    MenuKeyState[MenuState.bottom].knobKey = 4;
    vertical.press();
    EXPECT_EQ(MathSettings.fftVerticalKnob, ScaleOrPosition::Position);
    EXPECT_EQ(SpectrumSettings.knobTarget, ScaleOrPosition::Scale);
    EXPECT_EQ(MenuKeyState[MenuState.bottom].knobKey, 4);
    DisplayModeState = mode;
    MathSettings = math;
}

// A key of the spectrum view's menus waits as the knob does while running; a remote command's setter does not.
TEST_F(KnobSteps, SpectrumKeysWaitForTheKnobRuleOnlyWhileRunning) {
    const auto drain = [] {
        for (int tick = 0; tick <= TicksPerSecond && Hor_GetDeferredAction() != DeferredAction::None; ++tick) {
            TickTimersOnce();
            Hor_RunDeferredAction();
        }
    };
    Spec_TakeStartupSettings();
    const MenuItemRecord& rbwMode = Menu_KeyOf(SideMenu::SpectrumBandwidth, 1);
    ASSERT_TRUE(rbwMode.press);
    for (const auto& [run, pending] :
         {std::pair{RunMode::Stopped, DeferredAction::None}, std::pair{RunMode::Running, DeferredAction::Spectrum}}) {
        RunState = run;
        for (const auto key :
             {+[] { Spec_SetWindow(2); }, +[] { Menu_KeyOf(SideMenu::SpectrumBandwidth, 1).press(); }}) {
            drain();
            ASSERT_EQ(Hor_GetDeferredAction(), DeferredAction::None);
            key();
            EXPECT_EQ(Hor_GetDeferredAction(), pending);
        }
    }
    drain();
    Spec_SetUnit(1);
    EXPECT_EQ(Hor_GetDeferredAction(), DeferredAction::None) << "a remote command's setter applies at once";
}

// A trace key moves the level marker to the selected trace at once, also while the rest of the change waits for the
// knob rule.
TEST_F(KnobSteps, ATraceKeyRedrawsTheLevelMarkerAtOnce) {
    Spec_TakeStartupSettings();
    RunState = RunMode::Running;
    for (const int key : {2, 1}) {
        OverlayRefreshBits.clear(OverlayRefresh::SpectrumLevel);
        Spec_SelectTrace(key);
        EXPECT_EQ(Hor_GetDeferredAction(), DeferredAction::Spectrum) << key;
        EXPECT_TRUE(OverlayRefreshBits.test(OverlayRefresh::SpectrumLevel)) << key;
    }
    for (int tick = 0; tick <= TicksPerSecond && Hor_GetDeferredAction() != DeferredAction::None; ++tick) {
        TickTimersOnce();
        Hor_RunDeferredAction();
    }
}

// A scale step of math redraws the scale key of the math type's menu and gives it: 4 of the FFT menu, 5 of the
// dual and formula menus. The dual scale stops at the ends of its operator's list.
TEST_F(KnobSteps, AMathScaleStepRedrawsTheScaleKeyOfItsMenu) {
    const MathSettingsRecord math = MathSettings;
    MathSettings.fftUnit = FftUnit::Linear;
    for (const auto& [type, key] : {std::pair{MathType::Dual, 5}, std::pair{MathType::Fft, 4}}) {
        MathSettings.type = type;
        EXPECT_EQ(Math_StepScale(1), key) << static_cast<int>(type);
    }
    MathSettings.type = MathType::Dual;
    for (const auto& [op, start, count, expected] :
         {std::tuple{MathOperation::Plus, 0, 1, 0}, std::tuple{MathOperation::Plus, 3, 1, 2},
          std::tuple{MathOperation::Multiply, 59, -1, 59}, std::tuple{MathOperation::Plus, 17, -1, 17}}) {
        MathSettings.dualOperator = op;
        MathSettings.dualScaleIndex = static_cast<std::uint8_t>(start);
        Math_StepScale(count);
        EXPECT_EQ(MathSettings.dualScaleIndex, expected) << start << " " << count;
    }
    MathSettings = math;
}

// The RBW knob is handed over as the grid's other knobs are: together once the knob rests, while running.
TEST_F(KnobSteps, TheRbwKnobWaitsForTheKnobToRestOnlyWhileRunning) {
    for (int tick = 0; tick <= TicksPerSecond && Hor_GetDeferredAction() != DeferredAction::None; ++tick) {
        TickTimersOnce();
        Hor_RunDeferredAction();
    }
    ASSERT_EQ(Hor_GetDeferredAction(), DeferredAction::None);
    Spec_TakeStartupSettings();
    SpectrumSettings.rbwManual = 1;
    for (const auto& [run, pending] :
         {std::pair{RunMode::Stopped, DeferredAction::None}, std::pair{RunMode::Running, DeferredAction::Spectrum}}) {
        RunState = run;
        const float rbw = SpectrumSettings.rbw;
        Spec_KnobRbw(1, 2);
        EXPECT_LT(SpectrumSettings.rbw, rbw);
        EXPECT_EQ(Hor_GetDeferredAction(), pending);
    }
    SpectrumSettings = {};
    SpecLiveState.reset();
    SpecEditState.reset();
    SpecStoppedState.reset();
}

// The grid's setters only edit: the settings reach the acquisition when their caller applies them, so that a change
// of several values (centre, span and RBW of a preset) is handed over once.
TEST_F(KnobSteps, SpectrumSettersLeaveApplyingToTheirCaller) {
    Spec_TakeStartupSettings();
    SpectrumSettings.rbwManual = 1;
    AppPanelPaintFlags.clear(AppPanel::SpectrumInfo);
    Spec_SetCenterFrequency(SpectrumSettings, 10e6f);
    Spec_SetSpan(SpectrumSettings, 5e6f);
    Spec_SetStartFrequency(SpectrumSettings, 8e6f);
    Spec_SetStopFrequency(SpectrumSettings, 12e6f);
    Spec_SetRbw(SpectrumSettings, 5e3f);
    Spec_SetRbwMode(SpectrumSettings, false);
    EXPECT_FALSE(AppPanelPaintFlags.test(AppPanel::SpectrumInfo)) << "a setter handed the settings over";
    EXPECT_FLOAT_EQ(SpectrumSettings.start, 8e6f) << "the settings show the edited grid";
    // The grid that a setter accepted is copied into the record it was given, and into no other.
    SpectrumSettingsRecord other = SpectrumSettings;
    Spec_SetCenterFrequency(other, 11e6f);
    EXPECT_FLOAT_EQ(other.centre, 11e6f);
    EXPECT_FLOAT_EQ(SpectrumSettings.centre, 10e6f);
    Spec_SetCenterFrequency(SpectrumSettings, 10e6f);
    ASSERT_TRUE(Spec_ApplySettings(SpecPlanAgain));
    EXPECT_TRUE(AppPanelPaintFlags.test(AppPanel::SpectrumInfo));
    // The knob applies its step itself: at once on a stopped instrument.
    RunState = RunMode::Stopped;
    AppPanelPaintFlags.clear(AppPanel::SpectrumInfo);
    Spec_KnobRbwRatio(-1);
    EXPECT_EQ(SpectrumSettings.ratioIndex, 1);
    EXPECT_TRUE(AppPanelPaintFlags.test(AppPanel::SpectrumInfo));
    SpectrumSettings = {};
    SpecLiveState.reset();
    SpecEditState.reset();
    SpecStoppedState.reset();
}

// The automatic RBW follows a new span at the chosen ratio, and every setter that fits the RBW again says whether the
// fit reached an end of the decimation: 1 where the RBW is too wide for the span, 2 where it is too fine.
TEST_F(KnobSteps, SpectrumSettersFitTheRbwToTheNewBand) {
    Spec_TakeStartupSettings();
    SpectrumSettings.rbwManual = 0;
    SpectrumSettings.ratioIndex = 2;
    EXPECT_EQ(Spec_SetSpan(SpectrumSettings, 10e6f), 0);
    EXPECT_FLOAT_EQ(SpectrumSettings.rbw, 2e3f);
    SpectrumSettings.ratioIndex = 0;
    EXPECT_EQ(Spec_SetSpan(SpectrumSettings, 500), 0);
    EXPECT_FLOAT_EQ(SpectrumSettings.span, 1000);
    EXPECT_FLOAT_EQ(SpectrumSettings.rbw, 1);

    EXPECT_EQ(Spec_SetSpan(SpectrumSettings, 25e6f), 0);
    EXPECT_EQ(Spec_SetRbw(SpectrumSettings, 0.5f), 2) << "1 Hz would need more than five points a display point";
    EXPECT_EQ(Spec_SetRbw(SpectrumSettings, 25e3f), 0);
    SpectrumSettings.rbwManual = 1;
    EXPECT_EQ(Spec_SetStartFrequency(SpectrumSettings, SpectrumSettings.stop - 1000), 1)
        << "25 kHz is too wide for 1 kHz";
    EXPECT_FLOAT_EQ(SpectrumSettings.span, 1000);
    EXPECT_FLOAT_EQ(SpectrumSettings.rbw, 1) << "the RBW set by hand is the one the grid took";
    EXPECT_EQ(Spec_SetStopFrequency(SpectrumSettings, SpectrumSettings.start + 25e6f), 2)
        << "1 Hz is too fine for 25 MHz";

    // The ratio's knob moves one ratio a turn, whatever the count.
    SpectrumSettings.rbwManual = 0;
    SpectrumSettings.ratioIndex = 1;
    Spec_KnobRbwRatio(3);
    EXPECT_EQ(SpectrumSettings.ratioIndex, 0);
    EXPECT_FLOAT_EQ(SpectrumSettings.rbw, SpectrumSettings.span / 1000);

    SpectrumSettings = {};
    SpecLiveState.reset();
    SpecEditState.reset();
    SpecStoppedState.reset();
}

// A knob step of one value of the spectrum's grid repaints the keys whose values it moved with it: the centre and the
// span move both ends, an end moves the centre, the span and the other end; the RBW and its ratio follow each other.
TEST_F(KnobSteps, SpectrumGridStepsRepaintTheKeysTheyMove) {
    Spec_TakeStartupSettings();
    const SideMenu side = MenuState.side;
    MenuState.side = SideMenu::SpectrumFrequency;
    const auto bits = [](std::initializer_list<int> keys) {
        std::uint32_t mask = 0;
        for (int key : keys) mask |= 1u << (key - 1);
        return mask;
    };
    struct Case {
        int key;
        std::uint32_t repainted;
    };
    for (const auto& [key, repainted] : {Case{1, bits({1, 3, 4})}, Case{2, bits({2, 3, 4})},
                                         Case{3, bits({1, 2, 3, 4})}, Case{4, bits({1, 2, 3, 4})}}) {
        SpectrumSettings.centre = SpecEditState->centre = 10e6f;
        SideItemRedrawMask = 0;
        Spec_KnobFrequency(-1, key);
        EXPECT_EQ(SideItemRedrawMask, repainted) << key;
    }

    MenuState.side = SideMenu::SpectrumBandwidth;
    SpectrumSettings.rbwManual = 1;
    SideItemRedrawMask = 0;
    Spec_KnobRbw(1, 3);  // only the RBW key's knob steps the RBW
    EXPECT_EQ(SideItemRedrawMask, 0u);
    const float rbw = SpectrumSettings.rbw;
    Spec_KnobRbw(1, 2);
    EXPECT_LT(SpectrumSettings.rbw, rbw);
    EXPECT_EQ(SideItemRedrawMask, bits({2, 3}));

    MenuState.side = side;
    SpecLiveState.reset();
    SpecEditState.reset();
    SpecStoppedState.reset();
}

// The generator module's level code on its calibration page moves one code an event, within 3..127 or, in the
// extended service, 1..255.
TEST_F(KnobSteps, TheModuleLevelCodeMovesOneAnEventWithinItsRange) {
    FgenWaveSettings& wave = Menu_GetAwgFreqRecord();
    const FgenWaveSettings kept = wave;
    wave.amplitude = 100;
    Turn(SideMenu::ModuleGeneratorCal, 2, wave.amplitude, {{15, 99}, {-15, 100}, {-1, 101}});
    wave.amplitude = 4;
    Turn(SideMenu::ModuleGeneratorCal, 2, wave.amplitude, {{15, 3}, {1, 3}});
    wave.amplitude = 127;
    Turn(SideMenu::ModuleGeneratorCal, 2, wave.amplitude, {{-15, 127}});
    CalExtendedService = true;
    Turn(SideMenu::ModuleGeneratorCal, 2, wave.amplitude, {{-15, 128}});
    wave = kept;
}

// In move mode a digital channel moves one row an event, however fast the knob turns.
TEST_F(KnobSteps, ADigitalChannelMovesOneRowAnEvent) {
    LaChannelCount = 16;
    ASSERT_TRUE(La_SetChannelDisplay(3, true));
    La_BuildItemList();
    LaSettingsBlock.selectedItem = 3;
    La_ToggleMoveMode();
    ASSERT_EQ(LaSettingsBlock.moveMode, 1);
    const auto rowOfD3 = [] {
        const auto& rows = LaSettingsBlock.editRows;
        return static_cast<int>(std::find(std::begin(rows), std::end(rows), 3) - std::begin(rows));
    };
    const int row = rowOfD3();
    const SideMenuDef& menu = Menu_Definition(SideMenu::DigitalChannels);
    ASSERT_TRUE(menu.knob);
    for (const auto& [count, moved] : {std::pair{5, 1}, {-15, 0}, {-1, -1}}) {
        menu.knob(count);
        EXPECT_EQ(rowOfD3(), row + moved) << "after a count of " << count;
    }
}

// Switching the math display on restarts the conversions of advanced math without a rescale: a square root keeps the
// scale it has, though its source's scale moved while the math was off; a change of the source's scale rescales it.
TEST_F(KnobSteps, SwitchingTheMathOnRestartsTheConversionsWithoutARescale) {
    const auto savedChannels = Channels;
    const ExprProgram savedProgram = AdvancedMathProgram;
    const MathSettingsRecord savedMath = MathSettings;
    const auto savedFormula = AdvancedMathSettings;
    MathSettings.type = MathType::Advanced;
    MathSettings.shown = false;
    Channels[0].scaleIndex = 6;
    ASSERT_EQ(Expr_ApplyFormula("Sqrt(CH1)"), FormulaApplyError::None);
    Expr_RequestRescale();
    const int scale = MathSettings.advScaleIndex;
    Channels[0].scaleIndex = 9;
    MathAutoRangePasses = 0;
    MathAutoRangeArmed = false;
    Math_ToggleDisplay();
    EXPECT_TRUE(MathSettings.shown);
    EXPECT_EQ(MathAutoRangePasses, 2);
    EXPECT_FALSE(MathAutoRangeArmed);
    EXPECT_EQ(MathSettings.advScaleIndex, scale);
    Expr_RequestRescale();
    EXPECT_NE(MathSettings.advScaleIndex, scale) << "the source's scale moved";
    MathAutoRangePasses = 0;
    Math_ToggleDisplay();
    AdvancedMathSettings = savedFormula;
    AdvancedMathProgram = savedProgram;
    MathSettings = savedMath;
    Channels = savedChannels;
}

}  // namespace
