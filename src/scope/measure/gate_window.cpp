#include "scope/measure/gate_window.h"

#include <algorithm>
#include <cmath>

#include "scope/acq/engine_state.h"
#include "scope/core/sample_snapshot.h"
#include "scope/horizontal/horizontal_settings.h"
#include "scope/math/math_settings.h"
#include "scope/measure/measure.h"

namespace {

// A run of samples, kept inside the data; a run that starts before the data loses its part before it.
std::span<const Code> Within(std::span<const Code> data, long first, long count) {
    const long size = static_cast<long>(data.size());
    if (first < 0) count += first;
    first = std::clamp(first, 0L, size);
    count = std::clamp(count, 0L, size - first);
    return data.subspan(static_cast<std::size_t>(first), static_cast<std::size_t>(count));
}

// A view that interpolates (an overview above an interpolating zoom window) has fewer samples than points; otherwise
// a point stands for at least one sample.
float SamplesPerPoint(const RecordView& view) {
    return view.samplesPerPoint > 0 && view.samplesPerPoint < 1 ? view.samplesPerPoint
                                                                : std::max(view.samplesPerPoint, 1.0f);
}

// The samples between the two time cursors, as far as the view shows them.
std::span<const Code> BetweenCursors(std::span<const Code> data, const RecordView& view, const CursorSet& cursors) {
    if (view.points <= 0 || view.firstPoint < 0) return {};
    const int lo = std::min(cursors.timePosA, cursors.timePosB) - 1;
    const int hi = std::max(cursors.timePosA, cursors.timePosB) - 1;
    const int f = view.firstPoint;
    const int l = f + view.points - 1;
    if (hi < f || lo > l) return {};
    const float s = SamplesPerPoint(view);
    const long first = view.start + (lo >= f ? static_cast<long>(static_cast<float>(lo - f) * s) : 0);
    const long count = static_cast<long>(static_cast<float>(std::min(l, hi) - std::max(f, lo) + 1) * s);
    return Within(data, first, std::min<long>(count, view.start + view.span - first));
}

// Where the display interpolates, the view counts points, and fewer samples lie under them.
long ShownSamples(const RecordView& view) {
    if (view.samplesPerPoint >= 1 || view.samplesPerPoint <= 0) return view.span;
    return std::max(1L, std::lround(static_cast<float>(view.points) * view.samplesPerPoint));
}

bool IsSpectrum(const SampleRecord& record) {
    return record.source == TraceSource::Math && record.sourceKind == static_cast<std::uint8_t>(MathOperation::Fft);
}

// Where the record's valid samples start in its buffer: a roll record that has not yet filled its readout holds them
// at the end of it, and the view counts from the start of the readout. A spectrum taken while rolling holds its bins
// from the start of its buffer, however far the readout has filled.
long DataOffset(const SampleRecord& record) {
    if (record.layoutCode != AcqLayout::Roll || IsSpectrum(record)) return 0;
    const long readout = std::min<long>(AcqRecordPoints, static_cast<long>(record.samples.size()));
    return std::max(0L, readout - record.recordLength);
}

// The first and last main-window points that the zoom window shows, 0-based.
int FirstZoomPoint(const MeasZoomOverview& overview) { return overview.zoom.left - 1; }
int LastZoomPoint(const MeasZoomOverview& overview) { return overview.zoom.right - 1; }

// In the zoom view the overview's cursors gate the main record while one of them stands outside the zoom window,
// unless the zoom window's cursors read a spectrum.
bool OverviewGates(const MeasZoomOverview& overview) {
    if (overview.lowerReadsSpectrum) return false;
    const auto outside = [&](int position) {
        const int point = position - 1;
        return point < FirstZoomPoint(overview) || point > LastZoomPoint(overview);
    };
    return outside(overview.cursors.timePosA) || outside(overview.cursors.timePosB);
}

// The overview's first cursor stands inside the zoom window and its second outside it.
bool OverviewStartsInZoomWindow(const MeasZoomOverview& overview) {
    const auto inside = [&](int point) {
        return point >= FirstZoomPoint(overview) && point <= LastZoomPoint(overview);
    };
    const CursorSet& pair = overview.cursors;
    return inside(std::min(pair.timePosA, pair.timePosB) - 1) && !inside(std::max(pair.timePosA, pair.timePosB) - 1);
}

}  // namespace

