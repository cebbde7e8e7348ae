/*
 * Controls the analog input path of each channel and the external trigger input. Most setters only
 * change a control word or image and raise a request, and the hardware is written later when that
 * request is served. The amplifier, state control and `Hw_Apply` functions send their values at
 * once. Offsets are computed from the channel's position, the calibration tables, temperature
 * drift and the fine scale, and go out as state controls.
 */
#include "scope/hw/front_end.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "base/casts.h"
#include "platform/log.h"
#include "scope/acq/applied.h"
#include "scope/acq/cal_capture.h"
#include "scope/acq/requests.h"
#include "scope/calibration/cal_steps.h"
#include "scope/calibration/cal_tables.h"
#include "scope/calibration/calibration.h"
#include "scope/core/leds.h"
#include "scope/hw/acq_images.h"
#include "scope/hw/display_images.h"
#include "scope/hw/fpga_setup.h"
#include "scope/hw/temperature.h"
#include "scope/hw/volts_per_div.h"
#include "scope/vertical/channel.h"

namespace {

namespace dvga = platform::dvga;
namespace io = platform::io;

struct InputRange {
    io::Attenuator attenuator;
    dvga::Gain gain;
};

// Indexed by scale index. Attenuation times gain range gives the scale: By10 with Mv5 is 50 mV,
// By500 with Mv20 is 10 V. The first three rows share one hardware range, so the two finest scales
// are not told apart here.
constexpr auto InputRanges = [] {
    using enum io::Attenuator;
    using enum dvga::Gain;
    return std::array<InputRange, ScaleIndexCount>{{
        {By1, Mv2},     // 0.5 mV/div
        {By1, Mv2},     // 1 mV
        {By1, Mv2},     // 2 mV
        {By1, Mv5},     // 5 mV
        {By1, Mv10},    // 10 mV
        {By1, Mv20},    // 20 mV
        {By10, Mv5},    // 50 mV
        {By10, Mv10},   // 100 mV
        {By10, Mv20},   // 200 mV
        {By50, Mv10},   // 500 mV
        {By50, Mv20},   // 1 V
        {By50, Mv40},   // 2 V
        {By500, Mv10},  // 5 V
        {By500, Mv20},  // 10 V
    }};
}();

// By bandwidth class.
constexpr std::array FullBandwidth{dvga::Bandwidth::MHz100, dvga::Bandwidth::MHz200, dvga::Bandwidth::MHz200,
                                   dvga::Bandwidth::MHz300};

// The position factors of the calibration tables are DAC steps for this many pixels.
constexpr int PositionFactorSpan = 5000;

void RequestExternalInput(int slot) { Acq_RequestTrigger(slot, TriggerChange::ExternalInput); }

// Scales finer than the finest analog one use that scale's calibration row.
int CalibrationRow(const ChannelSettings& settings) {
    return std::clamp<int>(settings.scaleIndex, FinestAnalogScale, ScaleIndexCount - 1);
}

// The offset code that puts the trace at zero. The `SpcTables` codes replace the calibrated ones
// only while `SpcActive` is set and the channel is in the mask. AC and ground coupling share one
// code.
int ZeroCode(int channel, const ChannelSettings& settings) {
    const int row = CalibrationRow(settings);
    const bool compensated = SpcActive && HasChannel(SpcMask, channel);
    const ZeroCodes& codes = compensated ? SpcTables[channel][row] : ZeroCalTables[channel][row].zero;
    return settings.coupling == Coupling::Dc ? codes.dc : codes.other;
}

enum class FineScale { Ignored, Applied };

// Code = position * factor / 5000 + zero code - drift. With a factor of 2000, position 100 adds
// 100 * 2000 / 5000 = 40 DAC steps to the zero code.
void WriteOffsetDac(int channel, FineScale fineScale, bool compensateDrift) {
    const ChannelSettings& settings = AcqChannelState[channel];
    // On an inverted channel the offset has to move the other way for the trace to follow the
    // position.
    const int position = settings.invert ? -settings.position : settings.position;
    const ZeroCal& row = ZeroCalTables[channel][CalibrationRow(settings)];
    // Positive and negative positions have their own calibrated step; `stepN` is stored with the
    // opposite sign. It is widened before the negation, so the most negative value cannot
    // overflow, and then saturated. The shift reduces the step for magnified scales: 800 shifted
    // by 1 is 400.
    std::int32_t factor = SaturateCast<std::int32_t>(position >= 0 ? row.step : -std::int64_t{row.stepN}) >>
                          Hw_MagnificationShift(settings.scaleIndex);

    const float driftPixels =
        compensateDrift ? Hw_TempDriftOffset(channel) * Hw_DigitalMagnification(settings.scaleIndex) : 0;
    // Must stay ahead of the fine-scale division below, since the drift is worked out with the
    // undivided factor.
    const float drift = static_cast<float>(factor) * driftPixels / PositionFactorSpan;
    if (fineScale == FineScale::Applied) factor = Hw_DivideByGainRatio(factor, channel);

    // The product is taken in 64 bits, as position times factor can exceed 32. The division drops
    // the fraction towards zero.
    const std::int64_t code = std::int64_t{position} * factor / PositionFactorSpan + ZeroCode(channel, settings);
    // Saturated, so that a position beyond the DAC's range stops at the 16-bit limit instead of
    // wrapping to the other end.
    Hw_SetStateControl(io::PositionControl[channel], SaturateCast<std::int16_t>(static_cast<float>(code) - drift));
}

void SendSecondValue(int channel) {
    const auto& values = AuxScaleWords[channel];
    Hw_SetStateControl(io::AuxControl[channel], ClampedAt(values, AcqChannelState[channel].scaleIndex));
}

}  // namespace

