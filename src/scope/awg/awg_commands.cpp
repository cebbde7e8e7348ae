// The AWG<n> commands of the generator option. Every one of them names its output; numbers out of range are clamped
// silently; a set closes the menus.
#include "scope/awg/awg_commands.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "base/text.h"
#include "scope/awg/awg_command_rows.h"
#include "scope/awg/awg_limits.h"
#include "scope/awg/awg_menus.h"
#include "scope/awg/awg_panel_requests.h"
#include "scope/awg/awg_steps.h"
#include "scope/awg/awg_value_steps.h"
#include "scope/hw/presence.h"
#include "scope/remote/commands/shapes.h"
#include "scope/ui/menu.h"

namespace {

using P = AwgParam;

// The numbers behind the keywords are the AwgWaveform values that the output's waveform field
// stores, so a query can look its keyword up from the field directly.
const ScpiChoices WaveformChoices{
    {"ARBitrary", AwgWaveform::Arbitrary}, {"SINE", AwgWaveform::Sine},       {"SQUAre", AwgWaveform::Square},
    {"PULSe", AwgWaveform::Pulse},         {"RAMP", AwgWaveform::Ramp},       {"DC", AwgWaveform::Dc},
    {"NOISe", AwgWaveform::Noise},         {"SINC", AwgWaveform::Sinc},       {"GAUSsian", AwgWaveform::Gaussian},
    {"LORENtz", AwgWaveform::Lorentz},     {"EXPRise", AwgWaveform::ExpRise}, {"EXPFall", AwgWaveform::ExpFall},
    {"HAVERSINe", AwgWaveform::Haversine}, {"CARDIac", AwgWaveform::Cardiac},
};
const ScpiChoices LoadChoices{{"FIFty", AwgLoad::FiftyOhms}, {"HIGHZ", AwgLoad::HighImpedance}};

// In a burst of counted cycles with the immediate trigger, the cycles have to fit into the burst
// period, which raises the lower limit. With 10 cycles and a period of 0.01 the limit becomes 1000
// Hz plus the small margin, unless the generator's own lower limit is higher still.
AwgLimits FrequencyLimits(int output) {
    const AwgChannelSettings& s = Awg_Output(output);
    double lower = Awg_FrequencyLimit(output, false);
    constexpr int CycleMode = 0, ImmediateTrigger = 1;
    constexpr double BurstMargin = 2e-7;
    if (s.burst.on && s.burst.infinite == CycleMode && s.burst.trigger == ImmediateTrigger) {
        lower = std::max(lower, s.burst.cycles / s.burst.period + BurstMargin);
    }
    return {lower, Awg_FrequencyLimit(output, true)};
}

// The addressed output's own load sets the limits, whichever output a menu opened last.
AwgLimits AmplitudeLimits(int output) {
    // Half the amplitude swings to each side of the offset, so an offset of either sign takes
    // twice its size from the largest amplitude: a maximum of 5 with an offset of -1 leaves 3.
    return {Awg_MinAmplitude(output), std::abs(Awg_MaxAmplitude(output) - 2 * std::abs(Awg_Output(output).offset))};
}

AwgLimits OffsetLimits(int output) {
    const float bound = Awg_OffsetBound(output);
    return {-bound, bound};
}

// Accepted for the sake of other programs, and doing nothing; only an absent generator is an error.
ScpiCommandDef IdleRow(const char* path, int id, std::optional<ScpiParamDescriptor> param) {
    // The row is built without Awg_Row because its guard is the weaker one, which tests for the
    // generator and not for the suffix. The set and the query both do nothing, so a query sends no
    // reply.
    ScpiCommandDef row{.path = std::string("AWG[<1-2>]:") + path,
                       .id = id,
                       .summary = "Accepted and ignored",
                       .guard = Awg_RefuseAbsentGenerator,
                       .set = DoNothing,
                       .query = DoNothing};
    // Optional, so the command is accepted with or without its value. Given nullopt, the row
    // declares no parameter.
    if (param) row.takes = {OptionalParam(std::move(*param))};
    return row;
}

constexpr int WaveformListKey = 1;  // of the waveform menu

// The waveform, phase, duty and symmetry commands store their value and run the knob function of the key that owns it
// with no count. The phase is kept within its half turn also where its key is greyed and the step does not take it.
void StepPhase(int output, double degrees) {
    // Out-of-range degrees stop at the nearer end: 270 is stored as 180, not wrapped to -90.
    constexpr double HalfTurn = 180;
    Awg_Output(output).phase = static_cast<float>(std::clamp(degrees, -HalfTurn, HalfTurn));
    // Both outputs share the output setup menu, and the menu and key passed below do not tell
    // which one is meant. The choice is kept in output 0's settings and has to be set before the
    // step runs.
    Awg_Output(0).setupOutput = static_cast<std::uint8_t>(output);
    Awg_RemoteValueStep(BottomMenu::Generator, SideMenu::GeneratorOutputSetup, OutputSetupKey::Phase,
                        Awg_BasicValueStep);
}

// The menus are found by adding to the first enumerator, so the bottom menus must follow the order
// of the outputs and the waveform side menus the numbering of AwgWaveform. A new waveform needs
// its side menu at the matching place.
void StepShape(int output, AwgWaveform waveform) {
    Awg_Output(output).waveform = static_cast<std::uint8_t>(waveform);
    Awg_RemoteValueStep(BottomMenu::GeneratorCh1 + output,
                        SideMenu::GeneratorWaveformFirst + static_cast<int>(waveform), WaveMenuKey::Shape,
                        Awg_BasicValueStep);
}

// Stores the waveform before the step, which runs on the waveform list's own key rather than on
// the Shape key of a single waveform's menu. The choice row calls this only when the waveform
// really changes.
void StepWaveform(int output, int waveform) {
    Awg_Output(output).waveform = static_cast<std::uint8_t>(waveform);
    Awg_RemoteListStep(BottomMenu::GeneratorCh1 + output, SideMenu::GeneratorWaveformList, 0, WaveformListKey,
                       Awg_BasicValueStep);
}

// Setting the duty also switches the output to the pulse waveform, through StepShape. The duty is
// fitted and stored first, so the step already finds the new value.
void StepDuty(int output, double percent) {
    Awg_Output(output).duty = Awg_FittedPulseDuty(output, percent);
    StepShape(output, AwgWaveform::Pulse);
}

// As with the duty, setting the symmetry selects its waveform, here the ramp. The clamp comes
// after the snap, so the stored value lies within 0 to 100 whatever multiple the snapping yields;
// a request of 120 ends at 100.
void StepSymmetry(int output, double percent) {
    Awg_Output(output).symmetry =
        static_cast<float>(std::clamp(Awg_SnapPercent(percent, Awg_RampSymmetryStep(output)), 0.0, 100.0));
    StepShape(output, AwgWaveform::Ramp);
}

// A duty that its set would not give back at the present frequency (the power-on duty lies below the least that the
// default frequency allows) is no part of the learn string.
ScpiCommandDef PulseDutyRow() {
    ScpiCommandDef row = Awg_ValueRow(
        "PULSe:DUTYcycle", 571, "Duty cycle of the pulse waveform in percent",
        [](int o) { return double{Awg_Output(o).duty}; }, StepDuty);
    // Puts the stored duty through the same fit as StepDuty and compares exactly. If a stored 10
    // would be fitted to 12, the row is left out; a duty that the fit returns unchanged is kept.
    row.learnt = [](const RemoteInterface& remote) {
        const int output = Awg_OutputOf(remote);
        return Awg_FittedPulseDuty(output, Awg_Output(output).duty) == Awg_Output(output).duty;
    };
    return row;
}

}  // namespace