const CursorSet& Meas_CursorSetFor(const MeasCursorGates& gates, const SampleRecord& record) {
    // Cursors before the first point: their gate holds nothing.
    static constexpr CursorSet NoCursors{.timePosA = 0, .timePosB = 0};
    if (gates.split) {
        if (gates.twoWindowSources &&
            std::ranges::find(*gates.twoWindowSources, record.source) == gates.twoWindowSources->end())
            return NoCursors;
        return IsChannel(record.source) ? gates.perWindow[ChannelOf(record.source)] : gates.main;
    }
    if (record.windowState == DisplayMode::Zoom) return gates.lower;
    if (gates.state == DisplayMode::Xy) return gates.xy;
    // A roll record keeps the main window's cursors under the spectrum and FFT views.
    if (gates.lowerGates && record.layoutCode != AcqLayout::Roll) return gates.lower;
    return gates.main;
}

namespace {

// Which samples a gate counts in.
enum class GateArray : std::uint8_t {
    Points,      // the display points: of math, or of a channel whose display interpolates
    ZoomRecord,  // the zoom window's samples, behind the main record
    Record,      // the record's valid samples
    Trimmed,     // the whole record for the fast level check
};

bool IsZoomLayout(const SampleRecord& record) { return record.windowState == DisplayMode::Zoom; }
bool IsWindowed(MeasGatingMode mode) { return mode == MeasGatingMode::Screen || mode == MeasGatingMode::Cursor; }

// In the zoom view the overview's pair gates a channel's main record while one of its cursors stands outside the
// zoom window.
bool OverviewGatesRecord(const SampleRecord& record, MeasGatingMode mode, const MeasGateInputs& inputs) {
    return mode == MeasGatingMode::Cursor && inputs.overview && IsZoomLayout(record) && IsChannel(record.source) &&
           OverviewGates(*inputs.overview);
}

// The zoom window's cursors both stand on its display points; a pair off them gates nothing of the zoom window.
bool ZoomCursorsOnWindow(const CursorSet& cursors) {
    const auto onWindow = [](int position) { return position - 1 >= 0 && position - 1 < WindowPoints; };
    return onWindow(cursors.timePosA) && onWindow(cursors.timePosB);
}

GateArray ArrayOf(const SampleRecord& record, MeasGatingMode mode, const MeasGateInputs& inputs) {
    if (OverviewGatesRecord(record, mode, inputs)) return GateArray::Record;
    // With the zoom window's cursors off its points a cursor gate falls back to the record, and to the main window's
    // time base.
    if (IsZoomLayout(record) && mode == MeasGatingMode::Cursor && !ZoomCursorsOnWindow(inputs.cursors))
        return GateArray::Record;
    // A record shown through interpolated display points, math or a channel, is gated on those points in the windowed
    // modes; the whole record is still its samples.
    if (record.flags.test(SampleFlag::UsesPoints) && IsWindowed(mode)) return GateArray::Points;
    if (IsZoomLayout(record) && record.flags.test(SampleFlag::ZoomFollows) && IsWindowed(mode))
        return GateArray::ZoomRecord;
    return mode == MeasGatingMode::TrimmedRecord ? GateArray::Trimmed : GateArray::Record;
}

// The part of the array as a window of it.
MeasGateWindow WindowOf(std::span<const Code> array, std::span<const Code> part) {
    if (part.empty()) return {};
    return {.first = part.data() - array.data(), .count = static_cast<long>(part.size())};
}

// The main record's view, counted from its first valid sample.
RecordView ValidView(const SampleRecord& record) {
    RecordView view = Acq_MainView(record);
    view.start -= static_cast<int>(DataOffset(record));
    return view;
}

// One point a point: the display points of a window.
RecordView PointsView(std::span<const Code> points) {
    const auto count = static_cast<int>(points.size());
    return {.start = 0, .span = count, .firstPoint = 0, .points = count, .samplesPerPoint = 1};
}

// The main record's gate, on its valid samples; a roll record's valid samples are the end of its readout.
MeasGateWindow RecordWindow(const SampleRecord& record, MeasGatingMode mode, const MeasGateInputs& inputs) {
    const std::span<const Code> data = Meas_GetSourceSamples(record, mode, inputs);
    const RecordView view = ValidView(record);
    switch (mode) {
    case MeasGatingMode::Off: return {.first = 0, .count = static_cast<long>(data.size())};
    case MeasGatingMode::Screen:
        if (view.points <= 0) return {};
        return WindowOf(data, Within(data, view.start, ShownSamples(view)));
    case MeasGatingMode::Cursor: return WindowOf(data, BetweenCursors(data, view, inputs.cursors));
    case MeasGatingMode::TrimmedRecord: return WindowOf(data, Meas_FastLevelSamples(record));
    }
    return {};
}

MeasGateWindow PointsWindow(const SampleRecord& record, MeasGatingMode mode, const MeasGateInputs& inputs) {
    const std::span<const Code> points = Meas_GetSourceSamples(record, mode, inputs);
    if (mode != MeasGatingMode::Cursor) return {.first = 0, .count = static_cast<long>(points.size())};
    return WindowOf(points, BetweenCursors(points, PointsView(points), inputs.cursors));
}

// The overview's pair on the main record. A record with neither zoom samples nor display points whose pair starts
// inside the zoom window starts where the zoom window's first cursor stands, read at the zoom window's resolution:
// the zoom window's start in the record plus the cursor's place in it.
MeasGateWindow OverviewWindow(const SampleRecord& record, MeasGatingMode mode, const MeasGateInputs& inputs) {
    const MeasZoomOverview& overview = *inputs.overview;
    const std::span<const Code> data = Meas_GetSourceSamples(record, mode, inputs);
    const RecordView view = ValidView(record);
    const std::span<const Code> gate = BetweenCursors(data, view, overview.cursors);
    const bool ownSamples = record.flags.test(SampleFlag::ZoomFollows) || record.flags.test(SampleFlag::UsesPoints);
    if (gate.empty() || ownSamples || !OverviewStartsInZoomWindow(overview)) return WindowOf(data, gate);
    const int zoomPoint = std::min(inputs.cursors.timePosA, inputs.cursors.timePosB) - 1;
    const auto zoomStart =
        static_cast<long>(static_cast<float>(FirstZoomPoint(overview) - view.firstPoint) * SamplesPerPoint(view));
    const auto cursorOffset = static_cast<long>(static_cast<float>(zoomPoint) * record.zoomSamplesPerPoint);
    return WindowOf(data, Within(data, view.start + zoomStart + cursorOffset, static_cast<long>(gate.size())));
}

// The zoom window's pair on a record without samples of the zoom window's own: the zoom window shows the main
// record's samples under the zoom box, from the box's first point on, at the zoom window's samples per point. Read as
// main-window points, the pair would gate a part of the record that the zoom window does not show.
MeasGateWindow ZoomCursorsInBox(const SampleRecord& record, const MeasGateInputs& inputs) {
    const std::span<const Code> data = Meas_GetSourceSamples(record, MeasGatingMode::Cursor, inputs);
    const RecordView view = ValidView(record);
    const int first = FirstZoomPoint(*inputs.overview);
    const int last = view.firstPoint + view.points - 1;
    const int lo = std::min(inputs.cursors.timePosA, inputs.cursors.timePosB) - 1;
    const int hi = std::max(inputs.cursors.timePosA, inputs.cursors.timePosB) - 1;
    if (view.points <= 0 || first > last) return {};
    const float zoomSamplesPerPoint = std::max(record.zoomSamplesPerPoint, 1.0f);
    const long boxStart = first >= view.firstPoint
                              ? static_cast<long>(static_cast<float>(first - view.firstPoint) * SamplesPerPoint(view))
                              : 0;
    const auto start = static_cast<long>(static_cast<float>(lo) * zoomSamplesPerPoint);
    const auto count = static_cast<long>(static_cast<float>(hi - lo + 1) * zoomSamplesPerPoint);
    return WindowOf(data, Within(data, view.start + boxStart + start, count));
}

}  // namespace