void Hw_SetChannelEnable(int channel, bool on) {
    Hw_SetChannelEnableImageBit(channel, on);
    platform::BitField{channel, 1}.set(ChannelEnableBits, on);
    Key_SetLed(on, Nth(Led::Ch1, channel));
    Acq_RequestFrontEnd(channel, FrontEndChange::Touched | FrontEndChange::Relays | FrontEndChange::OnOff);
}

void Hw_SetChannelInvert(int channel, bool inverted) {
    Hw_SetInvertMaskBit(channel, inverted);
    Acq_RequestFrontEnd(channel, FrontEndChange::Touched | FrontEndChange::Invert);
}

void Hw_SetInputImpedance(int /*channel*/, Impedance /*impedance*/) {}

void Hw_SetInputCoupling(int channel, Coupling coupling) {
    if (coupling > Coupling::Ground) return;
    // Ground leaves the AC bit as it was, but the request is still raised.
    if (coupling != Coupling::Ground) io::AcCoupled(channel).set(IoCtrlWord, coupling == Coupling::Ac);
    Acq_RequestFrontEnd(channel, FrontEndChange::Touched | FrontEndChange::Relays);
}

// An index out of range returns false and changes nothing. Attenuator and gain come from the same
// row, so a scale change needs this and `Hw_SetInputGainCode` with the same index.
bool Hw_SetInputAttenuator(int channel, int scaleIndex) {
    if (scaleIndex < 0 || scaleIndex >= ScaleIndexCount) return false;
    io::AttenuatorField(channel).set(IoCtrlWord, InputRanges[scaleIndex].attenuator);
    Acq_RequestFrontEnd(channel, FrontEndChange::Touched | FrontEndChange::Relays);
    return true;
}

void Hw_SetInputGainCode(int channel, int scaleIndex) {
    dvga::GainField.set(FrontEndImages[channel], ClampedAt(InputRanges, scaleIndex).gain);
    Acq_RequestFrontEnd(channel, FrontEndChange::Touched | FrontEndChange::Gain);
}

