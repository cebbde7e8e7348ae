// The AWG<n> commands of modulation, sweep and the coupling of the two outputs.
#include <algorithm>
#include <cmath>

#include "scope/awg/awg_command_rows.h"
#include "scope/awg/awg_commands.h"
#include "scope/awg/awg_limits.h"
#include "scope/awg/awg_steps.h"
#include "scope/awg/awg_value_steps.h"
#include "scope/seams/awg_hooks.h"
#include "scope/ui/menu.h"

namespace {

using P = AwgParam;
using M = AwgModulationSettings;

// Prints eleven significant digits with an exponent, so 12345678.9 becomes 1.2345678900E+07 and
// nothing down to a tenth of a hertz is lost.
constexpr const char* FrequencyFormat = "%.10E";

const ScpiChoices ShapeChoices{
    {"SINE", AwgModShape::Sine}, {"SQUAre", AwgModShape::Square}, {"PULSe", AwgModShape::Pulse},
    {"RAMP", AwgModShape::Ramp}, {"NOISe", AwgModShape::Noise},
};
// The numbers are the stored rate codes. The info panel looks them up in its own table of rates,
// so the order here has to match that table: 0 is 10 MHz, 4 is 100 kHz, 8 is 1 kHz.
const ScpiChoices RateChoices{{"RATE10M", 0}, {"RATE5M", 1},  {"RATE1M", 2}, {"RATE500K", 3}, {"RATE100K", 4},
                              {"RATE50K", 5}, {"RATE10K", 6}, {"RATE5K", 7}, {"RATE1K", 8}};

// Returns a reference into the shared settings block, so an assignment through it changes the live
// settings at once.
M& Mod(int output) { return Awg_Output(output).modulation; }

// A field of a modulating shape, within its limits; setting it also selects the shape it belongs to.
struct ShapeField {
    // Pointers to members rather than to data, so that one constant describes the field for both
    // outputs and Mod(output) picks the record.
    float M::*value;
    std::uint8_t M::*shape;
    AwgModShape owner;
    // Both ends are allowed values. A number outside them is limited, not refused.
    double lower, upper;
};

// The AM or FM menu of a shape's field, whose fourth key steps it.
SideMenu ShapeMenu(std::uint8_t M::*shape) {
    // Counts on the modulation menus following GeneratorAm in the order of AwgModType. Only
    // amShape and fmShape are passed in; any pointer other than fmShape gives the AM menu.
    return SideMenu::GeneratorAm + static_cast<int>(shape == &M::fmShape ? AwgModType::Fm : AwgModType::Am);
}
constexpr int ShapeValueKey = 4, DepthKey = 1;

// A stored modulation value applied by the knob function of the key that owns it, with no count.
void StepStored(int output, SideMenu menu, int key) {
    // Output 1 reaches GeneratorCh2 by addition, so the two bottom menu values have to stay next
    // to each other.
    Awg_RemoteValueStep(BottomMenu::GeneratorCh1 + output, menu, key, Awg_ModulationValueStep);
}

// Stores the limited value, then the shape, and steps last, because the step works on what is
// already stored. An AM duty of 99 sent while the shape is a sine leaves a duty of 98 and the
// pulse shape.
void SetShapeField(int output, const ShapeField& field, double value) {
    Mod(output).*field.value = static_cast<float>(std::clamp(value, field.lower, field.upper));
    Mod(output).*field.shape = static_cast<std::uint8_t>(field.owner);
    StepStored(output, ShapeMenu(field.shape), ShapeValueKey);
}

// The field is a template argument, so the two lambdas need no capture. That requires a constant
// with static storage, as the ones below are.
template <const ShapeField& Field>
ScpiCommandDef ShapeFieldRow(const std::string& path, int id, const char* summary) {
    return Awg_ValueRow(
        path, id, summary, [](int o) { return double{Mod(o).*Field.value}; },
        [](int o, double v) { SetShapeField(o, Field, v); });
}

constexpr ShapeField AmPhase{&M::amPhase, &M::amShape, AwgModShape::Sine, -180, 180};
constexpr ShapeField AmDuty{&M::amDuty, &M::amShape, AwgModShape::Pulse, 2, 98};
constexpr ShapeField AmSymmetry{&M::amSymmetry, &M::amShape, AwgModShape::Ramp, 0, 100};
constexpr ShapeField FmPhase{&M::fmPhase, &M::fmShape, AwgModShape::Sine, -180, 180};
constexpr ShapeField FmDuty{&M::fmDuty, &M::fmShape, AwgModShape::Pulse, 1, 99};
constexpr ShapeField FmSymmetry{&M::fmSymmetry, &M::fmShape, AwgModShape::Ramp, 0, 100};
// Depth may go beyond 100 percent. A command of 150 is stored as 120, and the query then returns
// 120.
constexpr double LargestAmDepth = 120;  // percent

// Choosing a shape leaves the phase, duty and symmetry fields as they are, so going back to a
// shape finds its earlier parameter again.
template <std::uint8_t M::*Shape>
ScpiCommandDef ShapeRow(const std::string& path, int id, const char* summary) {
    return Awg_ChoiceRow(
        path, id, summary, ShapeChoices, [](int o) { return int{Mod(o).*Shape}; },
        [](int o, int shape) {
            Mod(o).*Shape = static_cast<std::uint8_t>(shape);
            Awg_ApplyModulationField();
        });
}

// The noise rate is stored whatever it was, and selects the noise shape.
template <std::uint8_t M::*Rate, std::uint8_t M::*Shape>
ScpiCommandDef RateRow(const std::string& path, int id) {
    // The choice row supplies the choices and the query. Its setter is empty because the handler
    // assigned below replaces the one built from it.
    ScpiCommandDef row = Awg_ChoiceRow(
        path, id, "Rate of the modulating noise", RateChoices, [](int o) { return int{Mod(o).*Rate}; },
        [](int, int) {});
    row.set = [](RemoteInterface& remote) {
        const int output = Awg_OutputOf(remote);
        // The generator's operations work on the current output, so the addressed one is selected
        // before anything is stored or stepped.
        Awg_SelectChannel(output);
        // Limited to the nine codes of RateChoices before it is narrowed to a byte.
        Mod(output).*Rate = static_cast<std::uint8_t>(std::clamp(Scpi_GetChoiceParam<int>(remote), 0, 8));
        // Set even when the rate is unchanged: sending the stored rate while a sine modulates
        // still switches the shape to noise.
        Mod(output).*Shape = static_cast<std::uint8_t>(AwgModShape::Noise);
        StepStored(output, ShapeMenu(Shape), ShapeValueKey);
        Menu_CloseAll();
    };
    return row;
}

// The sweep's numbers do nothing when they equal what is stored.
ScpiCommandDef SweepRow(const char* path, int id, const char* summary, AwgParam param) {
    ScpiCommandDef row = Awg_NumberRow(path, id, summary, param, nullptr, FrequencyFormat);
    // Copied out before row.set is replaced. The new handler keeps the copy by value, so it can
    // still call the original after this function has returned.
    const ScpiHandler apply = row.set;
    row.set = [apply, param](RemoteInterface& remote) {
        // An exact comparison: with 1000 stored, 1000 ends here before the wrapped handler has
        // done anything, while 1000.1 goes through.
        if (Scpi_GetRealParam(remote) == Awg_ParamValue(Awg_OutputOf(remote), param)) return;
        apply(remote);
    };
    return row;
}

// The utility commands take any suffix, or none.
ScpiCommandDef UtilityRow(ScpiCommandDef row) {
    // Replaces whatever guard the row was built with, so the row has to be complete when it is
    // passed in.
    row.guard = Awg_RefuseAbsentGenerator;
    return row;
}

}  // namespace

