// The generator's knob functions, one for each group of side menus. Each asks the current side menu and the key that
// has the knob, and ignores a menu of another group; the output phase and the waveform frequency refuse a grey key.
#include "scope/awg/awg_value_steps.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "scope/awg/awg_backend.h"
#include "scope/awg/awg_limits.h"
#include "scope/awg/awg_menus.h"
#include "scope/awg/awg_mode_menus.h"
#include "scope/awg/awg_steps.h"
#include "scope/ui/menu.h"

namespace {

using P = AwgParam;
using W = AwgWaveform;
using M = AwgModulationSettings;

constexpr float HalfTurn = 180, FullTurn = 360;  // degrees
constexpr float PhaseResolution = 10;            // knob steps a degree
constexpr int WaveMenuReturnKey = 5;
constexpr int WaveformListKey = 1;
constexpr int BurstCyclesPhaseKey = 3;

// The groups of the parameter pages, in the order of the parameters.
enum class StepGroup : std::uint8_t { Basic, Arbitrary, Modulation, Sweep, Burst, Coupling };

constexpr StepGroup GroupOf(AwgParam param) {
    if (param <= P::PulseWidth) return StepGroup::Basic;
    if (param <= P::SampleRate) return StepGroup::Arbitrary;
    if (param <= P::SumFrequency) return StepGroup::Modulation;
    if (param <= P::MarkerFrequency) return StepGroup::Sweep;
    if (param <= P::BurstDelay) return StepGroup::Burst;
    return StepGroup::Coupling;
}

// The step of a parameter page of `group`, when one is the current side menu.
bool StepOwnPage(StepGroup group, int count) {
    const SideMenu side = MenuState.side;
    if (!Awg_IsParamMenu(side)) return false;
    const auto param = static_cast<AwgParam>(side - SideMenu::GeneratorParamFirst);
    if (GroupOf(param) != group) return false;
    Awg_StepParamPage(param, count);
    return true;
}

bool KnobOn(int key) { return Menu_KnobKey() == key && !Menu_IsSideItemGreyed(key); }

int OutputOfMenu() { return MenuState.bottom == BottomMenu::GeneratorCh2 ? 1 : 0; }

// A phase in tenths of a degree, moved by the knob's coarse steps and limited to `limit` either way.
float SteppedPhase(float phase, int count, float limit) {
    const float stepped =
        (std::trunc(phase * PhaseResolution) - static_cast<float>(Awg_CoarseKnobSteps(count))) / PhaseResolution;
    return std::clamp(stepped, -limit, limit);
}

// The phase key of the output setup: the phase of the output that the menu addresses.
void StepOutputPhase(int count) {
    const int output = Awg_Output(0).setupOutput;
    Awg_SelectChannel(output);
    const float phase = Awg_Output(output).phase;
    const float stepped = SteppedPhase(phase, count, HalfTurn);
    if (stepped == phase && !Awg_RemoteApply) return;
    Awg_SetPhase(output, stepped);
    Menu_RequestSideItemRedraw(OutputSetupKey::Phase);
}

// The frequency key of a waveform's menu. Its list of presets, while open, takes the knob itself.
void StepWaveformFrequency(int count) {
    if (count == 0) return;
    Awg_SelectChannel(OutputOfMenu());
    Awg_ApplyFrequencyPreset(PresetKind::Frequency, count);
    for (const int key : {WaveMenuKey::Frequency, WaveMenuKey::Shape, WaveMenuReturnKey})
        Menu_RequestSideItemRedraw(key);
}

// The waveform's own key: the pulse's duty or the ramp's symmetry, by the knob's coarse steps.
void StepWaveformShape(int count) {
    const int output = OutputOfMenu();
    Awg_SelectChannel(output);
    const AwgChannelSettings& s = Awg_Output(output);
    const int steps = Awg_CoarseKnobSteps(count);
    if (Awg_WaveformOf(output) == W::Pulse) {
        const double duty = s.duty - Awg_PulseDutyStep(output) * steps;
        if (Awg_FittedPulseDuty(output, duty) == s.duty && !Awg_RemoteApply) return;
        Awg_SetPulseDuty(output, duty);
    } else if (Awg_WaveformOf(output) == W::Ramp) {
        const double resolution = Awg_RampSymmetryStep(output);
        const double symmetry = s.symmetry - resolution * steps;
        const auto fitted = static_cast<float>(std::clamp(Awg_SnapPercent(symmetry, resolution), 0.0, 100.0));
        if (fitted == s.symmetry && !Awg_RemoteApply) return;
        Awg_SetRampSymmetry(output, symmetry);
    } else {
        return;
    }
    Menu_RequestSideItemRedraw(WaveMenuKey::Shape);
}

bool IsWaveformMenu(SideMenu side) {
    const int code = side - SideMenu::GeneratorWaveformFirst;
    return code >= 0 && code < AwgWaveformCount;
}

// The phase at which a counted burst starts.
void StepBurstPhase(int count) {
    const int output = OutputOfMenu();
    Awg_SelectChannel(output);
    float& phase = Awg_Output(output).burst.phase;
    const float stepped = SteppedPhase(phase, count, FullTurn);
    if (stepped == phase && !Awg_RemoteApply) return;
    phase = stepped;
    Awg_ApplyCoupling(output);
    Awg_SendBurstPhase();
    Awg_RequestShownItemRedraw();
}

// The modulation values that the knob moves by tenths on the first key of their menus.
struct TenthsValue {
    SideMenu menu;
    float M::*field;
    float low, high;
};
constexpr std::array<TenthsValue, 3> TenthsValues{{
    {SideMenu::GeneratorAm, &M::amDepth, 0, 120},
    {SideMenu::GeneratorAm + static_cast<int>(AwgModType::Pm), &M::pmDeviation, 0, FullTurn},
    {SideMenu::GeneratorAm + static_cast<int>(AwgModType::Sum), &M::sumAmplitude, 0, 100},
}};
constexpr int TenthsKey = 1, ShapeValueKey = 4;  // of the modulation menus

float Tenths(int count) { return static_cast<float>(Awg_CoarseKnobSteps(count)) / PhaseResolution; }

M& ModulationOfMenu() {
    Awg_SelectChannel(OutputOfMenu());
    return Awg_Output(OutputOfMenu()).modulation;
}

void ApplyModulationValue() {
    Awg_ApplyCoupling(OutputOfMenu());
    Awg_ApplyModulationField();
    Awg_RequestShownItemRedraw();
}

void StepTenths(const TenthsValue& value, int count) {
    float& field = ModulationOfMenu().*value.field;
    const float stepped = std::clamp(field - Tenths(count), value.low, value.high);
    if (stepped == field && !Awg_RemoteApply) return;
    field = stepped;
    ApplyModulationValue();
}

// The value of the AM or FM menu's modulating shape besides its rate: the sine's phase, the pulse's duty, the ramp's
// symmetry or the noise's rate; the square has none.
void StepShapeValue(bool fm, int count) {
    M& m = ModulationOfMenu();
    const float dutyMargin = fm ? 1 : 2;
    const auto within = [count](float& field, float low, float high) {
        const float stepped = std::clamp(field - Tenths(count), low, high);
        const bool moved = stepped != field;
        field = stepped;
        return moved;
    };
    bool moved = false;
    switch (AwgModShape{fm ? m.fmShape : m.amShape}) {
    case AwgModShape::Sine: moved = within(fm ? m.fmPhase : m.amPhase, -HalfTurn, HalfTurn); break;
    case AwgModShape::Pulse: moved = within(fm ? m.fmDuty : m.amDuty, dutyMargin, 100 - dutyMargin); break;
    case AwgModShape::Ramp: moved = within(fm ? m.fmSymmetry : m.amSymmetry, 0, 100); break;
    case AwgModShape::Noise: {
        std::uint8_t& rate = fm ? m.fmNoiseRate : m.amNoiseRate;
        const auto stepped = static_cast<std::uint8_t>(std::clamp(rate + count, 0, AwgNoiseRateCount - 1));
        moved = stepped != rate;
        rate = stepped;
        break;
    }
    default: return;
    }
    if (moved || Awg_RemoteApply) ApplyModulationValue();
}

}  // namespace

