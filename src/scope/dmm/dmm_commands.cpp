// The remote commands of the multimeter: DMM:*.
#include <cmath>
#include <string>

#include "base/number_format.h"
#include "base/text.h"
#include "scope/dmm/dmm_display.h"
#include "scope/dmm/dmm_engine.h"
#include "scope/dmm/dmm_texts.h"
#include "scope/dmm/dvm.h"
#include "scope/hw/presence.h"
#include "scope/remote/commands/families.h"
#include "scope/ui/message_box.h"
#include "scope/ui/message_ids.h"

namespace {

// Builds the table of the meter's remote commands and the handlers behind it. Each row passes
// through Guarded, so RefuseWithoutMeter answers first on a model without the meter. The setters
// go through the same engine calls and key actions as the menus, so both ways in obey the same
// rules. The queries read DmmState or take the meter's display texts, which ReplyText turns from
// the shown unit (mV, kilohm) into plain volts, amperes or ohms.
constexpr int ValueDecimals = 5;  // DMM? and DMM:VALue?
constexpr int RangeDecimals = 3;
constexpr float LowestFahrenheit = 32, HighestFahrenheit = 122;

// Indexed by the number of the DmmFunction, so the order here must match the enumeration and the
// numbers in the DMM:MODe choice list below.
constexpr const char* ModeNames[DmmFunctionCount] = {"ACV", "DCV", "ACmV", "DCmV",  "ACmA", "DCmA",
                                                     "ACA", "DCA", "OHM",  "DIODE", "BEEP", "TEMPERATURE"};

// The fixed ranges of the ranged functions, from range 1 up.
std::vector<double> RangeValues(DmmFunction function) {
    switch (function) {
    case DmmFunction::AcV: return {5, 50, 750};
    case DmmFunction::DcV: return {5, 50, 500, 1000};
    case DmmFunction::AcMv:
    case DmmFunction::DcMv:
    case DmmFunction::AcMa:
    // The milli ranges are given in volts and amperes: 0.05 is the 50 mV or 50 mA range, 0.5 the
    // 500 one.
    case DmmFunction::DcMa: return {0.05, 0.5};
    case DmmFunction::Ohm: return {50, 500, 5e3, 50e3, 500e3, 5e6, 50e6};
    // An empty list stands for a function without selectable ranges; SetRange refuses it and
    // ReplyRange has its own answers for it.
    default: return {};
    }
}

// Relies on the four milli functions standing next to each other in the enumeration, numbers 2 to
// 5.
bool IsMilli(DmmFunction f) { return f >= DmmFunction::AcMv && f <= DmmFunction::DcMa; }

// A text of the meter as a remote reply: the prefix of the function's unit added, then the exponent form.
std::string ReplyText(const std::string& text, bool overloaded) {
    // An overload text holds no number, so neither a prefix nor the exponent form can be applied
    // to it.
    if (overloaded) return text;
    const DmmFunction f = DmmState.selectedFunction;
    std::string prefixed = text;
    if (IsMilli(f)) prefixed += "m";
    if (f == DmmFunction::Ohm) {
        // The range in force is used, not the selected one, because Auto says nothing of the
        // prefix. With range 4 in force the display reads in kilohms, so "12.345" becomes
        // "12.345k" before conversion and stands for 12345 ohms.
        const int range = DmmState.rangeInForce;
        if (range >= 3 && range <= 5) prefixed += "k";
        if (range >= 6 && range <= 7) prefixed += "M";
    }
    // Continuity texts go out as the meter shows them, without the exponent form.
    if (f == DmmFunction::Continuity) return prefixed;
    return Fmt_SiTextToExponent(prefixed, ValueDecimals);
}

bool IsOverload(const std::string& text) { return text == "OL" || text == "-OL"; }

ScpiError RefuseWithoutMeter(const RemoteInterface&) {
    return HwPresence.multimeter ? ScpiError::None : ScpiError::Hardware;
}

void ReplyAll(RemoteInterface& remote) {
    // The texts are brought up to date here, so that the reply does not depend on when the display
    // last refreshed them.
    Dmm_UpdateReadingTexts();
    // One copy serves the whole line, so the reading and its extremes come from the same set of
    // texts.
    const DmmTexts texts = Dmm_CurrentTexts();
    const bool overloaded = IsOverload(texts.reading);
    Scpi_Reply(remote, Format("MODe:%s,Value:%s,Max Value:%s,Min Value:%s,HOLD:%s",
                              ModeNames[static_cast<int>(DmmState.selectedFunction)],
                              ReplyText(texts.reading, overloaded).c_str(), ReplyText(texts.max, overloaded).c_str(),
                              ReplyText(texts.min, overloaded).c_str(), DmmState.hold ? "ON" : "OFF"));
}

void ReplyValue(RemoteInterface& remote) {
    if (!DmmState.displayOn) return Scpi_SetError(remote, ScpiError::SettingsConflict);
    Dmm_UpdateReadingTexts();
    const std::string text = Dmm_CurrentTexts().reading;
    Scpi_Reply(remote, ReplyText(text, IsOverload(text)));
}

void ReplyRange(RemoteInterface& remote) {
    const DmmFunction f = DmmState.selectedFunction;
    // The ampere functions have a single range of 10 A and no entry in RangeValues, so they are
    // answered before the table is consulted.
    if (f == DmmFunction::AcA || f == DmmFunction::DcA)
        return Scpi_Reply(remote, Fmt_SiTextToExponent("10", RangeDecimals));
    const std::vector<double> values = RangeValues(f);
    const int range = DmmState.selectedRange;
    // Also keeps the index below inside the table. Diode, continuity and temperature have an empty
    // table, so any range above 0 counts as past its end. For DCV, range 3 gives values[2], which
    // is 500.
    if (range == AutoRange || range > static_cast<int>(values.size())) return Scpi_Reply(remote, "AUTO");
    const double value = values[range - 1];
    // A milli range must be printed as a fraction: as an integer, 0.05 would become 0.
    const std::string text = IsMilli(f) ? Format("%f", value) : Format("%d", static_cast<int>(value));
    Scpi_Reply(remote, Fmt_SiTextToExponent(text, RangeDecimals));
}

void SetRange(RemoteInterface& remote) {
    const DmmFunction f = DmmState.selectedFunction;
    const std::vector<double> values = RangeValues(f);
    if (values.empty()) return Scpi_SetError(remote, ScpiError::SettingsConflict);
    // AUTo is the one word the parameter accepts, so a choice needs no look at which it was.
    if (Scpi_IsChoiceParam(remote)) {
        Dmm_SelectRange(AutoRange);
        return ScpiCmd_Finish(remote);
    }
    const double wanted = Scpi_GetRealParam(remote);
    // A whole number such as 5 is refused for a milli function, and a fraction such as 0.05 for a
    // volt or ohm function.
    const bool whole = wanted == std::trunc(wanted);
    // The volt and ohm ranges are whole numbers, the milli ranges fractions.
    if (IsMilli(f) == (whole && wanted != 0)) return Scpi_SetError(remote, ScpiError::SettingsConflict);
    if (wanted == 0) {
        Dmm_SelectRange(AutoRange);
        return ScpiCmd_Finish(remote);
    }
    for (std::size_t i = 0; i < values.size(); ++i) {
        // Both sides are compared as float, so tiny differences between two doubles for 0.05 do
        // not spoil the match. Ranges count from 1, so 500 in DCV, at index 2, selects range 3.
        if (static_cast<float>(values[i]) == static_cast<float>(wanted)) Dmm_SelectRange(static_cast<int>(i) + 1);
    }
    ScpiCmd_Finish(remote);
}

ScpiError SetMode(int mode) {
    const auto function = static_cast<DmmFunction>(mode);
    // Tested before the block, so asking for the function already selected succeeds even while a
    // high voltage is read.
    if (function == DmmState.selectedFunction) return ScpiError::None;
    if (Dmm_FunctionChangeBlocked()) {
        Msg_Show(Message::MeasureOutOfRange);
        return ScpiError::DataOutOfRange;
    }
    return Dmm_SelectFunction(function) ? ScpiError::None : ScpiError::SettingsConflict;
}

// The setters press the meter's keys, which obey their greyed state.
void SetState(bool on) {
    // The key toggles, so it is pressed only when the wanted state differs; otherwise a repeated
    // ON would switch the meter off.
    if (on != DmmState.displayOn) Dmm_KeyAction(DmmKey::Display);
}

void SetMinMax(bool on) {
    if (on != DmmState.minMax) Dmm_KeyAction(DmmKey::MinMax);
}

void SetHold(bool on) {
    if (on != DmmState.hold) Dmm_KeyAction(DmmKey::Hold);
}

float ShownReference() {
    // The reference is held in Celsius whatever the unit in force, and converted only for the
    // reply: 25 is reported as 77 in Fahrenheit.
    const float celsius = DmmState.referenceTemp;
    return DmmState.fahrenheit ? static_cast<float>(celsius * FahrenheitPerCelsius + FahrenheitAtZero) : celsius;
}

void SetReference(double value) {
    if (DmmState.fahrenheit) {
        // Fahrenheit input is limited before conversion to 32 to 122, which is 0 to 50 Celsius. A
        // value of 212 is held at 122 and stored as 50.
        const float held = std::clamp(static_cast<float>(value), LowestFahrenheit, HighestFahrenheit);
        Dmm_SetReferenceTemp(static_cast<float>((held - FahrenheitAtZero) / FahrenheitPerCelsius));
    } else {
        Dmm_SetReferenceTemp(static_cast<float>(value));
    }
}

ScpiCommandDef Guarded(ScpiCommandDef row) {
    row.guard = RefuseWithoutMeter;
    return row;
}

}  // namespace

