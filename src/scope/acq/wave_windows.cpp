/*
 * Puts traces into the board's waveform windows and hands the drawing over to the board for a free
 * run. Acq_PointTraces gathers the channels' points, the Acq_Show functions choose the windows,
 * and Program sends each one through its window record. Acq_StartFreeRun places the windows,
 * starts the board and parks the finishing stage, which Acq_EndFreeRun puts back. AcqFreeRunning
 * links the two halves: while it is set, showing a window reports no samples written.
 */
#include "scope/acq/wave_windows.h"

#include <utility>

#include "base/casts.h"
#include "scope/acq/channel_stages.h"
#include "scope/acq/engine_state.h"
#include "scope/acq/fetch.h"
#include "scope/acq/sample_ops.h"
#include "scope/acq/status.h"
#include "scope/calibration/calibration.h"
#include "scope/hw/ratio.h"
#include "scope/hw/readout.h"

// Acq_PointTraces overwrites this area by zoom flag and channel, so the main and the zoom points
// of a channel can stand side by side.
InterpPointsArea AcqInterpPoints;

namespace {

// 750 columns show the 1000 points of a window.
constexpr double ColumnsPerPoint = 0.75;

// The zoom window reads through the zoom readout, the others through the main one.
AcqWindowRecord StartRecord(WaveWindow window) {
    return {.window = window, .stream = window == WaveWindow::Zoom ? &AcqZoomStream : &AcqMainStream};
}

// Made before start-up too, so that a window is never without its readout.
std::array<AcqWindowRecord, WaveWindowCount> AcqWindowRecords{
    StartRecord(WaveWindow::Full), StartRecord(WaveWindow::Overview), StartRecord(WaveWindow::Zoom),
    StartRecord(WaveWindow::Xy)};

// The stage whose slot the free run has taken, for when the records come back to the stages.
FinishStage AcqReplacedFinishStage = Acq_FinishDisplay;

// True when samples went into the devices' buffers.
bool Program(WaveWindow window, const WindowTraces& traces, Wipe wipe, TraceSource source) {
    AcqWindowRecord* record = Acq_GetWindowRecord(window);
    if (!record) return false;
    // The control flags are cleared before and after the update, so a wipe asked for here cannot
    // carry over into the next one.
    Acq_BeginWindowUpdate(window);
    record->channelMask = static_cast<std::uint8_t>(traces.channels);
    record->source = source;
    record->control.set(WaveWindowControl::WipeDuring, wipe == Wipe::Yes);
    Hw_ProgramWaveWindow(*record, traces.samples, &traces.geometry, traces.count);
    Acq_EndWindowUpdate(window);
    // The channel devices are opened last and only when samples are to go out: a free run or an
    // empty trace ends the test before that call.
    return Acq_TransfersSamples() && traces.count > 0 && Hw_OpenChannelDevices(traces.channels) != 0;
}

}  // namespace

// Centres the window on the middle of the acquisition memory and returns the sixteenths of its
// step. Without a plan it uses the first channel's horizontal record. With a memory of 10,000
// samples and half at 1000, the window runs from 4000 to 5999, both ends included.
std::uint32_t Acq_CentredWindowGeometry(WindowGeometry& geometry, const HorizontalRecord* plan, int factor) {
    const HorizontalRecord& record = plan ? *plan : AcqSourceHorizontal[0];
    geometry = PlannedGeometry(record);
    // Counted as the board counts them, unsigned.
    const float samplesPerPoint = record.ratio * static_cast<float>(factor);
    const auto half = static_cast<std::uint32_t>(samplesPerPoint * HalfWindowPoints);
    const std::uint32_t middle = static_cast<std::uint32_t>(AcqMemoryLength) / 2;
    // When half exceeds middle, the difference wraps and the cast turns it into a negative first
    // sample: 5000 less 6000 becomes -1000.
    geometry.firstSample = static_cast<std::int32_t>(middle - half);
    geometry.lastSample = static_cast<std::int32_t>(middle + half - 1);
    const Q4 step = Hw_RatioToQ4(samplesPerPoint);
    geometry.stepWhole = static_cast<std::int32_t>(step.whole);
    geometry.stepSixteenths = static_cast<std::int32_t>(step.sixteenths);
    return step.sixteenths;
}

