// Reads the digital record out of the module with each analog readout, places it on the screen as the analog
// channels are placed, and hands it with the row layout to the display controller, which draws the traces.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <utility>

#include "platform/board/la_registers.h"
#include "platform/clock.h"
#include "platform/log.h"
#include "platform/threads.h"
#include "scope/acq/applied.h"
#include "scope/acq/channel_stages.h"
#include "scope/acq/display_record.h"
#include "scope/acq/engine_state.h"
#include "scope/acq/requests.h"
#include "scope/display/display_settings.h"
#include "scope/horizontal/run_state.h"
#include "scope/hw/display_images.h"
#include "scope/hw/presence.h"
#include "scope/hw/readout.h"
#include "scope/hw/windows.h"
#include "scope/la/la_analog_view.h"
#include "scope/la/la_layout.h"
#include "scope/la/la_record.h"
#include "scope/la/la_snapshot.h"
#include "scope/seams/la_hooks.h"
#include "scope/storage/setup/la_trigger_settings.h"

namespace {

namespace la = platform::la;
using namespace std::chrono_literals;

constexpr auto TableBusyLimit = 100ms;

// The records whose readout has been placed since they were last read.
bool MainPlaced = false, ZoomPlaced = false;
// The zoom record was read from a readout of its own, apart from the main record's; it then no longer shares the main
// record's samples.
bool ZoomReadApart = false;

// A thread waits for the next main record: the acquisition posts LaDataSem once it has read one.
std::atomic<bool> LaDataWanted{false};
platform::Semaphore LaDataSem;

// The way the fetch stages in force read the digital record.
DigitalLayout LaFetchLayout = DigitalLayout::Normal;

// A roll appends each fetch's newest samples; the digital trace shows the screenful that ends with them.
struct RollProgress {
    std::int64_t end = -1;  // ring address after the newest sample
    int placed = 0;         // samples of the fetch under way
    int valid = 0;          // samples of the screen that have been taken
};
RollProgress Roll;

DigitalRecord* RecordFor(const ReadoutBuffer& window) {
    if (&window == &AcqMainStream) return &LaMainRecord;
    if (&window == &AcqZoomStream) return &LaZoomRecord;
    if (&window == &AcqOverviewStream) return &LaAuxRecord;
    return nullptr;
}

// A register of the digital-display block, through the range check.
void WriteBlock(platform::Register<std::uint32_t> reg, std::uint32_t value) {
    La_WriteReg(DispCtrlRegs.base + reg.offset, value);
}

void WriteWindow(const la::DigitalWindowRegisters& regs, const WindowGeometry& window) {
    WriteBlock(regs.firstSample, static_cast<std::uint32_t>(window.firstSample));
    WriteBlock(regs.lastSample, static_cast<std::uint32_t>(window.lastSample));
    WriteBlock(regs.stepWhole, static_cast<std::uint32_t>(window.stepWhole));
    WriteBlock(regs.stepSixteenths, static_cast<std::uint32_t>(window.stepSixteenths));
    WriteBlock(regs.firstColumn, static_cast<std::uint32_t>(window.firstPixel));
    WriteBlock(regs.lastColumn, static_cast<std::uint32_t>(window.lastPixel));
}

// False, with a line in the log, when the controller stays busy.
bool WaitForTable() {
    return platform::WaitFor("the digital table", TableBusyLimit, [] { return DispCtrlRegs.read(la::TableBusy) == 0; });
}

void La_LoadTable(la::TableCode code, std::span<const std::uint16_t> samples) {
    if (!WaitForTable()) return;
    const auto value = static_cast<std::uint32_t>(code);
    DispCtrlRegs.write(la::TableLoad, value);
    DispCtrlRegs.write(la::TableLoad, value | la::TableLoadStart);
    for (std::size_t i = 0; i + 1 < samples.size(); i += 2)
        DispCtrlRegs.write(la::TableData, samples[i] | std::uint32_t{samples[i + 1]} << 16);
    DispCtrlRegs.write(la::TableLoad, value);
    WaitForTable();
}

// The record's samples on the screen, where the analog channels' samples of the same readout go: by the plan of its
// window (main or zoom), in samples of the readout, or, while the channels are interpolated, the samples that their
// display points stand for.
void La_ComputeDisplayMapping(DigitalRecord& record) {
    const HorizontalRecord& plan = &record == &LaZoomRecord ? AcqZoomHorizontal : AcqSourceHorizontal[0];
    WindowGeometry window = PlannedGeometry(plan);
    if (plan.intRatio < 1 && plan.ratio > 0) {
        const float shown = plan.ratio * WindowPoints;
        window.firstSample = static_cast<std::int32_t>((static_cast<float>(record.length) - shown) / 2);
        window.lastSample = window.firstSample + std::max(static_cast<std::int32_t>(shown + 0.5f), 1) - 1;
    }
    record.window = window;
}

// The description of a record just read: the bit assignment it was read with, its sequence (which wraps to 1, so
// that 0 stays "none yet") and its place on the screen.
void La_UpdateAcqInfo(DigitalRecord& record) {
    std::ranges::transform(La_BitAssignment(), record.bitChannels.begin(),
                           [](std::uint32_t channel) { return static_cast<std::uint8_t>(channel); });
    record.taken = La_CurrentTakenSettings();
    record.sequence = record.sequence + 1 == 0 ? 1 : record.sequence + 1;
    La_ComputeDisplayMapping(record);
    if (&record == &LaMainRecord && LaDataWanted.exchange(false)) LaDataSem.post();
}

// Which rows the row operations program: those of the normal view, or, in the zoom screen, of its upper area (the
// whole record) or of its lower one (the zoomed part).
enum class DisplayArea : std::uint8_t { Normal = 0, Zoom = 1, Overview = 2 };
DisplayArea CurrentArea = DisplayArea::Normal;

void La_ProgramRowHeight() {
    const auto mode = static_cast<std::size_t>(LaSettingsBlock.rowMode);
    switch (CurrentArea) {
    case DisplayArea::Normal:
        WriteBlock(la::ZoomAreas, 0);
        WriteBlock(la::MainRowHeight, RowHeights[mode]);
        break;
    case DisplayArea::Overview:
        WriteBlock(la::ZoomAreas, 1);
        WriteBlock(la::MainRowHeight, OverviewRowHeights[mode]);
        break;
    case DisplayArea::Zoom:
        WriteBlock(la::ZoomAreas, 1);
        WriteBlock(la::ZoomRowHeight, ZoomRowHeights[mode]);
        break;
    }
}

// Each sample bit's trace in the row of the channel on it; a switched-off channel's is hidden.
void La_ProgramRowPositions() {
    const int mode = static_cast<int>(LaSettingsBlock.rowMode);
    WriteBlock(la::ZoomAreas, CurrentArea == DisplayArea::Normal ? 0 : 1);
    // In the upper area of twenty rows, the traces after the one in the top row sit a row lower, clear of it.
    bool belowTop = false;
    const auto assignment = La_BitAssignment();
    for (int bit = 0; bit < MaxDigitalChannels; ++bit) {
        const int channel = static_cast<int>(assignment[bit]);
        if (channel >= MaxDigitalChannels) continue;
        const int v = LaSettingsBlock.channels[channel].position;
        belowTop = belowTop || (mode == 0 && v == ZoomRowPositions[0].first);
        int row = NormalRow(v);
        if (CurrentArea == DisplayArea::Overview) row = OverviewRow(v) + (belowTop ? 1 : 0);
        if (CurrentArea == DisplayArea::Zoom) row = ZoomRow(v, mode);
        const std::uint32_t value = La_IsChannelShown(channel) ? static_cast<std::uint32_t>(row) : la::HiddenRow;
        WriteBlock(CurrentArea == DisplayArea::Zoom ? la::ZoomRowPosition(bit) : la::MainRowPosition(bit), value);
    }
}

// The selected channel or group stands out only while the digital traces are the selected source; a group without a
// row leaves the mask as it was.
void La_ProgramHighlightMask() {
    if (DisplaySettings.selectedTrace != TraceSource::Digital) return WriteBlock(la::HighlightMask, 0);
    if (const std::optional<std::uint32_t> mask = La_HighlightMask()) WriteBlock(la::HighlightMask, *mask);
}

// The digital layer while any channel is on, and the bits of the channels that are.
void La_ApplyChannelEnables() {
    Hw_SetLayerEnableBit(platform::display::DigitalLayerBit, La_AnyDigitalChannelOn());
    std::uint32_t enabled = 0;
    const auto assignment = La_BitAssignment();
    for (int bit = 0; bit < MaxDigitalChannels; ++bit) {
        const int channel = static_cast<int>(assignment[bit]);
        if (channel < MaxDigitalChannels && La_IsChannelShown(channel)) enabled |= 1u << bit;
    }
    WriteBlock(la::EnableMask, enabled);
}

void La_SelectDisplayArea(DisplayArea area) {
    CurrentArea = area;
    La_ProgramRowHeight();
    La_ProgramRowPositions();
    La_ProgramHighlightMask();
}

// The areas of the screen as it is laid out, each selected in turn: the zoom screen's upper one first, and the lower
// one left selected. The normal view's rows are programmed only when asked: an upload leaves them as they are.
template <class Each>
void ForEachArea(bool programNormal, Each&& each) {
    if (!IsZoomed()) {
        if (programNormal) La_SelectDisplayArea(DisplayArea::Normal);
        each(DisplayArea::Normal);
        return;
    }
    for (const DisplayArea area : {DisplayArea::Overview, DisplayArea::Zoom}) {
        La_SelectDisplayArea(area);
        each(area);
    }
}

void Upload(const DigitalRecord& record, bool zoom) {
    if (record.length <= 0) return;
    WriteWindow(zoom ? la::ZoomDigitalWindow : la::MainDigitalWindow, record.window);
    La_LoadTable(zoom ? la::TableCode::Zoom : la::TableCode::Main, std::span(record.samples).first(record.length));
}

void La_UploadZoomData() { Upload(LaZoomRecord, true); }

// After each record: the main table into the normal view or the upper area, the zoom table into the lower one.
void La_UploadDisplayData() {
    if (!HwPresence.laModule || !La_AnyDigitalChannelOn()) return;
    const std::scoped_lock lock(LaRecordLock);
    // The selected source may have changed since the rows were programmed.
    if (!IsZoomed()) La_ProgramHighlightMask();
    ForEachArea(false, [](DisplayArea area) {
        if (area == DisplayArea::Zoom) return La_UploadZoomData();
        Upload(LaMainRecord, false);
    });
}

}  // namespace

