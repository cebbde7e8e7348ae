// The math waveform on the screen and in the published records: the display steps that follow the math stage, and
// the record of source 8 that measurements read.
#include "scope/acq/math_display.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "base/casts.h"
#include "scope/acq/engine_state.h"
#include "scope/acq/sample_ops.h"
#include "scope/acq/sample_record.h"
#include "scope/acq/sinx.h"
#include "scope/acq/wave_windows.h"
#include "scope/cursor/cursor.h"
#include "scope/cursor/cursor_geometry.h"
#include "scope/horizontal/horizontal_settings.h"
#include "scope/hw/display_images.h"
#include "scope/hw/ratio.h"
#include "scope/hw/wave_window.h"
#include "scope/hw/wfrm_devices.h"
#include "scope/math/fft_engine.h"
#include "scope/math/fft_span.h"
#include "scope/math/fft_zoom.h"
#include "scope/math/formula/formula_program.h"
#include "scope/math/math_converters.h"
#include "scope/math/math_interp.h"
#include "scope/math/math_request.h"
#include "scope/math/math_stage.h"
#include "scope/math/math_units.h"
#include "scope/math/spectrum_process.h"
#include "scope/math/spectrum_settings.h"
#include "scope/math/spectrum_state.h"
#include "scope/math/spectrum_traces.h"
#include "scope/search/search.h"

