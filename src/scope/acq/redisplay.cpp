#include "scope/acq/redisplay.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <vector>

#include "base/casts.h"
#include "scope/acq/channel_stages.h"
#include "scope/acq/engine_state.h"
#include "scope/acq/overview.h"
#include "scope/acq/placement.h"
#include "scope/acq/rate_tables.h"
#include "scope/acq/sample_ops.h"
#include "scope/acq/saved_copies.h"
#include "scope/acq/segmented_state.h"
#include "scope/acq/sinx.h"
#include "scope/acq/wave_windows.h"
#include "scope/calibration/calibration.h"
#include "scope/display/acq_badges.h"
#include "scope/display/record_bar.h"
#include "scope/display/redraw.h"
#include "scope/hw/readout.h"
#include "scope/hw/volts_per_div.h"
#include "scope/math/math_request.h"
#include "scope/seams/la_hooks.h"

namespace {

// The main window or the zoom window.
struct Window {
    bool zoom;

    DisplayRecord& record(int channel) const { return (zoom ? AcqZoomDisplayRecords : AcqDisplayRecords)[channel]; }
    ReadoutBuffer& buffer() const { return zoom ? AcqZoomStream : AcqMainStream; }
    std::span<Code> work(int channel) const {
        return AcqChannelWorkBuffers[channel].subspan(zoom ? AcqRecordPoints : 0, AcqRecordPoints);
    }
    WindowPlan plan(int channel) const {
        const HorizontalSettings& timebase = zoom ? AcqZoomTimebase : Acq_ChannelTimebase(channel);
        return {.state = {.timebase = timebase.index, .position = timebase.position},
                .readoutLength = AcqRecordPoints,
                .currentStream = AcqCurrentStream()};
    }
};

constexpr Window MainWindow{false};
constexpr Window ZoomWindow{true};

int HeldSamples(const DisplayRecord& record, const SegmentRecord& stored) {
    return record.layoutCode == AcqLayout::Roll ? stored.length * stored.step : Acq_ColumnMemoryLength(record.column);
}

SegmentRecord ReadoutFor(const DisplayRecord& record, SegmentRecord stored, const ReadoutPlacement& placement) {
    const int depth = Acq_ColumnMemoryLength(record.column);
    const int recordStart = record.layoutCode == AcqLayout::Roll
                                ? stored.readoutStart + HeldSamples(record, stored) - depth
                                : stored.triggerAddress - depth / 2 + 1;
    const StreamObject& stream = Hw_GetStreamObject(record.column);
    stored.decimationCode = static_cast<std::uint16_t>(placement.decimationCode);
    stored.step = static_cast<std::uint16_t>(placement.step);
    stored.length = placement.length;
    stored.readoutStart = Hw_WrapAddress(stream, Hw_WrapAddress(stream, recordStart) + placement.first);
    return stored;
}

bool IsSameReadout(const SegmentRecord& a, const SegmentRecord& b) {
    return a.base == b.base && a.readoutStart == b.readoutStart && a.step == b.step && a.length == b.length;
}

bool IsInvertedSinceAcquisition(int channel) {
    return AcqDisplayRecords[channel].invert != (AcqChannelState[channel].invert != 0);
}

// The window's samples of a channel, from the readout just programmed: the samples that the record holds, at the end of
// its readout. A roll record's samples are widened into the channel's work buffer first, and its readout keeps a copy
// of them, right-aligned.
std::span<Code> TakeReadSamples(int channel, Window window) {
    DisplayRecord& record = window.record(channel);
    const auto samples = ReadoutOf(record).last(record.recordLength);
    std::ranges::fill(ReadoutOf(record).first(AcqRecordPoints - record.recordLength), 0);
    if (record.layoutCode != AcqLayout::Roll) {
        Acq_WidenSamplesNeon(samples, window.buffer().samples(channel));
        return samples;
    }
    const auto widened = window.work(channel).first(samples.size());
    Acq_WidenSamplesNeon(widened, window.buffer().samples(channel));
    std::ranges::copy(widened, samples.begin());
    return samples;
}

// How many of the settings' divisions one division of the acquisition spans. A scale that is not fine-tuned is its
// value of the 1-2-5 series.
float RescaleRatio(const DisplayRecord& record, const ChannelSettings& settings) {
    return Hw_VoltsPerDivFine(record.scaleIndex, record.finePercent) /
           Hw_VoltsPerDivFine(settings.scaleIndex, settings.finePercent);
}

// From the vertical settings of the acquisition to those in force.
VerticalMap MapToSettings(int channel) {
    const DisplayRecord& record = AcqDisplayRecords[channel];
    const ChannelSettings& settings = AcqChannelState[channel];
    return {.fromGround = GroundCode(record.position),
            .toGround = GroundCode(settings.position),
            .gain = RescaleRatio(record, settings),
            .seriesSteps = record.finePercent == settings.finePercent};
}

// Samples of `channel` taken with the vertical settings of its acquisition, as the settings in force show them. `out`
// may be `samples`.
void Acq_RescalePoints(std::span<Code> out, std::span<const Code> samples, int channel) {
    Acq_MapPoints(out, samples, MapToSettings(channel));
}

// A window's stored samples, for the record's channel.
void Acq_RescaleRecordPoints(const DisplayRecord& record, std::span<Code> out) {
    Acq_RescalePoints(out, ReadoutOf(record), ChannelOf(record.source));
}

// Any samples of the record's channel.
void Acq_RescaleChannelPoints(std::span<Code> out, std::span<const Code> samples, const DisplayRecord& record) {
    Acq_RescalePoints(out, samples, ChannelOf(record.source));
}

// The samples that a sparse record's points are interpolated from, as the settings in force show them: up to one a
// point, and the filter's taps.
std::array<Code, WindowPoints + SinxTaps> AcqSparseScratch;

// The display points of a record that holds fewer samples than points, from the samples that the window's points lie
// between: those, and only those, are fitted to the settings in force before they are interpolated.
void Acq_InterpolateSparseRecord(DisplayRecord& record) {
    const int channel = ChannelOf(record.source);
    // An interpolated acquisition knows where between its samples the trigger was. Its shift is the main record's, in
    // points of the main timebase, to which the time ratio of a zoom window's record refers too. A record taken with a
    // sample for every point has no shift of its own.
    const DisplayRecord& acquired = AcqDisplayRecords[channel];
    const float acquiredShift = acquired.interpolationClass == RealTimeClass
                                    ? 0.0f
                                    : static_cast<float>(acquired.pointShift) / record.timeRatio;
    record.shownShift = SaturateCast<int>(std::int64_t{record.result.overshoot} + SaturateCast<int>(acquiredShift));

    InterpolationGrid grid = Acq_ExpansionGrid(record.firstExpansion);
    const auto points = std::span(record.points).first(WindowPoints);
    const VerticalMap map = MapToSettings(channel);
    const auto ground = static_cast<Code>(std::clamp(map.toGround, 0, MaxCode));
    if (grid.num < 1) {
        std::ranges::fill(points, ground);
        return;
    }
    const std::span<const Code> samples = ReadoutOf(record);
    const InterpolationStart start =
        Acq_InterpolationStart(grid, record.shownShift, acquired.triggerFraction, std::ssize(samples));
    const int count = WindowPoints * grid.den / grid.num + SinxTaps;
    // Before the fit, past either end of the record lies its own ground, which the fit takes to the ground in force.
    std::array<Code, WindowPoints + 2 * SinxTaps> scratch;
    const auto part = Acq_PrepareInterpolatedRange(samples, scratch, SaturateCast<int>(start.firstSample - SinxLead),
                                                   count, SaturateCast<Code>(map.fromGround))
                          .window;
    if (part.empty()) {
        std::ranges::fill(points, ground);
        return;
    }
    const auto fitted = std::span(AcqSparseScratch).first(part.size());
    Acq_RescaleChannelPoints(fitted, part, record);
    grid.phase = start.phase;
    if (grid.den > 1)
        Acq_InterpolateSinxStep(fitted, points, grid.phase, grid.num, grid.den);
    else
        Acq_InterpolateSinx(fitted, points, grid.phase, grid.num);
    record.shownGrid = grid;
}

unsigned FilteredChannels() {
    unsigned channels = 0;
    for (int channel = 0; channel < MaxChannels; ++channel)
        if (AcqDisplayFilter[channel].enabled) channels |= ChannelBit(channel);
    return channels;
}

bool IsDecimated(const DisplayRecord& record) { return Acq_ColumnMemoryLength(record.column) > AcqRecordPoints; }

}  // namespace

