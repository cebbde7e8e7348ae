// The way from 16-bit samples through a readout buffer into the waveform devices.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "scope/hw/readout.h"

// Narrows `count` samples of each channel of the mask into the buffer; anything above 255 becomes 255. Returns the
// count, as far as the buffer has room, or 0 when there is nothing to do. A channel whose samples were noted as the
// buffer's own bytes widened keeps its bytes; the notes go.
int Hw_ConvertSamples16To8(ReadoutBuffer& buffer, unsigned channels,
                           const std::array<const std::int16_t*, MaxChannels>& samples, int count);

inline void Hw_SetReadoutDest(ReadoutBuffer& buffer, std::span<std::uint8_t> destination, int channel) {
    buffer.destination[channel] = destination;
}

// Copies each channel that the buffer holds to its destination.
void Hw_CopySamplesToDevices(const ReadoutBuffer& buffer);

// Notes that `samples` hold the channel's bytes of the buffer widened, all of them, and will until the next narrowing.
void Hw_NoteWidened(ReadoutBuffer& buffer, int channel, std::span<const std::int16_t> samples);
void Hw_ForgetWidened(ReadoutBuffer& buffer);

void Hw_CopyReadoutBuffer(ReadoutBuffer& to, ReadoutBuffer& from);

// The stage of a readout that changes nothing.
inline ReadoutBuffer& Hw_StageNoOp(ReadoutBuffer& buffer) { return buffer; }

// Feeds the bytes through a window of 1 KiB, a chunk at a time, as a device's transfer window takes them: each chunk,
// and the short rest, lands at the window's start. Returns the bytes copied.
std::size_t Hw_CopyChunked1K(std::span<std::uint8_t> window, std::span<const std::uint8_t> bytes);

// Notes that `samples` are owed the channel's bytes widened, as many as the buffer holds, in place of widening them
// now, and that they hold them once paid (Hw_NoteWidened). Whatever writes the bytes pays first; the zoom buffer's
// bytes are the main buffer's. Of the main buffer only.
void Hw_OweWidening(ReadoutBuffer& buffer, int channel, std::span<std::int16_t> samples);
// Widens what the channels of the buffer owe. Any thread, before reading owed samples.
void Hw_PayWidening(ReadoutBuffer& buffer, unsigned channels);
// What a readout of the channels into the buffer does first: pays, but what is carried.
void Hw_PayBeforeReadout(ReadoutBuffer& buffer, unsigned channels);
// The next readout of the channels is of the record that replaces the one owed: it leaves the debt for that record's
// stage to take over, rather than paying it.
void Hw_CarryWidening(ReadoutBuffer& buffer, unsigned channels);
// The bytes that the channel's samples are owed, or nothing. Acquisition thread only, which alone writes them.
std::span<const std::uint8_t> Hw_OwedBytes(const ReadoutBuffer& buffer, int channel);
