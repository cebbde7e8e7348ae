// The generator's soft-key menus: the main menu, the setup of each output, the output setup, and one side menu for
// each waveform, whose values the VARIABLE knob steps.
#include "scope/awg/awg_menus.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "base/casts.h"
#include "base/text.h"
#include "scope/awg/awg_arb_menus.h"
#include "scope/awg/awg_backend.h"
#include "scope/awg/awg_cal_procedure.h"
#include "scope/awg/awg_calibration.h"
#include "scope/awg/awg_companion_link.h"
#include "scope/awg/awg_driver.h"
#include "scope/awg/awg_limits.h"
#include "scope/awg/awg_mode_menus.h"
#include "scope/awg/awg_model.h"
#include "scope/awg/awg_panel_requests.h"
#include "scope/awg/awg_steps.h"
#include "scope/awg/awg_texts.h"
#include "scope/awg/awg_value_steps.h"
#include "scope/awg/fgen_module.h"
#include "scope/calibration/calibration.h"
#include "scope/core/system_menus.h"
#include "scope/display/interface_colours.h"
#include "scope/hw/presence.h"
#include "scope/seams/option_hooks.h"
#include "scope/ui/language.h"
#include "scope/ui/menu.h"
#include "scope/ui/menu_form.h"
#include "scope/ui/message_box.h"
#include "scope/ui/message_ids.h"

namespace {

using W = AwgWaveform;

constexpr int StateDisplayKey = 4, PresetAloneKey = 6;  // of the main menu

bool CompanionModelSupported() { return Awg_IsSupportedCompanionModel(Awg_CompanionIdentity().model); }

// The model of the companion generator under its key: grey while the key is greyed for a model it cannot drive.
GrColour CompanionModelColour() { return CompanionModelSupported() ? Colour::Text : Colour::Grey; }

constexpr std::array<const char*, AwgWaveformCount> WaveformLabels{
    N_("Arbitrary"), N_("Sine"),     N_("Square"),  N_("Pulse"),    N_("Ramp"),     N_("DC"),        N_("Noise"),
    N_("Sinc"),      N_("Gaussian"), N_("Lorentz"), N_("Exp Rise"), N_("Exp Fall"), N_("Haversine"), N_("Cardiac")};

std::string WaveformText(int row) { return ClampedAt(WaveformLabels, row); }
std::string FreqPresetText(int row) {
    return std::string(Awg_DrawPresetName(PresetKind::Frequency)[static_cast<std::size_t>(row)]);
}

}  // namespace

void Awg_DrawWaveformEntry(const MenuCanvas& row, int entry) { Menu_DrawListRowText(row, WaveformText(entry)); }
void Awg_DrawFreqPresetEntry(const MenuCanvas& row, int entry) { Menu_DrawListRowText(row, FreqPresetText(entry)); }