void Awg_BasicValueStep(int count) {
    if (StepOwnPage(StepGroup::Basic, count)) return;
    const SideMenu side = MenuState.side;
    if (side == SideMenu::GeneratorOutputSetup && KnobOn(OutputSetupKey::Phase)) return StepOutputPhase(count);
    // The waveform list takes the knob's counts itself; with no count the stored waveform is applied as a change.
    if (side == SideMenu::GeneratorWaveformList && Menu_ListKey() == WaveformListKey && count == 0) {
        Awg_SelectChannel(OutputOfMenu());
        return Awg_ChangeWaveform(AwgWaveform{Awg_Output(OutputOfMenu()).waveform});
    }
    if (!IsWaveformMenu(side)) return;
    if (KnobOn(WaveMenuKey::Frequency) && Menu_ListKey() != WaveMenuKey::Frequency) return StepWaveformFrequency(count);
    if (Menu_KnobKey() == WaveMenuKey::Shape) StepWaveformShape(count);
}

void Awg_ModulationValueStep(int count) {
    if (StepOwnPage(StepGroup::Modulation, count)) return;
    const SideMenu side = MenuState.side;
    if (Menu_KnobKey() == TenthsKey) {
        for (const TenthsValue& value : TenthsValues) {
            if (value.menu == side) return StepTenths(value, count);
        }
    }
    const SideMenu am = SideMenu::GeneratorAm, fm = am + static_cast<int>(AwgModType::Fm);
    if (Menu_KnobKey() == ShapeValueKey && (side == am || side == fm)) StepShapeValue(side == fm, count);
}

