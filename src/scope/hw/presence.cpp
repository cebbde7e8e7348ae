/*
 * Works out at start-up what is fitted and leaves the answers in HwPresence and LaChannelCount.
 * The straps are read first; detection probes the logic analyzer module only when its strap shows
 * it, and the probe then replaces the strap's answer with what the identity register says.
 */
#include "scope/hw/presence.h"

#include "scope/core/leds.h"
#include "scope/core/model.h"
#include "scope/hw/windows.h"
#include "scope/seams/la_hooks.h"
#include "scope/seams/option_hooks.h"

namespace periph = platform::periph;

void Hw_DetectModules() {
    HwPresence.network = true;
    // Without the peripheral block nothing can be fitted, and none of its registers answers.
    if (Sys_HasPeripheralBlock) {
        Hw_ReadOptionStraps();
    } else {
        HwPresence.laModule = HwPresence.generator = HwPresence.multimeter = HwPresence.powerSupply = false;
        HwPresence.fourthOption = false;
    }
    if (HwPresence.laModule) Hw_ProbeLaModule();
    Key_SetLed(false, Led::Ch1);
}

void Hw_ReadOptionStraps() {
    // The straps read 1 for an option that is absent, so the negated test means fitted.
    const auto absent = Flags<periph::Option>::fromBits(PeriphRegs.read(periph::OptionStraps));
    HwPresence.laModule = !absent.test(periph::Option::Module);
    HwPresence.generator = !absent.test(periph::Option::Generator);
    HwPresence.multimeter = !absent.test(periph::Option::Multimeter);
    HwPresence.powerSupply = !absent.test(periph::Option::PowerSupply);
    if (HwPresence.multimeter) Dmm_ResetState();
}

void Hw_ProbeLaModule() {
    const bool present =
        static_cast<std::uint16_t>(PeriphRegs.read(periph::ModuleIdentity)) == periph::LogicAnalyzerIdentity;
    const std::uint32_t groups = PeriphRegs.read(periph::ModuleChannels);
    const bool first = groups & periph::FirstDigitalGroup, second = groups & periph::SecondDigitalGroup;
    HwPresence.laVersion = static_cast<std::uint16_t>(PeriphRegs.read(periph::ModuleVersion));
    HwPresence.laModule = present;
    HwPresence.laFirstGroup = first;
    HwPresence.laSecondGroup = second;

    constexpr int GroupChannels = 8;
    // A wide probe counts as both groups. A module with the first group alone gives 8 channels,
    // with both 16; the second group alone, without a wide probe, gives 0.
    if (present && ((first && second) || La_HasWideProbe())) {
        LaChannelCount = 2 * GroupChannels;
    } else {
        LaChannelCount = present && first ? GroupChannels : 0;
    }
}

bool Hw_AnyModulePresent() {
    return HwPresence.laModule || HwPresence.generator || HwPresence.multimeter || HwPresence.powerSupply ||
           HwPresence.fourthOption;
}