bool La_RestartAndWaitForRecord(platform::Duration limit) {
    // A record that came for a waiter who had given up is no answer to this one.
    while (LaDataSem.waitFor(platform::Duration{})) {
    }
    LaDataWanted = true;
    Acq_RestartAndWait();
    const bool came = LaDataSem.waitFor(limit);
    LaDataWanted = false;
    if (!came) platform::Trace("gave up waiting for a digital record");
    return came;
}

bool La_RegInRange(platform::PhysicalAddress address) {
    return address >= DispCtrlRegs.base + la::DisplayBlockFirst && address <= DispCtrlRegs.base + la::DisplayBlockLast;
}

bool La_WriteReg(platform::PhysicalAddress address, std::uint32_t value) {
    if (!La_RegInRange(address)) return false;
    DispCtrlRegs.write(platform::Register<std::uint32_t>{static_cast<std::uint32_t>(address - DispCtrlRegs.base)},
                       value);
    return true;
}

std::uint16_t La_ReadReg(platform::PhysicalAddress address) {
    if (!La_RegInRange(address)) return 0;
    return static_cast<std::uint16_t>(
        DispCtrlRegs.read(platform::Register<std::uint32_t>{static_cast<std::uint32_t>(address - DispCtrlRegs.base)}));
}

int La_ParallelBitOfChannel(int channel) {
    const auto bits = La_BitAssignment();
    const auto found = std::ranges::find(bits, static_cast<std::uint32_t>(channel));
    return found == bits.end() ? -1 : static_cast<int>(found - bits.begin());
}

