#include "scope/acq/overview.h"

#include <algorithm>
#include <array>
#include <bit>
#include <vector>

#include "base/soft_timer.h"
#include "scope/acq/engine_state.h"
#include "scope/acq/placement.h"
#include "scope/acq/rate_tables.h"
#include "scope/acq/redisplay.h"
#include "scope/acq/segmented_state.h"
#include "scope/core/search_request.h"
#include "scope/hw/readout.h"
#include "scope/hw/streams.h"
#include "scope/seams/la_hooks.h"
#include "scope/search/search_settings.h"
#include "scope/storage/setup/bus_settings.h"

namespace {

SoftTimer OverviewTimer;

// By channel: the stored segment (its ring slot) or the live record (its update count) whose digital channels were
// asked to be read again last; -1 for none.
constexpr int NoStamp = -1;
std::array<int, MaxChannels> AcqSourceStamps = [] {
    std::array<int, MaxChannels> stamps{};
    stamps.fill(NoStamp);
    return stamps;
}();

// The full-length readout of the whole record.
SegmentRecord WholeRecordReadout(int column, SegmentRecord record) {
    const int wholeColumn = Acq_ColumnForZoom(column, false);
    const Decimation decimation = Acq_PreDecimation(wholeColumn, 0, TimebaseCount - 1);
    record.decimationCode = static_cast<std::uint16_t>(decimation.index);
    record.step = static_cast<std::uint16_t>(decimation.factor);
    record.length = Acq_ColumnReadoutLength(wholeColumn);
    record.readoutStart =
        Hw_WrapAddress(Hw_GetStreamObject(column), record.triggerAddress - record.step * (record.length / 2) + 1);
    return record;
}

void Acq_OverviewReadoutAll(int column, const SegmentRecord& stored, unsigned channels) {
    const SegmentRecord record = WholeRecordReadout(column, stored);
    AcqOverviewPlace = Acq_MemoryPlaceOf(record, Hw_GetStreamObject(column).recordLength);
    Hw_SetupSegmentReadout2(column, record, channels, AcqOverviewStream);
}

// One channel's whole record at a time, kept apart from the overview that search and decoding may be reading.
constexpr std::size_t WholeRecordCapacity = 1'000'000;
ReadoutBuffer WholeRecordBuffer;

ReadoutBuffer& WholeRecordBufferFor(int channel) {
    static std::vector<std::uint8_t> storage(WholeRecordCapacity);
    WholeRecordBuffer.data[channel] = storage;
    return WholeRecordBuffer;
}

// The whole record of one channel, read into a buffer of its own.
std::span<const std::uint8_t> Acq_OverviewReadout(int column, const SegmentRecord& stored, int channel) {
    ReadoutBuffer& buffer = WholeRecordBufferFor(channel);
    Hw_SetupSegmentReadout2(column, WholeRecordReadout(column, stored), ChannelBit(channel), buffer);
    return buffer.samples(channel);
}

}  // namespace

void Acq_ClearSourceStamps() { AcqSourceStamps.fill(NoStamp); }

void Acq_ServeOverviewRequest(const SegmentRecord& record, unsigned channels) {
    if (!DriveModeLongRecord || !LongRecordHoldFlag || !(Bus_AnyOn() || SearchSettings.on)) return;
    if (!Timer_Start(OverviewTimer, TicksPerSecond) && !Acq_SingleShotArmed()) return;
    Acq_OverviewReadoutAll(AcqCtrlImages.appliedColumn, record, channels);
    Acq_FetchedDataState.raise(DataState::HeldAnalog);
}

void Acq_SyncChannelFrontEnd(unsigned channels) {
    channels &= Acq_ChannelsWithData();
    // The channels' records are read where they were stored, which a stopped record keeps when the plan moves on to
    // another stream. Without a channel the digital channels' record is read, from the stream of its last capture.
    int column = 0;
    if (channels) {
        const DisplayRecord& lead = AcqDisplayRecords[std::countr_zero(channels)];
        if (lead.layoutCode == AcqLayout::Roll) return;
        column = lead.column;
    } else {
        column = La_TakenSettings().column;
    }
    if (column < 0 || column >= RecordColumnCount || Hw_GetStreamObject(column).kind == StreamKind::Roll) return;
    const auto record = Acq_StoredSegmentAt(column, channels ? std::countr_zero(channels) : 0);
    if (!record) return;
    const AcquiredScaling scaling(channels);
    const AcqMemoryHold hold;
    Acq_OverviewReadoutAll(column, *record, channels);
}

int Acq_WholeRecordLength() {
    const int column = AcqCtrlImages.appliedColumn;
    if (!Acq_GetRangeClass(column, RangeClass::HalfReadout)) return AcqRecordPoints;
    return Acq_ColumnReadoutLength(Acq_ColumnForZoom(column, false));
}

std::span<const std::uint8_t> Acq_ReadWholeRecord(int channel) {
    if (!HasChannel(Acq_ChannelsWithData(), channel)) return {};
    const DisplayRecord& lead = AcqDisplayRecords[channel];
    const auto stored = Acq_StoredSegment(lead);
    if (!stored || lead.layoutCode == AcqLayout::Roll) return {};
    const AcquiredScaling scaling(ChannelBit(channel));
    const AcqMemoryHold hold;
    return Acq_OverviewReadout(lead.column, *stored, channel);
}

bool Acq_CheckDigitalReread() {
    if (!(Bus_AnyOn() || SearchSettings.on)) return false;
    // The first channel that is on stands for the others.
    const unsigned shown = Acq_ShownChannels();
    if (!shown) return false;
    const int channel = std::countr_zero(shown);
    const DisplayRecord& record = AcqDisplayRecords[channel];
    if (!record.hasData()) return false;
    int stamp = NoStamp;
    if (const StreamObject* stream = AcqSegState.stream; AcqSegState.viewFlag && stream && stream->count > 0) {
        stamp = SegmentedState_CurrentSlot(AcqSegState, *stream);
        if (AcqSourceStamps[channel] == stamp) return false;
    }
    if (stamp == NoStamp) {
        // A live record: the segment seen before it is no longer the one in the buffers.
        Acq_ClearSourceStamps();
        stamp = record.updateCount;
    }
    AcqSourceStamps[channel] = stamp;
    AcqDigitalUpdateWord = static_cast<std::uint32_t>(channel) << DigitalUpdateChannelShift | DigitalRereadDue;
    return true;
}

void Acq_RereadDigitalSegment() {
    const bool due = (AcqDigitalUpdateWord & DigitalRereadDue) != 0;
    AcqDigitalUpdateWord &= ~DigitalRereadDue;
    if (!due || !DriveModeLongRecord) return;
    Acq_SyncChannelFrontEnd(AllChannelsMask);
    Acq_FetchedDataState.raise(DataState::HeldAnalog);
}