bool Acq_NeedsMainReread(bool, std::int64_t recordPoints, std::int64_t readLength, std::int64_t spanPoints) {
    // Each is asked on every call, and the request of rewritten offsets is taken whatever the others say.
    const bool offsetsRewritten = AcqRereadRequest.take(Reread::Offsets).any();
    const bool digitalShown = La_AnyDigitalChannelOn();
    const bool analogViewShown = La_AnyAnalogViewOn();
    return AcqMemoryLength > AcqRecordPoints || recordPoints != readLength || spanPoints > WindowPoints || IsZoomed() ||
           digitalShown || analogViewShown || offsetsRewritten;
}

namespace {

// Whether a window must be read out of memory again: where the held samples do not stand for it, where a step has
// asked for it, where the record was taken decimated, or where the readout is not the one that the record holds.
bool NeedsReread(const SegmentRecord& readout, const DisplayRecord& record, int readLength, bool requested) {
    const bool notHeld = Acq_NeedsMainReread(false, record.recordLength, readLength, record.result.spanPoints);
    return notHeld || requested || IsDecimated(record) || !IsSameReadout(readout, record.readout);
}

// Stores a window's placement in the record: in its copy of the segment record, and in its WindowResult. In the main
// window the trigger keeps its place in memory, and so its index follows the readout.
void StorePlacement(DisplayRecord& record, const SegmentRecord& readout, const ReadoutPlacement& placement,
                    bool mainWindow) {
    if (mainWindow && record.readout.step > 0) {
        const int segmentSize = Hw_GetStreamObject(record.column).recordLength;
        const std::int64_t trigger = Acq_MemoryPlaceOf(record.readout, segmentSize).offsetOf(record.triggerSample);
        record.triggerSample =
            SaturateCast<int>(std::llround(Acq_MemoryPlaceOf(readout, segmentSize).indexOf(trigger)));
    }
    record.readout = readout;
    record.recordLength = placement.length;
    record.result = placement.result;
}

// The windows whose readouts a rebuild from the saved copies rewrites: the main window's rebuild leaves the zoom
// layout's main readout to the zoom window's, which rewrites it unless the main window is undecimated.
std::vector<Window> RebuiltWindows(Window window) {
    if (!window.zoom) return AcqLayoutCode == AcqLayout::Zoom ? std::vector<Window>{} : std::vector{MainWindow};
    return AcqMainStep != 1 ? std::vector{MainWindow, ZoomWindow} : std::vector{ZoomWindow};
}

// Averages are rebuilt from the copies that they were made of, at the window's step; a channel inverted since then
// is inverted about its ground, as the channel stages would have done.
void RebuildAverages(unsigned channels, Window window, const ReadoutPlacement& placement) {
    Acq_RebuildFromSavedCopies(window.buffer(), channels, placement.step, placement.first);
    for (const Window rebuilt : RebuiltWindows(window)) {
        for (int channel : ChannelsIn(channels)) {
            if (!IsInvertedSinceAcquisition(channel)) continue;
            const DisplayRecord& record = rebuilt.record(channel);
            const auto readout = ReadoutOf(record);
            const auto samples =
                readout.last(std::min(static_cast<std::size_t>(std::max(record.recordLength, 0)), readout.size()));
            const int ground = GroundCode(record.position);
            Acq_MapPoints(samples, samples, {ground, ground, -1});
        }
    }
}

using PlanOfReadout = ReadoutPlacement (*)(const WindowPlan&, const DisplayRecord&, int);

// Where a window's readout of a stored record lies, and whether it must be read: where the samples that the record
// holds do not stand for it, or where a re-read request asks for it.
struct PlacedReadout {
    SegmentRecord readout;
    ReadoutPlacement placement;
    bool reread = false;
    // What the board reads when the samples are wanted; none where a window has nothing of the record to read.
    std::optional<SegmentRecord> program;
};

// The board's readout of a placement. A roll window that shows none of its record's samples reads the record's
// segment as it stands, where that lies in the stream in force, and nothing otherwise.
std::optional<SegmentRecord> ProgramOf(const WindowPlan& window, const DisplayRecord& record,
                                       const SegmentRecord& stored, const SegmentRecord& readout) {
    if (record.layoutCode != AcqLayout::Roll || readout.length > 0) return readout;
    if (record.column == window.currentStream) return stored;
    return std::nullopt;
}

void ForgetPlacement(DisplayRecord& record) {
    record.readout.step = 0;
    record.result.overlap = Overlap::None;
}

// Looks the record's segment up and works out where `plan` puts the window in it. Empty when the segment is gone: the
// record is then given a readout step of 0, with nothing to overlap, and is neither read nor fitted.
std::optional<PlacedReadout> PlanStoredReadout(const WindowPlan& window, DisplayRecord& record, bool requested,
                                               PlanOfReadout plan) {
    const auto stored = Acq_StoredSegment(record);
    if (!stored) {
        ForgetPlacement(record);
        return std::nullopt;
    }
    const ReadoutPlacement placement = plan(window, record, HeldSamples(record, *stored));
    const SegmentRecord readout = ReadoutFor(record, *stored, placement);
    return PlacedReadout{readout, placement, NeedsReread(readout, record, placement.length, requested),
                         ProgramOf(window, record, *stored, readout)};
}

// What a placement asks of a record once it is noted: nothing, a readout from memory, or, for an average, a rebuild
// from its saved copy.
enum class Refill : std::uint8_t { None, Read, Rebuild };

Refill TakePlacement(DisplayRecord& record, const PlacedReadout& placed, bool mainWindow) {
    StorePlacement(record, placed.readout, placed.placement, mainWindow);
    if (!placed.reread) return Refill::None;
    if (Acq_HasSavedCopy(ChannelOf(record.source))) return Refill::Rebuild;
    return placed.program ? Refill::Read : Refill::None;
}

// The steps that both placements share: the segment of the first record, where `plan` puts the window in it, and one
// readout for the records whose samples do not stand for it.
std::optional<unsigned> PlaceStoredReadout(const WindowPlan& window, DisplayRecord& record, unsigned channels,
                                           unsigned requested, ReadoutBuffer& destination, PlanOfReadout plan) {
    const bool zoom = &destination == &AcqZoomStream;
    const auto recordOf = [&](int channel) -> DisplayRecord& {
        if (channel == ChannelOf(record.source)) return record;
        return (zoom ? AcqZoomDisplayRecords : AcqDisplayRecords)[channel];
    };
    const auto placed = PlanStoredReadout(window, record, (channels & requested) != 0, plan);
    if (!placed) {
        for (int channel : ChannelsIn(channels)) ForgetPlacement(recordOf(channel));
        return std::nullopt;
    }
    unsigned read = 0, rebuilt = 0;
    for (int channel : ChannelsIn(channels)) {
        const Refill refill = TakePlacement(recordOf(channel), *placed, !zoom);
        if (refill == Refill::Read) read |= ChannelBit(channel);
        if (refill == Refill::Rebuild) rebuilt |= ChannelBit(channel);
    }
    if (rebuilt) RebuildAverages(rebuilt, zoom ? ZoomWindow : MainWindow, placed->placement);
    if (read) Hw_SetupSegmentReadout(record.column, *placed->program, read, destination);
    return read;
}

}  // namespace

