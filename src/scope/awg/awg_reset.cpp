// What brings the generator into a known state when something outside it changes: the companion that goes, a
// recalled setup, a reset, and the limits of a companion that the USB port powers.
#include <array>

#include "scope/awg/awg_backend.h"
#include "scope/awg/awg_companion_link.h"
#include "scope/awg/awg_driver.h"
#include "scope/awg/awg_mode_menus.h"
#include "scope/awg/awg_model.h"
#include "scope/awg/awg_steps.h"
#include "scope/core/system_settings.h"
#include "scope/dmm/companion_link.h"
#include "scope/seams/awg_hooks.h"
#include "scope/ui/badges.h"
#include "scope/ui/menu.h"
#include "scope/ui/menu_state.h"

namespace {

// Both the test in Awg_IsGeneratorMenu and the clean-up in Awg_CloseGenerator run over this list,
// so a generator menu left out of it would stay open when the generator goes.
constexpr std::array GeneratorMenus{BottomMenu::Generator, BottomMenu::GeneratorCh1, BottomMenu::GeneratorCh2,
                                    BottomMenu::ArbitraryCh1, BottomMenu::ArbitraryCh2};

// The limits of a companion that the USB port powers, by its model class: Vpp and V into a high impedance.
struct CompanionLevels {
    float mostAmplitude, defaultAmplitude, defaultOffset, mostOffset;
};
// Model 1 takes the second row, every other model the first, where offset 0 is the only one that
// fits.
constexpr std::array<CompanionLevels, 2> CompanionClasses{{{10.0f, 3.0f, 0.0f, 0.0f}, {2.0f, 1.0f, 0.0f, 1.0f}}};
constexpr float LeastCompanionAmplitude = 0.001f;

}  // namespace

bool Awg_IsGeneratorMenu(BottomMenu menu) { return std::ranges::find(GeneratorMenus, menu) != GeneratorMenus.end(); }

void Awg_CloseGenerator() {
    // The flags are written directly: Awg_SetOutputOn would also send the output state and raise
    // panel flags for each output.
    for (int output = 0; output < AwgOutputCount; ++output) Awg_Output(output).on = 0;
    Awg_Output(0).setupOutput = 0;
    if (Awg_IsGeneratorMenu(MenuState.bottom) || Awg_IsGeneratorMenu(MenuState.pendingBottom)) Menu_CloseAll();
    // Without this the option key would still lead to a generator menu.
    if (Awg_IsGeneratorMenu(MenuState.optionKeyMenu)) MenuState.optionKeyMenu = BottomMenu::Options;
    for (const BottomMenu menu : GeneratorMenus) MenuKeyState[menu] = {};
    Awg_SelectChannel(0);
    Gui_UpdateBadge(Badge::Generator);
}

void Awg_ResetOutputState() {
    AwgChannelSettings& first = Awg_Output(0);
    first.stateDisplayOn = 0;
    // A presetAlone of 1 keeps the on flags and rate modes of both outputs; the rest of the reset
    // runs either way.
    if (first.presetAlone != 1) {
        for (int output = 0; output < AwgOutputCount; ++output) {
            Awg_Output(output).on = 0;
            Awg_Output(output).rateMode = 0;
        }
    }
    first.setupOutput = 0;
    Awg_RestoreSettings(false);
}

void Awg_PresetGenerator() {
    // The flag is up only while Awg_ResetGenerator runs, so that code called from there can tell a
    // preset from another reset.
    AwgPresetPressed = true;
    Awg_ResetGenerator();
    AwgPresetPressed = false;
}

void Awg_ResetGenerator() {
    for (int output = 0; output < AwgOutputCount; ++output) Awg_ClearArbTable(output);
    Awg_ResetBackend();
    Awg_SendOutputState();
    Awg_SendPhase();
    Awg_SendPhaseSync();
    Gui_UpdateBadge(Badge::Generator);
}

bool Awg_FitCompanionAmplitude(int output) {
    const CompanionGenerator companion = Comp_AttachedGenerator();
    const CompanionLevels& levels = CompanionClasses[companion.model == 1 ? 1 : 0];
    AwgChannelSettings& s = Awg_Output(output);
    // The table's figures hold as they stand for a 50 ohm load and are doubled for a high
    // impedance. Model 1 into a high impedance may have up to 4 Vpp: a setting of 5 Vpp becomes 2
    // Vpp with offset 0.
    const float k = Awg_IsFiftyOhms(output) ? 1.0f : 2.0f;
    const bool amplitudeFits = s.amplitude >= LeastCompanionAmplitude * k && s.amplitude <= levels.mostAmplitude * k;
    const bool offsetFits = s.offset >= 0 && s.offset <= levels.mostOffset * k;
    if (amplitudeFits && offsetFits) return false;
    // One value out of range replaces both, since a default amplitude is only known to go with the
    // default offset.
    s.amplitude = levels.defaultAmplitude * k;
    s.offset = levels.defaultOffset;
    Awg_SendOutputAmplitude(output);
    Awg_SendOutputOffset(output);
    return true;
}

void Awg_CheckCompanionLimits() {
    const CompanionGenerator companion = Comp_AttachedGenerator();
    if (companion.outputs == 0) return;
    // The USB power state goes out in every port mode, but the levels are touched only when the
    // port supplies the power.
    Awg_SendUsbPower();
    if (SystemSettings.usbPortMode != UsbPortMode::UsbPower) return;
    Awg_FitCompanionAmplitude(0);
    if (companion.outputs == 2) Awg_FitCompanionAmplitude(1);
}