namespace {

// The title of a waveform's page: its name, but for the two exponentials, which are abbreviated there with a point.
const char* WaveformTitle(AwgWaveform waveform) {
    if (waveform == W::ExpRise) return N_("Exp. Rise");
    if (waveform == W::ExpFall) return N_("Exp. Fall");
    return WaveformLabels[static_cast<std::size_t>(waveform)];
}

SideMenu WaveformMenu(int code) {
    return static_cast<SideMenu>(static_cast<int>(SideMenu::GeneratorWaveformFirst) + code);
}
BottomMenu SetupMenu(int output) { return output == 0 ? BottomMenu::GeneratorCh1 : BottomMenu::GeneratorCh2; }

int OutputOfMenu() { return MenuState.bottom == BottomMenu::GeneratorCh2 ? 1 : 0; }

// The knob of a parameter key works on the output whose menu is open.
MenuItemRecord ParamKey(const char* label, AwgParam param) {
    return {.label = label,
            .value = [param] { return Awg_ParamText(OutputOfMenu(), param); },
            .knob =
                [param](int count) {
                    Awg_SelectChannel(OutputOfMenu());
                    Awg_KnobStepParam(param, count);
                }};
}

MenuItemRecord ShapeKey(W waveform) {
    if (waveform == W::Arbitrary) {
        return {.label = N_("Filtering"),
                .choices = N_("Off|On"),
                .choice = [] { return int{Awg_Output(OutputOfMenu()).arbFilterOn}; },
                .press = [] { Awg_WaveMenuKey(WaveformMenu(int(AwgWaveform::Arbitrary)), WaveMenuKey::Shape); }};
    }
    if (waveform == W::Pulse) {
        return {.label = N_("Dutycycle"),
                .value = [] { return Format("%.1f%%", Awg_Output(OutputOfMenu()).duty); },
                .knob = Awg_BasicValueStep};
    }
    if (waveform == W::Ramp) {
        return {.label = N_("Symmetry"),
                .value = [] { return Format("%.1f%%", Awg_Output(OutputOfMenu()).symmetry); },
                .knob = Awg_BasicValueStep};
    }
    return {};
}

SideMenuDef WaveformSideMenu(int code) {
    const auto waveform = AwgWaveform(code);
    const bool still = waveform == W::Dc;
    SideMenuDef menu{.id = WaveformMenu(code), .title = WaveformTitle(waveform)};
    if (!still) menu.keys[0] = ParamKey(N_("Frequency"), AwgParam::Frequency);
    // Amplitude and offset open their own menus, which edit them digit by digit in the number popup.
    if (!still) menu.keys[1] = ParamKey(N_("Amplitude"), AwgParam::Amplitude);
    menu.keys[2] = ParamKey(N_("Offset"), AwgParam::Offset);
    if (!still) menu.keys[1].press = [] { Awg_OpenParamMenu(AwgParam::Amplitude); };
    menu.keys[2].press = [] { Awg_OpenParamMenu(AwgParam::Offset); };
    menu.keys[3] = ShapeKey(waveform);
    menu.keys[4] = GoBackKey(SideMenu::GeneratorWaveformList);
    if (!still) {
        // Once after start-up the Frequency key says how its digits are edited.
        // Its list holds the frequency presets.
        MenuItemRecord& frequency = menu.keys[0];
        frequency.press = [id = menu.id] { Awg_WaveMenuKey(id, WaveMenuKey::Frequency); };
        frequency.knob = Awg_BasicValueStep;
        // A sweep sets the frequency of sine, square, pulse and ramp itself.
        if (code >= static_cast<int>(W::Sine) && code <= static_cast<int>(W::Ramp)) {
            frequency.greyed = [] { return Awg_Output(OutputOfMenu()).sweep.on != 0; };
        }
        // The user's own value says so above it; a preset shows its frequency alone.
        frequency.value = [] {
            const int output = OutputOfMenu();
            const std::string text = Awg_ParamText(output, AwgParam::Frequency);
            return Awg_Output(output).frequencyPreset == 0 ? Translate(N_("User")) + "\n" + text : text;
        };
        // Ramp and the shapes after noise stop short of the last preset, 10 MHz.
        const bool shortOfLast = waveform == W::Ramp || code > static_cast<int>(W::Noise);
        frequency.list = {
            .count = static_cast<int>(Awg_DrawPresetName(PresetKind::Frequency).size()) - (shortOfLast ? 1 : 0),
            .index = [] { return int{Awg_Output(OutputOfMenu()).frequencyPreset}; },
            .text = FreqPresetText,
            .choose =
                [](int row) {
                    Awg_Output(OutputOfMenu()).frequencyPreset = static_cast<std::uint8_t>(row);
                    Awg_ApplyFrequencyPreset(PresetKind::Frequency, 0);
                },
            .drawText = Awg_DrawFreqPresetEntry};
        frequency.knob = [](int count) { Awg_ApplyFrequencyPreset(PresetKind::Frequency, count); };
    }
    // Select in the frequency preset list edits the frequency digit by digit, in its own menu; elsewhere it only
    // closes a list.
    menu.select = [still] {
        if (still || Menu_ListKey() != WaveMenuKey::Frequency) return Menu_RequestListClose();
        Awg_OpenParamMenu(AwgParam::Frequency);
    };
    return menu;
}

// The key of a waveform's settings page that takes the knob when the page opens: DC's offset, noise's amplitude, and
// every other waveform's frequency.
int SettingsKnobKey(AwgWaveform waveform) {
    if (waveform == AwgWaveform::Dc) return 3;
    return waveform == AwgWaveform::Noise ? 2 : 1;
}

// The settings page of the chosen waveform opens with its values within the waveform's limits: the frequency in its
// range, the ramp symmetry on its step and the offset within what the amplitude leaves (the pulse keeps its offset and
// shows its duty line again); DC and noise have no frequency to couple, so the outputs' frequencies go apart. Both
// outputs' pictures and this output's lines are painted again, and the waveform goes out to the generator once more.
void FitWaveformSettings() {
    const int output = OutputOfMenu();
    Awg_SelectChannel(output);
    switch (Awg_WaveformOf(output)) {
    case W::Dc:
    case W::Noise: AwgSettingsBlock.coupling.frequencyCoupling = 0; break;
    case W::Pulse: break;
    case W::Ramp:
        Awg_FitRampSymmetry();
        Awg_ClampOffset(output);
        break;
    default: Awg_ClampOffset(output); break;
    }
    const bool first = output == 0;
    AwgPanelRequest.raise(AwgPanel::WavePictureOutput1 | AwgPanel::WavePictureOutput2 |
                          (first ? AwgPanel::ParamsOutput1 | AwgPanel::ShapeOutput1 | AwgPanel::ModeOutput1
                                 : AwgPanel::ParamsOutput2 | AwgPanel::ShapeOutput2 | AwgPanel::ModeOutput2));
    Awg_SelectParam(AwgParam::Frequency);
    Awg_FitFrequency(output);
    Awg_ApplyCoupling(output);
    Awg_SendFunction();
}

SideMenuDef WaveformListMenu() {
    return {.id = SideMenu::GeneratorWaveformList,
            .title = N_("Waveform"),
            .keys = {{{.label = N_("Waveform"),
                       .value = [] { return std::string(WaveformLabels[Awg_Output(OutputOfMenu()).waveform]); },
                       .list = {.count = static_cast<int>(WaveformLabels.size()),
                                .index = [] { return int{Awg_Output(OutputOfMenu()).waveform}; },
                                .text = WaveformText,
                                .choose =
                                    [](int row) {
                                        Awg_SelectChannel(OutputOfMenu());
                                        Awg_ChangeWaveform(AwgWaveform(row));
                                    },
                                .drawText = Awg_DrawWaveformEntry}},
                      {.label = N_("Settings"),
                       .press = FitWaveformSettings,
                       .opens = [] { return WaveformMenu(Awg_Output(OutputOfMenu()).waveform); },
                       .knobKey = [] { return SettingsKnobKey(AwgWaveform(Awg_Output(OutputOfMenu()).waveform)); }},
                      {},
                      {},
                      {}}}};
}

// The arbitrary editor and Go Back are pages of the option: the option key reopens the page that was left.
void OpenGeneratorPage(BottomMenu menu) {
    MenuState.optionKeyMenu = menu;
    Menu_OpenAppMenu(menu);
}

// The built-in generator plays no bursts: the Burst key opens its menu only for the companion generator.
SideMenu BurstMenuOfBackend() {
    return AwgBackend == AwgBackendKind::Companion ? SideMenu::GeneratorBurst : SideMenu::None;
}

constexpr int SweepKnobKey = 3;  // of the sweep menu: the start frequency

// The keys of the modes follow what the waveform takes; the editor is for the arbitrary waveform alone.
bool NotArbitrary(int output) { return Awg_WaveformOf(output) != AwgWaveform::Arbitrary; }
bool CannotModulate(int output) { return !Awg_ModeAllowed(output, AwgOutputMode::Am, false); }
bool CannotSweep(int output) { return !Awg_ModeAllowed(output, AwgOutputMode::Sweep, false); }

// The Waveform key shows the carrier alone: a modulation that is on goes off, and the output plays the plain waveform.
void ShowPlainWaveform(int output) {
    if (Awg_Output(output).modulation.on == 0) return;
    Awg_SelectChannel(output);
    Awg_SetModulationOn(output, false);
}

// The panel's view of an output, or the coupling lines, as the key that the user pressed edits it.
void ShowPanelItem(int output, AwgPanelItem item) {
    Awg_SetChannelPanelItem(output, item);
    Awg_RequestPanelRedraw();
}
void ShowCouplingLines() {
    Awg_SetEditedItem(AwgPanelItem::Coupling);
    Awg_RequestPanelRedraw();
}

BottomMenuDef OutputSetupMenu(int output) {
    return {.id = SetupMenu(output),
            .keys = {{{.label = N_("Waveform"),
                       .value = [] { return std::string(WaveformLabels[Awg_Output(OutputOfMenu()).waveform]); },
                       .press =
                           [output] {
                               ShowPlainWaveform(output);
                               ShowPanelItem(output, AwgPanelItem::Waveform);
                           },
                       .opens = SideMenu::GeneratorWaveformList},
                      {.label = N_("Waveform Edit"),
                       .greyed = [output] { return NotArbitrary(output); },
                       .press =
                           [output] {
                               OpenGeneratorPage(output == 0 ? BottomMenu::ArbitraryCh1 : BottomMenu::ArbitraryCh2);
                           }},
                      {},
                      {.label = N_("Modulation"),
                       .greyed = [output] { return CannotModulate(output); },
                       .press = [output] { ShowPanelItem(output, AwgPanelItem::Modulation); },
                       .opens = SideMenu::GeneratorModulation},
                      {.label = N_("Sweep"),
                       .greyed = [output] { return CannotSweep(output); },
                       .press = [output] { ShowPanelItem(output, AwgPanelItem::Sweep); },
                       .opens = SideMenu::GeneratorSweep,
                       .knobKey = SweepKnobKey},
                      {.label = N_("Burst"),
                       .press =
                           [output] {
                               if (BurstMenuOfBackend() != SideMenu::None) ShowPanelItem(output, AwgPanelItem::Burst);
                           },
                       .opens = BurstMenuOfBackend},
                      {.label = N_("Go Back"), .press = [] { OpenGeneratorPage(BottomMenu::Generator); }}}},
            .tab = Awg_OutputTab(output),
            .tabColour = Awg_OutputTabColour,
            .enter = [output] { Awg_EnterGeneratorMenu(SetupMenu(output)); },
            .opened = [output] { MenuState.optionKeyMenu = SetupMenu(output); }};
}

int SetupOutput() { return Awg_Output(0).setupOutput; }

// An output's setup page, for that output, with its waveform on the panel.
void OpenOutputPage(int output) {
    Awg_SelectChannel(output);
    OpenGeneratorPage(SetupMenu(output));
    ShowPanelItem(Awg_CurrentChannel(), AwgPanelItem::Waveform);
}

constexpr int SpectrumGeneratorKey = 7;  // of the spectrum analyzer's menu

bool NoGeneratorHardware() { return !HwPresence.generator; }

// The option key and the generator's Go Back remember where the generator was opened from.
void OpenGenerator(AwgBackendKind backend, BottomMenu returnTo) {
    AwgBackend = backend;
    MenuState.generatorReturnMenu = returnTo;
    MenuState.optionKeyMenu = BottomMenu::Generator;
    Menu_OpenAppMenu(BottomMenu::Generator);
}

// Back to the menu that opened the generator, with its generator key highlighted, or to the option menu.
void LeaveGenerator() {
    const BottomMenu back = std::exchange(MenuState.generatorReturnMenu, BottomMenu::None);
    const BottomMenu menu = back == BottomMenu::None ? BottomMenu::Options : back;
    MenuState.optionKeyMenu = menu;
    Menu_OpenAppMenu(menu);
    if (back != BottomMenu::None) Menu_SelectBottomKey(back, SpectrumGeneratorKey);
}

// A row of the Select key's list: the output that the keys below address becomes the current one, and its state is
// sent again, so that a companion generator shows the same output.
void ChooseSetupOutput(int row) {
    const auto output = static_cast<std::uint8_t>(std::clamp(row, 0, AwgOutputCount - 1));
    if (output == SetupOutput()) return;
    Awg_Output(0).setupOutput = output;
    Awg_SelectChannel(output);
    Awg_SendOutputState();
    AwgPanelRequest.raise(Flags<AwgPanel>(AwgPanel::ParamsOutput1) | AwgPanel::ParamsOutput2);
    using namespace OutputSetupKey;
    for (const int k : {Output, Load, Phase, ResetPhases}) Menu_RequestSideItemRedraw(k);
}

// DC and noise have no phase: the phase keys are grey and the phase reads 0.0.
bool PhaseGreyed() {
    const auto w = AwgWaveform{Awg_Output(SetupOutput()).waveform};
    return w == W::Dc || w == W::Noise;
}

SideMenuDef OutputSideMenu() {
    return {.id = SideMenu::GeneratorOutputSetup,
            .title = N_("Output Setup"),
            .keys = {{{.label = N_("Select"),
                       .choices = N_("GEN1|GEN2"),
                       .choice = [] { return SetupOutput(); },
                       .press = [] { Awg_OutputKeyAction(SideMenu::GeneratorOutputSetup, OutputSetupKey::Select); },
                       .list = FixedList({"GEN1", "GEN2"}, SetupOutput, ChooseSetupOutput)},
                      {.label = N_("Output"),
                       .choices = N_("Off|On"),
                       .choice = [] { return int{Awg_Output(SetupOutput()).on}; },
                       .press = [] { Awg_OutputKeyAction(SideMenu::GeneratorOutputSetup, OutputSetupKey::Output); }},
                      {.label = NC_("electrical", "Load"),
                       .choices = N_("50 Ω|High Z"),
                       .choice = [] { return int{Awg_Output(SetupOutput()).highImpedance}; },
                       .press = [] { Awg_OutputKeyAction(SideMenu::GeneratorOutputSetup, OutputSetupKey::Load); }},
                      {.label = N_("Phase"),
                       .value = [] { return Format("%.1f°", PhaseGreyed() ? 0.0 : Awg_Output(SetupOutput()).phase); },
                       .greyed = PhaseGreyed,
                       .knob = Awg_BasicValueStep},
                      {.label = N_("S_Phase"), .greyed = PhaseGreyed, .press = [] {
                           Awg_OutputKeyAction(SideMenu::GeneratorOutputSetup, OutputSetupKey::ResetPhases);
                       }}}}};
}

// Each calibration key works only while the generator is fitted.
MenuItemRecord CalibrationKey(const char* label, int selection) {
    return {.label = label, .press = [selection] {
                if (HwPresence.generator) Awg_CalRunWithMeter(selection);
            }};
}

SideMenuDef CalibrationMenu() {
    return {
        .id = SideMenu::GeneratorCal,
        .title = N_("AWG Cal"),
        .keys = {{CalibrationKey("AWG\nCalibration", AwgCalBoth),
                  // The status of GEN1 over that of GEN2.
                  {.label = "Cal Status", .value = [] { return Awg_CalStatusText(0) + "\n" + Awg_CalStatusText(1); }},
                  CalibrationKey("Only Calibrate\nCH1", 0),
                  CalibrationKey("Only Calibrate\nCH2", 1),
                  GoBackKey(SideMenu::SystemPage5)}}};
}

}  // namespace

