// Roll mode: the board writes round and round one segment without a trigger, and each fetch appends what is new to a
// ring of one screen's samples. The trace grows from the right edge and then scrolls.
#include <algorithm>
#include <utility>

#include "scope/acq/channel_stages.h"
#include "scope/acq/engine_state.h"
#include "scope/acq/fetch.h"
#include "scope/acq/pass_steps.h"
#include "scope/acq/sample_ops.h"
#include "scope/acq/stages.h"
#include "scope/acq/wave_windows.h"
#include "scope/hw/readout.h"
#include "scope/seams/la_hooks.h"

namespace {

// Fewer are left for the next fetch.
constexpr int MinNewSamples = 2;
// The most that one fetch takes; the rest waits for the next.
constexpr int MaxNewSamples = 1'024'000;

bool AcqRollComplete = false;  // the rings have held a whole readout since the record started
int AcqRollTakenUpTo = 0;      // in memory, the address of the first sample not yet taken
// Set by the settings pass when a roll record starts afresh: the next fetch takes its samples from the start of the
// memory, where the capture begins again.
bool AcqRollRestart = false;

// The samples in the rings, and what they will hold once the last fetch's are counted in.
int HeldRollSamples() { return AcqRollComplete ? AcqRecordPoints : AcqRollCount; }
int HeldAfterNewSamples() {
    const int held = AcqRollCount + AcqRollNewCount;
    return AcqRollComplete || held >= AcqRecordPoints ? AcqRecordPoints : held;
}

// Counts the last fetch's samples in, once its stages have placed them, and takes the count round the rings.
void CountRollSamples() {
    AcqRollCount += AcqRollNewCount;
    if (AcqRollCount >= AcqRecordPoints) AcqRollComplete = true;
    AcqRollCount %= AcqRecordPoints;
}

std::span<Code> RingOf(int channel) { return AcqChannelWorkBuffers[channel].first(AcqRecordPoints); }

// The `count` samples before the next one.
SegmentRecord NewestSamples(const StreamObject& stream, int count) {
    const Decimation decimation = AcqReadoutDecimation;
    return {.decimationCode = static_cast<std::uint16_t>(decimation.index),
            .step = static_cast<std::uint16_t>(decimation.factor),
            .length = count,
            .readoutStart = Hw_WrapAddress(stream, AcqRollTakenUpTo - count * decimation.factor)};
}

}  // namespace

void Acq_ResetRollBuffers() {
    if (!AcqMainTimebase.roll) {
        AcqRollIdle = true;
        return;
    }
    if (!IsAcquiring()) return;
    AcqRollIdle = false;
    AcqRollNewCount = AcqRollCount = 0;
    AcqRollComplete = false;
    AcqRollRestart = true;
    La_ResetCapture();
    Acq_ForgetRecords();
    Acq_RestartRecords(AllChannelsMask);
    for (int channel : ChannelsIn(Acq_ShownChannels())) std::ranges::fill(Acq_SamplesOf(AcqDisplayRecords[channel]), 0);
}

RollTake Acq_RollSamplesToTake(int waiting, int room, bool dataSeen) {
    if (waiting <= 0) return {.result = dataSeen ? NoNewRollSamples : NothingFetched};
    // Those left stay in memory, where the next fetch finds them with its own.
    if (waiting < MinNewSamples) return {.result = RollSamplesPending};
    return {.samples = std::min({waiting, room, MaxNewSamples})};
}

FetchResult Acq_FetchRoll() {
    // Before a record is planned there is no ring to roll the samples into.
    if (AcqRecordPoints < 1) return NothingFetched;
    StreamObject& stream = Acq_CurrentStream(StreamKind::Roll);
    if (std::exchange(AcqRollRestart, false)) AcqRollTakenUpTo = 0;
    const int step = AcqReadoutDecimation.factor;
    const int waiting = Hw_WrapAddress(stream, Fpga_ReadMemoryPointer() - AcqRollTakenUpTo) / step;
    // A single shot is the first screenful.
    const int room = Acq_SingleShotArmed() ? AcqRecordPoints - HeldRollSamples() : AcqRecordPoints;
    const RollTake take = Acq_RollSamplesToTake(waiting, room, HeldRollSamples() > 0);
    if (waiting < MinNewSamples) return take.result;

    AcqRollNewCount = take.samples;
    AcqRollTakenUpTo = Hw_WrapAddress(stream, AcqRollTakenUpTo + AcqRollNewCount * step);
    Hw_SetupSegmentReadout(stream.column, NewestSamples(stream, AcqRollNewCount), Acq_ShownChannels(), AcqMainStream);
    FetchResult results = La_FetchRecord() ? 1 : 0;

    const SegmentRecord held = NewestSamples(stream, HeldAfterNewSamples());
    Hw_SetStreamSegmentRange(stream.column, 0, 1, &held);
    for (int channel : ChannelsIn(Acq_ShownChannels())) {
        results += AcqChannelStages[channel](channel, AcqSourceHorizontal[channel]);
        AcqDisplayRecords[channel].readout = held;
    }
    CountRollSamples();

    if (Acq_SingleShotArmed() && AcqRollComplete) Acq_EndSingleShot();
    return results;
}

void Acq_AppendToRing(std::span<Code> ring, int place, std::span<const std::uint8_t> fresh) {
    const auto untilEnd = std::min(fresh.size(), ring.size() - static_cast<std::size_t>(place));
    Acq_WidenSamplesNeon(ring.subspan(static_cast<std::size_t>(place)), fresh.first(untilEnd));
    Acq_WidenSamplesNeon(ring, fresh.subspan(untilEnd));
}

