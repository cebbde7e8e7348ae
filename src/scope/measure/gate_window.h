// The part of a record that a measurement covers.
#pragma once

#include <array>
#include <optional>
#include <span>

#include "scope/acq/sample_record.h"
#include "scope/cursor/cursor_settings.h"
#include "scope/display/overlay/zoom_marker.h"
#include "scope/measure/measure_settings.h"
#include "scope/measure/sample_kernels.h"

// The whole record less this many samples at each end: what autoset looks at.
inline constexpr int FastLevelMargin = 100;

// What the cursor gating of a record of the zoom view reads besides the zoom window's own cursors: the overview's
// cursors and the zoom marker, whose left and right edges are the first and last main-window display points (1..1000)
// that the zoom window shows. While an overview cursor stands outside the zoom window, the overview's pair gates the
// main record.
struct MeasZoomOverview {
    CursorSet cursors;
    ZoomMarkerGeometry zoom;
    bool lowerReadsSpectrum = false;  // the zoom window's cursors read a reference that holds a spectrum
};

// The cursor sets that the gating reads, copied once a turn, by display state.
struct MeasCursorGates {
    DisplayMode state = DisplayMode::Normal;
    bool split = false;
    CursorSet main;
    CursorSet lower;  // the zoom window's, and that of the spectrum and FFT views that lie below a waveform window
    CursorSet xy;     // the XY view's time lines, in its overview
    std::array<CursorSet, MaxChannels> perWindow;
    // The two sources of the layout of two windows; a source in neither has no cursors to gate it.
    std::optional<std::array<TraceSource, 2>> twoWindowSources;
    bool lowerGates = false;  // the display state's records are gated by `lower`
    MeasZoomOverview overview;
};

// What the gating of a record reads besides the record and the mode: the cursors of the window that shows it, the
// zoom window's time base, and, for a record of the zoom view, the overview.
struct MeasGateInputs {
    CursorSet cursors;
    int zoomTimebaseIndex = 0;
    const MeasZoomOverview* overview = nullptr;
};

// The samples that a gate counts in: the display points, the zoom window's record behind the main one, or the
// record's valid samples.
std::span<const Code> Meas_GetSourceSamples(const SampleRecord& record, MeasGatingMode mode,
                                            const MeasGateInputs& inputs);

// The part of those samples that is measured: {first sample, count}. A count of 0 measures nothing.
struct MeasGateWindow {
    long first = 0;
    long count = 0;
};
MeasGateWindow Meas_GetGateWindow(const SampleRecord& record, MeasGatingMode mode, const MeasGateInputs& inputs);
// The same for a roll record and for a record of the zoom view, to which the above hands them.
MeasGateWindow Meas_GetRollGateWindow(const SampleRecord& record, MeasGatingMode mode, const MeasGateInputs& inputs);
MeasGateWindow Meas_GetZoomGateWindow(const SampleRecord& record, MeasGatingMode mode, const MeasGateInputs& inputs);

// The samples of the gate window.
std::span<const Code> Meas_GetGateSamples(const SampleRecord& record, MeasGatingMode mode,
                                          const MeasGateInputs& inputs);

// The time base and the samples a division of what the gate measures: the zoom window's where it measures the zoom
// window's samples or points, and 100 a division on display points.
int Meas_GetSourceTimebaseIndex(const SampleRecord& record, MeasGatingMode mode, const MeasGateInputs& inputs);
float Meas_GetSourcePointsPerDiv(const SampleRecord& record, MeasGatingMode mode, const MeasGateInputs& inputs);

// The set that gates a record of the source: the split layouts' per-window sets, the zoom window's, the XY view's,
// the lower window's of the split spectrum and FFT views (not for a roll record), else the main window's.
const CursorSet& Meas_CursorSetFor(const MeasCursorGates& gates, const SampleRecord& record);

// Copies the cursor sets and the zoom window's place that this turn's gating reads.
MeasCursorGates Meas_SnapshotCursorGates();

// A math record of the FFT: its samples lie along a frequency axis.
bool Meas_IsSpectrumRecord(const SampleRecord& record);

// Both sides of a source's window that holds no measurable sample.
inline constexpr Extremes NoWindowExtremes{.largest = 30000, .smallest = 30000};

// The largest and smallest code of the gate window of a snapshot slot's record; NoWindowExtremes when the source is
// not shown or the window holds no sample.
Extremes Meas_GetWindowExtremes(int slot, MeasGatingMode mode, const MeasGateInputs& inputs = {});

// The samples of the fast level check; empty for a record of 200 samples or fewer.
std::span<const Code> Meas_FastLevelSamples(const SampleRecord& record);
