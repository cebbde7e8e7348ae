// The analog front end: relays, gain amplifiers and offset DACs. The setters (UI thread) change images and raise
// requests; the settings pass sends the images to the devices.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

#include "scope/hw/windows.h"
#include "scope/trigger/trigger_settings.h"
#include "scope/vertical/channel_settings.h"

using platform::io::StateControl;

// The relays and switches, with the fields of platform::io. Trig_SendIoCtrl sends it.
inline std::atomic<std::uint32_t> IoCtrlWord{0};
// The word of each channel's front-end image that its gain amplifier takes: gain, bandwidth limit and the auxiliary
// output, with the fields of platform::dvga.
inline std::array<std::atomic<std::uint32_t>, MaxChannels> FrontEndImages{};
// The channels that are on, for the display controller.
inline std::atomic<unsigned> ChannelEnableBits{0};

// ---- Setters

void Hw_SetChannelEnable(int channel, bool on);
void Hw_SetChannelInvert(int channel, bool inverted);
// The impedance has no switch of its own: it acts through the gain code and the drift tables. This changes nothing.
void Hw_SetInputImpedance(int channel, Impedance impedance);
// Ground is made by the display, and leaves the relay as it is.
void Hw_SetInputCoupling(int channel, Coupling coupling);
bool Hw_SetInputAttenuator(int channel, int scaleIndex);
void Hw_SetInputGainCode(int channel, int scaleIndex);
// Choice 0 is the model's full bandwidth.
void Hw_SetBandwidthLimitCode(int channel, int choice);
// The probe setting is taken again at the next front-end pass; nothing is written here.
void Hw_RequestProbeUpdate(int channel);
void Hw_RequestChannelFrontEnd(int channel);  // the offset
void Hw_RequestFrontEndCommon();              // the converter trims
void Hw_RaiseSettleDelay(int milliseconds);

// ---- Raw captures of one channel for calibration and the range search (see cal_capture.h), each for the next pass.
// A service level shows them on the screen: the level capture at the factory level, the others from the service
// level up. Acq_RequestCalMeasure with no capture cancels.

// Mean and span of the whole record, at the clock preset `rate` (0..3).
void Hw_RequestCalPathA(int rate, int channel);
// Mean of the centre of the record; `timebase` chooses the window's width and the rate.
void Hw_RequestCalPathB(int channel, int rate, int timebase);
// Maximum and minimum, at the rate of the record column `column` at `timebase`.
void Hw_RequestCalPathC(int channel, int timebase, int column);

// The external trigger input. `slot` is the trigger channel whose request is raised.
void Hw_SetExtTriggerCoupling(int slot, TriggerCoupling coupling);
void Hw_SetExtTriggerMode(int slot, TriggerReject reject);
void Hw_SetExtTriggerFilter(int slot, bool noiseReject);

// ---- Devices

// Sends a front-end image word to the channel's gain amplifier. False for a channel beyond the fourth, or when the
// device cannot be opened or refuses the word.
bool Hw_WriteDvga(const std::atomic<std::uint32_t>& image, int channel);
// The gain field of the channel's amplifier word, as the factory page trims it by hand; the next scale change sets
// it from the scale again. Setting it sends the word at once.
unsigned Hw_AmplifierGainField(int channel);
bool Hw_SetAmplifierGainField(int channel, unsigned field);
// Sets one of the I/O FPGA's state controls to a signed 16-bit value: StateControlSet, or StateControlFailed for a
// control beyond the eighth (without opening the device), a device that does not open or a request that it refuses.
inline constexpr int StateControlSet = 0;
inline constexpr int StateControlFailed = 1;
int Hw_SetStateControl(StateControl control, int value);
// Once, after the calibration files are read.
void Hw_InitStateControls();

// ---- Offsets and trims, from the applied channel settings and the calibration tables

// Only for a channel that is shown.
void Hw_ApplyOffsetDac(int channel);
// For any channel; it also allows for the fine scale.
void Hw_ApplyOffsetDacFine(int channel);
void Hw_ApplyAdcTrims(int channel);
// The channel's second front-end value, by its scale, from the calibration data. Only for a channel that is shown.
void Hw_SendSecondFrontEndValue(int channel);
