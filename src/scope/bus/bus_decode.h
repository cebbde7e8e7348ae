// Decoding of the two buses on the measurement thread: the samples of each line, the decoder of the bus type, and the
// results that the rows, the event table, the cursors, the remote listing and the bus search read.
#pragma once

#include <array>
#include <cstdint>
#include <mutex>
#include <span>

#include "scope/bus/decode_result.h"
#include "scope/bus/line_edges.h"
#include "scope/seams/bus_hooks.h"
#include "scope/ui/menu_ids.h"

// The samples that one pass decodes: analog channels as codes with a threshold each, digital channels as words with a
// bit per line. An empty span is a line that has no data.
struct BusSampleSource {
    int length = 0;
    double sampleRate = 0;
    double triggerSample = 0;
    std::array<std::span<const std::uint8_t>, 4> held{};  // the overview of a long record
    std::array<std::span<const std::int16_t>, 4> live{};  // the measurement snapshot
    std::array<int, 4> threshold{};
    // The first decodable position of each channel: a record still filling holds valid samples only from there on.
    std::array<int, 4> first{};
    // The logic analyzer's record, on its own timebase: bit n of a word is the channel that the bit assignment puts
    // there (with the identity assignment Dn).
    std::span<const std::uint16_t> digital;
    double digitalRate = 0;
    double digitalTrigger = 0;
};

// The lines of a bus, ready for its decoder. Null where a line is off or has no data.
struct BusLineSet {
    std::array<const LineEdges*, 4> lines{};
};

// Turns one bus's settings and the samples into edges and decodes them into `result` with the decoder of `type`.
// Pure apart from the settings.
void Bus_DecodeDispatch(BusType type, int bus, const BusSampleSource& source, BusDecodeResult& result);
// The parallel bus over the logic analyzer's words: one element and one packet for each value taken.
void Bus_DecodeParallel(int bus, std::span<const std::uint16_t> words, BusDecodeResult& result);

// The code an analog line of `channel` is compared with: its bus threshold (the channel's trigger level) above the
// channel's vertical position, on the sample scale, kept within 28..228.
int Bus_ThresholdCode(int channel, int position);

// ---- The results, for the readers on the UI thread. Take the lock while reading.
inline std::mutex EventTableLock;
inline PerBus<BusDecodeResult> BusResults;
// Passes completed of each bus; a reader that keeps a copy compares it.
inline PerBus<std::uint32_t> BusResultGeneration{};

// Whether a bus's last pass gave nothing to show, because no analog channel is shown or a line has no source.
inline PerBus<bool> BusNoResults{true, true};

// Saves a bus's lines into the store of its source kind (a parallel bus: the digital one), or loads them from it.
void Bus_ExchangeSourceSettings(int bus, bool load);
// Gives a bus a protocol, with the decode rows of its connected data lines, and decodes it again.
void Bus_SetBusType(int bus, BusType type);
// Switches a bus's decoding on or off, and decodes it afresh.
void Bus_SetBusOn(int bus, bool on);
bool Bus_IsSearchBusDecoding();
