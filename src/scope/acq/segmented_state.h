// Segmented memory: which of the stored segments is shown, and when each was taken.
#pragma once

#include <atomic>
#include <cstdint>
#include <ctime>
#include <optional>
#include <vector>

#include "base/flags.h"
#include "scope/acq/rate_tables.h"
#include "scope/hw/streams.h"

inline constexpr int MaxSegmentSlots = 30'720;

enum class SegmentFlag : std::uint32_t {
    Complete = 0x1,
    Continuous = 0x4,  // the ring is overwritten until the user stops it; the last segmentCount segments count
    Processed = 0x8,   // the shown segment goes through the stages; set for a capture of segmentCount segments
    DisplayAll = 0x10,
    HardwareCounts = 0x20,  // the FPGA takes all segments without being re-armed
    TimeStampsValid = 0x40,
};

enum class SegmentStatistics : std::uint32_t {
    Start = 0x1,
    SegmentReady = 0x2,  // cleared by the measurement thread when it has measured the segment
};

struct SegmentedState {
    std::atomic<bool> viewFlag{false};   // a stored segment is shown: segmented memory is on
    std::atomic<int> currentSegment{0};  // the one shown; 0 is the oldest
    std::atomic<int> segmentCount{0};
    std::atomic<std::uint32_t> shownSegment{0};  // the segment last handed to the finishing stage: the one on screen
    std::atomic<unsigned> channelMask{0};        // the channels in the segments
    FlagWord<SegmentFlag> flags;
    std::atomic<StreamObject*> stream{nullptr};
    std::tm referenceTime{};        // when the capture began
    std::vector<float> timeStamps;  // by ring slot, seconds after the oldest; made by SegmentedState_Alloc

    // The statistics go through the stored segments one by one.
    FlagWord<SegmentStatistics> statistics;
    std::atomic<int> statisticsSegment{0};
    std::atomic<int> statisticsCount{0};
    std::atomic<int> statisticsRemaining{0};
};

inline SegmentedState AcqSegState;
inline SegmentedState AcqDigitalSegState;

// A stored segment of the analog channels is on view, in a record column that stores segments.
inline bool Acq_SegmentViewed() { return AcqCurrentStream() < RecordColumnCount && AcqSegState.viewFlag; }

// What the settings pass last did to the segments on view.
enum class SegmentResult : std::uint32_t {
    None = 0,
    SwitchedOnWhileStopped = 1,  // nothing stored is on view until a capture runs
    LastSegmentSelected = 2,     // a stop in a capture that goes round the ring shows its newest segment
};
inline SegmentResult AcqSegmentResult = SegmentResult::None;

// Readies a state for captures of up to `slots` segments: none captured or shown, no stream yet. A state without
// room for its time stamps goes on without them, and gives none.
void SegmentedState_Alloc(SegmentedState& state, int slots);

// Readies both states, once, as acquisition memory starts up.
void Acq_CreateSegmentedStates();

// The stream whose segment ring the state describes.
inline void SegmentedState_SetStream(SegmentedState& state, StreamObject& stream) { state.stream = &stream; }
inline void SegmentedState_SetShownSegment(SegmentedState& state, std::uint32_t segment) {
    state.shownSegment = segment;
}

// The ring slot of a segment, or -1 when there is no such segment.
int ConvSegmentedSegID(const SegmentedState& state, int segment, const StreamObject& stream);
int SegmentedState_CurrentSlot(const SegmentedState& state, const StreamObject& stream);

// Notes the time of the capture when `segment` is the first: the local time that the clock on the screen last showed.
// The state keeps one time, so a later segment changes nothing. False for a segment beyond the ring.
bool SegmentedState_SetReferenceTime(SegmentedState& state, int segment);
// The time of the capture, the same record for every segment of it; null for a segment that it does not have.
const std::tm* SegmentedState_GetReferenceTime(const SegmentedState& state, int segment);

// Adds up the intervals in the stream's segment records; a slot without a record counts nothing and is traced.
void SegmentedState_UpdateTimeStamp(SegmentedState& state);
// The same for the digital channels' state, which reads the records of the slots walked straight from the ring.
void SegmentedState_UpdateTimeStampNoCheck(SegmentedState& state);

// Seconds from the oldest segment to this one, in `seconds`; NotStamped, and 0 s, while the times are being rebuilt or
// for a segment that the capture does not have.
enum class TimeStampResult : int { Stamped = 0, NotStamped = 1 };
TimeStampResult SegmentedState_GetTimeStamp(const SegmentedState& state, int segment, float& seconds);

// How two record columns differ, as 0x10 with one bit for each RangeClass (1 << kind) in which they differ; 0 when they
// are the same column or either has no stream.
unsigned Acq_CompareStreams(int columnA, int columnB);