std::optional<unsigned> Acq_PlaceReadout(const WindowPlan& window, DisplayRecord& record, unsigned channels,
                                         unsigned requested, ReadoutBuffer& destination) {
    return PlaceStoredReadout(window, record, channels, requested, destination, Acq_PlanReadout);
}

std::optional<unsigned> Acq_PlaceReadoutKind16(const WindowPlan& window, DisplayRecord& record, unsigned channels,
                                               unsigned requested, ReadoutBuffer& destination) {
    return PlaceStoredReadout(window, record, channels, requested, destination, Acq_PlanReadoutKind16);
}

namespace {

// Whether each channel's record is placed by itself: the split windows have a timebase each, and the channels of an
// alternate acquisition were captured each at a time of its own. The other layouts capture the channels together, and
// their records share one placement.
bool IsPlacedAlone(const DisplayRecord& record) { return TakesTurns(record.layoutCode); }

// Reads a window's part of the stored records of `channels`, which share one placement. False when their segment is
// gone.
bool RereadWindows(unsigned channels, Window window, unsigned requested) {
    const int lead = std::countr_zero(channels);
    DisplayRecord& first = window.record(lead);
    const auto place = first.layoutCode == AcqLayout::Roll ? Acq_PlaceReadoutKind16 : Acq_PlaceReadout;
    const std::optional<unsigned> read = place(window.plan(lead), first, channels, requested, window.buffer());
    if (!read) return false;
    if (*read == 0) return true;
    std::array<std::span<Code>, MaxChannels> samples{};
    for (int channel : ChannelsIn(*read)) samples[channel] = TakeReadSamples(channel, window);
    // The main window's samples are filtered as the channel stages filter them; those of the zoom window, which its
    // stages do not filter, are not, nor are those of channels taken in turn. Samples that were not read again were
    // filtered when they were taken.
    if (!window.zoom && !TakesTurns(first.layoutCode)) Acq_ApplyDisplayFilters(*read, samples);
    return true;
}

// Fits a window's samples, as they were read, to the settings in force. A record spread wider than the interpolator
// can take is only placed.
void Replan(int channel, Window window) {
    DisplayRecord& record = window.record(channel);
    Acq_PlanRecordExpansion(window.plan(channel), record);
    Acq_PlanDisplayWindow(window.plan(channel), record);
    const bool sparse = record.wholeRatio == 0;
    if (sparse && record.expansion > MaxFirstExpansion) return;
    Acq_RescaleRecordPoints(record, window.work(channel));
    if (sparse) Acq_InterpolateSparseRecord(record);
}

WindowTraces RedrawnTraces(unsigned channels, Window window) {
    const DisplayRecord& lead = window.record(std::countr_zero(channels));
    if (lead.wholeRatio == 0) return Acq_PointTraces(channels, window.zoom);
    WindowTraces traces{.count = AcqRecordPoints, .geometry = lead.window};
    for (int channel : ChannelsIn(channels)) traces.add(channel, window.work(channel));
    return traces;
}

bool OverlaysSegments() {
    return AcqSegState.viewFlag && AcqSegState.flags.test(SegmentFlag::DisplayAll) && AcqSegState.stream &&
           !IsAcquiring() && AcqWindowState() == DisplayMode::Normal;
}

void ShowAllSegments(const WindowTraces& current) {
    AcqWindowRecord* window = Acq_GetWindowRecord(WaveWindow::Full);
    Acq_BeginWindowUpdate(WaveWindow::Full);
    window->channelMask = static_cast<std::uint8_t>(current.channels);
    window->source = TraceSource::Ch1;
    window->control = WaveWindowControl::CallersSamples | WaveWindowControl::ThroughReadout;
    Hw_ProgramSegmentWindow(*window, *AcqSegState.stream, &current.geometry, current.samples, &current.geometry,
                            current.count);
    Acq_EndWindowUpdate(WaveWindow::Full);
}

}  // namespace

