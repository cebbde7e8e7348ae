#include "scope/measure/gate_window.h"

#include <algorithm>
#include <cmath>

#include "scope/acq/engine_state.h"
#include "scope/horizontal/horizontal_settings.h"

namespace {

// A run of samples, kept inside the data; a run that starts before the data loses its part before it.
std::span<const Code> Within(std::span<const Code> data, long first, long count) {
    const long size = static_cast<long>(data.size());
    if (first < 0) count += first;
    first = std::clamp(first, 0L, size);
    count = std::clamp(count, 0L, size - first);
    return data.subspan(static_cast<std::size_t>(first), static_cast<std::size_t>(count));
}

// The samples between the two time cursors, as far as the view shows them.
std::span<const Code> BetweenCursors(std::span<const Code> data, const RecordView& view, const CursorSet& cursors) {
    if (view.points <= 0 || view.firstPoint < 0) return {};
    const int lo = std::min(cursors.timePosA, cursors.timePosB) - 1;
    const int hi = std::max(cursors.timePosA, cursors.timePosB) - 1;
    const int f = view.firstPoint;
    const int l = f + view.points - 1;
    if (hi < f || lo > l) return {};
    // A view that interpolates (an overview above an interpolating zoom window) has fewer samples than points.
    const float s = view.samplesPerPoint > 0 && view.samplesPerPoint < 1 ? view.samplesPerPoint
                                                                         : std::max(view.samplesPerPoint, 1.0f);
    const long first = view.start + (lo >= f ? static_cast<long>(static_cast<float>(lo - f) * s) : 0);
    const long count = static_cast<long>(static_cast<float>(std::min(l, hi) - std::max(f, lo) + 1) * s);
    return Within(data, first, std::min<long>(count, view.start + view.span - first));
}

// Where the display interpolates, the view counts points, and fewer samples lie under them.
long ShownSamples(const RecordView& view) {
    if (view.samplesPerPoint >= 1 || view.samplesPerPoint <= 0) return view.span;
    return std::max(1L, std::lround(static_cast<float>(view.points) * view.samplesPerPoint));
}

// Where the record's valid samples start in its buffer: a roll record that has not yet filled its readout holds them
// at the end of it, and the view counts from the start of the readout.
long DataOffset(const SampleRecord& record) {
    if (record.layoutCode != AcqLayout::Roll) return 0;
    const long readout = std::min<long>(ReadoutLength(), static_cast<long>(record.samples.size()));
    return std::max(0L, readout - record.recordLength);
}

// In the zoom view the overview's cursors gate the main record while one of them stands outside the zoom window,
// unless the zoom window's cursors read a spectrum.
bool OverviewGates(const MeasZoomOverview& overview) {
    if (overview.lowerReadsSpectrum) return false;
    const auto outside = [&](int position) {
        const int point = position - 1;
        return point < overview.firstPoint || point > overview.lastPoint;
    };
    return outside(overview.cursors.timePosA) || outside(overview.cursors.timePosB);
}

}  // namespace

const CursorSet& Meas_CursorSetFor(const MeasCursorGates& gates, const SampleRecord& record) {
    if (gates.split) return IsChannel(record.source) ? gates.perWindow[ChannelOf(record.source)] : gates.main;
    if (record.windowState == DisplayMode::Zoom) return gates.lower;
    if (gates.state == DisplayMode::Xy) return gates.xy;
    // A roll record keeps the main window's cursors under the spectrum and FFT views.
    if (gates.lowerGates && record.layoutCode != AcqLayout::Roll) return gates.lower;
    return gates.main;
}

MeasGate Meas_GetGateWindow(const SampleRecord& record, MeasGatingMode mode, const CursorSet& cursors,
                            int zoomTimebaseIndex, const MeasZoomOverview* overview) {
    MeasGate gate{.timebaseIndex = record.timebaseIndex, .samplesPerDiv = record.view.samplesPerDiv};
    if (mode == MeasGatingMode::Cursor && overview && record.windowState == DisplayMode::Zoom &&
        IsChannel(record.source) && OverviewGates(*overview)) {
        // The main record, at the main time base, between the overview's cursors.
        const long offset = DataOffset(record);
        RecordView view = record.view;
        view.start -= static_cast<int>(offset);
        gate.samples = BetweenCursors(Within(record.samples, offset, record.recordLength), view, overview->cursors);
        return gate;
    }
    // A math record has nothing but its points; a channel whose display interpolates shows its points, while the
    // whole record is still its samples.
    const bool windowed = mode == MeasGatingMode::Screen || mode == MeasGatingMode::Cursor;
    if (record.flags.test(SampleFlag::UsesPoints) && (windowed || record.source == TraceSource::Math)) {
        gate.samplesPerDiv = PointsPerDivision;
        if (IsChannel(record.source) && record.windowState == DisplayMode::Zoom) gate.timebaseIndex = zoomTimebaseIndex;
        const std::span<const Code> points(record.points.data(), std::min<std::size_t>(record.count, WindowPoints));
        gate.samples = mode == MeasGatingMode::Cursor ? BetweenCursors(points,
                                                                       {.start = 0,
                                                                        .span = static_cast<int>(points.size()),
                                                                        .firstPoint = 0,
                                                                        .points = static_cast<int>(points.size()),
                                                                        .samplesPerPoint = 1},
                                                                       cursors)
                                                      : points;
        return gate;
    }
    const long offset = DataOffset(record);
    const std::span<const Code> data = Within(record.samples, offset, record.recordLength);
    RecordView view = record.view;
    view.start -= static_cast<int>(offset);
    const bool zoomed = record.windowState == DisplayMode::Zoom && record.flags.test(SampleFlag::ZoomFollows);
    switch (mode) {
    case MeasGatingMode::Off: gate.samples = data; break;
    case MeasGatingMode::Screen:
        if (zoomed) {
            const std::span<const Code> zoom =
                Within(record.samples, record.recordLength, static_cast<long>(record.samples.size()));
            gate.samples = Within(zoom, record.zoom.start, record.zoom.span);
            gate.timebaseIndex = zoomTimebaseIndex;
            gate.samplesPerDiv = record.zoom.samplesPerDiv;
        } else if (view.points > 0) {
            gate.samples = Within(data, view.start, ShownSamples(view));
        }
        break;
    case MeasGatingMode::Cursor:
        if (zoomed) {
            const std::span<const Code> zoom =
                Within(record.samples, record.recordLength, static_cast<long>(record.samples.size()));
            gate.samples = BetweenCursors(zoom, record.zoom, cursors);
            gate.timebaseIndex = zoomTimebaseIndex;
            gate.samplesPerDiv = record.zoom.samplesPerDiv;
        } else {
            gate.samples = BetweenCursors(data, view, cursors);
        }
        break;
    case MeasGatingMode::TrimmedRecord: gate.samples = Meas_FastLevelSamples(record); break;
    }
    return gate;
}

std::span<const Code> Meas_FastLevelSamples(const SampleRecord& record) {
    const std::span<const Code> data = Within(record.samples, 0, record.recordLength);
    return Within(data, FastLevelMargin, static_cast<long>(data.size()) - 2 * FastLevelMargin);
}
