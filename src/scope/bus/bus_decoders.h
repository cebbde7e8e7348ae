// The protocol decoders: decode lines in, segments and packets out. Each decodes the whole record on every call and
// keeps nothing between calls. A frame cut by the end of the record is not counted, except an SPI frame.
#pragma once

#include <array>

#include "scope/bus/decode_result.h"
#include "scope/bus/line_edges.h"

enum class UartParity : std::uint8_t { None, Odd, Even };

struct UartDecodeSettings {
    double samplesPerBit = 10;
    bool idleHigh = true;  // the inverted polarity; normal idles low and inverts the data bits
    int dataBits = 8;
    UartParity parity = UartParity::None;
    bool packetView = false;  // frames up to the end character make one packet
    std::uint32_t endCharacter = 0x0A;
};
// Which decode lines Tx and Rx take, by whether each has a source: Tx line 0; Rx line 1 beside Tx, else line 0.
// `lines` counts the lines decoded; 0 when neither has a source, and the bus has no results.
struct UartLineAssignment {
    int tx = 0;
    int rx = 1;
    int lines = 0;
};
UartLineAssignment Bus_AssignUartLines(bool txOn, bool rxOn);

// Tx on line 0 and Rx on line 1; either may be absent. With both, row k holds the k-th frame of each. Rx alone is on
// line 0 unless `txAssigned` says that Tx has a source, which gave no samples.
void Bus_DecodeUart(const LineEdges* tx, const LineEdges* rx, const UartDecodeSettings& settings,
                    BusDecodeResult& result, bool txAssigned = false);

// `excludeRw`: the address elements show the address without its R/W bit; the packets keep it.
void Bus_DecodeI2c(const LineEdges& scl, const LineEdges& sda, BusDecodeResult& result, bool excludeRw = false);

struct SpiDecodeSettings {
    bool risingClock = true;  // the edge that samples the data
    bool selectActiveHigh = false;
    int wordBits = 8;
    bool lsbFirst = false;
};
// MOSI on line 0, MISO on line 1; either may be absent.
void Bus_DecodeSpi(const LineEdges& sclk, const LineEdges& ss, const LineEdges* mosi, const LineEdges* miso,
                   const SpiDecodeSettings& settings, BusDecodeResult& result);

struct CanDecodeSettings {
    double samplesPerBit = 10;
    bool dominantHigh = true;  // CAN-H; CAN-L and the Tx and Rx lines are dominant low
};
void Bus_DecodeCan(const LineEdges& line, const CanDecodeSettings& settings, BusDecodeResult& result);

enum class LinStandard : std::uint8_t { V1, V2, Both };

struct LinDecodeSettings {
    double samplesPerBit = 10;
    double sampleRate = 96'000;  // Sa/s, by which a wake-up pulse is timed
    bool inverted = false;       // normal idles high (recessive)
    LinStandard standard = LinStandard::V1;
    bool idWithParity = false;  // one identifier element of eight bits; else six bits and a parity element
};
void Bus_DecodeLin(const LineEdges& line, const LinDecodeSettings& settings, BusDecodeResult& result);

// ---- Shared by the decoders

// The CAN CRC-15 of `count` bits, most significant first.
std::uint16_t Bus_CanCrc15(std::span<const std::uint8_t> bits);
// The LIN protected identifier of a 6-bit identifier, and the classic (without it) or enhanced checksum.
std::uint8_t Bus_LinProtectedId(std::uint8_t id);
std::uint8_t Bus_LinChecksum(std::span<const std::uint8_t> data, std::uint8_t protectedId, bool enhanced);

// Appends a segment to a line unless it is full; false when it was, and the pass must end with an overflow.
bool Bus_AddSegment(BusDecodeResult& result, int line, const BusSegment& segment);
// A new packet, or null when the list is full.
BusPacket* Bus_BeginPacket(BusDecodeResult& result, int start);
