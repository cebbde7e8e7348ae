// Chooses what the record overview bar describes, and paints it.
#include "scope/display/record_bar.h"

#include <algorithm>
#include <array>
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

DrawableId RecordBarWindow;
RecordBarGeometry Geometry;

// ---- What the bar describes

bool IsFftSelected() {
    return DisplaySettings.selectedTrace == TraceSource::Math && MathSettings.type == MathType::Fft;
}

bool IsReferenceSelected() { return IsReference(DisplaySettings.selectedTrace); }

// The first of two references that the selected math waveform is made of: the bar describes that reference.
std::optional<int> ReferenceOfMath() {
    if (DisplaySettings.selectedTrace != TraceSource::Math || MathSettings.type == MathType::Fft) return std::nullopt;
    const TraceSource first = Math_GetPrimarySource();
    if (!IsReference(first) || !IsReference(Math_GetSecondarySource())) return std::nullopt;
    return ReferenceOf(first);
}

// The digital record stands for a digital channel, an analog view of the digital inputs and a bus on digital inputs.
bool IsDigitalBasis() {
    const TraceSource selected = DisplaySettings.selectedTrace;
    return selected == TraceSource::Digital || IsAnalogView(selected) || Panel_IsDigitalBusSelected() == 1;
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

// A digital record is scaled by its own column and the memory planned, a channel's by the column in force and the
// memory that the position limits use.
RecordBarGeometry GeometryFromRecord(const DisplayRecord& record, bool digital) {
    const int column = AcqCtrlImages.plannedColumn;
    RecordBarTerms terms = CurrentTerms(column);
    if (digital) {
        const RecordBarTerms own = CurrentTerms(record.column);
        terms.fullRatio = own.fullRatio;
        terms.fullFactor = own.fullFactor;
        terms.memoryLength = static_cast<double>(AcqCtrlImages.plannedDepth);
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

// A new selected source starts again from its family's basis: a reference, the FFT, or the acquired record or the
// settings, as the basis is picked again.
Flags<RecordBar> StartFromSelectedSource() {
    if (IsReferenceSelected() || IsFftSelected()) {
        RecordBarFlags.clear(RecordBar::PickBasis);
        return IsReferenceSelected() ? RecordBar::FromReference : RecordBar::FromFft;
    }
    RecordBarFlags.raise(RecordBar::PickBasis);
    Panel_PickRecordBarBasis();
    return RecordBarFlags.take(RecordBar::FromRecord | RecordBar::FromSettings);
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

// A source without a colour of its own draws its band in the outline's.
GrColour BandColour() {
    const int source = std::max(Index(DisplaySettings.selectedTrace), 0);
    return source < std::ssize(SourceColorTable) ? SourceColorTable[static_cast<std::size_t>(source)]
                                                 : Colour::FrameOrange;
}

// The wave starts at the band's start, wherever the bar cuts it.
void DrawBand(const PanelCanvas& canvas) {
    constexpr std::array WaveRows{6, 7, 8, 8, 8, 7, 6, 6};
    GrSetGCForeground(Gui_GcDraw, BandColour());
    for (int i = 0; i < Geometry.bandEnd - Geometry.bandStart; ++i) {
        if (const int x = Geometry.bandStart + i; x >= 0 && x < BarBox.width)
            GrPoint(canvas.drawable(), Gui_GcDraw, x, WaveRows[static_cast<std::size_t>(i) % WaveRows.size()]);
    }
}

void DrawOutline(const PanelCanvas& canvas, GrBox box, GrColour colour) {
    GrSetGCForeground(Gui_GcDraw, colour);
    GrRect(canvas.drawable(), Gui_GcDraw, box.x, box.y, box.width, box.height);
}

// A trigger point beyond either end is marked by an arrow at that end, and kept there.
void DrawTrigger(const PanelCanvas& canvas) {
    constexpr GrColour Cyan = Rgb(0, 255, 255);
    constexpr int LastX = BarBox.width - 2;
    Geometry.markX = std::clamp(Geometry.markX, 1, LastX);
    if (Geometry.markX == LastX)
        canvas.glyph(LastX - RightArrow.width() + 1, 1, RightArrow, Cyan);
    else if (Geometry.markX == 1)
        canvas.glyph(1, 1, RightArrow.mirrored(), Cyan);
    else
        canvas.glyph(Geometry.markX - TriggerMark.width() / 2, 1, TriggerMark, Cyan);
}

bool IsBarWanted() {
    return !Disp_IsSplitLayout() && DisplayModeState == DisplayMode::Normal && !Hor_IsRolling() && !Help_IsOpen() &&
           !Course_IsOpen();
}

}  // namespace

int Panel_IsDigitalBusSelected() {
    const int bus = Index(DisplaySettings.selectedTrace) - Index(TraceSource::Bus1);
    if (bus < 0 || bus >= BusCount) return -1;
    return BusDecodeSettings.sourceKind[bus] == BusSourceKind::Digital ||
                   BusDecodeSettings.protocol[bus].type == BusType::Parallel
               ? 1
               : 0;
}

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

void Panel_ComputeRecordBar() {
    Flags<RecordBar> requests = RecordBarFlags.take(RecordBarRepaint);
    if (requests.test(RecordBar::Refresh)) requests = StartFromSelectedSource();
    if (IsReferenceSelected()) {
        if (requests.test(RecordBar::FromReference))
            Geometry = GeometryFromReference(ReferenceOf(DisplaySettings.selectedTrace));
        return;
    }
    if (IsFftSelected()) {
        if (!requests.test(RecordBar::FromFft)) return;
        // The band stands for the whole transform; a length without a zoom leaves the view where it was.
        const RecordBarGeometry whole;
        Geometry.bandStart = whole.bandStart;
        Geometry.bandWidth = whole.bandWidth;
        Geometry.bandEnd = whole.bandEnd;
        if (const auto zoom = FftBarZoom(Fft_GetLength(), MathSettings.fftSpanIndex))
            Geometry = FftBarGeometry(*zoom, MathSettings.fftHorizontalPosition);
        return;
    }
    if (!requests.test(RecordBar::FromRecord | RecordBar::FromSettings)) return;
    if (const auto reference = ReferenceOfMath()) {
        Geometry = GeometryFromReference(*reference);
    } else if (const DisplayRecord* record = AcquiredRecord(); record && requests.test(RecordBar::FromRecord)) {
        Geometry = GeometryFromRecord(*record, IsDigitalBasis());
    } else if (requests.test(RecordBar::FromSettings)) {
        Geometry = GeometryFromSettings();
    }
}

void Panel_PaintRecordBar() {
    if (!IsBarWanted()) {
        RecordBarFlags.clear();
        return Panel_DestroyRecordBar();
    }
    if (ViewCode != View::Scope) return RecordBarFlags.clear(RecordBarRepaint);
    Panel_ComputeRecordBar();

    // A dim graticule colour would be lost on the black bar.
    constexpr int VisibleIntensity = 40;
    const GrColour viewColour = DisplaySettings.graticuleIntensity >= VisibleIntensity
                                    ? GraticuleColour
                                    : Disp_InterfaceColour(ColourId::MidGrey);
    const PanelCanvas canvas(BarBox.width, BarBox.height, Colour::Black);
    DrawOutline(canvas, {0, 0, BarBox.width, BarBox.height}, Colour::FrameOrange);
    DrawBand(canvas);
    DrawOutline(canvas, {Geometry.viewStart, 3, Geometry.viewWidth, 9}, viewColour);
    if (!IsFftSelected()) DrawTrigger(canvas);

    EnsureWindow(RecordBarWindow, DrawableId::Root, BarBox, Colour::Black);
    GrMapWindow(RecordBarWindow);
    canvas.showIn(RecordBarWindow);
}

void Panel_DestroyRecordBar() { Gui_DestroyWindow(RecordBarWindow); }
