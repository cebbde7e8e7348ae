// The AWG<n> commands of the generator option. Every one of them names its output; numbers out of range are clamped
// silently; a set closes the menus.
#include "scope/awg/awg_commands.h"

#include <algorithm>
#include <cmath>

#include "base/text.h"
#include "scope/awg/awg_limits.h"
#include "scope/awg/awg_panel_requests.h"
#include "scope/awg/awg_steps.h"
#include "scope/hw/presence.h"
#include "scope/remote/commands/shapes.h"
#include "scope/ui/menu.h"

namespace {

using P = AwgParam;

const ScpiChoices WaveformChoices{
    {"ARBitrary", AwgWaveform::Arbitrary}, {"SINE", AwgWaveform::Sine},       {"SQUAre", AwgWaveform::Square},
    {"PULSe", AwgWaveform::Pulse},         {"RAMP", AwgWaveform::Ramp},       {"DC", AwgWaveform::Dc},
    {"NOISe", AwgWaveform::Noise},         {"SINC", AwgWaveform::Sinc},       {"GAUSsian", AwgWaveform::Gaussian},
    {"LORENtz", AwgWaveform::Lorentz},     {"EXPRise", AwgWaveform::ExpRise}, {"EXPFall", AwgWaveform::ExpFall},
    {"HAVERSINe", AwgWaveform::Haversine}, {"CARDIac", AwgWaveform::Cardiac},
};
const ScpiChoices LoadChoices{{"FIFty", AwgLoad::FiftyOhms}, {"HIGHZ", AwgLoad::HighImpedance}};

ScpiError RefuseAbsentGenerator(const RemoteInterface&) {
    return HwPresence.generator ? ScpiError::None : ScpiError::Hardware;
}

// Every command but DISPlay must name output 1 or 2; the query selects the output as well.
ScpiError RefuseUnnamedOutput(const RemoteInterface& remote) {
    if (const ScpiError error = RefuseAbsentGenerator(remote); error != ScpiError::None) return error;
    const int suffix = Scpi_GetSuffix(remote);
    return suffix == 1 || suffix == 2 ? ScpiError::None : ScpiError::InvalidSuffix;
}

int OutputOf(const RemoteInterface& remote) { return Scpi_GetSuffix(remote) - 1; }

void ReplyNumber(RemoteInterface& remote, double value) { Scpi_Reply(remote, Format("%.5E", value)); }

ScpiCommandDef Row(const char* path, int id, const char* summary) {
    return {.path = std::string("AWG[<1-2>]:") + path, .id = id, .summary = summary, .guard = RefuseUnnamedOutput};
}

// A number that the command limits itself, then hands to the value step of its parameter.
struct Limits {
    double lower, upper;
};
ScpiCommandDef NumberRow(const char* path, int id, const char* summary, AwgParam param, Limits (*limits)(int)) {
    ScpiCommandDef row = Row(path, id, summary);
    row.takes = {RealParam};
    row.query = [param](RemoteInterface& remote) {
        Awg_SelectChannel(OutputOf(remote));
        ReplyNumber(remote, Awg_ParamValue(OutputOf(remote), param));
    };
    row.set = [param, limits](RemoteInterface& remote) {
        const int output = OutputOf(remote);
        Awg_SelectChannel(output);
        const double requested = Scpi_GetRealParam(remote);
        if (!std::isfinite(requested)) return Scpi_SetError(remote, ScpiError::DataOutOfRange);
        const Limits range = limits(output);
        const double old = Awg_ParamValue(output, param);
        Awg_SetParamValue(output, param, std::clamp(requested, range.lower, std::max(range.lower, range.upper)));
        Awg_CommitParam(param, old);
        Menu_CloseAll();
    };
    return row;
}

Limits FrequencyLimits(int output) {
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
Limits AmplitudeLimits(int output) {
    return {Awg_MinAmplitude(output), std::abs(Awg_MaxAmplitude(output) - 2 * std::abs(Awg_Output(output).offset))};
}

Limits OffsetLimits(int output) {
    const float bound = Awg_OffsetBound(output);
    return {-bound, bound};
}

template <class Get, class Set>
ScpiCommandDef ChoiceRow(const char* path, int id, const char* summary, ScpiChoices choices, Get get, Set set) {
    ScpiCommandDef row = Row(path, id, summary);
    row.takes = {ChoiceParam(choices)};
    row.query = [get](RemoteInterface& remote) {
        Awg_SelectChannel(OutputOf(remote));
        Scpi_ReplyChoiceValue(remote, get(OutputOf(remote)), KeywordForm::Long);
    };
    row.set = [get, set](RemoteInterface& remote) {
        const int output = OutputOf(remote);
        Awg_SelectChannel(output);
        const int value = Scpi_GetChoiceParam<int>(remote);
        if (value == get(output)) return;
        set(output, value);
        Menu_CloseAll();
    };
    return row;
}

ScpiCommandDef PercentRow(const char* path, int id, const char* summary, double (*get)(int), void (*set)(int, double)) {
    ScpiCommandDef row = Row(path, id, summary);
    row.takes = {RealParam};
    row.query = [get](RemoteInterface& remote) {
        Awg_SelectChannel(OutputOf(remote));
        ReplyNumber(remote, get(OutputOf(remote)));
    };
    row.set = [set](RemoteInterface& remote) {
        const int output = OutputOf(remote);
        Awg_SelectChannel(output);
        const double value = Scpi_GetRealParam(remote);
        if (!std::isfinite(value)) return Scpi_SetError(remote, ScpiError::DataOutOfRange);
        set(output, value);
        Menu_CloseAll();
    };
    return row;
}

// Accepted for the sake of other programs, and doing nothing; only an absent generator is an error.
ScpiCommandDef IdleRow(const char* path, int id, ScpiParamDescriptor param) {
    ScpiCommandDef row{.path = std::string("AWG[<1-2>]:") + path,
                       .id = id,
                       .summary = "Accepted and ignored",
                       .guard = RefuseAbsentGenerator,
                       .set = DoNothing,
                       .query = DoNothing};
    row.takes = {OptionalParam(std::move(param))};
    return row;
}

}  // namespace

ScpiCommands Awg_Commands() {
    ScpiCommandDef display{.path = "AWG[<1-2>]:DISPlay",
                           .id = 617,
                           .summary = "Shows the generator's state panel",
                           .takes = {SwitchParam},
                           .guard = RefuseAbsentGenerator};
    display.query = [](RemoteInterface& remote) {
        Scpi_ReplyChoiceValue(remote, Awg_Output(0).stateDisplayOn, KeywordForm::Long);
    };
    display.set = [](RemoteInterface& remote) {
        const bool on = Scpi_GetChoiceParam<int>(remote) != 0;
        if (on == (Awg_Output(0).stateDisplayOn != 0)) return;
        Awg_Output(0).stateDisplayOn = on ? 1 : 0;
        AwgPanelRequest.raise(on ? AwgPanel::Create : AwgPanel::Close);
        Menu_CloseAll();
    };

    ScpiCommands rows{
        ChoiceRow(
            "FUNCtion", 560, "Waveform of the output", WaveformChoices,
            [](int o) { return int{Awg_Output(o).waveform}; }, [](int, int w) { Awg_ChangeWaveform(AwgWaveform(w)); }),
        NumberRow("FREQuency", 559, "Frequency in Hz", P::Frequency, FrequencyLimits),
        NumberRow("AMPlitude", 558, "Amplitude in Vpp at the output's load", P::Amplitude, AmplitudeLimits),
        NumberRow("OFFSet", 566, "Offset in V at the output's load", P::Offset, OffsetLimits),
        PercentRow(
            "PHAse", 570, "Phase in degrees, -180 to 180", [](int o) { return double{Awg_Output(o).phase}; },
            Awg_SetPhase),
        PercentRow(
            "PULSe:DUTYcycle", 571, "Duty cycle of the pulse waveform in percent",
            [](int o) { return double{Awg_Output(o).duty}; }, Awg_SetPulseDuty),
        PercentRow(
            "RAMP:SYMmetry", 572, "Symmetry of the ramp waveform in percent",
            [](int o) { return double{Awg_Output(o).symmetry}; }, Awg_SetRampSymmetry),
        ChoiceRow(
            "OUTPut:LOAd:IMPEDance", 567, "The load the output is set for: FIFty or HIGHZ", LoadChoices,
            [](int o) { return int{Awg_Output(o).highImpedance}; }, [](int o, int l) { Awg_SetLoad(o, AwgLoad(l)); }),
        ChoiceRow(
            "OUTPut:STATe", 568, "Switches the output", {{"OFF", 0}, {"ON", 1}},
            [](int o) { return int{Awg_Output(o).on}; }, [](int o, int on) { Awg_SetOutputOn(o, on != 0); }),
        display,
    };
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
    rows.push_back(IdleRow("ARBitrary:EMEM:GENerate", 578,
                           ChoiceParam({{"SINE", 0}, {"SQUAre", 1}, {"PULSe", 2}, {"RAMP", 3}, {"NOISe", 4}})));
    for (const auto& [path, id] : {std::pair{"ARBitrary:ARB<1-4>:DATE", 574},
                                   {"ARBitrary:ARB<1-4>:TIMe", 576},
                                   {"ARBitrary:EMEM:POINt:ENCdg", 581}}) {
        ScpiCommandDef row = IdleRow(path, id, RealParam);
        row.takes.clear();
        rows.push_back(row);
    }
    return rows;
}