// Only the pixel range changes. The sample range and the step stay those of the main window, and
// the caller's geometry is untouched because it comes by value.
WindowGeometry Acq_CopyWindowGeometryNarrow(WindowGeometry geometry) {
    geometry.firstPixel = 0;
    geometry.lastPixel = platform::display::XyLastColumn;
    return geometry;
}

// XY has the second register set show the main window's own samples in fewer columns, so the zoom
// offset image goes to 0.
void Acq_ProgramXyRegisters(const WindowGeometry& main) {
    Hw_WriteWindowRegsB(Acq_CopyWindowGeometryNarrow(main), ChannelRegisterSet);
    AcqCtrlImages.zoomOffset = 0;
    Fpga_ClearWord70();
}

WindowGeometry Acq_FitWindowToDisplayWidth(WindowGeometry geometry) {
    const int columns = geometry.lastPixel - geometry.firstPixel + 1;
    if (columns == platform::display::WaveColumns) return geometry;
    const double samplesPerPoint =
        Hw_FromQ4(static_cast<std::uint32_t>(geometry.stepWhole), static_cast<std::uint32_t>(geometry.stepSixteenths));
    // Counted as the board counts them, unsigned: a negative offset wraps.
    const auto first = static_cast<std::uint32_t>(AcqPositionOffsetImage());
    // A window of 600 columns stands for 600 / 0.75 = 800 points. At 2 samples per point that is
    // 1600 samples, so from first sample 100 the last is 1699.
    const double last = first + columns * samplesPerPoint / ColumnsPerPoint - 1;
    geometry.firstSample = static_cast<std::int32_t>(first);
    // A wrapped first can push last beyond 32 bits, and converting such a double straight to
    // uint32_t is undefined. Through int64_t it wraps instead: an offset of -100 with 1600 samples
    // ends at 1499.
    geometry.lastSample = static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::int64_t>(last)));
    return geometry;
}

void Acq_CreateWindowRecords() {
    for (std::size_t n = 0; n < AcqWindowRecords.size(); ++n) AcqWindowRecords[n] = StartRecord(WaveWindow(n));
}

// The window's number is its index, so the table must keep the order of the enumeration. A number
// beyond the table gives null, which the callers here test for.
AcqWindowRecord* Acq_GetWindowRecord(WaveWindow window) {
    const auto n = static_cast<std::size_t>(window);
    return n < AcqWindowRecords.size() ? &AcqWindowRecords[n] : nullptr;
}

void Acq_BeginWindowUpdate(WaveWindow window) {
    if (AcqWindowRecord* record = Acq_GetWindowRecord(window)) record->control = {};
}

void Acq_EndWindowUpdate(WaveWindow window) { Acq_BeginWindowUpdate(window); }

// Its address also marks the finishing slot as taken, which the two functions below test.
StageWord Acq_MakeWord64(StageWord word) { return word; }

void Acq_ReplaceFinishStage() {
    // Without this test a second call would save Acq_MakeWord64 as the replaced stage, and the
    // real one could not be restored.
    if (AcqFinishStage != Acq_MakeWord64) AcqReplacedFinishStage = std::exchange(AcqFinishStage, Acq_MakeWord64);
}

void Acq_EndFreeRun() {
    AcqFreeRunning = false;
    // If the pipeline has been selected again in the meantime, the slot already holds a newer
    // stage, which must not be overwritten by the saved one.
    if (AcqFinishStage == Acq_MakeWord64) AcqFinishStage = AcqReplacedFinishStage;
}

bool Acq_TransfersSamples() { return !AcqFreeRunning; }

// A running temperature calibration overrides the suspension, so its traces still reach the
// screen.
bool Acq_DisplaySuspended() { return AcqDisplaySuspended && !TempCalRunning; }

bool Acq_ShowMainWindow(const WindowTraces& traces, Wipe wipe, TraceSource source) {
    if (Acq_DisplaySuspended() || !traces.channels) return false;
    if (IsAnalysisView()) return Acq_ShowAppViewWindows(traces, wipe, source);
    return Program(AcqWindowState() == DisplayMode::Xy ? WaveWindow::Xy : WaveWindow::Full, traces, wipe, source);
}