static int BitInAssignment(const std::array<std::uint8_t, MaxDigitalChannels>& bits, int channel) {
    const auto found = std::ranges::find(bits, static_cast<std::uint8_t>(channel));
    return found == bits.end() ? -1 : static_cast<int>(found - bits.begin());
}

int La_ParallelBitOfChannelAcq(int channel) { return BitInAssignment(LaMainRecord.bitChannels, channel); }

int La_RecordBitOfChannel(int channel, const DigitalRecord& record) {
    return Hor_IsRunning() ? La_ParallelBitOfChannel(channel) : BitInAssignment(record.bitChannels, channel);
}

int La_BitOfChannel(int channel) {
    const int bit = La_ParallelBitOfChannel(channel);
    return bit < 0 ? channel : bit;
}

std::vector<std::uint8_t> La_ChannelLevels(const DigitalRecord& record, int channel) {
    const int bit = La_BitOfChannel(channel);
    std::vector<std::uint8_t> levels(static_cast<std::size_t>(std::max(record.length, 0)));
    for (std::size_t i = 0; i < levels.size(); ++i) levels[i] = record.samples[i] >> bit & 1;
    return levels;
}

void La_PlaceReadout(const SegmentRecord& record, const ReadoutBuffer& window) {
    DigitalRecord* target = RecordFor(window);
    if (!target) return;
    const std::scoped_lock lock(LaRecordLock);
    target->address = std::int64_t{record.base} * fpga::BlockSize + record.readoutStart;
    target->step = std::max(Hw_ReadoutStep(), 1);
    const std::int64_t ring = std::int64_t{AcqCtrlImages.appliedBlocks} * fpga::BlockSize;
    target->placed = {.base = std::int64_t{record.base} * fpga::BlockSize,
                      .ring = ring,
                      .offset = ring > 0 ? (record.readoutStart % ring + ring) % ring : record.readoutStart,
                      .step = target->step};
    target->placedLength = record.length;
    const std::int64_t behind = ring > 0 ? ((record.triggerAddress - record.readoutStart) % ring + ring) % ring : 0;
    target->triggerSample = static_cast<int>(behind / target->step);
    // The whole record is read at once by La_ReadAuxDigitalRecord; the fetch reads the windows'.
    if (target == &LaAuxRecord) return;
    (target == &LaMainRecord ? MainPlaced : ZoomPlaced) = true;
    if (target == &LaMainRecord) Roll.placed = record.length;
}