void Awg_MainMenuKey(BottomMenu menu, int key) {
    if (menu != BottomMenu::Generator) return;
    AwgChannelSettings& first = Awg_Output(0);
    if (key == StateDisplayKey) {
        first.stateDisplayOn ^= 1;
        if (first.stateDisplayOn) {
            AwgPanelRequest.raise(Flags<AwgPanel>(AwgPanel::Create) | AwgPanel::PrepareLowerArea |
                                  AwgPanel::WavePictureOutput1 | AwgPanel::WavePictureOutput2);
        } else {
            AwgPanelRequest.raise(AwgPanel::Close);
        }
        Menu_RequestBottomItemRedraw(StateDisplayKey);
    } else if (key == PresetAloneKey) {
        first.presetAlone ^= 1;
        Menu_RequestBottomItemRedraw(PresetAloneKey);
    }
}

void Awg_OutputKeyAction(SideMenu menu, int key) {
    if (menu != SideMenu::GeneratorOutputSetup || Menu_IsSideItemGreyed(key)) return;
    const int output = SetupOutput();
    using namespace OutputSetupKey;
    if (key == Select) {
        // With one output there is nothing to choose. The list takes the knob while it is open; closed, the knob has
        // no key.
        if (Awg_OutputCount() < 2) return;
        Menu_ToggleSideList(Select);
        Menu_SetKnobKey(Menu_ListKey() == Select ? Phase : 0);
        Menu_RequestSideItemRedraw(Phase);
    } else if (key == Output) {
        Awg_SetOutputOn(output, Awg_Output(output).on == 0);
    } else if (key == Load) {
        Awg_ToggleLoad(output);
    } else if (key == ResetPhases) {
        Awg_ResetPhases();
        Menu_RequestSideItemRedraw(Phase);
    }
    const int shown = SetupOutput();
    AwgPanelRequest.raise(shown == 0 ? Flags<AwgPanel>(AwgPanel::TitleOutput1) | AwgPanel::ParamsOutput1
                                     : Flags<AwgPanel>(AwgPanel::TitleOutput2) | AwgPanel::ParamsOutput2);
    Menu_RequestSideItemRedraw(key);
}