namespace {

constexpr int Columns = platform::display::WaveColumns;
constexpr int HalfWindow = WindowPoints / 2;

// The FFT traces of the main and the zoom window when a display point covers less than one bin.
std::array<Code, WindowPoints> FftPoints{}, FftZoomPoints{};

bool FftKind() { return Math_IsFftKind(); }

// The zoom transform's points, fewer than the window's, lie against its right edge while the FFT's horizontal
// position is left of the centre, else against its left edge. The screen and the published record follow this one rule.
int ZoomTransformFirstPoint(int count) {
    return MathSettings.fftHorizontalPosition < 0 ? std::max(WindowPoints - count, 0) : 0;
}

// What the cleared math buffers hold: a code below the screen, which a device that skips zeros leaves out.
constexpr std::uint16_t BlankCode = 0;

// Clears the results once when there is nothing valid to show.
bool BlankWhenInvalid() {
    if (MathDataValid) {
        MathDisplayBlanked = false;
        return false;
    }
    if (!MathDisplayBlanked && MathRecordBuffer) {
        std::fill_n(MathRecordBuffer, MathRecordCells, BlankCode);
        MathTrace.fill(BlankCode);
        Math_PostUpdate(MathUpdate::DeviceRefresh);
        MathDisplayBlanked = true;
    }
    return true;
}

// The math trace keeps the channels' persistence while it is computed from a channel that has been drawn more than
// once; from a reference, or from a record that has just begun, it is drawn afresh every time.
constexpr unsigned FreshDrawing = 2;  // persistence off
constexpr unsigned NotWritten = ~0u;
unsigned MathDrawMode = NotWritten;

// While the FFT restarts, its trace is drawn afresh too.
void FollowChannelDrawMode() {
    const TraceSource source = MathSource;
    const bool fresh = !IsChannel(source) || AcqDisplayRecords[Index(source)].updateCount < 2 ||
                       MathRequestWord.test(MathReqFftRestart);
    const unsigned mode = fresh ? FreshDrawing : Hw_ChannelDrawMode();
    // The device takes the word only while it is open: until then it is written on every turn.
    if (mode == MathDrawMode) return;
    MathDrawMode = Hw_IsWfrmDeviceOpen(TraceSource::Math) ? mode : NotWritten;
    Hw_SetDisplayCtrlBit(TraceSource::Math, DisplayCtrlField::WholeWord, mode);
    Hw_ApplyDisplayCtrl(TraceSource::Math);
}

// A square root has no value below its source's zero, and marks those samples with code 0: the math plane then has the
// device leave zeros out, so that they leave gaps in the trace and no lines down to them.
bool MathPlaneWanted() {
    return MathSettings.type != MathType::Fft && Index(Math_GetFunctionIndex()) == FormulaKind::SquareRoot;
}

// Written when it changes, and on every turn until the device is open to take it.
std::optional<bool> MathPlaneWritten;

void Acq_EnableMathPlane(bool on) {
    if (MathPlaneWritten == on) return;
    Hw_SetSourceEnableImage(TraceSource::Math, on);
    Hw_ApplyDisplayCtrl(TraceSource::Math);
    MathPlaneWritten = Hw_IsWfrmDeviceOpen(TraceSource::Math) ? std::optional(on) : std::nullopt;
}

// In the analysis views the zoom stream carries no channel, so math takes its place in the main stream. `wipe`
// draws the trace without what persistence has kept of the ones before.
void Show(WaveWindow window, const Code* samples, const WindowGeometry& geometry, int count, bool wipe = false) {
    if (!samples || count <= 0) return;
    AcqWindowRecord* record = Acq_GetWindowRecord(window);
    if (!record) return;
    Acq_BeginWindowUpdate(window);
    record->channelMask = 1;
    record->source = TraceSource::Math;
    record->control.set(WaveWindowControl::WipeDuring, wipe);
    AcqWindowRecord through = *record;
    if (IsAnalysisView()) through.stream = Acq_GetWindowRecord(WaveWindow::Full)->stream;
    Hw_ProgramWaveWindow(through, {samples}, &geometry, static_cast<std::uint32_t>(count));
    Acq_EndWindowUpdate(window);
}

const Code* Cells(std::span<std::uint16_t> cells) { return reinterpret_cast<const Code*>(cells.data()); }
std::span<std::uint16_t> MainCells() { return {MathRecordBuffer, MathZoomHalf}; }
std::span<std::uint16_t> ZoomCells() { return {MathRecordBuffer + MathZoomHalf, MathZoomHalf}; }

// The columns a record of `points` display points covers when it is narrower than the window.
int ColumnsOf(int points) { return std::clamp(points * Columns / WindowPoints, 1, Columns); }

// The dotted display shows a trace made on display points only where a sample falls: the trace of each window, with
// the other points cleared.
std::array<std::array<Code, WindowPoints>, 2> DottedTraces{};

bool DrawsDots() { return AcqChannelAcqSettings[0].waveStyle == WaveStyle::Dots; }

// A dual or advanced trace made on the source's display points, as the channels' points are shown. In the zoom layout
// only the zoom window keeps just its sample points: the main window shows the channels' records whole, and the math
// trace over them with them.
const Code* ShownTrace(std::span<std::uint16_t> trace, const DisplayRecord& source, bool zoomWindow) {
    if (!DrawsDots() || (IsZoomed() && !zoomWindow)) return Cells(trace);
    auto& points = DottedTraces[zoomWindow];
    std::ranges::transform(trace.first(std::min(trace.size(), points.size())), points.begin(),
                           [](std::uint16_t cell) { return static_cast<Code>(cell); });
    Acq_KeepSamplePoints(points, source.shownGrid.phase, source.shownGrid.num, source.shownGrid.den);
    return points.data();
}

std::size_t Size(int count) { return static_cast<std::size_t>(std::max(count, 0)); }

// A roll record that has not yet filled its screen holds its samples at its end, and the math stage computes only
// those. The cells before them still hold the results of an earlier record; they are shown blank, as the channels'
// samples there are.
void BlankRollLead(std::span<std::uint16_t> cells, int valid) {
    const std::size_t held = std::min(Size(valid), cells.size());
    std::fill_n(cells.begin(), cells.size() - held, BlankCode);
}

// A source record of which only the newest part is valid is drawn over the whole record length N, and so is the
// result computed from it: it goes to the same places of the shared N-point work area, which is blank elsewhere (what
// an earlier record left there would be drawn too). The result of a reference or a redrawn channel is whole, with its
// cells before the valid ones blanked; of a live roll record only the newest cells are taken, at the record's end, on
// the record's own geometry. The trace moves with every turn, so it is drawn without what persistence kept.
MathWindowTrace PlaceShiftedCopy(std::span<std::uint16_t> cells, TraceSource source, WindowGeometry geometry) {
    const DisplayRecord& record = AcqDisplayRecords[Index(source)];
    int count = static_cast<int>(cells.size());
    const int points = std::max(AcqRecordPoints, count);
    int position = (points - count) / 2;
    if (IsReference(source) || HasChannel(AcqWorkBufferMask, Index(source))) {
        BlankRollLead(cells, record.recordLength);
    } else {
        geometry = record.window;
        count = std::clamp(record.recordLength, 0, count);
        position = points - count;
        cells = cells.last(Size(count));
    }
    std::vector<Code>& area = AcqInterpPoints.record;
    area.assign(Size(points), static_cast<Code>(BlankCode));
    std::ranges::transform(cells, area.begin() + position, [](std::uint16_t cell) { return static_cast<Code>(cell); });
    return {area.data(), geometry, points, true};
}

// The dual or advanced result on the time base of its source's record; through the math stage's display trace when
// the source is shown through interpolated points.
MathWindowTrace PlaceTimeRecord(std::span<std::uint16_t> cells, bool zoomWindow) {
    const TraceSource source = MathSource;
    const DisplayRecord& record = (zoomWindow ? AcqZoomDisplayRecords : AcqDisplayRecords)[Index(source)];
    const bool traced = record.wholeRatio < 1 && MathRequestWord.test(MathReqTraceReady);
    if (traced) cells = Math_TimeTrace(zoomWindow);
    const int count = std::min<int>(traced ? WindowPoints : MathPointCount.load(), static_cast<int>(cells.size()));
    // Over a redrawn record the math stage has placed the result itself: by its source's readout, or by the time of
    // the stored segment shown. Otherwise it shares its source record's geometry.
    const MathWindowContext& placed = zoomWindow ? MathZoomWindow : MathMainWindow;
    WindowGeometry geometry = placed.placed ? placed.geometry : record.window;
    // A reference's points are drawn through its own window, and so is a trace made on them.
    const bool onReferencePoints = traced && IsReference(source);
    if (!onReferencePoints && (record.wholeRatio < 1 || geometry.lastSample >= count)) {
        // The source is shown through interpolated points: draw the result by sample across its columns.
        geometry = {.firstSample = 0, .lastSample = std::max(count - 1, 0), .firstPixel = 0, .lastPixel = Columns - 1};
        const Q4 step = Hw_RatioToQ4(static_cast<float>(count) / WindowPoints);
        geometry.stepWhole = static_cast<std::int32_t>(step.whole);
        geometry.stepSixteenths = static_cast<std::int32_t>(step.sixteenths);
    }
    const bool tail = !traced && Math_SourceIsTailRecord(source);
    if (tail && !IsZoomed()) return PlaceShiftedCopy(cells.first(Size(count)), source, geometry);
    // Nothing rolls in the zoom layout: there the result of a reference or a stored roll record keeps its place in
    // the result buffer.
    if (tail) BlankRollLead(cells.first(Size(count)), AcqDisplayRecords[Index(source)].recordLength);
    const Code* samples = traced ? ShownTrace(cells, record, zoomWindow) : Cells(cells);
    return {samples, geometry, count};
}

}  // namespace