// Two samples a read, in bursts that the module takes; of an odd count the last read's second sample is dropped.
static void ReadBursts(std::int64_t address, int step, std::span<std::uint16_t> out) {
    const std::scoped_lock port(LaPortLock);
    for (std::size_t done = 0; done < out.size();) {
        const auto left = static_cast<int>(out.size() - done);
        const int words = std::min((left + 1) / la::SamplesPerRead, la::MostWordsPerBurst);
        PeriphRegs.write(la::ReadStart, static_cast<std::uint32_t>(address));
        PeriphRegs.write(la::ReadStep, static_cast<std::uint32_t>(step));
        PeriphRegs.write(la::ReadEnable, 1);
        for (int word = 0; word < words; ++word) {
            const std::uint32_t pair = PeriphRegs.read(la::DataPort);
            out[done++] = static_cast<std::uint16_t>(pair);
            if (done < out.size()) out[done++] = static_cast<std::uint16_t>(pair >> 16);
        }
        PeriphRegs.write(la::ReadEnable, 0);
        address += std::int64_t{words} * la::SamplesPerRead * step;
    }
}

static void ReadRecord(DigitalRecord& record, int length) {
    if (record.samples.empty()) record.samples.resize(DigitalSampleCapacity);
    const int count = std::clamp((length + 1) / 2 * 2, 0, DigitalSampleCapacity);
    ReadBursts(record.address, record.step, std::span(record.samples).first(static_cast<std::size_t>(count)));
    record.length = count;
    record.acquired = count;
    record.roll = false;
    La_UpdateAcqInfo(record);
}

// A block that runs past the end of the ring is read in two parts, the second from the ring's start.
void La_ReadDataBlock(ModuleReadout& from, std::span<std::uint16_t> out) {
    if (!HwPresence.laModule) {
        std::ranges::fill(out, 0);
        return;
    }
    const std::scoped_lock lock(LaRecordLock);
    const std::int64_t step = std::max(from.step, 1);
    while (!out.empty()) {
        std::size_t part = out.size();
        if (from.ring > 0) {
            from.offset = (from.offset % from.ring + from.ring) % from.ring;
            part = std::min<std::size_t>(part, static_cast<std::size_t>((from.ring - from.offset + step - 1) / step));
        }
        ReadBursts(from.base + from.offset, static_cast<int>(step), out.first(part));
        from.offset += static_cast<std::int64_t>(part) * step;
        if (from.ring > 0) from.offset %= from.ring;
        out = out.subspan(part);
    }
}

std::optional<ModuleReadout> La_PlacedReadout(int* length) {
    const std::scoped_lock lock(LaRecordLock);
    if (LaMainRecord.placed.ring <= 0) return std::nullopt;
    if (length) *length = LaMainRecord.placedLength;
    return LaMainRecord.placed;
}

void La_ReadDigitalData(const ReadoutBuffer& window, int length) {
    DigitalRecord* record = RecordFor(window);
    if (!record || !HwPresence.laModule) return;
    const std::scoped_lock lock(LaRecordLock);
    ReadRecord(*record, length);
}