void Awg_SweepValueStep(int count) { StepOwnPage(StepGroup::Sweep, count); }

void Awg_BurstValueStep(int count) {
    if (StepOwnPage(StepGroup::Burst, count)) return;
    if (MenuState.side == SideMenu::GeneratorBurstCycles && Menu_KnobKey() == BurstCyclesPhaseKey)
        StepBurstPhase(count);
}

void Awg_CouplingValueStep(int count) { StepOwnPage(StepGroup::Coupling, count); }

AwgValueStep Awg_ValueStepOf(AwgParam param) {
    switch (GroupOf(param)) {
    case StepGroup::Basic: return Awg_BasicValueStep;
    case StepGroup::Modulation: return Awg_ModulationValueStep;
    case StepGroup::Sweep: return Awg_SweepValueStep;
    case StepGroup::Burst: return Awg_BurstValueStep;
    case StepGroup::Coupling: return Awg_CouplingValueStep;
    case StepGroup::Arbitrary: break;
    }
    return nullptr;
}

void Awg_RemoteValueStep(BottomMenu bottom, SideMenu side, int knobKey, AwgValueStep step) {
    Awg_RemoteListStep(bottom, side, knobKey, 0, step);
}

void Awg_RemoteListStep(BottomMenu bottom, SideMenu side, int knobKey, int listKey, AwgValueStep step) {
    const MenuStateRecord shown = MenuState;
    BottomMenuState& keys = MenuKeyState[bottom];
    const int openList = keys.listKey;
    MenuState.bottom = MenuState.pendingBottom = bottom;
    MenuState.side = MenuState.pendingSide = side;
    if (knobKey != 0) keys.knobKey = knobKey;
    keys.listKey = listKey;
    Awg_RemoteApply = true;
    step(0);
    Awg_RemoteApply = false;
    keys.listKey = openList;
    MenuState = shown;
}

void Awg_RemoteParamStep(int output, AwgParam param, double old) {
    Awg_SelectChannel(output);
    const AwgValueStep step = Awg_ValueStepOf(param);
    if (step == nullptr) return Awg_CommitParam(param, old);
    Awg_RemoteValueStep(BottomMenu::GeneratorCh1 + output, Awg_ParamMenu(param), 0, step);
}
