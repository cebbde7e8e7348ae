// The selectors of the generator's settings and what keeps its two outputs consistent.
#include "scope/awg/awg_model.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "scope/awg/awg_backend.h"
#include "scope/awg/awg_limits.h"
#include "scope/awg/awg_mode_menus.h"
#include "scope/awg/awg_panel_requests.h"
#include "scope/seams/awg_hooks.h"
#include "scope/ui/menu_state.h"

namespace {

// Zero-based. Awg_SelectChannel is the only writer and clamps it, so it can index per-output data
// without another check.
int CurrentOutput = 0;
AwgParam CurrentParam = AwgParam::Frequency;

// The field that a parameter edits. The record is packed, so its fields are reached by member and never by address.
struct ParamField {
    // Each table row sets exactly one of these pointers, and rows are found by the number of the
    // AwgParam, so the table must keep the order of that enum. The accessors test the pointers
    // from the top and use shared untested when the others are null.
    double AwgChannelSettings::*wide = nullptr;
    float AwgChannelSettings::*narrow = nullptr;
    double AwgModulationSettings::*modulation = nullptr;
    double AwgSweepSettings::*sweep = nullptr;
    double AwgBurstSettings::*burst = nullptr;
    double AwgCouplingSettings::*shared = nullptr;
};

using S = AwgChannelSettings;
using M = AwgModulationSettings;
// clang-format off
const std::array<ParamField, AwgParamCount> ParamFields{{
    {.wide = &S::frequency},
    {.narrow = &S::amplitude},
    {.narrow = &S::offset},
    {.wide = &S::pulseWidth},
    {.wide = &S::arbFrequency},
    {.wide = &S::sampleRate},
    {.modulation = &M::amFrequency},
    {.modulation = &M::fmDeviation},
    {.modulation = &M::fmFrequency},
    {.modulation = &M::fskHopFrequency},
    {.modulation = &M::fskRate},
    {.modulation = &M::pmFrequency},
    {.modulation = &M::sumFrequency},
    {.sweep = &AwgSweepSettings::start},
    {.sweep = &AwgSweepSettings::stop},
    {.sweep = &AwgSweepSettings::time},
    {.sweep = &AwgSweepSettings::span},
    {.sweep = &AwgSweepSettings::centre},
    {.sweep = &AwgSweepSettings::markerFrequency},
    {.burst = &AwgBurstSettings::cycles},
    {.burst = &AwgBurstSettings::period},
    {.burst = &AwgBurstSettings::delay},
    {.shared = &AwgCouplingSettings::frequencyOffset},
    {.shared = &AwgCouplingSettings::frequencyRatio},
}};
// clang-format on

constexpr double LowestRatio = 0.001, HighestRatio = 1000;
// A ratio above the highest becomes 1, not the highest: the coupled output then plays the same frequency.
constexpr double RatioBeyondHighest = 1;

// Offset and ratio describe output 2 relative to output 1, so a change of output 2 is applied in
// reverse. With an offset of 500 Hz, setting output 1 to 1000 gives 1500 on output 2, while
// setting output 2 to 3000 gives 2500 on output 1. With a ratio of 2 the same changes give 2000
// and 1500.
void CoupleFrequency(int changed) {
    AwgCouplingSettings& coupling = AwgSettingsBlock.coupling;
    const auto mode = AwgFrequencyCoupling{coupling.frequencyCoupling};
    if (mode == AwgFrequencyCoupling::Off) return;
    const int other = 1 - changed;
    const double f = Awg_Output(changed).frequency;
    const bool offset = mode == AwgFrequencyCoupling::Offset;
    double coupled = 0;
    if (changed == 0)
        coupled = offset ? f + coupling.frequencyOffset : f * coupling.frequencyRatio;
    else
        coupled = offset ? f - coupling.frequencyOffset : f / coupling.frequencyRatio;
    AwgChannelSettings& target = Awg_Output(other);
    target.frequency = coupled;
    Awg_CheckFrequency(0, coupled, other, true);
    target.frequencyPreset = 0;
    // Read back from the record, not from coupled, so an adjustment that the check makes there
    // reaches the user's frequency too. Preset index 0 stands for that user frequency, so both
    // fields have to agree.
    target.userFrequency = target.frequency;
}

void CoupleAmplitude(int changed) {
    // The flag is inverted: zero means that the amplitudes are coupled.
    if (AwgSettingsBlock.coupling.amplitudeUncoupled) return;
    const AwgChannelSettings& from = Awg_Output(changed);
    AwgChannelSettings& to = Awg_Output(1 - changed);
    float factor = 1;
    // The same signal reads twice as high on a high-impedance setting. 4 Vpp there becomes 2 Vpp
    // on an output without it, and 2 Vpp becomes 4 Vpp the other way; the offset scales alike.
    if (from.highImpedance != to.highImpedance) factor = from.highImpedance ? 0.5f : 2.0f;
    to.amplitude = from.amplitude * factor;
    to.offset = from.offset * factor;
}

// The bytes of a record that tracking copies: all from the output-on byte, but that byte and the arbitrary part.
constexpr std::size_t TrackedFrom = offsetof(AwgChannelSettings, on);
// The kept span runs from rateMode up to, but not including, modulation. These constants rest on
// the order of the record's fields: moving a field across one of them changes whether it tracks.
constexpr std::size_t KeptFrom = offsetof(AwgChannelSettings, rateMode);
constexpr std::size_t KeptTo = offsetof(AwgChannelSettings, modulation);

void Track(int changed) {
    if (AwgTracking{AwgSettingsBlock.coupling.tracking} == AwgTracking::Off) return;
    AwgPanelRequest.raise(changed == 0 ? AwgPanel::TitleOutput2 : AwgPanel::TitleOutput1);
    // A full copy, taken before the memcpy overwrites the record, because the kept fields are
    // restored from it.
    const AwgChannelSettings before = Awg_Output(1 - changed);
    auto* const to = reinterpret_cast<std::uint8_t*>(&Awg_Output(1 - changed));
    const auto* const from = reinterpret_cast<const std::uint8_t*>(&Awg_Output(changed));
    std::memcpy(to + TrackedFrom, from + TrackedFrom, sizeof(AwgChannelSettings) - TrackedFrom);
    const auto* const kept = reinterpret_cast<const std::uint8_t*>(&before);
    std::memcpy(to + KeptFrom, kept + KeptFrom, KeptTo - KeptFrom);
    // These two stay the output's own: tracking neither switches the other output on or off nor
    // gives it the changed output's number.
    Awg_Output(1 - changed).on = before.on;
    Awg_Output(1 - changed).outputNumber = before.outputNumber;
}

}  // namespace

