// A service setting that lets reference waveforms stand in for the acquired data of the channels.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "scope/acq/source.h"

// Edited as the service parameters dbg_ref_enable and dbg_ch1_ref .. dbg_ch4_ref.
struct RefSubstitutionRecord {
    std::int16_t enable = 0;                            // on only when exactly 1
    std::array<std::int16_t, MaxChannels> reference{};  // per channel: 0 none, 1..4 REF1..REF4
};
inline RefSubstitutionRecord RefSubstitution;

// Fills `destination` from the channel's reference. False when the hardware is to be read instead.
bool Disp_ReadRefSubstitute(std::span<std::uint8_t> destination, int channel);

void Disp_ResetRefSubstitution();
