// The remote commands of the digital channels.
#include <cmath>

#include "scope/hw/presence.h"
#include "scope/la/la_hooks.h"
#include "scope/la/la_layout.h"
#include "scope/la/la_probe.h"
#include "scope/remote/commands/families.h"

namespace {

constexpr ScpiRange ThresholdRange{-10, 10};

// The suffix counts from D0, so the row's index is one less than the channel.
int ChannelOf(int index) { return index + 1; }

ScpiError RefuseAbsentDigitalChannel(const RemoteInterface& remote) {
    const int channel = Scpi_GetSuffix(remote);
    return HwPresence.laModule && channel < LaChannelCount ? ScpiError::None : ScpiError::Hardware;
}

ScpiError SetThreshold(int index, double volts) {
    const int pod = ChannelOf(index) / 4;
    for (int channel = 4 * pod; channel < 4 * pod + 4; ++channel)
        LaSettingsBlock.channels[channel].threshold = static_cast<float>(volts);
    LaSettingsBlock.thresholdPreset[pod] = 0;
    return La_WritePodThresholdDac(pod, La_CalibratedPodVolts(pod)) ? ScpiError::None : ScpiError::Hardware;
}

}  // namespace

ScpiCommands ScpiCmd_LogicAnalyzerCommands() {
    const auto row = [](const char* path, const char* summary) {
        return ScpiCommandDef{
            .path = std::string("D<0-15>:") + path, .summary = summary, .guard = RefuseAbsentDigitalChannel};
    };
    return {
        SwitchCommand(
            row("DISPlay", "Shows the digital channel"), [](int index) { return La_IsChannelShown(ChannelOf(index)); },
            [](int index, bool on) { La_SetChannelOn(ChannelOf(index), on); }),
        ChoiceCommand(
            {.path = "DISPlay:DIGital:HEIght",
             .summary = "The height of the digital traces: SMALL (20 rows), MEDIUM (16) or LARGE (8)",
             .guard =
                 [](const RemoteInterface&) { return HwPresence.laModule ? ScpiError::None : ScpiError::Hardware; }},
            {{"SMALL", DigitalRowMode::Small}, {"MEDIUM", DigitalRowMode::Medium}, {"LARGE", DigitalRowMode::Large}},
            [] { return LaSettingsBlock.rowMode; }, [](DigitalRowMode mode) { La_SetRowMode(mode); }),
        RealCommand(
            row("THReshold", "The threshold of the channel's pod, in volts"), ThresholdRange,
            [](int index) { return static_cast<double>(La_ThresholdVolts(ChannelOf(index))); }, SetThreshold),
    };
}
