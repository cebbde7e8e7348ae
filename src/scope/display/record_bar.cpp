// Chooses what the record overview bar describes, and paints it.
#include "scope/display/record_bar.h"

#include <optional>

#include "base/casts.h"
#include "platform/kit/types.h"
#include "scope/acq/display_record.h"
#include "scope/acq/rate_tables.h"
#include "scope/core/model.h"
#include "scope/core/view_code.h"
#include "scope/display/display_settings.h"
#include "scope/display/glyphs.h"
#include "scope/display/panel_drawing.h"
#include "scope/display/record_bar_geometry.h"
#include "scope/display/redraw.h"
#include "scope/horizontal/horizontal_record.h"
#include "scope/horizontal/run_state.h"
#include "scope/horizontal/sampling_plan.h"
#include "scope/hw/acq_images.h"
#include "scope/math/fft_settings.h"
#include "scope/math/math_settings.h"
#include "scope/seams/course_hooks.h"
#include "scope/seams/la_hooks.h"
#include "scope/storage/setup/bus_settings.h"
#include "scope/storage/waveform_record.h"
#include "scope/ui/help_viewer.h"

namespace {

constexpr GrBox BarBox{323, 0, RecordBarWidth, 15};

DrawableId BarWindow;
RecordBarGeometry Geometry;

// ---- What the bar describes

bool IsFftSelected() {
    return DisplaySettings.selectedTrace == TraceSource::Math && MathSettings.type == MathType::Fft;
}

// The selected reference, or the first of two references that the selected math waveform is made of.
std::optional<int> SelectedReference() {
    TraceSource source = DisplaySettings.selectedTrace;
    if (source == TraceSource::Math && IsReference(Math_GetSecondarySource())) source = Math_GetPrimarySource();
    return IsReference(source) ? std::optional(ReferenceOf(source)) : std::nullopt;
}

bool Panel_IsDigitalBusSelected() {
    const int bus = Index(DisplaySettings.selectedTrace) - Index(TraceSource::Bus1);
    if (bus < 0 || bus >= BusCount) return false;
    return BusDecodeSettings.sourceKind[bus] == BusSourceKind::Digital ||
           BusDecodeSettings.protocol[bus].type == BusType::Parallel;
}

// The digital record stands for a digital channel, an analog view of the digital inputs and a bus on digital inputs.
bool IsDigitalBasis() {
    const TraceSource selected = DisplaySettings.selectedTrace;
    return selected == TraceSource::Digital || IsAnalogView(selected) || Panel_IsDigitalBusSelected();
}

// The newest record of the acquisition, if it has one.
const DisplayRecord* AcquiredRecord() {
    if (IsDigitalBasis()) return La_HeldRecord();
    const int channel = Disp_FirstShownChannel();
    const DisplayRecord& record = AcqDisplayRecords[channel];
    return Channels[channel].display && record.hasData() ? &record : nullptr;
}

RecordBar ChooseBasis() {
    const bool awaitsSingleShot = (Trigger.sequenceFlags & SingleArmed) && Hor_IsRunning();
    if (AcquiredRecord() && !awaitsSingleShot && RecordFreshFlag) return RecordBar::FromRecord;
    RecordFreshFlag = false;
    return RecordBar::FromSettings;
}

// Every column's memory is one window at 100 s/div: the ratio and factor there scale the record to the bar.
constexpr int FullRecordTimebase = 33;

// The terms that the current column and timebase give.
RecordBarTerms CurrentTerms(int column) {
    return {
        .fullRatio = Acq_SamplesPerPoint(column, FullRecordTimebase),
        .currentFactor = static_cast<double>(Acq_PreDecimation(column, MainTimebase.index, MainTimebase.index).factor),
        .fullFactor = static_cast<double>(Acq_PreDecimation(column, FullRecordTimebase, FullRecordTimebase).factor),
        .position = static_cast<double>(MainTimebase.position),
        .memoryLength = static_cast<double>(AcqCtrlImages.positionDepth)};
}

RecordBarGeometry GeometryFromSettings() {
    const HorizontalRecord& plan = HorizontalRecords[Disp_FirstShownChannel()];
    return PlannedBarGeometry(CurrentTerms(AcqCtrlImages.plannedColumn), plan.ratio);
}

// A digital record is scaled by its own column, a channel's by the column in force.
RecordBarGeometry GeometryFromRecord(const DisplayRecord& record, bool digital) {
    const int column = AcqCtrlImages.plannedColumn;
    RecordBarTerms terms = CurrentTerms(column);
    if (digital) {
        const RecordBarTerms own = CurrentTerms(record.column);
        terms.fullRatio = own.fullRatio;
        terms.fullFactor = own.fullFactor;
    }
    terms.spanValue = record.samplesPerPoint;
    terms.recordFactor = record.preDecimation;
    terms.timeRatio = Hor_IndexRatio(MainTimebase.index, record.timebaseIndex);
    if (terms.timeRatio == 0) terms.timeRatio = 1;
    terms.recordPosition = record.horizontalPosition;
    return RecordedBarGeometry(terms);
}

// A reference is its own memory, taken without pre-decimation.
RecordBarGeometry GeometryFromReference(int reference) {
    const DisplayRecord& record = AcqDisplayRecords[Index(ReferenceSource(reference))];
    const WaveformRecord& stored = RefRecords[reference];
    const double samples = stored.memoryLength;
    return RecordedBarGeometry({.spanValue = record.samplesPerPoint,
                                .fullRatio = samples / WindowPoints,
                                .timeRatio = record.timeRatio == 0 ? 1 : record.timeRatio,
                                .recordPosition = static_cast<double>(record.horizontalPosition),
                                .position = static_cast<double>(stored.horizontalBase + stored.horizontalAdjustment),
                                .memoryLength = samples});
}

RecordBarGeometry GeometryFromFft() {
    constexpr std::array ShortZooms{1, 2, 5, 10, 20};
    constexpr std::array LongZooms{1, 2, 5, 10, 25, 50, 100, 250};
    const int span = MathSettings.fftSpanIndex;
    const int zoom = Fft_GetLength() == WindowPoints ? ClampedAt(ShortZooms, span) : ClampedAt(LongZooms, span);
    return FftBarGeometry(zoom, MathSettings.fftHorizontalPosition);
}

// A request that concerns another kind of source than the selected one leaves the geometry as it is.
void Panel_ComputeRecordBar(Flags<RecordBar> requests) {
    const bool refresh = requests.test(RecordBar::Refresh);
    if (IsFftSelected()) {
        if (refresh || requests.test(RecordBar::FromFft)) Geometry = GeometryFromFft();
        return;
    }
    if (const auto reference = SelectedReference()) {
        Geometry = GeometryFromReference(*reference);
        return;
    }
    if (refresh) {
        RecordBarFlags.raise(RecordBar::PickBasis);
        requests = ChooseBasis();
    }
    if (const DisplayRecord* record = AcquiredRecord(); record && requests.test(RecordBar::FromRecord))
        Geometry = GeometryFromRecord(*record, IsDigitalBasis());
    else if (requests.test(RecordBar::FromSettings))
        Geometry = GeometryFromSettings();
}

// ---- Painting

constexpr Glyph TriggerMark(R"(
    #####
    .###.
    .###.
    ..#..
    ..#..)");

constexpr Glyph RightArrow(R"(
    #....
    ###..
    #####
    ###..
    #....)");

void DrawBand(const PanelCanvas& canvas) {
    constexpr std::array WaveRows{6, 7, 8, 8, 8, 7, 6, 6};
    const auto [start, width] = Geometry.band;
    // A band that reaches past the left end starts its wave at the end.
    const int first = std::max(start, 0);
    GrSetGCForeground(Gui_GcDraw, SourceColour(DisplaySettings.selectedTrace));
    for (int x = first; x < std::min(start + width, BarBox.width - 1); ++x)
        GrPoint(canvas.drawable(), Gui_GcDraw, x, WaveRows[(x - first) % WaveRows.size()]);
}

void DrawOutline(const PanelCanvas& canvas, GrBox box, GrColour colour) {
    GrSetGCForeground(Gui_GcDraw, colour);
    GrRect(canvas.drawable(), Gui_GcDraw, box.x, box.y, box.width, box.height);
}

void DrawTrigger(const PanelCanvas& canvas) {
    constexpr GrColour Cyan = Rgb(0, 255, 255);
    constexpr int LastX = BarBox.width - 2;
    if (Geometry.triggerX >= LastX)
        canvas.glyph(LastX - RightArrow.width() + 1, 1, RightArrow, Cyan);
    else if (Geometry.triggerX <= 1)
        canvas.glyph(1, 1, RightArrow.mirrored(), Cyan);
    else
        canvas.glyph(Geometry.triggerX - TriggerMark.width() / 2, 1, TriggerMark, Cyan);
}

bool IsBarWanted() {
    return !Disp_IsSplitLayout() && DisplayModeState == DisplayMode::Normal && !Hor_IsRolling() && !Help_IsOpen() &&
           !Course_IsOpen();
}

}  // namespace

int Disp_FirstShownChannel() {
    for (int channel = 0; channel < Sys_AnalogChannelCount; ++channel)
        if (Channels[channel].display) return channel;
    return 0;
}

void Panel_PickRecordBarBasis() {
    if (!RecordBarFlags.test(RecordBar::PickBasis) || ViewCode != View::Scope) return;
    RecordBarFlags.clear(RecordBar::FromRecord | RecordBar::FromSettings);
    if (!Disp_IsSplitLayout()) RecordBarFlags.raise(ChooseBasis());
}

void Panel_PaintRecordBar() {
    const Flags<RecordBar> requests = RecordBarFlags.take(RecordBarRepaint);
    if (!IsBarWanted()) {
        RecordBarFlags.clear(RecordBar::PickBasis);
        return Panel_DestroyRecordBar();
    }
    if (ViewCode != View::Scope) return;
    Panel_ComputeRecordBar(requests);

    // A dim graticule colour would be lost on the black bar.
    constexpr int VisibleIntensity = 40;
    const GrColour viewColour = DisplaySettings.graticuleIntensity >= VisibleIntensity
                                    ? GraticuleColour
                                    : Disp_InterfaceColour(ColourId::MidGrey);
    const PanelCanvas canvas(BarBox.width, BarBox.height, Colour::Black);
    DrawOutline(canvas, {0, 0, BarBox.width, BarBox.height}, Colour::FrameOrange);
    DrawBand(canvas);
    DrawOutline(canvas, {Geometry.view.start, 3, Geometry.view.width, 9}, viewColour);
    if (!IsFftSelected()) DrawTrigger(canvas);

    EnsureWindow(BarWindow, DrawableId::Root, BarBox, Colour::Black);
    GrMapWindow(BarWindow);
    canvas.showIn(BarWindow);
}

void Panel_DestroyRecordBar() { Gui_DestroyWindow(BarWindow); }