// Choice 0 means the full bandwidth of the model's class; any other choice is used directly as the
// field's code.
void Hw_SetBandwidthLimitCode(int channel, int choice) {
    const int code = choice == 0 ? Index(ClampedAt(FullBandwidth, Index(BandwidthClass))) : choice;
    dvga::AuxOutputField.set(FrontEndImages[channel], false);
    dvga::BandwidthField.set(FrontEndImages[channel], code);
    Acq_RequestFrontEnd(channel, FrontEndChange::Touched | FrontEndChange::Gain);
}

void Hw_RequestProbeUpdate(int channel) {
    Acq_RequestFrontEnd(channel, FrontEndChange::Touched | FrontEndChange::Probe);
}

void Hw_RequestChannelFrontEnd(int channel) {
    Acq_RequestFrontEnd(channel, FrontEndChange::Touched | FrontEndChange::Offset);
}

void Hw_RequestFrontEndCommon() {
    // The change is noted before the job is raised, so whoever picks up the job finds it.
    AcqFrontEndPending.raise(FrontEndChange::Shared);
    AcqRequest.raise(AcqJob::FrontEnd);
}

// Only lengthens the delay: with 50 pending, a call with 20 leaves 50.
void Hw_RaiseSettleDelay(int milliseconds) { AcqSettleDelay = std::max(AcqSettleDelay.load(), milliseconds); }

// Takes the rate before the channel, the reverse of `Hw_RequestCalPathB`. Ranges count from 1
// here, so rate 0 is sent as range 1. The capture is shown at the factory level alone, while the
// other two paths show it from the service level up.
void Hw_RequestCalPathA(int rate, int channel) {
    Acq_RequestCalMeasure(CalMeasureWord(
        {.kind = CalCapture::Level, .channel = channel, .range = rate + 1, .show = CalServiceLevel == FactoryLevel}));
}

void Hw_RequestCalPathB(int channel, int rate, int timebase) {
    Acq_RequestCalMeasure(CalMeasureWord({.kind = CalCapture::Window,
                                          .channel = channel,
                                          .range = rate + 1,
                                          .index = timebase,
                                          .show = CalServiceLevel >= ServiceLevel}));
}

// Sets no range, so that field keeps its default.
void Hw_RequestCalPathC(int channel, int timebase, int column) {
    Acq_RequestCalMeasure(CalMeasureWord({.kind = CalCapture::Peak,
                                          .channel = channel,
                                          .index = timebase,
                                          .column = column,
                                          .show = CalServiceLevel >= ServiceLevel}));
}

// Sets the filter and the DC bit together, except for `LfReject`, which changes the filter and
// leaves the DC bit at its last value.
void Hw_SetExtTriggerCoupling(int slot, TriggerCoupling coupling) {
    const auto select = [](io::ExtFilter filter, bool dcCoupled) {
        io::ExtFilterField.set(IoCtrlWord, filter);
        io::ExtDcCoupled.set(IoCtrlWord, dcCoupled);
    };
    switch (coupling) {
    case TriggerCoupling::Dc: select(io::ExtFilter::None, true); break;
    case TriggerCoupling::Ac: select(io::ExtFilter::None, false); break;
    case TriggerCoupling::HfReject: select(io::ExtFilter::HfReject, true); break;
    case TriggerCoupling::LfReject: io::ExtFilterField.set(IoCtrlWord, io::ExtFilter::LfReject); break;
    }
    RequestExternalInput(slot);
}

void Hw_SetExtTriggerMode(int slot, TriggerReject reject) {
    // The reject value goes into the filter field as it is, so `Off` to `Lf` must keep the same
    // numbers as the matching `ExtFilter` values. Anything outside leaves the filter alone.
    if (reject >= TriggerReject::Off && reject <= TriggerReject::Lf) io::ExtFilterField.set(IoCtrlWord, reject);
    RequestExternalInput(slot);
}

void Hw_SetExtTriggerFilter(int slot, bool noiseReject) {
    // The bit means sensitive, the opposite of noise reject, hence the negation.
    io::ExtSensitive.set(IoCtrlWord, !noiseReject);
    RequestExternalInput(slot);
}