// The waveform goes into the overview window, and the zoom window below gets the placeholder
// geometry with a single point. The test for suspended display is left to Acq_ShowZoomWindows.
bool Acq_ShowAppViewWindows(const WindowTraces& traces, Wipe wipe, TraceSource source) {
    if (!AcqViewShowsWaveform) return false;
    WindowTraces nothing = traces;
    nothing.count = 1;
    nothing.geometry = PlaceholderGeometry;
    return Acq_ShowZoomWindows(traces, nothing, wipe, source);
}

bool Acq_ShowZoomWindows(const WindowTraces& main, const WindowTraces& zoom, Wipe wipe, TraceSource source) {
    if (Acq_DisplaySuspended() || !main.channels) return false;
    // Both are drawn with the second.
    const bool wroteMain = Program(WaveWindow::Overview, main, Wipe::No, source);
    // The zoom window stands first in the condition because || would skip its Program call
    // whenever the overview had already written samples.
    return Program(WaveWindow::Zoom, zoom, wipe, source) || wroteMain;
}

WindowTraces Acq_PointTraces(unsigned channels, bool zoom) {
    WindowTraces traces{.count = WindowPoints};
    for (int channel : ChannelsIn(channels)) {
        const DisplayRecord& record = (zoom ? AcqZoomDisplayRecords : AcqDisplayRecords)[channel];
        auto& points = AcqInterpPoints.channels[zoom][channel];
        Acq_ClampDisplayPoints(record.points, points);
        // The first channel's wave style decides for all of them; for dots, only the points that
        // fall on the record's own sample grid are kept.
        if (AcqChannelAcqSettings[0].waveStyle == WaveStyle::Dots) {
            Acq_KeepSamplePoints(points, record.shownGrid.phase, record.shownGrid.num, record.shownGrid.den);
        }
        if (!traces.channels) traces.geometry = record.window;  // the first channel's places them all
        traces.add(channel, points);
    }
    return traces;
}

namespace {

// The board shows a decimated readout about the middle of the memory, where the windows are placed again.
void PlaceDecimatedReadout() {
    WindowGeometry main;
    // Each window has its own decimation: the main one takes the readout's factor, the zoom window
    // the factor last applied to it. With neither zoom nor XY, the second register set gets the
    // placeholder.
    Acq_CentredWindowGeometry(main, &AcqSourceHorizontal[0], AcqReadoutDecimation.factor);
    WindowGeometry lower = PlaceholderGeometry;
    if (IsZoomed()) {
        Acq_CentredWindowGeometry(lower, &AcqZoomHorizontal, AcqCtrlImages.appliedZoomDecimation.factor);
        lower = Acq_FitWindowToDisplayWidth(lower);
    } else if (AcqWindowState() == DisplayMode::Xy) {
        lower = Acq_CopyWindowGeometryNarrow(main);
    }
    Hw_WriteWindowRegsA(main, ChannelRegisterSet);
    Hw_WriteWindowRegsB(lower, ChannelRegisterSet);
}

}  // namespace

// Windows and zoom offset are written before the board gets its command, so that it starts drawing
// with the new placement. Only then does AcqFreeRunning change what the other stages and the
// thread do.
StageWord Acq_StartFreeRun() {
    // A readout of the whole memory lies in it as the records did, so the windows keep the geometry that the first
    // record gave them.
    if (IsAnalysisView() && !AcqViewShowsWaveform) {
        Hw_WriteWindowRegsA(PlaceholderGeometry, ChannelRegisterSet);
        Hw_WriteWindowRegsB(PlaceholderGeometry, ChannelRegisterSet);
    } else if (AcqRecordPoints < AcqMemoryLength) {
        PlaceDecimatedReadout();
    }
    // Without zoom the offset is written as 0, so none is left from an earlier zoom. One too large
    // for the register's 32 bits is held at the limit instead of wrapping.
    const std::int64_t zoomOffset = IsZoomed() ? Acq_ZoomWindowOffset() : 0;
    AcqCtrlImages.zoomOffset = SaturateCast<std::int32_t>(zoomOffset);
    FpgaRegs.write(fpga::ZoomOffset, AcqCtrlImages.zoomOffset);

    Hw_SetAcqCtrlImageBit(AcqControl::Stepped, false);
    Fpga_AcqCommand(AcqCommand::Write);
    // From here the thread leaves records of more than CheapRecordLength points unfetched unless
    // new data, math or a hold calls for them.
    AcqFreeRunning = true;
    Acq_ReplaceFinishStage();
    return FreeRunStarted;
}