std::optional<SegmentRecord> Acq_StoredSegmentAt(int column, int slot) {
    const StreamObject& stream = Hw_GetStreamObject(column);
    int segment = Hw_GetSlotStartSegment(column, slot);
    if (segment != NoSegment && AcqSegState.viewFlag && !IsAcquiring() && stream.kind == StreamKind::Normal) {
        segment = SegmentedState_CurrentSlot(AcqSegState, stream);
    }
    const SegmentRecord* stored = segment < 0 ? nullptr : Hw_LoadSegmentInfo(column, segment, slot);
    return stored && stored->step > 0 ? std::optional(*stored) : std::nullopt;
}

std::optional<SegmentRecord> Acq_StoredSegment(const DisplayRecord& record) {
    return Acq_StoredSegmentAt(record.column, ChannelOf(record.source));
}

AcquiredScaling::AcquiredScaling(unsigned channels) {
    for (int channel : ChannelsIn(channels & Acq_ChannelsWithData())) {
        const DisplayRecord& record = AcqDisplayRecords[channel];
        if (Hw_NeedsRecordedGain(channel)) {
            Hw_SetChannelDisplayGain(channel, record.scaleIndex, record.finePercent);
        }
        if (IsInvertedSinceAcquisition(channel)) Hw_SetChannelDisplayOffset(channel, record.position);
    }
}