// The numbers in the choice lists are cast straight to DmmFunction and Thermocouple, so they must
// follow those enumerations.
ScpiCommands ScpiCmd_MultimeterCommands() {
    return {
        Guarded(
            {.path = "DMM", .id = 628, .summary = "Mode, reading, extremes and hold in one line", .query = ReplyAll}),
        SwitchCommand(
            Guarded({.path = "DMM:STATe", .id = 629, .summary = "Multimeter on or off"}),
            [] { return DmmState.displayOn.load(); }, SetState),
        ChoiceCommand(
            Guarded({.path = "DMM:MODe", .id = 630, .summary = "Multimeter function"}),
            {{"ACV", 0},
             {"DCV", 1},
             {"ACMV", 2},
             {"DCMV", 3},
             {"ACMA", 4},
             {"DCMA", 5},
             {"ACA", 6},
             {"DCA", 7},
             {"OHM", 8},
             {"DIODE", 9},
             {"BEEP", 10},
             {"TEMPerature", 11}},
            [] { return static_cast<int>(DmmState.selectedFunction); }, SetMode),
        Guarded({.path = "DMM:MODe:RANGe",
                 .id = 631,
                 .summary = "Range of the function: AUTO, or its full scale",
                 .takes = {RealOrChoiceParam({{"AUTo", 0}})},
                 .set = SetRange,
                 .query = ReplyRange}),
        SwitchCommand(
            Guarded({.path = "DMM:MMIN", .id = 632, .summary = "MIN/MAX recording"}), [] { return DmmState.minMax; },
            SetMinMax),
        SwitchCommand(
            Guarded({.path = "DMM:HOLD", .id = 633, .summary = "Hold the reading"}), [] { return DmmState.hold; },
            SetHold),
        Guarded({.path = "DMM:VALue",
                 .id = 634,
                 .summary = "The reading, in volts, amperes, ohms or degrees",
                 .query = ReplyValue}),
        ChoiceCommand(
            Guarded({.path = "DMM:TEMPerature:TYPe", .id = 635, .summary = "Thermocouple type"}),
            {{"TYPEB", 0},
             {"TYPEE", 1},
             {"TYPEJ", 2},
             {"TYPEK", 3},
             {"TYPEN", 4},
             {"TYPER", 5},
             {"TYPES", 6},
             {"TYPET", 7}},
            [] { return static_cast<int>(DmmState.thermocouple); },
            [](int type) { Dmm_SelectThermocouple(static_cast<Thermocouple>(type)); }),
        ChoiceCommand(
            Guarded({.path = "DMM:TEMPerature:UNITs", .id = 636, .summary = "Temperature unit"}),
            {{"Celsius", 0}, {"Fahrenheit", 1}}, [] { return DmmState.fahrenheit ? 1 : 0; },
            [](int unit) { DmmState.fahrenheit = unit == 1; }),
        Guarded({.path = "DMM:TEMPerature:SIM",
                 .id = 637,
                 .summary = "Reference-junction temperature, in the unit in force",
                 .takes = {RealParam},
                 .set =
                     [](RemoteInterface& remote) {
                         SetReference(Scpi_GetRealParam(remote));
                         ScpiCmd_Finish(remote);
                     },
                 .query = [](RemoteInterface& remote) { Scpi_Reply(remote, Format("%.1f", ShownReference())); }}),
    };
}