namespace {

int BlankPoints(const FftView& view) { return std::clamp(-view.firstPoint, 0, WindowPoints - 1); }
int ColumnOfPoint(int point) { return std::min(point * Columns / WindowPoints, Columns - 1); }
int LastCell(const FftView& view) { return std::max(view.bins - 1, 0); }

// The display points, from the first that shows data, up to the last cell of the data.
int ShownPoints(const FftView& view) {
    const int blank = BlankPoints(view);
    const float reach = static_cast<float>(LastCell(view)) / view.binsPerPoint;
    const int toEnd = static_cast<int>(reach) - std::max(view.firstPoint, 0) + 1;
    return std::clamp(toEnd, 0, WindowPoints - blank);
}

// The display point of the main window, as a fraction, at which the left edge of the zoom window lies: the zoom box
// is centred where the zoom window's time centre falls on the main window's time base.
float ZoomBoxStart(float magnification) {
    const auto zoom = static_cast<float>(ZoomTimebase.position);
    const auto main = static_cast<float>(MainTimebase.position);
    return HalfWindow - (WindowPoints / magnification) / 2 + (zoom - main * magnification) / magnification;
}

float Magnification() { return Cursor_GetZoomRatio(false); }

}  // namespace

FftView Acq_FftMainView() {
    const int count = MathPointCount;
    if (FftZoomActive) {
        // The zoom transform gives up to 1000 points, one a display point; fewer lie at one side of the window, whose
        // display points before them stay blank.
        return {.binsPerPoint = 1, .firstPoint = -ZoomTransformFirstPoint(count), .bins = count};
    }
    // The span's zoom and position place the view; a view that reaches below 0 Hz leaves its display points there
    // blank.
    const FftSpan& span = FftSpanMainCopy;
    return {.binsPerPoint = span.binsPerPoint > 0 ? span.binsPerPoint : 1,
            .firstPoint = static_cast<int>(span.zoom * HalfWindow) + span.position - HalfWindow,
            .bins = count + 1};
}

