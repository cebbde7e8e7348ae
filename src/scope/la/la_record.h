// The digital record: the samples of D0-D15 read out of the module with each analog readout, one 16-bit word a sample
// (bit n carries the channel that the bit assignment puts there), and where they lie on the screen.
#pragma once

#include <array>
#include <cstdint>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

#include "platform/board/board.h"
#include "platform/board/display_registers.h"
#include "platform/clock.h"
#include "scope/acq/display_record.h"
#include "scope/seams/la_hooks.h"

inline constexpr int DigitalSampleCapacity = 1'024'000;
// Digital samples are held from one to the next, never interpolated: their files call them real time.
inline constexpr int DigitalSamplesClass = RealTimeClass;

// A place in the module's sample memory: the ring of one segment, as the analog banks hold it.
struct ModuleReadout {
    std::int64_t base = 0;    // of the segment, in samples
    std::int64_t ring = 0;    // samples of the segment's ring; 0 for none
    std::int64_t offset = 0;  // of the next sample to read, within the ring
    int step = 1;             // memory samples from one read sample to the next
};

struct DigitalRecord {
    std::vector<std::uint16_t> samples;  // of the readout
    int length = 0;                      // samples read
    int acquired = 0;                    // of them, the last that hold data: fewer while a roll fills the screen
    bool roll = false;                   // taken by a roll, whose screenful fills from its end
    std::int64_t address = 0;            // of the first, in the module's ring
    int step = 1;                        // memory samples from one to the next
    ModuleReadout placed{};              // where the last placed readout starts
    int placedLength = 0;                // and the samples it yields
    int triggerSample = 0;               // index of the first sample after the trigger
    WindowGeometry window{};             // the samples on the screen, and their columns
    std::uint32_t sequence = 0;          // counts the records read; 0: none yet
    // The channel on each sample bit when the samples were read, as the bit assignment then said.
    std::array<std::uint8_t, 16> bitChannels{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    DigitalTakenSettings taken;  // when the samples were read
};

// The thresholds and the timebase that a record read now is taken with.
DigitalTakenSettings La_CurrentTakenSettings();

// Main and zoom window. Written by the acquisition thread; others read them under the lock.
inline DigitalRecord LaMainRecord, LaZoomRecord;
// The whole record, placed and read with the overview readout of a long record, for decoding the digital buses over
// all of it. Read under the lock too.
inline DigitalRecord LaAuxRecord;
inline constexpr int AuxDigitalWords = 500'000;  // samples that one read of the whole record takes at most
inline std::mutex LaRecordLock;

// Restarts the acquisition and waits for the main record that it reads from then on, as the probe's calibrations do;
// false when none came within `limit`.
bool La_RestartAndWaitForRecord(platform::Duration limit);

// The bit of a channel in the samples of the last main record: by the assignment it was read with while the acquisition
// stands, by the current one while it runs; -1 for a channel that the assignment leaves out.
int La_RecordBitOfChannel(int channel, const DigitalRecord& record = LaMainRecord);
int La_BitOfChannel(int channel);
// Whether the record holds samples for the cursors to read: none while the acquisition runs and has not brought its
// first digital record yet.
bool Cursor_DigitalDataValid(const DigitalRecord& record);
// The record's samples of one channel, as 0 and 1.
std::vector<std::uint8_t> La_ChannelLevels(const DigitalRecord& record, int channel);
// The record's sample under a display point of its window, as the display controller spreads the samples.
int La_SampleAtPoint(const WindowGeometry& window, double point);
// Reads as many samples as `out` holds from the module's memory, in bursts that the module takes, round the segment's
// ring, and moves the place on past them. The long saves read a record that no DigitalRecord holds this way.
void La_ReadDataBlock(ModuleReadout& from, std::span<std::uint16_t> out);
// The newest long record of `points` samples in capture memory, as the long saves and transfers read it: where it
// starts, centred on its trigger as the analog channels' long record is, and the spacing of its samples, one memory
// sample a point. None before a record came.
// In roll mode the record ends with the newest sample, and only its last `acquired` points hold data until the roll
// has filled it.
struct LongDigitalRecord {
    ModuleReadout from;
    int points = 0;
    int acquired = 0;
    int trigger = 0;  // the point of the trigger
    double samplePeriod = 0;
    bool roll = false;
};
std::optional<LongDigitalRecord> La_NewestLongRecord(int points);
// Where the last readout of the main window was placed; none before the first.
std::optional<ModuleReadout> La_PlacedReadout(int* length = nullptr);

// The display controller's digital-display block is reached only through these, by address, so that nothing outside
// it can be written by mistake: whether an address lies in the block; a write, false when refused; a read of the low
// 16 bits of the word, 0 when refused.
bool La_RegInRange(platform::PhysicalAddress address);
bool La_WriteReg(platform::PhysicalAddress address, std::uint32_t value);
std::uint16_t La_ReadReg(platform::PhysicalAddress address);
// Samples a second of the main record: the rate of capture memory over the samples it steps from one read to the
// next; 0 before the acquisition has a rate.
double La_DigitalSampleRate();
