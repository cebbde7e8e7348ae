/*
 * Turns segment numbers, counted from the oldest, into slots of a stream's ring, and keeps the
 * times of the segments by slot. A state must be allocated and given its stream before its time
 * stamps can be built. The rebuild adds up the intervals in the ring's records, and a flag in the
 * state tells readers whether the result can be used. Lookups of a time go through the same
 * conversion as the rebuild, so both agree on which slot is the oldest. The last function stands
 * apart and compares two record columns.
 */
#include "scope/acq/segmented_state.h"

#include <algorithm>
#include <new>

#include "platform/log.h"
#include "scope/acq/rate_tables.h"
#include "scope/display/top_row.h"

namespace {

constexpr float IntervalTickSeconds = 4e-9f;

std::optional<int> SlotOf(const SegmentedState& state, int segment) {
    // The pointer is atomic, so it is read once: the null test and the call then see the same
    // stream.
    const StreamObject* stream = state.stream;
    const int slot = stream ? ConvSegmentedSegID(state, segment, *stream) : -1;
    return slot >= 0 && slot < MaxSegmentSlots ? std::optional(slot) : std::nullopt;
}

}  // namespace

void SegmentedState_Alloc(SegmentedState& state, int slots) {
    state.currentSegment = 0;
    state.segmentCount = 0;
    state.shownSegment = 0;
    state.flags.clear();
    state.stream = nullptr;
    try {
        // A negative count becomes 0 here, since the cast would turn it into a huge size.
        state.timeStamps.assign(static_cast<std::size_t>(std::max(slots, 0)), 0.0f);
    } catch (const std::bad_alloc&) {
        // The empty table makes a later rebuild return early, so the valid flag stays down.
        state.timeStamps = {};
        platform::Trace("[SegmentedState_Alloc]Failed");
    }
}

void Acq_CreateSegmentedStates() {
    SegmentedState_Alloc(AcqSegState, MaxSegmentSlots);
    SegmentedState_Alloc(AcqDigitalSegState, MaxSegmentSlots);
}

int ConvSegmentedSegID(const SegmentedState& state, int segment, const StreamObject& stream) {
    const int wanted = state.segmentCount;
    const int held = std::min(wanted, stream.count);
    if (segment < 0 || segment >= held) {
        platform::Trace("[ConvSegmentedSegID]Invalid input seg_id %d(Max=%d).", segment, held - 1);
        return -1;
    }
    // Segments count from slot 0 until a continuous capture holds as many as were asked for. From
    // then on the newest `wanted` slots count. With 8 in the ring, 5 wanted and the newest in slot
    // 2, `oldest` is -2: segment 0 gives slot 6 and segment 4 gives slot 2.
    if (stream.count < wanted || !state.flags.test(SegmentFlag::Continuous)) return segment;
    const int oldest = Acq_NewestSegmentSlot(stream) - wanted + 1;
    // `oldest` can be negative, but not below 1 - stream.count, so adding the count once keeps the
    // remainder from going negative.
    return (oldest + segment + stream.count) % stream.count;
}

int SegmentedState_CurrentSlot(const SegmentedState& state, const StreamObject& stream) {
    return ConvSegmentedSegID(state, state.currentSegment, stream);
}

bool SegmentedState_SetReferenceTime(SegmentedState& state, int segment) {
    if (segment < 0 || segment >= MaxSegmentSlots) {
        platform::Trace("[SegmentedState_SetReferenceTime]Failed.");
        return false;
    }
    if (segment == 0) {
        state.referenceTime = Disp_LastClockTime();
    } else {
        platform::Trace("[SegmentedState_SetReferenceTime]%d", segment);
    }
    return true;
}

// Before a capture has a stream the segment number stands for its slot.
const std::tm* SegmentedState_GetReferenceTime(const SegmentedState& state, int segment) {
    const bool valid = state.stream ? SlotOf(state, segment).has_value() : segment >= 0 && segment < MaxSegmentSlots;
    return valid ? &state.referenceTime : nullptr;
}

namespace {

// From the oldest segment on, round the ring: each record holds the time since the one before it. `intervalOf` gives
// a slot's interval in ticks.
template <class IntervalOf>
void RebuildTimeStamps(SegmentedState& state, IntervalOf intervalOf) {
    // Lowered before any stamp changes, and raised only after the last one, so that a half-built
    // table reads as not stamped.
    state.flags.clear(SegmentFlag::TimeStampsValid);
    const StreamObject* stream = state.stream;
    const int held = stream ? std::min<int>(state.segmentCount, stream->count) : 0;
    // Stamps are indexed by slot, so the table must cover the whole ring, not just the held
    // segments.
    if (held == 0 || std::ssize(state.timeStamps) < stream->count) return;

    const auto next = [count = stream->count](int slot) { return slot + 1 < count ? slot + 1 : 0; };
    int slot = ConvSegmentedSegID(state, 0, *stream);
    state.timeStamps[slot] = 0.0f;
    // The oldest segment's own interval reaches back to one outside the set and is left out.
    // Intervals of 250 and then 500 ticks give stamps of 1 and 3 microseconds. The sum stays in
    // 64-bit integers, because 32 bits would wrap after about 17 s and a float sum would gather
    // rounding errors.
    std::uint64_t ticks = 0;
    for (int segment = 1; segment < held; ++segment) {
        slot = next(slot);
        ticks += intervalOf(*stream, slot);
        state.timeStamps[slot] = static_cast<float>(ticks) * IntervalTickSeconds;
    }
    state.flags.raise(SegmentFlag::TimeStampsValid);
}

}  // namespace

void SegmentedState_UpdateTimeStamp(SegmentedState& state) {
    RebuildTimeStamps(state, [](const StreamObject& stream, int slot) -> std::uint32_t {
        if (const SegmentRecord* record = Acq_GetSegmentRecord(stream, slot)) return record->interval;
        platform::Trace("[SegmentedState_UpdateTimeStamp]Failed.(%d)", slot);
        return 0;
    });
}

void SegmentedState_UpdateTimeStampNoCheck(SegmentedState& state) {
    // The slots walked lie below the ring's count, which its records hold.
    RebuildTimeStamps(state, [](const StreamObject& stream, int slot) { return stream.records[slot].interval; });
}

TimeStampResult SegmentedState_GetTimeStamp(const SegmentedState& state, int segment, float& seconds) {
    seconds = 0;
    if (!state.flags.test(SegmentFlag::TimeStampsValid)) return TimeStampResult::NotStamped;
    const auto slot = SlotOf(state, segment);
    if (!slot || *slot >= std::ssize(state.timeStamps)) return TimeStampResult::NotStamped;
    seconds = state.timeStamps[*slot];
    return TimeStampResult::Stamped;
}

unsigned Acq_CompareStreams(int columnA, int columnB) {
    constexpr unsigned Differ = 0x10;
    constexpr RangeClass Kinds[]{RangeClass::Decade, RangeClass::RateCeiling, RangeClass::RangeGroup,
                                 RangeClass::HalfReadout};
    const auto hasStream = [](int column) { return column >= 0 && column < RecordColumnCount; };
    if (!hasStream(columnA) || !hasStream(columnB) || columnA == columnB) return 0;
    unsigned differences = Differ;
    for (const RangeClass kind : Kinds) {
        const int a = Acq_GetRangeClass(columnA, kind), b = Acq_GetRangeClass(columnB, kind);
        // A class of -1 on either side counts as no difference, so two distinct columns can give
        // 0x10 alone.
        if (a != -1 && b != -1 && a != b) differences |= 1u << static_cast<int>(kind);
    }
    return differences;
}