FftView Acq_FftZoomView() {
    const FftView main = Acq_FftMainView();
    const float z = Magnification();
    // Display point q of the zoom window shows what display point start + q / z of the main window shows, at z times
    // its spacing.
    const float first = (static_cast<float>(main.firstPoint) + ZoomBoxStart(z) - 1) * z + 1;
    return {
        .binsPerPoint = main.binsPerPoint / z, .firstPoint = static_cast<int>(std::floor(first)), .bins = main.bins};
}

float Acq_GetZoomFftStart(float magnification) {
    float origin = 0;
    if (FftZoomActive) {
        const int factor = ClampedAt(FftZoomFactors, std::max<int>(MathSettings.fftSpanIndex, 0));
        origin = static_cast<float>((FftSpanMain.points / 2 * factor - WindowPoints) / 2);
    } else {
        origin = FftSpanMain.zoom * WindowPoints / 2 - HalfWindow;
    }
    return origin + static_cast<float>(MathSettings.fftHorizontalPosition) + ZoomBoxStart(magnification);
}

int Acq_FftBlankPoints(const FftView& view) { return BlankPoints(view); }
int Acq_FftShownPoints(const FftView& view) { return ShownPoints(view); }

WindowGeometry Acq_PlanFftDisplayMapping(const FftView& view) {
    const float perPoint = view.binsPerPoint;
    const int blank = BlankPoints(view);
    const int firstPoint = std::max(view.firstPoint, 0);
    const int firstBin = std::clamp(static_cast<int>(static_cast<float>(firstPoint) * perPoint), 0, LastCell(view));
    const int lastBin = std::clamp(firstBin + static_cast<int>(static_cast<float>(WindowPoints - blank) * perPoint) - 1,
                                   firstBin, LastCell(view));
    const Q4 step = Hw_RatioToQ4(std::max(perPoint, 1.0f));
    const int shownPoints = static_cast<int>(static_cast<float>(lastBin - firstBin + 1) / perPoint);
    const int firstPixel = ColumnOfPoint(blank);
    return {.firstSample = firstBin,
            .lastSample = lastBin,
            .stepWhole = static_cast<std::int32_t>(step.whole),
            .stepSixteenths = static_cast<std::int32_t>(step.sixteenths),
            .firstPixel = firstPixel,
            .lastPixel = std::min(firstPixel + ColumnsOf(shownPoints) - 1, Columns - 1)};
}

namespace {

// The columns that a window's view of the FFT takes: those of its cells when a display point covers one or more,
// else those of its display points from the first that shows the spectrum; none when the view lies beyond it.
WindowGeometry FftColumns(const FftView& view) {
    if (view.binsPerPoint >= 1) return Acq_PlanFftDisplayMapping(view);
    const int shown = ShownPoints(view);
    if (shown <= 0) return PlaceholderGeometry;
    const int firstPixel = ColumnOfPoint(BlankPoints(view));
    return {.firstSample = 0,
            .lastSample = shown - 1,
            .stepWhole = 1,
            .firstPixel = firstPixel,
            .lastPixel = std::min(firstPixel + ColumnsOf(shown) - 1, Columns - 1)};
}

// The FFT as a window shows it: the bins themselves when a display point covers one or more, else the trace that the
// math stage spread them into over the display points, copied into `spread`.
MathWindowTrace PlaceFft(const FftTraceUnit& unit, std::span<Code, WindowPoints> spread, bool zoomWindow) {
    const FftView& view = unit.view;
    if (view.binsPerPoint >= 1) return {Cells(MainCells()), FftColumns(view), MathPointCount};
    const int shown = ShownPoints(view);
    // Nothing when the view lies beyond the spectrum, or no trace was made for it.
    if (shown <= 0 || !MathRequestWord.test(MathReqFftTraceReady)) return {spread.data(), PlaceholderGeometry, 1};
    const std::span<Code> points = spread.first(static_cast<std::size_t>(shown));
    const auto& trace = zoomWindow ? MathZoomTrace : MathTrace;
    std::transform(trace.begin(), trace.begin() + shown, points.begin(),
                   [](std::uint16_t cell) { return static_cast<Code>(cell); });
    // As for a time trace, in the zoom layout only the zoom window keeps just the spectrum's own points.
    if (DrawsDots() && (zoomWindow || !IsZoomed()))
        Acq_KeepSamplePoints(points, unit.mapping.phase, unit.mapping.num, unit.mapping.den);
    return {spread.data(), FftColumns(view), shown};
}

MathWindowTrace PlaceFft() { return PlaceFft(FftMainTraceUnit, FftPoints, false); }

}  // namespace