bool Acq_TakeRereadRequests(const ReadoutBuffer& readout, unsigned& channels) {
    Flags<Reread>& requests = AcqRereadRequest;
    const bool zoomed = IsZoomed();
    const bool filters = !zoomed && requests.test(RereadOfChannels(Reread::Filter, AllChannelsMask));
    const bool averages = !zoomed && requests.test(RereadOfChannels(Reread::Average, AllChannelsMask));
    bool asked = false;
    if (&readout == &AcqZoomStream && requests.take(Reread::ZoomEntered)) asked = true;
    if (requests.take(Reread::Segment | Reread::Offsets)) asked = true;
    for (int channel = 0; filters && channel < MaxChannels; ++channel) {
        const bool wanted = requests.take(RereadOf(Reread::Filter, channel)).any();
        channels = wanted ? channels | ChannelBit(channel) : channels & ~ChannelBit(channel);
        asked |= wanted;
    }
    for (int channel = 0; averages && channel < MaxChannels; ++channel) {
        if (requests.take(RereadOf(Reread::Average, channel))) {
            channels |= ChannelBit(channel);
            return true;
        }
        channels &= ~ChannelBit(channel);
    }
    // Behind the averages, which are taken first.
    if (requests.take(Reread::RecordLength)) asked = true;
    if (zoomed) return true;
    // A stored record of another record length than the one applied is judged by its own decimation when it is placed.
    return asked || AcqMemoryLength > AcqRecordPoints;
}

