/*
 * Builds the display controller's words for channel gain, offset, inversion, persistence and
 * layers, and keeps a copy of them in memory. Inversion, persistence and layer order share words
 * between sources, so their setters change only the image, and a separate write or apply call must
 * follow to send it. Gain, offset and layer enables reach the register at once, together with
 * their image. SavedChannelScaling relies on these images to put a channel's scaling back after it
 * was changed for a while.
 */
#include "scope/hw/display_images.h"

#include <algorithm>
#include <atomic>
#include <bit>

#include "base/casts.h"
#include "base/text.h"
#include "scope/acq/applied.h"
#include "scope/acq/display_record.h"
#include "scope/acq/status.h"
#include "scope/display/trace_order.h"
#include "scope/hw/volts_per_div.h"
#include "scope/hw/wfrm_devices.h"
#include "scope/hw/windows.h"
#include "scope/vertical/scale_tables.h"

namespace {

namespace display = platform::display;
namespace readout = platform::readout;
using platform::BitField;

std::atomic<std::uint32_t> InvertMaskImage{0};
std::uint32_t LayerOrderImage = 0;
std::uint32_t LayerEnableImage = 0;

// The texts carry the prefix of their unit, seconds.
struct PersistenceTime {
    const char* text;
    int decay;
};

// The decay code falls as the time grows: their product is 4080 ms in the first five rows (16 x
// 255, 240 x 17) and 4 s in the rest (0.5 x 8, 4 x 1). 255 is also the most that the 8-bit decay
// field can hold.
constexpr std::array<PersistenceTime, PersistenceTimeChoices> PersistenceTimes{{
    {"16m", 255},
    {"30m", 136},
    {"60m", 68},
    {"120m", 34},
    {"240m", 17},
    {"0.5", 8},
    {"1", 4},
    {"2", 2},
    {"4", 1},
}};
constexpr const char* PersistenceUnit = "s";

// The display controller takes a few cycles to latch the layer-enable word before the next register write.
constexpr int LayerLatchCycles = 16;

// The asm is volatile so that the optimizer keeps a loop that has no other effect.
void WaitForLayerLatch() {
    for (int cycle = 0; cycle < LayerLatchCycles; ++cycle) asm volatile("nop");
}

bool IsChannelIndex(int channel) { return channel >= 0 && channel < MaxChannels; }

bool IsPersistenceTime(int choice) { return choice >= 0 && choice < PersistenceTimeChoices; }

// Gives a reference, so callers edit the shared word in place. A source that is neither a channel
// nor a reference gets the math word.
std::uint16_t& PersistenceImage(TraceSource source) {
    if (IsChannel(source)) return DisplayCtrlImages.channels;
    return IsReference(source) ? DisplayCtrlImages.references : DisplayCtrlImages.math;
}

// The channels' word has its two flags above the decay; the others have only the flags.
constexpr BitField DecayField{0, 8};
int FlagShift(TraceSource source) { return IsChannel(source) ? DecayField.width : 0; }

// Sends only the two flags; the decay below them is shifted out. A channels' word of 0x0204 has
// decay 4 and flags 2, so infinite is 0 and off is 1. While the source's device is closed nothing
// is sent, but the image keeps its value for a later call.
void SendPersistence(TraceSource source, bool skipZeros) {
    if (!Hw_IsWfrmDeviceOpen(source)) return;
    const unsigned flags = PersistenceImage(source) >> FlagShift(source);
    devSwCtrlSetPersist({.infinite = flags & 1, .off = flags >> 1, .skipZeros = skipZeros}, source);
    if (!IsReference(source)) Hw_MarkPersistPending(source);
}

std::optional<int> LayerCode(TraceSource source) {
    if (IsChannel(source)) return ChannelOf(source);
    if (source == TraceSource::Ref1) return display::ReferenceLayerCode;
    if (source == TraceSource::Math) return display::MathLayerCode;
    if (source == TraceSource::Digital) return display::DigitalLayerCode;
    return std::nullopt;
}

}  // namespace

// With a magnification of 4 and a fine scale ratio of 1.25 the gain is 3.2 and the kept ratio 0.8,
// the magnification being divided out again. The channel is used as an index unchecked, so callers
// must pass 0..3.
float Hw_ComputeFineGain(int channel, int scaleIndex, int finePercent) {
    const float magnification = Hw_DigitalMagnification(scaleIndex);
    const float gain = magnification / Hw_FineScaleRatio(scaleIndex, finePercent);
    ChannelScalingImages[channel].fineRatio = gain / magnification;
    return gain;
}

