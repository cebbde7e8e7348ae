// The probes of the channels: attenuation, kind, and the sensing of probes that announce their attenuation.
// In the sensing calls an input is a channel, or 4 for the external trigger input.
#pragma once

#include <string_view>

#include "scope/vertical/channel_settings.h"

// The attenuation chosen by hand.
void Chan_SetProbeIndex(int channel, int probeIndex);
void Chan_SetProbeType(int channel, ProbeType type);

std::string_view Chan_ProbeText(int probeIndex);  // "10X"

// The two halves of the sensing, which the UI thread runs in this order every 20 turns.
void Chan_ScanProbeSense();
void Chan_ServiceProbeSense();
// True when the probe sensed on `input` has been seen long enough and differs from the one in force.
bool Chan_ProbeSenseChanged(int input);

// Forgets what was sensed on the input of a trigger source (a channel, or 4 for EXT).
void Chan_ResetProbeSense(int input);

// A flag of Chan_ClearAutoProbeFlag: the attenuation is about to be changed by hand.
inline constexpr unsigned ProbeChangedByHand = 0x1;
// Before a change by hand: ends the automatic attenuation, with a warning if it was in force.
void Chan_ClearAutoProbeFlag(int input, unsigned flags);