void La_ReadAuxDigitalRecord() {
    if (!HwPresence.laModule) return;
    const std::scoped_lock lock(LaRecordLock);
    DigitalRecord& record = LaAuxRecord;
    if (record.samples.empty()) record.samples.resize(AuxDigitalWords);
    // No further than the overview readout reaches: past it the ring holds samples of another time.
    const int count = std::clamp(record.placedLength, 0, AuxDigitalWords);
    ReadBursts(record.address, record.step, std::span(record.samples).first(static_cast<std::size_t>(count)));
    record.length = record.acquired = count;
    record.roll = false;
    La_UpdateAcqInfo(record);
}

// Takes the fetch's new samples into the roll: the screenful now ends after them, and holds that many more.
static void La_AppendRollSamples(const DigitalRecord& record, int length, std::int64_t ring) {
    // A roll that starts again does not continue where the last fetch ended.
    if (record.address != Roll.end) Roll.valid = 0;
    Roll.valid = std::min(Roll.valid + Roll.placed, length);
    Roll.end = (record.address + std::int64_t{Roll.placed} * record.step) % ring;
}

// The screenful of a roll that ends with the fetch's newest samples, with the part not yet taken left blank as the
// analog channels leave it.
static void La_FinishRoll() {
    DigitalRecord& record = LaMainRecord;
    const int length = AcqRecordPoints;
    const std::int64_t ring = std::int64_t{AcqCtrlImages.appliedBlocks} * fpga::BlockSize;
    if (ring <= 0 || length <= 0) return;
    La_AppendRollSamples(record, length, ring);
    const std::int64_t placedAddress = record.address;
    record.address = ((Roll.end - std::int64_t{length} * record.step) % ring + ring) % ring;
    ReadRecord(record, length);
    record.address = placedAddress;

    const HorizontalRecord& plan = AcqSourceHorizontal[0];
    const int perPoint = std::max<int>(1, plan.intRatio);
    record.acquired = std::min(Roll.valid, record.length);
    record.roll = true;
    const int points = std::min(Roll.valid / perPoint, WindowPoints);
    WindowGeometry window = PlannedGeometry(plan);
    window.firstSample = std::min(length - points * perPoint, window.lastSample);
    window.firstPixel = std::min((WindowPoints - points) * WindowPixels / WindowPoints, window.lastPixel);
    record.window = window;
}

// A zoom window that shares the main readout shows its samples, through a window of its own.
static void La_CopyMainToZoom() {
    DigitalRecord& zoom = LaZoomRecord;
    const DigitalRecord& main = LaMainRecord;
    if (zoom.samples.size() < main.samples.size()) zoom.samples.resize(main.samples.size());
    std::copy_n(main.samples.begin(), main.length, zoom.samples.begin());
    zoom.length = main.length;
    zoom.acquired = main.acquired;
    zoom.roll = main.roll;
    zoom.address = main.address;
    zoom.step = main.step;
    zoom.triggerSample = main.triggerSample;
    zoom.bitChannels = main.bitChannels;
    zoom.taken = main.taken;
    zoom.sequence = zoom.sequence + 1 == 0 ? 1 : zoom.sequence + 1;
    La_ComputeDisplayMapping(zoom);
}

static bool DigitalRecordWanted() { return HwPresence.laModule && (La_AnyDigitalChannelOn() || La_AnyAnalogViewOn()); }

// After each fetch: the main record, and the zoom record, which shares the main readout unless it was placed apart.
// False when no readout was placed since the last call.
static bool ReadPlacedRecords() {
    if (!DigitalRecordWanted()) return false;
    const std::scoped_lock lock(LaRecordLock);
    const bool mainPlaced = std::exchange(MainPlaced, false);
    if (LaFetchLayout == DigitalLayout::Roll) {
        if (mainPlaced) La_FinishRoll();
        return mainPlaced;
    }
    if (mainPlaced) ReadRecord(LaMainRecord, AcqRecordPoints);
    if (LaFetchLayout != DigitalLayout::Zoom) return mainPlaced;
    if (std::exchange(ZoomPlaced, false)) {
        ReadRecord(LaZoomRecord, AcqRecordPoints);
        ZoomReadApart = true;
        return true;
    }
    // A main record read without a zoom readout of its own: the zoom window shares its samples.
    if (mainPlaced) ZoomReadApart = false;
    const bool zoomStale =
        !ZoomReadApart && (LaZoomRecord.sequence == 0 || LaZoomRecord.address != LaMainRecord.address ||
                           LaZoomRecord.length != LaMainRecord.length);
    if (mainPlaced || zoomStale) La_CopyMainToZoom();
    return mainPlaced || zoomStale;
}