void Hw_SetChannelDisplayGain(int channel, int scaleIndex, int finePercent) {
    if (!IsChannelIndex(channel)) return;
    Hw_WriteChannelGain(channel, Hw_ToQ14(Hw_ComputeFineGain(channel, scaleIndex, finePercent)));
}

// The two finest scales and the fine scale are made in the readout's gain, so a record taken on one of them, or
// shown on one, needs the gain it was taken with.
bool Hw_NeedsRecordedGain(int channel) {
    const DisplayRecord& recorded = AcqDisplayRecords[channel];
    const ChannelSettings& current = AcqChannelState[channel];
    // A smaller index is a finer scale, so the smaller of the two tells whether either side is
    // magnified. A change between two unmagnified scales needs no recorded gain.
    const bool magnified = std::min<int>(recorded.scaleIndex, current.scaleIndex) < FinestAnalogScale;
    const bool rescaled = recorded.scaleIndex != current.scaleIndex && magnified;
    return rescaled || recorded.finePercent != 0 || current.finePercent != 0;
}

// 3.2 becomes 52428, as 3.2 x 16384 is 52428.8 and the fraction is dropped.
std::uint32_t Hw_ToQ14(float x) { return SaturateCast<std::uint32_t>(x * readout::UnityGain); }

// A rejected gain changes neither the register nor the image, so the image stays the last gain
// written and can be restored from.
void Hw_WriteChannelGain(int channel, std::uint32_t gain) {
    if (!IsChannelIndex(channel) || gain > readout::MaxGain) return;
    DispCtrlRegs.write(readout::Gain[channel], gain);
    ChannelScalingImages[channel].gain = gain;
}

void Hw_WriteChannelOffset(int channel, int offset) {
    if (!IsChannelIndex(channel)) return;
    // The image takes the value already reduced to the register's field, and the register is
    // written from the image, so the two hold the same bits.
    ChannelScalingImages[channel].offset = readout::OffsetField.get(offset);
    DispCtrlRegs.write(readout::Offset[channel], ChannelScalingImages[channel].offset);
}

void Hw_SetChannelDisplayOffset(int channel, int position) { Hw_WriteChannelOffset(channel, position); }

// Changes the image only; Hw_WriteInvertMask sends it. The mask's fifth bit can be changed only
// through InvertMaskWord, because 4 is not a channel index.
void Hw_SetInvertMaskBit(int bit, unsigned value) {
    constexpr std::uint32_t MaskBits = 0x1F;
    if (bit == InvertMaskWord) InvertMaskImage = value & MaskBits;
    if (IsChannelIndex(bit)) BitField{bit, 1}.set(InvertMaskImage, value != 0);
}

void Hw_WriteInvertMask() { DispCtrlRegs.write(readout::InvertMask, InvertMaskImage); }

std::int32_t Hw_DivideByGainRatio(std::int32_t value, int channel) {
    if (!IsChannelIndex(channel)) return value;
    const float ratio = ChannelScalingImages[channel].fineRatio;
    // A ratio of exactly 1 skips the float conversion, which would round values that need more
    // than 24 bits. A ratio of 0.5 turns 100 into 200.
    return ratio == 1 ? value : SaturateCast<std::int32_t>(static_cast<float>(value) / ratio);
}

// Reinterprets the bits and converts nothing: 0x3F800000 is a ratio of 1. The channel is not
// checked here.
void Hw_SetChannelGainRatio(int channel, std::uint32_t ratioBits) {
    ChannelScalingImages[channel].fineRatio = std::bit_cast<float>(ratioBits);
}

void Hw_SaveChannelGainImages(ChannelGainImages& gains) {
    std::ranges::transform(ChannelScalingImages, gains.begin(), &ChannelScaling::gain);
}

void Hw_SaveChannelOffsetImages(ChannelOffsetImages& offsets) {
    std::ranges::transform(ChannelScalingImages, offsets.begin(), &ChannelScaling::offset);
}

void Hw_SaveChannelImagesB(ChannelGainRatios& ratios) {
    std::ranges::transform(ChannelScalingImages, ratios.begin(), &ChannelScaling::fineRatio);
}

SavedChannelScaling::SavedChannelScaling() {
    Hw_SaveChannelGainImages(gains_);
    Hw_SaveChannelOffsetImages(offsets_);
    Hw_SaveChannelImagesB(ratios_);
}

// The ratio needs its own step: writing the gain does not touch it, and Hw_DivideByGainRatio would
// otherwise go on dividing by the one set in between.
SavedChannelScaling::~SavedChannelScaling() {
    for (int channel = 0; channel < MaxChannels; ++channel) {
        Hw_WriteChannelGain(channel, gains_[channel]);
        Hw_WriteChannelOffset(channel, offsets_[channel]);
        Hw_SetChannelGainRatio(channel, std::bit_cast<std::uint32_t>(ratios_[channel]));
    }
}