namespace {

// A roll record's headers after a change of settings. The samples are the newest at the end of the record, with no
// trigger to place them by and no interpolated points: one point a sample, and an empty record that the ring fills. It
// holds data only once the ring has filled the screen. The main record has no position; the zoom record keeps the
// main timebase's, by which its window is placed once the trace stops.
void RefreshRollHeaders(int channel, const HorizontalRecord& plan) {
    for (DisplayRecord* header : {&AcqDisplayRecords[channel], &AcqZoomDisplayRecords[channel]}) {
        Acq_NoteRecordSettings(*header, channel, plan);
        header->flags.raise(RecordFlag::Untriggered);
        header->layoutCode = AcqLayout::Roll;
        header->interpolationClass = RealTimeClass;
        header->recordLength = 0;
        header->timebaseIndex = AcqMainTimebase.index;
        header->centredStart = Acq_RollWindowStart(AcqRecordPoints, plan.ratio);
    }
    DisplayRecord& main = AcqDisplayRecords[channel];
    main.horizontalPosition = 0;
    main.exactPosition = 0;
    DisplayRecord& zoom = AcqZoomDisplayRecords[channel];
    zoom.horizontalPosition = AcqMainTimebase.position;
    zoom.exactPosition = AcqMainTimebase.exactPosition;
    Acq_NoteHeaderRefreshed(channel, plan.ratio);
}

}  // namespace

StageCount Acq_RollChannelStage(int channel, const HorizontalRecord& plan) {
    DisplayRecord& record = AcqDisplayRecords[channel];
    DisplayRecord& zoom = AcqZoomDisplayRecords[channel];
    // The fetch has said how many samples are new; the count copied is the same. They go where the rings' count ends.
    Hw_CopyStreamBuffer(AcqMainStream, channel, record.raw);
    const int place = AcqRollCount;
    Acq_AppendToRing(RingOf(channel), place, std::span<const std::uint8_t>(record.raw).first(AcqRollNewCount));
    if (TakeChannel(AcqHeaderRefreshPending, channel)) RefreshRollHeaders(channel, plan);
    Acq_CountRecord(channel, plan);

    const int length = AcqRecordPoints;
    const bool reachesEnd = place + AcqRollNewCount >= length;
    if (!reachesEnd && record.flags.test(RecordFlag::HoldsData)) {
        // A full ring goes on round: the record stays a whole readout, and it is new again once the ring comes round.
        zoom.recordLength = record.recordLength;
        return StageUpdated;
    }
    if (reachesEnd) {
        record.flags.raise(RecordFlag::HoldsData);
        AcqNewDisplayData |= StageBitsOf(ChannelBit(channel));
        record.recordLength = length;
    } else {
        // A filling ring grows by whole steps of the interpolation factor, which is 1 where there is a sample for
        // every point: the plan keeps its fraction from the last interpolating timebase.
        const int factor = plan.intRatio < 1 ? std::max<int>(1, plan.interpNum) : 1;
        const int held = place + AcqRollNewCount;
        record.recordLength = held - held % factor;
    }
    record.centredStart = Acq_RollWindowStart(length, plan.ratio);
    zoom.recordLength = record.recordLength;
    return StageUpdated;
}

namespace {

// The rings in time order in the records, and how many points of the window they fill.
struct RollTraces {
    WindowTraces traces;
    int points = 0;
};

// `lead` is the channel whose plan places the window.
RollTraces OrderRings(int lead) {
    const int samplesPerPoint = std::max<int>(1, AcqSourceHorizontal[lead].intRatio);
    const int held = HeldRollSamples();
    const int points = std::min(held / samplesPerPoint, WindowPoints);
    WindowGeometry geometry = PlannedGeometry(AcqSourceHorizontal[lead]);
    geometry.firstSample = std::min(AcqRecordPoints - points * samplesPerPoint, geometry.lastSample);
    geometry.firstPixel = std::min((WindowPoints - points) * WindowPixels / WindowPoints, geometry.lastPixel);

    WindowTraces traces{.count = AcqRecordPoints, .geometry = geometry};
    for (int channel : ChannelsIn(Acq_ChannelsWithData())) {
        DisplayRecord& record = AcqDisplayRecords[channel];
        // The oldest samples of a full ring follow the newest; a filling one has only the newest.
        const auto ring = RingOf(channel);
        const auto newest = ring.first(AcqRollComplete ? AcqRollCount : held);
        const auto oldest = ring.subspan(newest.size(), held - newest.size());
        std::ranges::copy(newest, std::ranges::copy(oldest, ReadoutOf(record).end() - held).out);
        record.window = geometry;
        traces.add(channel, record.samples);
    }
    return {traces, points};
}

// The rings of the channels that the last readout brought, led by the first of them; empty when it brought none.
RollTraces ReadRings() {
    const std::uint8_t lead = AcqMainStream.channelList[0];
    return lead == ReadoutBuffer::Unlisted ? RollTraces{} : OrderRings(lead);
}

}  // namespace

// A roll record is always new to the screen, so the requests of the pass are served by it whether it is drawn or not.
StageWord Acq_FinishRollDisplay(StageWord fetched) {
    if (Acq_DisplaySuspended()) return fetched;
    const RollTraces roll = ReadRings();
    AcqGeometryPending = false;
    AcqChannelRedisplay = 0;
    // The trace moves, so persistence would smear it.
    if (roll.points == 0 || !Acq_ShowMainWindow(roll.traces, Wipe::Yes)) return fetched;
    return RecordWritten;
}

StageWord Acq_FinishAppViewRoll(StageWord fetched) {
    if (Acq_DisplaySuspended()) return fetched;
    const RollTraces roll = ReadRings();
    AcqGeometryPending = false;
    AcqChannelRedisplay = 0;
    if (roll.points == 0 || !Acq_ShowAppViewWindows(roll.traces, Wipe::Yes)) return fetched;
    return RecordWritten;
}