void La_InstallStageSteps(DigitalLayout layout) {
    const std::scoped_lock lock(LaRecordLock);
    LaFetchLayout = layout;
}

// The fetch stage reads the digital records with the analog ones and loads them at once, before the analog traces are
// drawn, so that both show the same samples.
bool La_FetchRecord() {
    if (!DigitalRecordWanted()) return false;
    if (ReadPlacedRecords()) La_UploadDisplayData();
    return true;
}

void La_AcqStep() {
    if (ReadPlacedRecords()) La_UploadDisplayData();
    La_ComputeAnalogViews();
}

// The window of a stored record: that of the first analog channel whose samples are shown as they are, which the
// same readout gave; else the window of the plan in force.
template <class Records>
void StoredWindow(DigitalRecord& record, const Records& analog) {
    if (record.length <= 0) return;
    for (const DisplayRecord& shown : analog) {
        if (shown.hasData() && shown.wholeRatio != 0) {
            record.window = shown.window;
            return;
        }
    }
    La_ComputeDisplayMapping(record);
}

// A stopped record that the screen maps anew: the samples of a readout placed since are read, and the records
// already read take the windows of the plans in force, as the analog channels' stored samples do.
void La_RedrawStoredRecord() {
    ReadPlacedRecords();
    {
        const std::scoped_lock lock(LaRecordLock);
        if (LaFetchLayout != DigitalLayout::Roll) StoredWindow(LaMainRecord, AcqDisplayRecords);
        if (LaFetchLayout == DigitalLayout::Zoom) StoredWindow(LaZoomRecord, AcqZoomDisplayRecords);
    }
    La_UploadDisplayData();
    La_ComputeAnalogViews();
}

void La_ResetCapture() {
    const std::scoped_lock lock(LaRecordLock);
    Roll = {};
    // The record of the mode before, or of the roll before the change, is no part of the roll that starts now.
    if (AcqMainTimebase.roll) {
        LaMainRecord.roll = true;
        LaMainRecord.acquired = 0;
    }
}

bool La_CaptureHeld() {
    const std::scoped_lock lock(LaRecordLock);
    return LaMainRecord.sequence != 0;
}

const DisplayRecord* La_HeldRecord() {
    if (!HwPresence.laModule) return nullptr;
    for (const DisplayRecord& record : AcqDisplayRecords)
        if (record.hasData()) return &record;
    return nullptr;
}

// Until the first record the tables hold the first samples of the buffers, over no more than the first column.
void La_LoadDisplayTable() {
    if (!HwPresence.laModule) return;
    constexpr WindowGeometry Empty{.firstSample = 0,
                                   .lastSample = WindowPoints - 1,
                                   .stepWhole = 1,
                                   .stepSixteenths = 0,
                                   .firstPixel = 0,
                                   .lastPixel = 0};
    const std::scoped_lock lock(LaRecordLock);
    for (DigitalRecord* record : {&LaMainRecord, &LaZoomRecord}) {
        if (record->samples.size() < static_cast<std::size_t>(WindowPoints)) record->samples.resize(WindowPoints);
    }
    const auto first = [](const DigitalRecord& record) {
        return std::span<const std::uint16_t>(record.samples).first(WindowPoints);
    };
    WriteWindow(la::MainDigitalWindow, Empty);
    La_LoadTable(la::TableCode::Main, first(LaMainRecord));
    if (!IsZoomed()) return;
    WriteWindow(la::ZoomDigitalWindow, Empty);
    La_LoadTable(la::TableCode::Zoom, first(LaZoomRecord));
}

void La_RefreshZoomView() { La_ApplyDigitalDisplay(); }

void La_RefreshDigitalDisplay() {
    La_ApplyDigitalDisplay();
    La_ComputeAnalogViews();
}

// ---- The rows, the enables and the layer

void La_ApplyDigitalDisplay() {
    if (!HwPresence.laModule) return;
    La_ApplyRowPositions();
    La_ApplyChannelEnables();
    ForEachArea(true, [](DisplayArea) {});
    La_UploadDisplayData();
}
