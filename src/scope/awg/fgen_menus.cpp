// The simple module's menus: an output's waveform keys and low range, its settings (frequency with the decade
// presets, amplitude, offset, duty), the frequency pop-up's keys, and the calibration against channel 1.
#include <array>
#include <string>

#include "base/number_format.h"
#include "base/text.h"
#include "scope/acq/raisers.h"
#include "scope/awg/fgen_module.h"
#include "scope/calibration/calibration.h"
#include "scope/core/key_state.h"
#include "scope/seams/awg_hooks.h"
#include "scope/ui/menu.h"
#include "scope/ui/menu_form.h"
#include "scope/ui/menu_state.h"

namespace {

using R = FgenRequest;

constexpr std::array<const char*, FgenWaveformCount> WaveformNames{N_("Sine"), N_("Square"), N_("Triangle")};
constexpr int PresetCount = 9;
constexpr double MillivoltsPerVolt = 1000, VoltsAtFullScale = 3;
constexpr std::int16_t FullScaleLevel = 127, DefaultDuty = 50;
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
    Awg_FgenCopyWaveRecord();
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

std::string FrequencyText() { return Fmt_SiValue(Menu_GetAwgFreqRecord().frequency, "Hz", 6); }
std::string AmplitudeText() {
    const FgenCalRecord& cal = FgenCal[FgenCurrentOutput];
    const double full = Awg_FgenIsSquare() ? cal.fullScaleSquare : cal.fullScaleSine;
    return Fmt_SiValue(Menu_GetAwgFreqRecord().amplitude * VoltsAtFullScale / (full > 0 ? full : 100), "Vpp", 3);
}
std::string OffsetText() {
    const float scale = FgenCal[FgenCurrentOutput].offsetScale;
    return Fmt_SiValue(Menu_GetAwgFreqRecord().offset * double{scale} / MillivoltsPerVolt, "V", 3);
}

// The frequency key: the knob steps the digit under the cursor (the preset becomes "User"); its list picks a preset.
MenuKey FrequencyKey() {
    return {.label = N_("Frequency"),
            .value = FrequencyText,
            .list = {.count = PresetCount,
                     .index = [] { return int{Awg_FgenEntryPreset()}; },
                     .text = [](int row) { return Awg_FgenDrawPresetLabel(row); },
                     .choose =
                         [](int row) {
                             Awg_FgenEntryPreset() = static_cast<std::uint8_t>(row);
                             Awg_FgenApplyEntry(1, 0);
                         }},
            .knob = [](int count) {
                Awg_FgenEntryPreset() = 0;
                Awg_FgenApplyEntry(1, count);
            }};
}

SideMenuDef SettingsMenu(int output) {
    return {.id = output == 0 ? SideMenu::ModuleGeneratorOutput1 : SideMenu::ModuleGeneratorOutput2,
            .title = output == 0 ? "FGEN1" : "FGEN2",
            .keys = {{FrequencyKey(),
                      {.label = N_("Amplitude"), .value = AmplitudeText, .knob = StepAmplitude},
                      {.label = N_("Offset"), .value = OffsetText, .knob = StepOffset},
                      {.label = N_("Duty"),
                       .value = [] { return Format("%d%%", Menu_GetAwgFreqRecord().duty); },
                       .greyed = [] { return !Awg_FgenIsSquare(); },
                       .knob = StepDuty},
                      {.label = N_("Digits"), .opens = SideMenu::ModuleFrequencyEntry}}},
            .opened = [output] { Follow(output); }};
}

// The pop-up's own keys: the cursor left and right, and the preset chosen in the frequency key's list.
SideMenuDef EntryMenu() {
    const SideMenu id = SideMenu::ModuleFrequencyEntry;
    return {.id = id,
            .title = N_("Frequency"),
            .keys = {{{.label = N_("Cursor <-"), .press = [id] { Awg_FgenEntryKey(id, 1); }},
                      {.label = N_("Cursor ->"), .press = [id] { Awg_FgenEntryKey(id, 2); }},
                      {},
                      {.label = N_("Preset"),
                       .value = [id] { return Awg_FgenDrawPresetValue(id); },
                       .greyed = [] { return Awg_FgenEntryPreset() == 0; },
                       .press = [id] { Awg_FgenEntryKey(id, 4); }},
                      GoBackKey([] {
                          return MenuState.bottom == BottomMenu::ModuleGenerator2 ? SideMenu::ModuleGeneratorOutput2
                                                                                  : SideMenu::ModuleGeneratorOutput1;
                      })}},
            .knob = Awg_FgenEntryKnob};
}

SideMenuDef CalibrationMenu() {
    return {.id = SideMenu::ModuleGeneratorCal,
            .title = N_("Func Gen"),
            .keys = {{{.label = N_("Auto Cal"), .press = Awg_FgenAutoCalibrate},
                      {.label = N_("Level Cal"), .press = Awg_FgenCalibrateLevels}}}};
}

// The output menu's reset: 1 kHz, no offset, half duty, full scale, the normal range, the 1 kHz preset.
void ResetOutput(int output) {
    Follow(output);
    FgenWaveSettings& wave = Menu_GetAwgFreqRecord();
    wave = {.frequency = DefaultFrequency, .amplitude = FullScaleLevel, .offset = 0, .duty = DefaultDuty};
    Awg_FgenCurrent().lowRange = 0;
    Awg_FgenResetEntry();
    Awg_FgenClampAmplitude();
    Update(Flags<R>(R::Frequency) | R::Amplitude | R::Offset | R::Duty | R::LowRange);
}

MenuKey WaveformKey(int output, FgenWaveform waveform) {
    return {
        .label = WaveformNames[static_cast<int>(waveform)],
        .chosen = [output, waveform] { return FgenOutputs[output].waveform == static_cast<std::int16_t>(waveform); },
        .press = [output, waveform] { ChooseWaveform(output, waveform); }};
}

BottomMenuDef OutputMenu(int output) {
    return {.id = output == 0 ? BottomMenu::ModuleGenerator1 : BottomMenu::ModuleGenerator2,
            .keys = {{WaveformKey(output, FgenWaveform::Sine),
                      WaveformKey(output, FgenWaveform::Square),
                      WaveformKey(output, FgenWaveform::Triangle),
                      {.label = N_("Settings"),
                       .press = [output] { Follow(output); },
                       .opens = output == 0 ? SideMenu::ModuleGeneratorOutput1 : SideMenu::ModuleGeneratorOutput2,
                       .knobKey = 1},
                      {.label = N_("Low Range"),
                       .choices = N_("Off|On"),
                       .choice = [output] { return int{FgenOutputs[output].lowRange}; },
                       .press =
                           [output] {
                               Follow(output);
                               Awg_FgenCurrent().lowRange ^= 1;
                               Awg_FgenClampAmplitude();
                               Update(Flags<R>(R::LowRange) | R::Amplitude);
                           }},
                      {.label = N_("Reset"), .press = [output] { ResetOutput(output); }},
                      {.label = output == 0 ? "FGEN2" : "FGEN1",
                       .hidden = [output] { return !Awg_FgenIsPresent(1 - output); },
                       .press =
                           [output] {
                               Menu_Open(output == 0 ? BottomMenu::ModuleGenerator2 : BottomMenu::ModuleGenerator1);
                           }}}}};
}

}  // namespace

void Awg_FgenRegisterMenus() {
    for (int output = 0; output < FgenOutputCount; ++output) {
        Menu_Register(OutputMenu(output));
        Menu_Register(SettingsMenu(output));
    }
    Menu_Register(EntryMenu());
    Menu_Register(CalibrationMenu());
}