MathWindowTrace Acq_PlaceMathTrace(bool zoomWindow) {
    if (FftKind()) return zoomWindow ? PlaceFft(FftZoomTraceUnit, FftZoomPoints, true) : PlaceFft();
    return zoomWindow ? PlaceTimeRecord(ZoomCells(), true) : PlaceTimeRecord(MainCells(), false);
}

void Acq_MathDisplayNormal() {
    if (AcqDisplaySuspended || !MathSettings.shown || BlankWhenInvalid()) return;
    Acq_EnableMathPlane(MathPlaneWanted());
    FollowChannelDrawMode();
    const MathWindowTrace placed = Acq_PlaceMathTrace(false);
    Show(WaveWindow::Full, placed.samples, placed.geometry, placed.count, placed.moves);
}

void Acq_MathDisplayZoom() {
    if (AcqDisplaySuspended || !MathSettings.shown || BlankWhenInvalid()) return;
    Acq_EnableMathPlane(MathPlaneWanted());
    FollowChannelDrawMode();
    // For the FFT, the zoom window magnifies the part of the spectrum under its box in the main window.
    const MathWindowTrace main = Acq_PlaceMathTrace(false);
    const MathWindowTrace zoom = Acq_PlaceMathTrace(true);
    Show(WaveWindow::Overview, main.samples, main.geometry, main.count, main.moves);
    Show(WaveWindow::Zoom, zoom.samples, zoom.geometry, zoom.count, zoom.moves);
}

// The math window belongs to the analysis view only while the view shows the math FFT, and its screen service runs.
bool AppViewDrawsMath() {
    return SpecLiveState && (SpecLiveState->config & SpecFftDisplayConfig) == 1u << SpecFftDisplay;
}

// The FFT view: only an FFT is shown, below the waveform window when there is one. The spectrum view's traces are
// drawn by the UI thread; this stage only hands the selected one to the search.
void Acq_MathDisplayAppView() {
    if (AcqDisplaySuspended || !MathSettings.shown) return;
    if (AcqWindowState() == DisplayMode::Spectrum && MathDataValid) Search_NoteSpectrum(Spec_SelectedScreen());
    if (!AppViewDrawsMath() || BlankWhenInvalid()) return;
    Acq_EnableMathPlane(MathPlaneWanted());
    FollowChannelDrawMode();
    if (AcqWindowState() != DisplayMode::Fft || !FftKind()) return;
    const MathWindowTrace placed = PlaceFft();
    if (!AcqViewShowsWaveform) return Show(WaveWindow::Full, placed.samples, placed.geometry, placed.count);
    // The upper window holds the channels; math has a place there that shows nothing.
    Show(WaveWindow::Overview, placed.samples, PlaceholderGeometry, 1);
    Show(WaveWindow::Zoom, placed.samples, placed.geometry, placed.count);
}