// Assembles the table in three stages: the working rows, the accepted but idle ones, then the rows
// of modulation and of the arbitrary editor. Each call builds a new table.
ScpiCommands Awg_Commands() {
    // The panel is common to both outputs and its switch is kept in output 0's settings. The
    // suffix is therefore neither checked nor used, and the query does not select an output.
    ScpiCommandDef display{.path = "AWG[<1-2>]:DISPlay",
                           .id = 617,
                           .summary = "Shows the generator's state panel",
                           .takes = {SwitchParam},
                           .guard = Awg_RefuseAbsentGenerator};
    display.query = [](RemoteInterface& remote) {
        Scpi_ReplyChoiceValue(remote, Awg_Output(0).stateDisplayOn, KeywordForm::Long);
    };
    display.set = [](RemoteInterface& remote) {
        const bool on = Scpi_GetChoiceParam<int>(remote) != 0;
        // Both sides are reduced to a bool before they are compared. A repeated ON raises no
        // second panel request and leaves the menus open.
        if (on == (Awg_Output(0).stateDisplayOn != 0)) return;
        Awg_Output(0).stateDisplayOn = on ? 1 : 0;
        AwgPanelRequest.raise(on ? AwgPanel::Create : AwgPanel::Close);
        Menu_CloseAll();
    };

    ScpiCommands rows{
        Awg_ChoiceRow(
            "FUNCtion", 560, "Waveform of the output", WaveformChoices,
            [](int o) { return int{Awg_Output(o).waveform}; }, StepWaveform),
        Awg_NumberRow("FREQuency", 559, "Frequency in Hz", P::Frequency, FrequencyLimits),
        Awg_NumberRow("AMPlitude", 558, "Amplitude in Vpp at the output's load", P::Amplitude, AmplitudeLimits),
        Awg_NumberRow("OFFSet", 566, "Offset in V at the output's load", P::Offset, OffsetLimits),
        Awg_ValueRow(
            "PHAse", 570, "Phase in degrees, -180 to 180", [](int o) { return double{Awg_Output(o).phase}; },
            StepPhase),
        PulseDutyRow(),
        Awg_ValueRow(
            "RAMP:SYMmetry", 572, "Symmetry of the ramp waveform in percent",
            [](int o) { return double{Awg_Output(o).symmetry}; }, StepSymmetry),
        Awg_ChoiceRow(
            "OUTPut:LOAd:IMPEDance", 567, "The load the output is set for: FIFty or HIGHZ", LoadChoices,
            [](int o) { return int{Awg_Output(o).highImpedance}; }, [](int o, int l) { Awg_SetLoad(o, AwgLoad(l)); }),
        Awg_ChoiceRow(
            "OUTPut:STATe", 568, "Switches the output", {{"OFF", 0}, {"ON", 1}},
            [](int o) { return int{Awg_Output(o).on}; }, [](int o, int on) { Awg_SetOutputOn(o, on != 0); }),
        display,
    };
    // The first entry spells out std::pair so that the element type of the braced list can be
    // deduced; the others are converted to it.
    for (const auto& [path, id] : {std::pair{"HIGHLevel", 561},
                                   {"LEVELPreset", 562},
                                   {"LOWLevel", 563},
                                   {"NOISEAdd:PERCent", 564},
                                   {"PERIod", 569},
                                   {"SQUAre:DUTYcycle", 573},
                                   {"ARBitrary:EMEM:POINt", 580}}) {
        rows.push_back(IdleRow(path, id, RealParam));
    }
    rows.push_back(IdleRow("NOISEAdd:STATe", 565, SwitchParam));
    rows.push_back(IdleRow("ARBitrary:ARB<1-4>:LABel", 575, TextParam));
    // The choices still have to be listed for the keyword to be recognised, though the number
    // behind it is never used.
    rows.push_back(IdleRow("ARBitrary:EMEM:GENerate", 578,
                           ChoiceParam({{"SINE", 0}, {"SQUAre", 1}, {"PULSe", 2}, {"RAMP", 3}, {"NOISe", 4}})));
    // These declare no parameter at all, unlike the idle rows above, whose parameter is optional.
    for (const auto& [path, id] : {std::pair{"ARBitrary:ARB<1-4>:DATE", 574},
                                   {"ARBitrary:ARB<1-4>:TIMe", 576},
                                   {"ARBitrary:EMEM:POINt:ENCdg", 581}}) {
        rows.push_back(IdleRow(path, id, std::nullopt));
    }
    // The returned table is a temporary that lives until its loop ends, so its rows can be moved
    // out instead of copied.
    for (ScpiCommandDef& row : Awg_ModulationCommands()) rows.push_back(std::move(row));
    for (ScpiCommandDef& row : Awg_ArbCommands()) rows.push_back(std::move(row));
    return rows;
}