int Awg_CurrentChannel() { return CurrentOutput; }
// A number below the range selects the first output, one above it the last.
void Awg_SelectChannel(int output) { CurrentOutput = std::clamp(output, 0, AwgOutputCount - 1); }
AwgParam Awg_CurrentParam() { return CurrentParam; }
void Awg_SelectParam(AwgParam param) { CurrentParam = param; }

bool Awg_IsFloatParam(AwgParam param) { return ParamFields[static_cast<int>(param)].narrow != nullptr; }

// The coupling's offset and ratio exist once for both outputs, so for them the result does not
// depend on output.
double Awg_ParamValue(int output, AwgParam param) {
    const ParamField& field = ParamFields[static_cast<int>(param)];
    AwgChannelSettings& s = Awg_Output(output);
    if (field.wide) return s.*field.wide;
    if (field.narrow) return s.*field.narrow;
    if (field.modulation) return s.modulation.*field.modulation;
    if (field.sweep) return s.sweep.*field.sweep;
    if (field.burst) return s.burst.*field.burst;
    return AwgSettingsBlock.coupling.*field.shared;
}

// Stores the value as given, without limits, coupling or redraw; the other output follows only
// once Awg_ApplyCoupling is called. Amplitude and offset are narrowed to float, so they may read
// back slightly different.
void Awg_SetParamValue(int output, AwgParam param, double value) {
    const ParamField& field = ParamFields[static_cast<int>(param)];
    AwgChannelSettings& s = Awg_Output(output);
    if (field.wide)
        s.*field.wide = value;
    else if (field.narrow)
        s.*field.narrow = static_cast<float>(value);
    else if (field.modulation)
        s.modulation.*field.modulation = value;
    else if (field.sweep)
        s.sweep.*field.sweep = value;
    else if (field.burst)
        s.burst.*field.burst = value;
    else
        AwgSettingsBlock.coupling.*field.shared = value;
}

double Awg_ActiveFrequency(int output) {
    const AwgChannelSettings& settings = Awg_Output(output);
    return settings.rateMode == 1 ? settings.arbFrequency : settings.frequency;
}

int Awg_OutputCount() { return AwgOutputCount; }

// Derives both relations from the present frequencies, whether coupling is on or not: 1000 and
// 2500 Hz give an offset of 1500 and a ratio of 2.5. A zero first frequency gives a ratio of 1
// instead of a division by zero.
double Awg_UpdateCoupling() {
    AwgCouplingSettings& coupling = AwgSettingsBlock.coupling;
    const double f1 = Awg_Output(0).frequency, f2 = Awg_Output(1).frequency;
    coupling.frequencyOffset = f2 - f1;
    double ratio = f1 != 0 ? f2 / f1 : 1;
    if (ratio < LowestRatio)
        ratio = LowestRatio;
    else if (ratio > HighestRatio)
        ratio = RatioBeyondHighest;
    // After limiting, the ratio may differ from f2 / f1: 1 kHz and 5 MHz give 5000, which is
    // stored as 1. The offset is not limited.
    coupling.frequencyRatio = ratio;
    return ratio;
}