std::span<const Code> Meas_GetSourceSamples(const SampleRecord& record, MeasGatingMode mode,
                                            const MeasGateInputs& inputs) {
    switch (ArrayOf(record, mode, inputs)) {
    case GateArray::Points:
        return std::span<const Code>(record.points.data(), std::min<std::size_t>(record.count, WindowPoints));
    case GateArray::ZoomRecord:
        return Within(record.samples, record.recordLength, static_cast<long>(record.samples.size()));
    case GateArray::Record: return Within(record.samples, DataOffset(record), record.recordLength);
    case GateArray::Trimmed: return Within(record.samples, 0, record.recordLength);
    }
    return {};
}

MeasGateWindow Meas_GetGateWindow(const SampleRecord& record, MeasGatingMode mode, const MeasGateInputs& inputs) {
    if (IsZoomLayout(record) && mode != MeasGatingMode::Off) return Meas_GetZoomGateWindow(record, mode, inputs);
    if (ArrayOf(record, mode, inputs) == GateArray::Points) return PointsWindow(record, mode, inputs);
    if (record.layoutCode == AcqLayout::Roll) return Meas_GetRollGateWindow(record, mode, inputs);
    return RecordWindow(record, mode, inputs);
}

MeasGateWindow Meas_GetRollGateWindow(const SampleRecord& record, MeasGatingMode mode, const MeasGateInputs& inputs) {
    return RecordWindow(record, mode, inputs);
}