bool Hw_WriteDvga(const std::atomic<std::uint32_t>& image, int channel) {
    if (channel < 0 || channel >= MaxChannels) return false;
    return Hw_SendDeviceWord(platform::DvgaDevices[channel], platform::DvgaWriteRequest, image);
}

// Reads the image, not the amplifier. A channel out of range reads as 0.
unsigned Hw_AmplifierGainField(int channel) {
    if (channel < 0 || channel >= MaxChannels) return 0;
    return dvga::GainField.get(FrontEndImages[channel]);
}

// Unlike `Hw_SetInputGainCode`, this writes the amplifier at once and raises no request; the
// result is that of the write.
bool Hw_SetAmplifierGainField(int channel, unsigned field) {
    if (channel < 0 || channel >= MaxChannels) return false;
    dvga::GainField.set(FrontEndImages[channel], field);
    return Hw_WriteDvga(FrontEndImages[channel], channel);
}

// The control's number is used twice: packed into the word beside the value, and to choose the
// request code. The range check therefore also protects that table lookup.
int Hw_SetStateControl(StateControl control, int value) {
    if (Index(control) >= io::StateControlCount) return StateControlFailed;
    std::uint32_t word = 0;
    io::StateNumber.set(word, control);
    io::StateValue.set(word, value);
    platform::Device* ioFpga = platform::OpenDevice(platform::IoFpgaDevice);
    if (!ioFpga) return StateControlFailed;
    const int result = ioFpga->requestWith(io::StateControlRequests[Index(control)], word);
    if (result >= 0) return StateControlSet;
    // With the system's error text, as a failed request reports it; -1 is a request the driver does not take.
    platform::Trace("Unable to set state control: %s", std::strerror(result < -1 ? -result : EINVAL));
    return StateControlFailed;
}

void Hw_InitStateControls() {
    Chan_SetIoCtrlBit5(CalIdleLevel);
    // Has to be set before the loop, which sends the presets of all the controls.
    StateControlPresets[Index(StateControl::CalOutput)] = CalLevelTable[CalIdleLevel];
    for (int number = 0; number < io::StateControlCount; ++number) {
        Hw_SetStateControl(static_cast<StateControl>(number), StateControlPresets[number]);
    }
}

// The offset without the fine scale, for displayed channels only.
void Hw_ApplyOffsetDac(int channel) {
    if (AcqChannelState[channel].display) WriteOffsetDac(channel, FineScale::Ignored, TempCompActive);
}

// The full offset, written for hidden channels too. Any flag in `TempCompOffFlags` suspends the
// drift correction here, but not in `Hw_ApplyOffsetDac`.
void Hw_ApplyOffsetDacFine(int channel) {
    WriteOffsetDac(channel, FineScale::Applied, TempCompActive && !TempCompOffFlags.any());
    SendSecondValue(channel);
}

void Hw_SendSecondFrontEndValue(int channel) {
    if (AcqChannelState[channel].display) SendSecondValue(channel);
}

// Sends the calibrated offset and gain trims to the converter cores that sample this channel, from
// the row of its present scale. A hidden channel is skipped.
void Hw_ApplyAdcTrims(int channel) {
    const ChannelSettings& settings = AcqChannelState[channel];
    if (!settings.display) return;
    const CoreCal& trims = CoreCalTables[channel][CalibrationRow(settings)];
    const unsigned cores = Cal_GetCoreMask(channel);
    for (int core = 0; core < std::ssize(trims.offset); ++core) {
        // Bit n of the mask stands for core n: a mask of 0b0110 writes cores 1 and 2 and leaves 0
        // and 3 as they are.
        if ((cores >> core & 1) == 0) continue;
        Hw_WriteAdcOffsetTrim(core, trims.offset[core]);
        Hw_WriteAdcGainTrim(core, trims.gain[core]);
    }
}
