// The simple module's menus: an output's waveform keys and low range, its settings (frequency with the decade
// presets, amplitude, offset, duty), the frequency pop-up's keys, and the calibration against channel 1.
#include <array>
#include <string>
#include <string_view>
#include <utility>

#include "base/casts.h"
#include "base/number_format.h"
#include "base/text.h"
#include "scope/acq/raisers.h"
#include "scope/awg/fgen_menu_keys.h"
#include "scope/awg/fgen_module.h"
#include "scope/calibration/calibration.h"
#include "scope/core/key_state.h"
#include "scope/seams/awg_hooks.h"
#include "scope/ui/menu.h"
#include "scope/ui/menu_form.h"
#include "scope/ui/menu_state.h"
#include "scope/ui/message_box.h"
#include "scope/ui/message_ids.h"

void Awg_DrawFgenFreqEntry(const MenuCanvas& row, int entry) {
    Menu_DrawListRowText(row, Awg_FgenDrawPresetLabel(entry));
}

namespace {

using R = FgenRequest;

constexpr std::array<const char*, FgenWaveformCount> WaveformNames{N_("Sine"), N_("Square"), N_("Triangle")};
constexpr double VoltsAtFullScale = 3;
constexpr double DefaultFrequency = 1000;

void Update(Flags<FgenRequest> requests) {
    FgenRequests.raise(requests);
    Hw_RequestGenUpdate();
}

// The output of the menu shown is the current output.
void Follow(int output) { FgenCurrentOutput = static_cast<std::int16_t>(output); }

void ChooseWaveform(int output, FgenWaveform waveform) {
    Follow(output);
    if (Awg_FgenCurrent().waveform == static_cast<std::int16_t>(waveform)) return;
    Menu_CopyGenWaveParams();
    Awg_FgenCurrent().waveform = static_cast<std::int16_t>(waveform);
    Awg_FgenSelectWaveform();
    Awg_FgenClampAmplitude();
    Update(R::Waveform);
}

// The knob on a level: a positive count lowers it, as on the other generator.
void StepAmplitude(int count) {
    Menu_GetAwgFreqRecord().amplitude = static_cast<std::int16_t>(Menu_GetAwgFreqRecord().amplitude - count);
    Awg_FgenClampAmplitude();
    Update(Flags<R>(R::Amplitude) | R::LowRange);
}
// The offset and the duty move further on a fast turn.
int FastStep(int count) { return Key_CurveStep(KnobCurve::Steady100, count); }
void StepOffset(int count) {
    Menu_GetAwgFreqRecord().offset = static_cast<std::int16_t>(Menu_GetAwgFreqRecord().offset - FastStep(count));
    Awg_FgenClampOffset();
    Update(R::Offset);
}
void StepDuty(int count) {
    Menu_GetAwgFreqRecord().duty = static_cast<std::int16_t>(Menu_GetAwgFreqRecord().duty - FastStep(count));
    Awg_FgenClampDuty();
    Update(R::Duty);
}

// Significant digits of the output's values on their keys.
constexpr int FrequencyDigits = 5, AmplitudeDigits = 3, OffsetDigits = 4;

std::string FrequencyText() {
    return Fgen_EngineeringText(Menu_GetAwgFreqRecord().frequency, FrequencyDigits, FgenHertzPrefix,
                                Fmt_FrequencyUnits);
}
// A frequency of the user's own, off the presets, says so above it.
std::string FrequencyKeyText() {
    constexpr int UserPreset = 0;
    if (Awg_FgenEntryPreset() != UserPreset) return FrequencyText();
    return Awg_FgenDrawPresetLabel(UserPreset) + "\n" + FrequencyText();
}
// In the low range the level code counts from the range shift down and both values are a tenth.
constexpr double LowRangeDivisor = 10;
bool InLowRange() { return Awg_FgenCurrent().lowRange != 0; }
std::string AmplitudeText() {
    const FgenCalRecord& cal = FgenCal[FgenCurrentOutput];
    const FgenDerivedLevels& derived = FgenDerived[FgenCurrentOutput];
    const bool square = Awg_FgenIsSquare();
    const double full = square ? cal.fullScaleSquare : cal.fullScaleSine;
    const int code = Menu_GetAwgFreqRecord().amplitude;
    const double level =
        InLowRange() ? (code + (square ? derived.square.shift : derived.sine.shift)) / LowRangeDivisor : code;
    // A calibration without a full-scale code would read an infinite amplitude: the default code stands in.
    const double volts = level * VoltsAtFullScale / (full > 0 ? full : 100);
    return Fgen_EngineeringText(volts, AmplitudeDigits, FgenVoltPrefix, FgenVoltUnits) + "pp";
}
// The offset code counts in steps of the output's offset scale, in millivolts.
std::string OffsetText() {
    const float scale = FgenCal[FgenCurrentOutput].offsetScale;
    const double millivolts = Menu_GetAwgFreqRecord().offset * double{scale} / (InLowRange() ? LowRangeDivisor : 1);
    return Fgen_EngineeringText(millivolts, OffsetDigits, FgenMillivoltPrefix, FgenVoltUnits);
}

// The keys of an output's settings menu, from the top.
namespace SettingsKey {
constexpr int Frequency = 1, Amplitude = 2, Offset = 3, Duty = 4, DefaultOrTrim = 5;
}

// The frequency key opens the presets; once after start-up it says how the digits are edited.
void PressFrequencyKey() {
    static bool hintShown = false;
    Menu_ToggleSideList(SettingsKey::Frequency);
    Menu_SetKnobKey(SettingsKey::Frequency);
    if (!std::exchange(hintShown, true)) Msg_Show(Message::DigitEditHint);
}

// The frequency key: the knob steps the digit under the cursor (the preset becomes "User"); its list picks a preset.
MenuItemRecord FrequencyKey() {
    return {.label = N_("Frequency"),
            .value = FrequencyKeyText,
            .list = {.count = Awg_FgenPresetCount,
                     .index = [] { return int{Awg_FgenEntryPreset()}; },
                     .text = Awg_FgenDrawPresetLabel,
                     .choose =
                         [](int row) {
                             Awg_FgenEntryPreset() = static_cast<std::uint8_t>(row);
                             Awg_FgenApplyEntry(1, 0);
                         },
                     .drawText = Awg_DrawFgenFreqEntry},
            .knob =
                [](int count) {
                    Awg_FgenEntryPreset() = 0;
                    Awg_FgenApplyEntry(1, count);
                },
            // Select with the list open edits the frequency digit by digit in the pop-up.
            .select =
                [] {
                    Awg_FgenRequestEntryWindow();
                    Menu_GoToSideMenu(SideMenu::ModuleFrequencyEntry);
                }};
}

// The low range is the -20 dB attenuator: switching it on takes the range shift off the level code, so that the
// output is a tenth of what it was, offset and all; switching it off adds the shift back, and two switches give both
// values back exactly.
void SwitchLowRange(bool on) {
    FgenOutputSettings& settings = Awg_FgenCurrent();
    if ((settings.lowRange != 0) == on) return;
    const FgenDerivedLevels& derived = FgenDerived[FgenCurrentOutput];
    const std::int16_t shift = Awg_FgenIsSquare() ? derived.square.shift : derived.sine.shift;
    settings.lowRange = on ? 1 : 0;
    FgenWaveSettings& wave = Menu_GetAwgFreqRecord();
    wave.amplitude = static_cast<std::int16_t>(wave.amplitude + (on ? -shift : shift));
}

constexpr int LowRangeKey = 5;

// The output menu's default: 1 kHz with the 1 kHz preset and the normal range; the levels and the duty stay.
void ResetOutput(int output) {
    Follow(output);
    Menu_GetAwgFreqRecord().frequency = DefaultFrequency;
    Awg_FgenResetEntry();
    SwitchLowRange(false);
    Update(Flags<R>(R::Frequency) | R::Amplitude | R::Offset | R::Duty | R::LowRange);
    Menu_RequestBottomItemRedraw(LowRangeKey);
}

// The duty threshold's slope and base, trimmed by hand in the extended service: a thousandth and a ten-thousandth
// of a volt a count.
constexpr float SlopeStep = 0.001f, BaseStep = 0.0001f;
std::array<FgenLine, FgenOutputCount> DutyTrimLines{};
bool TrimsDuty() { return CalExtendedService && Awg_FgenIsSquare(); }

MenuItemRecord DutyTrimKey(int output) {
    return Fgen_TwoLineKey(
        SettingsKey::DefaultOrTrim, N_("Dutycycle Cal"), DutyTrimLines[output],
        [](FgenLine line) {
            const FgenCalRecord& cal = FgenCal[FgenCurrentOutput];
            return line == FgenLine::First ? Format("%.3f", double{cal.dutySlope})
                                           : Format("%.4f", double{cal.dutyBase});
        },
        [](FgenLine line, int count) {
            FgenCalRecord& cal = FgenCal[FgenCurrentOutput];
            if (line == FgenLine::First) cal.dutySlope -= static_cast<float>(count) * SlopeStep;
            if (line == FgenLine::Second) cal.dutyBase -= static_cast<float>(count) * BaseStep;
            Update(R::Duty);
        });
}

// Side key 5: the output's default; in the extended service, with a square, the duty threshold's trims. It has no
// knob of its own: the menu's knob serves the trims, and only then does the key show the ring.
MenuItemRecord DefaultOrDutyTrimKey(const MenuItemRecord& trim) {
    return {.label = [] { return std::string(TrimsDuty() ? N_("Dutycycle Cal") : N_("Default")); },
            .note = [] { return std::string(TrimsDuty() ? " " : ""); },
            .draw =
                [draw = trim.draw](const MenuCanvas& canvas) {
                    if (TrimsDuty()) draw(canvas);
                },
            .ringed = TrimsDuty};
}

int OutputOfSettingsMenu(SideMenu menu) { return menu == SideMenu::ModuleGeneratorOutput2 ? 1 : 0; }

// The keys of an output's settings: the frequency key toggles its presets, the level keys take the knob (the duty
// only for a square, whose key is greyed otherwise), and key 5 puts the output back to its default or, in the
// extended service with a square, edits the duty trims. Every press shows the settings again.
void Menu_ModuleGenKey(SideMenu menu, int key) {
    const int output = OutputOfSettingsMenu(menu);
    Follow(output);
    switch (key) {
    case SettingsKey::Frequency: PressFrequencyKey(); break;
    case SettingsKey::Amplitude:
    case SettingsKey::Offset:
    case SettingsKey::Duty:
        Menu_RequestListClose();
        Menu_SetKnobKey(key);
        break;
    default:
        if (TrimsDuty()) {
            Fgen_PressTwoLineKey(SettingsKey::DefaultOrTrim, DutyTrimLines[output]);
        } else {
            ResetOutput(output);
        }
        break;
    }
    for (const int item : {SettingsKey::Frequency, SettingsKey::Amplitude, SettingsKey::Offset})
        Menu_RequestSideItemRedraw(item);
    if (Awg_FgenIsSquare()) Menu_RequestSideItemRedraw(SettingsKey::Duty);
    if (CalExtendedService) Menu_RequestSideItemRedraw(SettingsKey::DefaultOrTrim);
}

SideMenuDef SettingsMenu(int output) {
    const SideMenu id = output == 0 ? SideMenu::ModuleGeneratorOutput1 : SideMenu::ModuleGeneratorOutput2;
    const MenuItemRecord trim = DutyTrimKey(output);
    SideMenuDef menu{
        .id = id,
        .title = N_("Function GEN"),
        .keys = {{FrequencyKey(),
                  {.label = N_("Amplitude"), .value = AmplitudeText, .knob = StepAmplitude},
                  {.label = N_("Offset"), .value = OffsetText, .knob = StepOffset},
                  // Only a square has a duty cycle to show.
                  {.label = N_("Duty"),
                   .value = [] { return Awg_FgenIsSquare() ? Format("%d%%", Menu_GetAwgFreqRecord().duty) : ""; },
                   .greyed = [] { return !Awg_FgenIsSquare(); },
                   .knob = StepDuty},
                  DefaultOrDutyTrimKey(trim)}},
        .knob =
            [knob = trim.knob](int count) {
                if (TrimsDuty() && Menu_KnobKey() == SettingsKey::DefaultOrTrim) knob(count);
            },
        .opened = [output] { Follow(output); }};
    for (int key = 1; key <= SideKeyCount; ++key)
        menu.keys[static_cast<std::size_t>(key - 1)].press = [id, key] { Menu_ModuleGenKey(id, key); };
    return menu;
}

// Back to the output's menu, whose frequency key then shows the frequency entered here, not a preset.
MenuItemRecord BackToOutputKey() {
    MenuItemRecord back = GoBackKey([] {
        return MenuState.bottom == BottomMenu::ModuleGenerator2 ? SideMenu::ModuleGeneratorOutput2
                                                                : SideMenu::ModuleGeneratorOutput1;
    });
    back.press = [] { Awg_FgenEntryPreset() = 0; };
    return back;
}

// The pop-up's own keys: the cursor left and right, and the preset chosen in the frequency key's list.
SideMenuDef EntryMenu() {
    const SideMenu id = SideMenu::ModuleFrequencyEntry;
    const auto press = [id](int key) { Awg_FgenEntryKey(id, key); };
    return {.id = id,
            .title = N_("Frequency"),
            .keys = {{DigitCursorKey(DigitEntryKey::CursorLeft, press),
                      DigitCursorKey(DigitEntryKey::CursorRight, press),
                      {},
                      {.label = N_("Preset"),
                       .value = [id] { return Awg_FgenPresetValueText(id); },
                       .drawValue = [id](const MenuCanvas& canvas,
                                         const MenuValueSpot& at) { Awg_FgenDrawPresetValue(canvas, at, id); },
                       .greyed = [] { return Awg_FgenEntryPreset() == 0; },
                       .press = [press] { press(DigitEntryKey::Default); }},
                      BackToOutputKey()}},
            .knob = Awg_KnobMenu212};
}

// The -20 dB key of the output's menu.
void Menu_GenAttenuatorKey(int output) {
    Follow(output);
    SwitchLowRange(Awg_FgenCurrent().lowRange == 0);
    Update(Flags<R>(R::LowRange) | R::Amplitude | R::Offset);
    // The settings stay shown, with the level and offset they now have.
    constexpr int AmplitudeKey = 2, OffsetKey = 3;
    Menu_RequestBottomItemRedraw(LowRangeKey);
    for (const int key : {AmplitudeKey, OffsetKey}) Menu_RequestSideItemRedraw(key);
}

SideMenu SettingsMenuOf(int output) {
    return output == 0 ? SideMenu::ModuleGeneratorOutput1 : SideMenu::ModuleGeneratorOutput2;
}

// A waveform key plays its waveform and shows the output's settings, the knob on the frequency unless it was on a
// value the waveform has.
MenuItemRecord WaveformKey(int output, FgenWaveform waveform) {
    return {
        .label = WaveformNames[static_cast<int>(waveform)],
        .chosen = [output, waveform] { return FgenOutputs[output].waveform == static_cast<std::int16_t>(waveform); },
        .press =
            [output, waveform] {
                ChooseWaveform(output, waveform);
                if (MenuState.side != SettingsMenuOf(output)) Menu_GoToSideMenu(SettingsMenuOf(output));
                constexpr int FrequencyKey = 1, DutyKey = 4;
                const int knob = Menu_KnobKey();
                if (knob == 0 || (knob == DutyKey && !Awg_FgenIsSquare())) Menu_SetKnobKey(FrequencyKey);
            }};
}

BottomMenuDef OutputMenu(int output) {
    return {.id = output == 0 ? BottomMenu::ModuleGenerator1 : BottomMenu::ModuleGenerator2,
            .keys = {{WaveformKey(output, FgenWaveform::Sine),
                      WaveformKey(output, FgenWaveform::Square),
                      WaveformKey(output, FgenWaveform::Triangle),
                      {},
                      {.label = N_("Low Range"),
                       .choices = N_("Off|On"),
                       .choice = [output] { return int{FgenOutputs[output].lowRange}; },
                       .keepsSide = true,
                       .press = [output] { Menu_GenAttenuatorKey(output); }},
                      // The option menu leads to the first output only: this key is the way to the other one.
                      {.label = output == 0 ? "FGEN2" : "FGEN1",
                       .hidden = [output] { return !Awg_FgenIsPresent(1 - output); },
                       .press =
                           [output] {
                               Menu_Open(output == 0 ? BottomMenu::ModuleGenerator2 : BottomMenu::ModuleGenerator1);
                           }},
                      {.label = N_("Go Back"),
                       .press =
                           [] {
                               MenuState.optionKeyMenu = BottomMenu::Options;
                               Menu_OpenAppMenu(BottomMenu::Options);
                           }}}},
            .tab = output == 0 ? "F1" : "F2",
            // The frequency entry that comes back with the menu brings its pop-up with it.
            .enter = [output] {
                const BottomMenu menu = output == 0 ? BottomMenu::ModuleGenerator1 : BottomMenu::ModuleGenerator2;
                if (MenuKeyState[menu].side == SideMenu::ModuleFrequencyEntry) Awg_FgenRequestEntryWindow();
            }};
}

}  // namespace

void Awg_FgenRegisterMenus() {
    for (int output = 0; output < FgenOutputCount; ++output) {
        Menu_Register(OutputMenu(output));
        Menu_Register(SettingsMenu(output));
    }
    Menu_Register(EntryMenu());
    Fgen_RegisterCalibrationMenu();
}