MeasGateWindow Meas_GetZoomGateWindow(const SampleRecord& record, MeasGatingMode mode, const MeasGateInputs& inputs) {
    // The zoom window's cursors on its display points take at most this many of them.
    constexpr long ZoomCursorPointLimit = 999;
    if (OverviewGatesRecord(record, mode, inputs)) return OverviewWindow(record, mode, inputs);
    switch (ArrayOf(record, mode, inputs)) {
    case GateArray::Points: {
        MeasGateWindow window = PointsWindow(record, mode, inputs);
        if (mode == MeasGatingMode::Cursor) window.count = std::min(window.count, ZoomCursorPointLimit);
        return window;
    }
    case GateArray::ZoomRecord: {
        const std::span<const Code> zoom = Meas_GetSourceSamples(record, mode, inputs);
        if (mode == MeasGatingMode::Screen) return WindowOf(zoom, Within(zoom, record.zoomStart, record.zoomSpan));
        return WindowOf(zoom, BetweenCursors(zoom, Acq_ZoomView(record), inputs.cursors));
    }
    case GateArray::Record:
        // A spectrum's zoom window shows a frequency range of its own, the bins its zoom view names; the zoom box
        // does not give it.
        if (Meas_IsSpectrumRecord(record)) {
            if (mode == MeasGatingMode::Screen && record.viewPoints > 0 && record.zoomSpan > 0) {
                const std::span<const Code> data = Meas_GetSourceSamples(record, mode, inputs);
                return WindowOf(data, Within(data, record.zoomStart, record.zoomSpan));
            }
            break;
        }
        // Without samples of its own the zoom window shows the main record's samples under the zoom box.
        if (inputs.overview) {
            if (mode == MeasGatingMode::Screen) {
                const std::span<const Code> data = Meas_GetSourceSamples(record, mode, inputs);
                const CursorSet box{.timePosA = inputs.overview->zoom.left, .timePosB = inputs.overview->zoom.right};
                return WindowOf(data, BetweenCursors(data, ValidView(record), box));
            }
            // A pair off the zoom window's points falls back to the main record, as ArrayOf says.
            if (mode == MeasGatingMode::Cursor && ZoomCursorsOnWindow(inputs.cursors))
                return ZoomCursorsInBox(record, inputs);
        }
        break;
    case GateArray::Trimmed: break;
    }
    return RecordWindow(record, mode, inputs);
}

std::span<const Code> Meas_GetGateSamples(const SampleRecord& record, MeasGatingMode mode,
                                          const MeasGateInputs& inputs) {
    const MeasGateWindow window = Meas_GetGateWindow(record, mode, inputs);
    return Within(Meas_GetSourceSamples(record, mode, inputs), window.first, window.count);
}

int Meas_GetSourceTimebaseIndex(const SampleRecord& record, MeasGatingMode mode, const MeasGateInputs& inputs) {
    switch (ArrayOf(record, mode, inputs)) {
    // The zoom view's record, math too, shows the zoom window's points.
    case GateArray::Points: return IsZoomLayout(record) ? inputs.zoomTimebaseIndex : record.timebaseIndex;
    case GateArray::ZoomRecord: return inputs.zoomTimebaseIndex;
    case GateArray::Record:
    case GateArray::Trimmed: break;
    }
    return record.timebaseIndex;
}

float Meas_GetSourcePointsPerDiv(const SampleRecord& record, MeasGatingMode mode, const MeasGateInputs& inputs) {
    switch (ArrayOf(record, mode, inputs)) {
    case GateArray::Points: return PointsPerDivision;
    case GateArray::ZoomRecord: return record.zoomSamplesPerDiv;
    case GateArray::Record:
    case GateArray::Trimmed: break;
    }
    return record.samplesPerDiv;
}

bool Meas_IsSpectrumRecord(const SampleRecord& record) { return IsSpectrum(record); }

Extremes Meas_GetWindowExtremes(int slot, MeasGatingMode mode, const MeasGateInputs& inputs) {
    if (!Meas_IsSourceShown(slot)) return NoWindowExtremes;
    const std::span<const Code> samples =
        Meas_GetGateSamples(MeasSnapshot[static_cast<std::size_t>(slot)], mode, inputs);
    if (samples.empty()) return NoWindowExtremes;
    return Meas_FindExtremes(samples);
}

std::span<const Code> Meas_FastLevelSamples(const SampleRecord& record) {
    const std::span<const Code> data = Within(record.samples, 0, record.recordLength);
    return Within(data, FastLevelMargin, static_cast<long>(data.size()) - 2 * FastLevelMargin);
}