namespace {

// Result cells as codes, from `first` on, into `out`, as far as both reach.
void CopyCells(const std::uint16_t* cells, int first, int count, std::span<Code> out) {
    const std::size_t n = std::min(Size(count), out.size());
    std::transform(cells + std::max(first, 0), cells + std::max(first, 0) + n, out.begin(),
                   [](std::uint16_t cell) { return static_cast<Code>(cell); });
}

// How the bins of the spectrum lie on a window: the spectrum is a source of as many display points as the view
// spreads its bins over, whose point at the window's left edge is the view's first point.
struct FftPlacement {
    WindowResult result;
    int spectrumPoints = 0;
    float ratio = 1;  // bins a display point
};

FftPlacement PlaceSpectrum(const FftView& view, int bins) {
    FftPlacement placement{.ratio = view.binsPerPoint > 0 ? view.binsPerPoint : 1};
    placement.spectrumPoints = std::max(static_cast<int>(static_cast<float>(bins) / placement.ratio + 0.5f), 1);
    MathWindowContext context{.source = {.length = 2 * bins,
                                         .position = view.firstPoint - (placement.spectrumPoints - WindowPoints) / 2,
                                         .ratio = placement.ratio}};
    Acq_MathSourceWindow(context);
    placement.result = context.result;
    return placement;
}

// The display points of the window that show the spectrum, and the first of them; -1 and none when it shows none.
struct ShownPart {
    int firstPoint = -1;
    int points = 0;
};

ShownPart ShownOf(const FftPlacement& placement) {
    const WindowResult& result = placement.result;
    switch (OverlapGroup(result.overlap)) {
    case Overlap::WindowInside: return {0, WindowPoints};
    case Overlap::WindowOverStart: return {WindowPoints - 1 - result.windowLast, result.windowLast + 1};
    // Counted on the spectrum's own width: with fewer bins than points the result's span is that of the part shown.
    case Overlap::WindowOverEnd: return {0, placement.spectrumPoints - result.windowFirst};
    default: return {};
    }
}

RecordView FftViewOf(const FftPlacement& placement) {
    const ShownPart shown = ShownOf(placement);
    const float m = std::max(placement.ratio, 1.0f);
    return {.start = placement.result.dataFirst,
            .span = static_cast<int>(static_cast<float>(shown.points) * m),
            .firstPoint = shown.firstPoint,
            .points = shown.points,
            .samplesPerPoint = m,
            .samplesPerDiv = PointsPerDivision * m};
}

// The zoom transform gives one point a display point, at one side of the window when there are fewer.
RecordView ZoomTransformView(int count) {
    return {.start = 0,
            .span = count,
            .firstPoint = ZoomTransformFirstPoint(count),
            .points = count,
            .samplesPerPoint = 1,
            .samplesPerDiv = PointsPerDivision};
}

// The spread display points of a window into the record's points, at the display points they are drawn on.
void CopySpread(const FftView& view, std::span<const Code, WindowPoints> spread, SampleRecord& record) {
    record.points.fill(CentreCode);
    const int blank = BlankPoints(view);
    std::copy_n(spread.begin(), WindowPoints - blank, record.points.begin() + blank);
}

void DescribeFft(SampleRecord& record, int bins) {
    record.sampleRate = Cursor_GetFftHzPerPoint();
    const std::uint16_t* cells = MathRecordBuffer;
    if (FftZoomActive) {
        record.count = record.recordLength = bins;
        Acq_SetMainView(record, ZoomTransformView(bins));
        CopyCells(cells, 0, bins, record.samples);
        return;
    }
    const FftView view = Acq_FftMainView();
    const FftPlacement placement = PlaceSpectrum(view, bins);
    const bool points = placement.ratio < 1;
    record.recordLength = bins;
    Acq_SetMainView(record, FftViewOf(placement));
    record.count = points ? WindowPoints : placement.result.recordSamples;
    record.flags.set(SampleFlag::UsesPoints, points);
    if (points) CopySpread(view, FftPoints, record);
    CopyCells(cells, 0, points ? bins : record.count, record.samples);
}

// The zoom window's part of the spectrum is its columns under the zoom box, as display points.
void DescribeFftZoom(SampleRecord& record, int bins) {
    record.sampleRate = Cursor_GetFftHzPerPoint();
    const std::uint16_t* cells = MathRecordBuffer;
    if (FftZoomActive) {
        record.count = record.recordLength = bins;
        Acq_SetMainView(record, ZoomTransformView(bins));
        Acq_SetZoomView(record, ZoomTransformView(bins));
        CopyCells(cells, 0, bins, record.samples);
        return;
    }
    const FftPlacement main = PlaceSpectrum(Acq_FftMainView(), bins);
    const FftView zoomView = Acq_FftZoomView();
    const FftPlacement zoom = PlaceSpectrum(zoomView, bins);
    record.recordLength = bins;
    Acq_SetMainView(record, FftViewOf(main));
    const WindowGeometry columns = FftColumns(zoomView);
    const float m2 = std::max(zoom.ratio, 1.0f);
    const int zoomPoints = (columns.lastPixel - columns.firstPixel + 1) * WindowPoints / Columns;
    Acq_SetZoomView(record, {.start = zoom.result.dataFirst,
                             .span = static_cast<int>(static_cast<float>(zoomPoints) * m2),
                             .firstPoint = columns.firstPixel * WindowPoints / Columns,
                             .points = zoomPoints,
                             .samplesPerPoint = m2,
                             .samplesPerDiv = PointsPerDivision * m2});
    const bool zoomPointsShown = zoom.ratio < 1;
    record.count = zoomPointsShown ? WindowPoints : zoom.result.recordSamples;
    CopyCells(cells, 0, bins, record.samples);
    if (zoomPointsShown)
        CopySpread(zoomView, FftZoomPoints, record);
    else if (2 * Size(bins) <= record.samples.size())
        CopyCells(cells, 0, record.count, std::span(record.samples).subspan(Size(bins)));
}

// The screen points of the selected trace; none while it is hidden or holds none. The record is of that trace and of
// no other, since measurements and the remote data name it as the selected one.
std::span<const std::uint16_t> SelectedTracePoints() {
    SpectrumState& state = *SpecLiveState;
    const std::uint8_t selected = Spec_GetSelectedTrace(&state);
    const SpectrumTrace* trace = Spec_GetTrace(state, selected);
    if (!trace || !(state.shownMask & (1u << selected)) || trace->count == 0) return {};
    return std::span<const std::uint16_t>(trace->screen)
        .first(std::min<std::size_t>(trace->capacity, trace->screen.size()));
}

// In the spectrum view the math record is the selected trace; it is held back while the view's settings have changed
// and no pass has been planned for them yet, since the traces are then of the settings before.
bool SpectrumPublishable() {
    return SpecLiveState && !(SpecLiveState->flags & SpecPlanAgain) && !SelectedTracePoints().empty();
}

// The selected trace, one point a display point. The caller holds the math lock, under which the traces are written.
void DescribeSpectrum(SampleRecord& record) {
    const std::span<const std::uint16_t> trace = SelectedTracePoints();
    const auto length = static_cast<int>(std::min(trace.size(), record.samples.size()));
    record.count = record.recordLength = length;
    Acq_SetMainView(record, {.start = 0,
                             .span = length,
                             .firstPoint = 0,
                             .points = length,
                             .samplesPerPoint = 1,
                             .samplesPerDiv = PointsPerDivision});
    // Hertz between two points of the grid that the traces were made on: its decimation times its resolution
    // bandwidth.
    record.sampleRate = Spec_GridOf(*SpecLiveState).spacing();
    const float zero = static_cast<float>(CentreCode + SpectrumSettings.position);
    record.voltsPerDiv = Spec_LevelOfCode(zero + CodesPerDivision) - Spec_LevelOfCode(zero);
    record.position = static_cast<std::int16_t>(SpectrumSettings.position);
    CopyCells(trace.data(), 0, length, record.samples);
}

// A time-domain result on its source's time base; through its display trace while the source is shown through its
// display points. Only the end of a roll record holds samples.
void DescribeTime(SampleRecord& record, const SampleRecord& from, bool zoomWindow) {
    const TraceSource source = MathSource;
    const int length = std::min<int>(MathPointCount, static_cast<int>(record.samples.size()));
    const bool points = Math_SourceUsesDisplayRecord(source) && MathRequestWord.test(MathReqTraceReady);
    const bool tail = Math_SourceIsTailRecord(source);
    record.recordLength = std::min(from.recordLength, length);
    Acq_SetMainView(record, Acq_MainView(from));
    record.samplesPerDiv = PointsPerDivision * from.samplesPerPoint;
    if (zoomWindow) Acq_SetZoomView(record, Acq_ZoomView(from));
    record.flags.set(SampleFlag::UsesPoints, points);
    const std::uint16_t* cells = MathRecordBuffer;
    if (points) {
        record.count = WindowPoints;
        CopyCells(Math_TimeTrace(zoomWindow).data(), 0, WindowPoints, record.points);
    } else {
        // The source's count may be of its display points, which the math result does not have here.
        record.count = record.recordLength;
    }
    const int copied = points ? record.recordLength : record.count;
    const int skipped = tail ? length - copied : 0;
    CopyCells(cells, skipped, copied, std::span(record.samples).subspan(Size(skipped)));
    // The zoom result is of the source's zoom samples, so it follows only where those follow the source's record. The
    // mark goes with the samples: beside display points, or with no room for them, a reader would take stale ones.
    const bool zoomFollows =
        zoomWindow && from.flags.test(SampleFlag::ZoomFollows) && !points && 2 * Size(length) <= record.samples.size();
    if (zoomFollows) {
        record.flags.raise(SampleFlag::ZoomFollows);
        CopyCells(cells + MathZoomHalf, 0, length, std::span(record.samples).subspan(Size(length)));
    }
}

void DescribeMathRecord(SampleRecord& record, bool zoomWindow) {
    const TraceSource source = MathSource;
    const SampleRecord& from =
        AcqSampleRecords[static_cast<std::size_t>(std::clamp(Index(source), 0, MaxChannels - 1))];
    const bool fft = FftKind();
    const bool spectrum = fft && AcqWindowState() == DisplayMode::Spectrum;
    const bool advanced = MathSettings.type == MathType::Advanced;
    // A formula whose evaluation has reported an error has no result to stand on, whatever it left in the buffer.
    const bool formulaFailed = advanced && MathErrorBits.load().any();
    // In the spectrum view too: a pass whose source was refused leaves the traces of before, which are not its result.
    const bool valid = IsChannel(source) && from.sequence != 0 && MathDataValid &&
                       (!spectrum || SpectrumPublishable()) && !formulaFailed &&
                       (advanced || Index(Math_GetFunctionIndex()) <= Index(MathOperation::Integrate));
    record.source = TraceSource::Math;
    record.sourceKind = static_cast<std::uint8_t>(Math_GetFunctionIndex());
    record.flags = Flags<SampleFlag>{};
    if (from.flags.test(SampleFlag::Refreshed)) record.flags.raise(SampleFlag::Refreshed);
    if (!valid) {
        record.flags.raise(SampleFlag::Invalid);
        return;
    }
    record.flags.raise(SampleFlag::MathUnit | SampleFlag::OwnScale);
    record.shown = true;
    record.sourceBit = from.sourceBit;
    record.layoutCode = from.layoutCode;
    record.reserved = from.reserved;
    record.windowState = from.windowState;
    record.timebaseIndex = from.timebaseIndex;
    record.rateIndex = from.rateIndex;
    record.sampleRate = from.sampleRate;
    record.sequence = from.sequence;
    record.vScaleIndex = record.probeIndex = record.unitIndex = 0;
    record.position = static_cast<std::int16_t>(fft ? MathSettings.fftPosition : MathSettings.position);
    record.voltsPerDiv = Math_ResultScale();
    record.mathUnitIndex = Math_RecordUnitIndex(MathResultUnit);
    const int bins = std::min<int>(MathPointCount, static_cast<int>(record.samples.size()));
    if (spectrum) {
        DescribeSpectrum(record);
    } else if (fft) {
        zoomWindow ? DescribeFftZoom(record, bins) : DescribeFft(record, bins);
    } else {
        DescribeTime(record, from, zoomWindow);
    }
}

// The record is written and handed to the measurements in one hold of the records' lock, as every live record is.
void BuildAndPublish(bool zoomWindow) {
    std::scoped_lock lock(MathDataMutex, AcqSampleMutex);
    DescribeMathRecord(AcqSampleRecords[Index(TraceSource::Math)], zoomWindow);
    AcqSnapshotRequest.raise(Snapshot::Math);
}

}  // namespace

void Acq_BuildMathRecord() {
    // The FFT engine's start-up makes the FFT object and the result buffers; before it there is no result to describe.
    if (!FftMainObject || !MathRecordBuffer) return;
    BuildAndPublish(false);
}

void Acq_BuildMathRecordZoom() {
    if (!MathRecordBuffer) return;
    BuildAndPublish(true);
}