void Acq_RereadChannelWindows() {
    const unsigned channels = RedisplayedChannels(AcqChannelRedisplay) & Acq_ChannelsWithData();
    if (!channels) return;
    // Search and decoding look again at a stopped record that they have not seen, and at a stored segment that is
    // shown while the capture runs.
    if (!IsAcquiring()) {
        if (Acq_CheckDigitalReread()) Acq_RereadDigitalSegment();
    } else if (Acq_SegmentViewed()) {
        Acq_CheckDigitalReread();
    }
    // While the channels run, what the records hold may not have been filtered yet.
    if (IsAcquiring()) AcqRereadRequest.raise(RereadOfChannels(Reread::Filter, channels & FilteredChannels()));
    unsigned mainChannels = channels;
    unsigned zoomChannels = channels;
    const bool mainReread = Acq_TakeRereadRequests(MainWindow.buffer(), mainChannels);
    const bool zoomReread = IsZoomed() && Acq_TakeRereadRequests(ZoomWindow.buffer(), zoomChannels);
    // The stored records are read out with the gain and ground level they were taken with.
    const AcquiredScaling scaling(channels);
    std::array<unsigned, MaxChannels> groups{channels};
    std::size_t groupCount = 1;
    if (IsPlacedAlone(AcqDisplayRecords[std::countr_zero(channels)])) {
        groupCount = 0;
        for (int channel : ChannelsIn(channels)) groups[groupCount++] = ChannelBit(channel);
    }
    for (const unsigned group : std::span(groups).first(groupCount)) {
        if (!RereadWindows(group, MainWindow, mainReread ? mainChannels : 0)) {
            AcqChannelRedisplay &= ~AllRedisplaysOf(group);
            continue;
        }
        if (IsZoomed()) RereadWindows(group, ZoomWindow, zoomReread ? zoomChannels : 0);
    }
}