// The order matters. CoupleFrequency needs the relation from before the change; were it updated
// first, an output 1 moved from 1000 to 2000 Hz beside 1500 would turn an offset of 500 into -500,
// and output 2 would stay put. Updating afterwards takes in what the frequency check made of the
// coupled value. Tracking comes last and copies over the coupled results within its span.
void Awg_ApplyCoupling(int output) {
    if (Awg_OutputCount() < 2) return;
    CoupleFrequency(output);
    Awg_UpdateCoupling();
    CoupleAmplitude(output);
    Track(output);
}

// Defaults are loaded only if the preset was pressed or the generator's utility menu is open.
// Otherwise the settings stay, but the panel items, the noted modulation types and the selected
// output are still reset.
void Awg_RestoreSettings(bool loadDefaults) {
    AwgChannelSettings& first = Awg_Output(0);
    // Saved first because the defaults replace the whole block; these two flags of the first
    // output survive it.
    const std::uint8_t stateDisplay = first.stateDisplayOn, presetAlone = first.presetAlone;
    if (loadDefaults && (AwgPresetPressed || MenuState.side == SideMenu::GeneratorUtility))
        AwgSettingsBlock = AwgDefaultSettings;
    first.stateDisplayOn = stateDisplay;
    first.presetAlone = presetAlone;
    if (first.stateDisplayOn) {
        // Over a generator menu the panel is built afresh for the restored settings.
        if (Awg_IsGeneratorMenu(MenuState.bottom)) {
            AwgPanelRequest.raise(AwgPanel::Close);
            Awg_ClosePanel();
            // Raised only after Awg_ClosePanel has returned, so the request to build is not yet
            // made while the old panel closes.
            AwgPanelRequest.raise(AwgPanel::Create);
        }
        AwgPanelRequest.raise(Awg_OutputCount() == 2
                                  ? Flags<AwgPanel>(AwgPanel::ClearLowerArea) | AwgPanel::CouplingLines
                                  : Flags<AwgPanel>(AwgPanel::WavePictureOutput1));
    }
    // Both columns of the panel show the output setup again.
    AwgPanelItems.outputs = {AwgPanelItem::OutputSetup, AwgPanelItem::OutputSetup};
    // Must follow the loading of defaults, so that the noted types are those of the restored
    // settings.
    for (int output = 0; output < AwgOutputCount; ++output) Awg_NoteModType(output);
    Awg_SelectChannel(0);
}

namespace {

// A snapshot, not a live view: it changes only in Awg_NoteModType and may differ from the record's
// type until that is called.
std::array<AwgModType, AwgOutputCount> LastModTypes{};

}  // namespace

AwgModType Awg_LastModType(int output) { return LastModTypes[static_cast<std::size_t>(output)]; }

void Awg_NoteModType(int output) {
    LastModTypes[static_cast<std::size_t>(output)] = AwgModType{Awg_Output(output).modulation.type};
}

void Awg_ResetPhases() {
    for (int output = 0; output < AwgOutputCount; ++output) {
        AwgChannelSettings& settings = Awg_Output(output);
        settings.phase = 0;
        settings.modulation.amPhase = 0;
        settings.modulation.fmPhase = 0;
    }
    // Sent once, after the loop, when the phases of both outputs are already zero.
    Awg_SendPhaseSync();
    AwgPanelRequest.raise(AwgPanel::ParamsOutput1 | AwgPanel::ParamsOutput2);
}

// Rounds value in place, halves away from zero, and returns the power of ten used. The cast
// truncates towards zero, hence the half added or subtracted by sign: 1.25 to one digit gives
// 12.5, then 13, then 1.3, and -1.25 gives -1.3. The scaled value must fit 32 bits, so three
// digits allow magnitudes up to about 2.1 million.
float Awg_RoundToDigits(float& value, int digits) {
    const float scale = std::pow(10.0f, static_cast<float>(digits));
    const double product = value * scale;
    const auto whole = static_cast<std::int32_t>(value > 0 ? product + 0.5 : product - 0.5);
    value = static_cast<float>(whole) / scale;
    return scale;
}

// The same rounding with a 64-bit intermediate, for values too large for the float version:
// 25000000 to three digits scales to 25000000000, which 32 bits cannot hold.
double Awg_RoundToDigitsDouble(double& value, int digits) {
    const double scale = std::pow(10.0, digits);
    const double product = value * scale;
    const auto whole = static_cast<std::int64_t>(value > 0 ? product + 0.5 : product - 0.5);
    value = static_cast<double>(whole) / scale;
    return scale;
}