void Awg_WaveMenuKey(SideMenu menu, int key) {
    const int code = menu - SideMenu::GeneratorWaveformFirst;
    if (code < 0 || code >= AwgWaveformCount || Menu_IsSideItemGreyed(key) || Menu_IsSideItemHidden(key)) return;
    const auto waveform = AwgWaveform(code);
    using namespace WaveMenuKey;
    if (key == Shape && (waveform == W::Sine || waveform == W::Square)) return;
    if (key == Shape && waveform == W::Arbitrary) {
        Awg_Output(OutputOfMenu()).arbFilterOn ^= 1;
        if (AwgBackend == AwgBackendKind::BuiltIn) Awg_WriteFilterSelect();
    } else if (key == Frequency) {
        // The Frequency key's list holds the presets; once after start-up it says how the digits are edited.
        static bool hintShown = false;
        Menu_ToggleSideList(Frequency);
        Menu_SetKnobKey(Frequency);
        if (!std::exchange(hintShown, true)) Msg_Show(Message::DigitEditHint);
    } else {
        Menu_RequestListClose();
        Menu_SetKnobKey(key);
    }
    for (int k = Frequency; k <= Shape; ++k) Menu_RequestSideItemRedraw(k);
}

void Awg_RegisterMenus() {
    Awg_RegisterArbMenus();
    Awg_RegisterModeMenus();
    Menu_Register(CalibrationMenu());
    // The service level's page of the instruments' calibrations leads to the generator's, while it is fitted.
    Menu_RegisterKey(
        SideMenu::SystemPage5, ServicePageKey::GeneratorCal,
        {.label = N_("AWG Cal"), .hidden = [] { return !HwPresence.generator; }, .opens = SideMenu::GeneratorCal});
    Menu_Register(
        BottomMenuDef{.id = BottomMenu::Generator,
                      .keys = {{{.label = N_("Output Setup"),
                                 .press = [] { ShowPanelItem(SetupOutput(), AwgPanelItem::OutputSetup); },
                                 .opens = SideMenu::GeneratorOutputSetup,
                                 .knobKey = 4},
                                {.label = N_("GEN1 Setup"), .press = [] { OpenOutputPage(0); }},
                                // A generator of one output has no second to set up.
                                {.label = N_("GEN2 Setup"),
                                 .press =
                                     [] {
                                         if (Awg_OutputCount() > 1) OpenOutputPage(1);
                                     }},
                                {.label = N_("State Disp"),
                                 .choices = N_("Off|On"),
                                 .choice = [] { return int{Awg_Output(0).stateDisplayOn}; },
                                 .press = [] { Awg_MainMenuKey(BottomMenu::Generator, StateDisplayKey); }},
                                {.label = N_("UTIL"), .press = ShowCouplingLines, .opens = SideMenu::GeneratorUtility},
                                {.label = N_("Preset alone"),
                                 .choices = N_("Off|On"),
                                 .choice = [] { return int{Awg_Output(0).presetAlone}; },
                                 .press = [] { Awg_MainMenuKey(BottomMenu::Generator, PresetAloneKey); }},
                                {.label = N_("Go Back"), .press = LeaveGenerator}}},
                      .enter = [] { Awg_EnterGeneratorMenu(BottomMenu::Generator); },
                      .opened = [] { MenuState.optionKeyMenu = BottomMenu::Generator; }});
    for (int output = 0; output < AwgOutputCount; ++output) Menu_Register(OutputSetupMenu(output));
    Menu_Register(OutputSideMenu());
    Menu_Register(WaveformListMenu());
    for (int code = 0; code < AwgWaveformCount; ++code) Menu_Register(WaveformSideMenu(code));
    Awg_FgenRegisterMenus();
    Menu_RegisterKey(BottomMenu::Options, OptionKey::Generator,
                     {.label = N_("Generator"), .greyed = NoGeneratorHardware, .press = [] {
                          OpenGenerator(AwgBackendKind::BuiltIn, BottomMenu::None);
                      }});
    // The spectrum analyzer's last key, and the generator's Go Back comes back to it.
    Menu_RegisterKey(BottomMenu::Spectrum, SpectrumGeneratorKey,
                     {.label = N_("Generator"), .greyed = NoGeneratorHardware, .press = [] {
                          OpenGenerator(AwgBackendKind::BuiltIn, BottomMenu::Spectrum);
                      }});
    // The companion generator stands in for the built-in one once it has been found and named.
    Menu_RegisterKey(BottomMenu::Options, OptionKey::ExternalGenerator,
                     {.label = N_("External Generator"),
                      .note = [] { return Awg_CompanionIdentity().model; },
                      .noteColour = [] { return std::optional(CompanionModelColour()); },
                      .greyed = [] { return !CompanionModelSupported(); },
                      .press = [] { OpenGenerator(AwgBackendKind::Companion, BottomMenu::None); }});
    Menu_RegisterKey(
        BottomMenu::Options, OptionKey::FunctionGenerator,
        {.label = N_("Func Gen"),
         .hidden = [] { return FgenPresentOutputs == 0; },
         .press =
             [] { Menu_Open(Awg_FgenIsPresent(0) ? BottomMenu::ModuleGenerator1 : BottomMenu::ModuleGenerator2); }});
}
