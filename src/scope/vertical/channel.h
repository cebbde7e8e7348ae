// Switching the analog channels, and carrying their settings to the front end. Channels are numbered 0..3.
// Every apply returns once the acquisition thread has programmed the hardware.
#pragma once

#include "scope/ui/menu_ids.h"
#include "scope/vertical/channel_settings.h"

// The fractional pixel of a position that follows the scale.
inline std::array<float, MaxChannels> FinePositionResidual{};

// Bit n is set while channel n is on.
unsigned ShownChannelMask();

// Recounts ActiveChannelCount and InterleaveForbidden.
void Chan_CountActive();

// Switches the channel's front end only.
void Chan_WriteDisplay(int channel, bool on);

// Switches the channel and re-plans the sampling for the new number of channels.
void Chan_SetDisplay(int channel, bool on);

// The channel key: switches the channel on, selects it and opens `menu`, the channel's bottom menu; with that menu
// open, switches it off.
void Chan_SelectOrToggle(BottomMenu menu, int channel);

// Writes the whole record to the front end.
void Chan_ApplyToHardware(int channel);

// These write one stored field to the front end.
void Chan_ApplyCoupling(int channel);
void Chan_ApplyInvert(int channel);
void Chan_ApplyImpedance(int channel);

// The highest bandwidthLimit that the model offers.
int Chan_GetMaxBandwidthLimit(int channel);

// Stores the choice, limited to what the model offers, and requests it from the hardware.
void Chan_SetBandwidthLimit(int channel, int choice);

// After probeIndex was stored: tells the acquisition, math and the cursors.
void Chan_SetProbe(int channel);

// Math is scaled after its sources, so it follows a change of scale or probe.
void Chan_RescaleMath();

// Selects the range of the CAL output for a level of CalLevelTable: those above 9 use the low range.
void Chan_SetIoCtrlBit5(int calLevel);
