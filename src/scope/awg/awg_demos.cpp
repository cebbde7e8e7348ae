// The generator's demonstrations: an XY picture drawn by the two outputs on channels 1 and 2, and the signals of the
// spectrum presets on output 1.
#include <array>

#include "base/text.h"
#include "scope/acq/display_mode.h"
#include "scope/acq/requests.h"
#include "scope/awg/awg_backend.h"
#include "scope/awg/awg_driver.h"
#include "scope/awg/awg_model.h"
#include "scope/awg/awg_xy_pictures.h"
#include "scope/core/reapply.h"
#include "scope/core/system_settings.h"
#include "scope/display/display_hardware.h"
#include "scope/display/display_settings.h"
#include "scope/display/redraw.h"
#include "scope/hw/presence.h"
#include "scope/hw/rtc.h"
#include "scope/seams/awg_hooks.h"
#include "scope/storage/system_info.h"
#include "scope/trigger/trigger_settings.h"
#include "scope/vertical/channel.h"
#include "scope/vertical/channel_settings.h"
#include "scope/vertical/scale.h"

namespace {

constexpr int MakerPictureScale = 9;  // channel 2's scale index for the maker's own picture

// Channel 1 against channel 2 in the XY view, from the default channels and trigger.
void Awg_SetupScopeForXYPicture() {
    Channels = DefaultChannels;
    Chan_SetDisplay(1, true);
    const DisplaySettingsRecord kept = DisplaySettings;
    DisplaySettings = {};
    // What belongs to the screen rather than to the picture stays as the user left it.
    DisplaySettings.backlight = kept.backlight;
    DisplaySettings.screenSaverOn = kept.screenSaverOn;
    DisplaySettings.screenSaverMinutes = kept.screenSaverMinutes;
    Disp_RequestWaveStyleUpdate();
    Hw_SetDisplayMode(ViewKind::Xy);
    LayoutRequestFlags.raise(LayoutRequest::Switch);
    Trigger = TriggerSettings{};
}

// Loads the pair of the mode into both outputs, each table cleared first; a missing file ends the loading. True only
// for the maker's own picture with both files loaded.
bool Awg_LoadXYPictures(int mode) {
    std::tm now{};
    Hw_GetLocalTime(now);
    const int month = now.tm_mon + 1, day = now.tm_mday;
    const auto picture = Awg_XyPictureFor(mode, month, day, SystemInfoRecord.manufacturer.view());
    if (!picture) return false;
    for (int output = 0; output < AwgOutputCount; ++output) {
        Awg_ClearArbTable(output);
        const std::string path = Format("%s/%s", AwgXyFolder, Awg_XyPictureFile(*picture, output).c_str());
        if (!Awg_LoadWaveFile(output, path)) return false;
    }
    return *picture == AwgMakerPicture;
}

bool Awg_SetupGeneratorForXYPicture(int mode) {
    AwgSettingsBlock = AwgDefaultSettings;
    const bool maker = Awg_LoadXYPictures(mode);
    if (maker) {
        Channels[1].scaleIndex = MakerPictureScale;
        Chan_ApplyScale(1);
    }
    for (int output = 0; output < AwgOutputCount; ++output) {
        AwgChannelSettings& s = Awg_Output(output);
        s.on = 1;
        // In rate mode the points play at the arbitrary frequency: the one that the picture's file names.
        s.rateMode = 1;
        s.arbFrequency = s.userArbFrequency = s.frequency;
        s.waveform = static_cast<std::uint8_t>(AwgWaveform::Arbitrary);
    }
    return maker;
}

// The generator side of the spectrum presets: output 1 from the factory defaults.
struct SpectrumSignal {
    double frequency;
    bool sweep;
    AwgModType type;
    double depthOrDeviation;  // AM depth in percent, FM deviation or FSK hop frequency in Hz
    double rate;              // AM or FM frequency, FSK rate
    double span, centre;      // of the sweep
};
constexpr std::array<SpectrumSignal, 4> SpectrumSignals{{
    {1e6, false, AwgModType::Am, 50, 50e3, 0, 0},
    {15e6, false, AwgModType::Fm, 5e6, 50e3, 0, 0},
    {10e6, false, AwgModType::Fsk, 10.2e6, 10e3, 0, 0},
    {100e3, true, AwgModType::Am, 0, 0, 3e6, 5e6},
}};
constexpr float SpectrumAmplitude = 0.5f;  // Vpp

}  // namespace

AwgXyStart Awg_StartXYPicture(int mode) {
    if (mode != 1 && mode != 2) return AwgXyStart::NoPictureMode;
    Awg_SetupScopeForXYPicture();
    Awg_SetupGeneratorForXYPicture(mode);
    Sys_ApplyAllSettings();
    Acq_RestartAndWait();
    return AwgXyStart::SetUp;
}

bool Awg_LoadSpectrumPreset(int preset) {
    if (preset < 1 || preset > static_cast<int>(SpectrumSignals.size())) return false;
    const SpectrumSignal& signal = SpectrumSignals[static_cast<std::size_t>(preset - 1)];
    AwgSettingsBlock = AwgDefaultSettings;
    AwgChannelSettings& s = Awg_Output(0);
    s.waveform = static_cast<std::uint8_t>(AwgWaveform::Sine);
    s.amplitude = SpectrumAmplitude;
    s.frequency = signal.frequency;
    s.userFrequency = signal.frequency;
    AwgModulationSettings& m = s.modulation;
    if (signal.sweep) {
        s.sweep = {.on = 1, .logarithmic = 0, .time = 1, .span = signal.span, .centre = signal.centre};
        s.sweep.start = signal.centre - signal.span / 2;
        s.sweep.stop = signal.centre + signal.span / 2;
    } else {
        m.on = 1;
        m.type = static_cast<std::uint8_t>(signal.type);
        switch (signal.type) {
        case AwgModType::Am:
            m.amDepth = static_cast<float>(signal.depthOrDeviation);
            m.amFrequency = signal.rate;
            m.amShape = static_cast<std::uint8_t>(AwgModShape::Sine);
            break;
        case AwgModType::Fm:
            m.fmDeviation = signal.depthOrDeviation;
            m.fmFrequency = signal.rate;
            m.fmShape = static_cast<std::uint8_t>(AwgModShape::Sine);
            break;
        default:
            m.fskHopFrequency = signal.depthOrDeviation;
            m.fskRate = signal.rate;
            break;
        }
    }
    s.on = 1;
    Awg_SelectChannel(0);
    Awg_FgenApplyAll();
    if (HwPresence.generator) Awg_ResetBackend();
    Awg_SendOutputState();
    return true;
}