bool Acq_RedisplayDue() {
    return (AcqChannelRedisplay & AllRedisplaysOf(AllChannelsMask)) != 0 && !CalRunning && AcqArmEnable;
}

int Acq_PostProcessRecords() {
    constexpr int Processed = 1;
    if (!AcqChannelRedisplay) return Processed;
    Math_PostUpdate(MathUpdate::Recompute);
    AcqChannelRedisplay &= AllRedisplaysOf(Acq_ChannelsWithData());
    Acq_RereadChannelWindows();
    const unsigned requests = AcqChannelRedisplay;
    const unsigned main = RedisplayedChannels(requests & ~RedisplayFor(Redisplay::Zoom));
    const unsigned zoom = IsZoomed() ? RedisplayedChannels(requests & RedisplayFor(Redisplay::Zoom)) : 0;
    for (int channel : ChannelsIn(main | zoom)) {
        if (!Acq_StoredSegment(AcqDisplayRecords[channel])) continue;
        if (HasChannel(main, channel)) Replan(channel, MainWindow);
        if (HasChannel(zoom, channel)) Replan(channel, ZoomWindow);
    }
    const unsigned redrawn = RedisplayedChannels(requests);
    AcqChannelRescale |= redrawn;
    AcqWorkBufferMask |= redrawn;
    AcqRecordReadyWord &= ~redrawn;
    AcqReplayFlag = true;
    RecordBarFlags.raise(RecordBar::PickBasis);
    Panel_PickRecordBarBasis();
    if (requests & RedisplayFor(Redisplay::Vertical)) Disp_UpdateTriggerStatus();
    return Processed;
}

void Acq_RefreshChannelDisplays() {
    if (Acq_DisplaySuspended()) return;
    if (IsAnalysisView()) return Acq_RefreshAppViewDisplays();
    const unsigned channels = RedisplayedChannels(std::exchange(AcqChannelRedisplay, 0));
    if (!channels) return;
    if (AcqWindowState() == DisplayMode::Split) {
        // Each split window has its own timebase, and so its own geometry.
        for (int channel : ChannelsIn(channels))
            Acq_ShowMainWindow(RedrawnTraces(ChannelBit(channel), MainWindow), Wipe::Yes);
        return;
    }
    const WindowTraces main = RedrawnTraces(channels, MainWindow);
    if (IsZoomed()) {
        Acq_ShowZoomWindows(main, RedrawnTraces(channels, ZoomWindow), Wipe::Yes);
    } else if (OverlaysSegments()) {
        ShowAllSegments(main);
    } else {
        Acq_ShowMainWindow(main, Wipe::Yes);
    }
}

void Acq_RefreshAppViewDisplays() {
    if (Acq_DisplaySuspended()) return;
    const unsigned channels = RedisplayedChannels(std::exchange(AcqChannelRedisplay, 0));
    // Without the waveform area the requests are only taken.
    if (!channels || !AcqViewShowsWaveform) return;
    Acq_ShowAppViewWindows(RedrawnTraces(channels, MainWindow), Wipe::Yes);
}