void Hw_SetDisplayCtrlBit(TraceSource source, DisplayCtrlField field, unsigned value) {
    std::uint16_t& image = PersistenceImage(source);
    switch (field) {
    case DisplayCtrlField::Infinite: return BitField{FlagShift(source), 1}.set(image, value != 0);
    case DisplayCtrlField::Off: return BitField{FlagShift(source) + 1, 1}.set(image, value != 0);
    case DisplayCtrlField::Decay:
        // Caps the value at the field's maximum, so 300 is stored as 255 and the flags above stay
        // untouched.
        if (IsChannel(source)) DecayField.set(image, std::min(value, DecayField.mask()));
        return;
    case DisplayCtrlField::WholeWord: image = static_cast<std::uint16_t>(value); return;
    }
}

// CH4 is a channel like the others: the references' persistence word goes to the references' devices alone, and
// never to the fourth channel's, whose own persistence it would replace.
void Hw_ApplyDisplayCtrl(TraceSource source) {
    // The register takes the channels' whole word, decay included, and then each channel's open
    // device gets the flags. Channels never skip zeros; math and the references do so while their
    // enable image is set.
    if (IsChannel(source)) {
        DispCtrlRegs.write(display::Persistence, DisplayCtrlImages.channels);
        for (int channel = 0; channel < MaxChannels; ++channel) SendPersistence(ChannelSource(channel), false);
    } else if (IsReference(source)) {
        SendPersistence(source, DisplayCtrlImages.referencesEnabled >> ReferenceOf(source) & 1);
    } else if (source == TraceSource::Math) {
        SendPersistence(source, DisplayCtrlImages.mathEnabled);
    }
}

unsigned Hw_ChannelDrawMode() {
    constexpr unsigned Flags = 0x3;
    // The flags land in bits 0 and 1, where the math and reference words keep theirs.
    return static_cast<unsigned>(DisplayCtrlImages.channels >> FlagShift(TraceSource::Ch1)) & Flags;
}

// Takes effect at the source's next Hw_ApplyDisplayCtrl, which passes it on as the skipping of
// zeros.
void Hw_SetSourceEnableImage(TraceSource source, bool on) {
    if (source == TraceSource::Math) DisplayCtrlImages.mathEnabled = on;
    if (IsReference(source)) BitField{ReferenceOf(source), 1}.set(DisplayCtrlImages.referencesEnabled, on);
}

void Hw_FormatPersistenceText(int choice, std::string& text) {
    if (IsPersistenceTime(choice)) text = Format("%s%s", PersistenceTimes[choice].text, PersistenceUnit);
}

int Hw_PersistenceDecayCode(int choice) { return IsPersistenceTime(choice) ? PersistenceTimes[choice].decay : 0; }

// Each position takes three bits, so position 2 fills bits 6 to 8. On -1 the image is unchanged,
// and a caller that chains positions must go on from its old one.
int Hw_SetLayerOrderCode(TraceSource source, int position) {
    constexpr int CodeWidth = 3;
    const auto code = LayerCode(source);
    if (!code) return -1;
    BitField{CodeWidth * position, CodeWidth}.set(LayerOrderImage, *code);
    return position + 1;
}

void Hw_WriteLayerOrder() { DispCtrlRegs.write(display::LayerOrder, LayerOrderImage); }

void Hw_SetTraceLayerEnable(int layer, bool on) {
    const bool isReference = layer < MaxReferences;
    // Only showing a layer changes what is in front; hiding one leaves the order alone.
    if (on && isReference) Disp_SetTopRef(layer);
    if (on) Disp_SetTopTraceGroup(isReference ? TraceGroup::References : TraceGroup::Math);
    if (isReference) {
        // Set before the state is stored, so that a thread which sees the new state finds the
        // layer it is meant for.
        AcqRefRedisplayIndex = layer;
        AcqRefRedisplay.store(on ? RefRedisplay::Shown : RefRedisplay::Hidden);
    }
    Hw_SetLayerEnableBit(layer, on);
}

// Sends the whole word from the image, which keeps the other layers as they are. The wait is part
// of the call, so callers can write the next register straight away.
void Hw_SetLayerEnableBit(int layer, bool on) {
    BitField{layer, 1}.set(LayerEnableImage, on);
    DispCtrlRegs.write(display::LayerEnable, LayerEnableImage);
    WaitForLayerLatch();
}