// Builds a new list at each call: first the rows that act on the addressed output, then the
// utility rows, whose settings are shared by both outputs and which get their own guard.
ScpiCommands Awg_ModulationCommands() {
    ScpiCommands rows{
        Awg_ChoiceRow(
            "MODulation:STATe", 584, "Switches the modulation", {{"OFF", 0}, {"ON", 1}},
            [](int o) { return int{Mod(o).on}; }, [](int o, int on) { Awg_SetModulationOn(o, on != 0); }),
        // The type goes to the setter that the type keys call, not through the keys: they are grey while the
        // modulation is off, and a press of a grey key would drop the type the command set. A type the output has
        // already changes nothing.
        Awg_ChoiceRow(
            "MODulation:TYPe", 585, "Kind of modulation",
            {{"AM", AwgModType::Am}, {"FM", AwgModType::Fm}, {"FSK", AwgModType::Fsk}},
            [](int o) { return int{Mod(o).type}; },
            [](int o, int t) {
                if (Mod(o).type != t) Awg_SetModulationType(o, AwgModType(t));
            }),
        Awg_ValueRow(
            "MODulation:AM:DEPth", 586, "AM depth in percent", [](int o) { return double{Mod(o).amDepth}; },
            [](int o, double v) {
                Mod(o).amDepth = static_cast<float>(std::clamp(v, 0.0, LargestAmDepth));
                StepStored(o, SideMenu::GeneratorAm, DepthKey);
            }),
        Awg_NumberRow("MODulation:AM:FREQuency", 587, "Modulating frequency of AM in Hz", P::AmFrequency, nullptr,
                      FrequencyFormat),
        ShapeRow<&M::amShape>("MODulation:AM:SHApe", 588, "Modulating shape of AM"),
        ShapeFieldRow<AmPhase>("MODulation:AM:PHAse", 589, "Phase of the modulating sine of AM in degrees"),
        ShapeFieldRow<AmDuty>("MODulation:AM:DUTYcycle", 590, "Duty cycle of the modulating pulse of AM in percent"),
        ShapeFieldRow<AmSymmetry>("MODulation:AM:SYMmetry", 591, "Symmetry of the modulating ramp of AM in percent"),
        RateRow<&M::amNoiseRate, &M::amShape>("MODulation:AM:RATE", 592),
        Awg_NumberRow("MODulation:FM:DEV", 593, "FM deviation in Hz", P::FmDeviation, nullptr, FrequencyFormat),
        Awg_NumberRow("MODulation:FM:FREQuency", 594, "Modulating frequency of FM in Hz", P::FmFrequency, nullptr,
                      FrequencyFormat),
        ShapeRow<&M::fmShape>("MODulation:FM:SHApe", 595, "Modulating shape of FM"),
        ShapeFieldRow<FmPhase>("MODulation:FM:PHAse", 596, "Phase of the modulating sine of FM in degrees"),
        ShapeFieldRow<FmDuty>("MODulation:FM:DUTYcycle", 597, "Duty cycle of the modulating pulse of FM in percent"),
        ShapeFieldRow<FmSymmetry>("MODulation:FM:SYMmetry", 598, "Symmetry of the modulating ramp of FM in percent"),
        RateRow<&M::fmNoiseRate, &M::fmShape>("MODulation:FM:RATE", 599),
        Awg_NumberRow("MODulation:FSK:FREQuency", 600, "FSK hop frequency in Hz", P::FskHop, nullptr, FrequencyFormat),
        Awg_NumberRow("MODulation:FSK:RATE", 601, "FSK keying rate in Hz", P::FskRate, nullptr, FrequencyFormat),
        Awg_ChoiceRow(
            "SWEep:STATe", 602, "Switches the frequency sweep", {{"OFF", 0}, {"ON", 1}},
            [](int o) { return int{Awg_Output(o).sweep.on}; }, [](int o, int on) { Awg_SetSweepOn(o, on != 0); }),
        Awg_ChoiceRow(
            "SWEep:TYPe", 603, "Spacing of the sweep", {{"LINEAR", 0}, {"LOG", 1}},
            [](int o) { return int{Awg_Output(o).sweep.logarithmic}; },
            [](int o, int log) { Awg_SetSweepType(o, log != 0); }),
        SweepRow("SWEep:START", 604, "Start frequency of the sweep in Hz", P::SweepStart),
        SweepRow("SWEep:STOP", 605, "Stop frequency of the sweep in Hz", P::SweepStop),
        SweepRow("SWEep:TIMe", 606, "Time of one sweep in seconds", P::SweepTime),
        SweepRow("SWEep:SPAN", 607, "Span of the sweep in Hz", P::SweepSpan),
        SweepRow("SWEep:CENTer", 608, "Centre frequency of the sweep in Hz", P::SweepCentre),
    };

    ScpiCommandDef preset = UtilityRow(Awg_Row("UTIL", 618, "PRESet: the generator's preset"));
    // PRESet is the sole choice, so the handler has no need to look at the parameter.
    preset.takes = {ChoiceParam({{"PRESet", 0}})};
    // As a press of the Preset key of the utility page.
    preset.set = [](RemoteInterface&) {
        constexpr int PresetKey = 2;
        Menu_SideKeyAction(SideMenu::GeneratorUtility, PresetKey);
        Menu_CloseAll();
    };
    rows.push_back(preset);
    rows.push_back(UtilityRow(Awg_ChoiceRow(
        "UTIL:FREQCpl", 619, "Frequency coupling of the outputs", {{"OFF", 0}, {"OFFSet", 1}, {"RATio", 2}},
        [](int) { return int{AwgSettingsBlock.coupling.frequencyCoupling}; },
        [](int, int mode) { Awg_SetFrequencyCoupling(AwgFrequencyCoupling(mode)); })));
    // The two rows differ in path, id and parameter alone. The handlers copy the parameter, as
    // they are called long after the loop variable is gone.
    for (const auto& [path, id, param] : {std::tuple{"UTIL:FREQCpl:OFFSet", 620, P::CouplingOffset},
                                          std::tuple{"UTIL:FREQCpl:RATio", 621, P::CouplingRatio}}) {
        ScpiCommandDef row =
            UtilityRow(Awg_NumberRow(path, id, "Frequency of output 2 against output 1", param, nullptr));
        // Output 1 is the one they are set from, whatever the suffix.
        row.set = [param](RemoteInterface& remote) {
            const double value = Scpi_GetRealParam(remote);
            // Infinity and not-a-number are refused before anything is stored, so the old coupling
            // value stays in force.
            if (!std::isfinite(value)) return Scpi_SetError(remote, ScpiError::DataOutOfRange);
            // Read before the new value overwrites it, because the step that follows needs both
            // the old value and the stored new one.
            const double old = Awg_ParamValue(0, param);
            Awg_SetParamValue(0, param, value);
            Awg_RemoteParamStep(0, param, old);
            Menu_CloseAll();
        };
        // Reads through output 1 as the setter does, so a query returns the value just set
        // whatever suffix either of them carried.
        row.query = [param](RemoteInterface& remote) { Awg_ReplyNumber(remote, Awg_ParamValue(0, param)); };
        rows.push_back(row);
    }
    // The stored flag means uncoupled, hence ON is 0 and OFF is 1. The query can return the flag
    // as it stands, while the setter turns it round: ON arrives as 0 and calls the setter with
    // true.
    rows.push_back(UtilityRow(Awg_ChoiceRow(
        "UTIL:AMPCpl", 622, "Amplitude coupling of the outputs", {{"ON", 0}, {"OFF", 1}},
        [](int) { return int{AwgSettingsBlock.coupling.amplitudeUncoupled}; },
        [](int, int off) { Awg_SetAmplitudeCoupling(off == 0); })));
    rows.push_back(UtilityRow(Awg_ChoiceRow(
        "UTIL:TRACking", 623, "Output 2 follows output 1", {{"OFF", 0}, {"ON", 1}},
        [](int) { return int{AwgSettingsBlock.coupling.tracking}; }, [](int, int on) { Awg_SetTracking(on != 0); })));
    return rows;
}
