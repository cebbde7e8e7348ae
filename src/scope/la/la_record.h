// The digital record: the samples of D0-D15 read out of the module with each analog readout, one 16-bit word a sample
// (bit n carries the channel that the bit assignment puts there), and where they lie on the screen.
#pragma once

#include <cstdint>
#include <mutex>
#include <span>
#include <vector>

#include "platform/board/display_registers.h"

inline constexpr int DigitalSampleCapacity = 1'024'000;

struct DigitalRecord {
    std::vector<std::uint16_t> samples;  // of the readout
    int length = 0;                      // valid samples
    std::int64_t address = 0;            // of the first, in the module's ring
    int step = 1;                        // memory samples from one to the next
    int triggerSample = 0;               // index of the first sample after the trigger
    WindowGeometry window{};             // the samples on the screen, and their columns
    std::uint32_t sequence = 0;          // counts the records read; 0: none yet
};

// Main and zoom window. Written by the acquisition thread; others read them under the lock.
inline DigitalRecord LaMainRecord, LaZoomRecord;
inline std::mutex LaRecordLock;

// Which sample bit carries each channel, as the bit assignment says: -1 for a channel that it leaves out, which
// La_BitOfChannel reads at its own bit.
int La_ParallelBitOfChannel(int channel);
int La_BitOfChannel(int channel);
// The record's samples of one channel, as 0 and 1.
std::vector<std::uint8_t> La_ChannelLevels(const DigitalRecord& record, int channel);
// The record's sample under a display point of its window, as the display controller spreads the samples.
int La_SampleAtPoint(const WindowGeometry& window, double point);
