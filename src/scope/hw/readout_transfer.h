// The way from 16-bit samples through a readout buffer into the waveform devices.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "scope/hw/readout.h"

// Narrows `count` samples of each channel of the mask into the buffer; anything above 255 becomes 255. Returns the
// count, as far as the buffer has room, or 0 when there is nothing to do.
int Hw_ConvertSamples16To8(ReadoutBuffer& buffer, unsigned channels,
                           const std::array<const std::int16_t*, MaxChannels>& samples, int count);

inline void Hw_SetReadoutDest(ReadoutBuffer& buffer, std::span<std::uint8_t> destination, int channel) {
    buffer.destination[channel] = destination;
}

// Copies each channel that the buffer holds to its destination.
void Hw_CopySamplesToDevices(const ReadoutBuffer& buffer);

void Hw_CopyReadoutBuffer(ReadoutBuffer& to, const ReadoutBuffer& from);
