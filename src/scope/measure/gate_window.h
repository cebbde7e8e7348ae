// The part of a record that a measurement covers.
#pragma once

#include <array>
#include <span>

#include "scope/acq/sample_record.h"
#include "scope/cursor/cursor_settings.h"
#include "scope/measure/measure_settings.h"

struct MeasGate {
    std::span<const Code> samples;  // empty: nothing to measure
    int timebaseIndex = 0;
    float samplesPerDiv = 0;  // of the samples measured
};

// The whole record less this many samples at each end: what autoset looks at.
inline constexpr int FastLevelMargin = 100;

// What the cursor gating of a record of the zoom view reads besides the zoom window's own cursors: the overview's
// cursors and the main-window points that the zoom window shows. While an overview cursor stands outside the zoom
// window, the overview's pair gates the main record.
struct MeasZoomOverview {
    CursorSet cursors;
    int firstPoint = 0;  // 0-based display points of the main window
    int lastPoint = WindowPoints - 1;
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
    bool lowerGates = false;  // the display state's records are gated by `lower`
    MeasZoomOverview overview;
};

// `cursors` is the set of the window that shows the record, for the cursor gating; `overview` is given for a record
// of the zoom view.
MeasGate Meas_GetGateWindow(const SampleRecord& record, MeasGatingMode mode, const CursorSet& cursors,
                            int zoomTimebaseIndex, const MeasZoomOverview* overview = nullptr);

// The set that gates a record of the source: the split layouts' per-window sets, the zoom window's, the XY view's,
// the lower window's of the split spectrum and FFT views (not for a roll record), else the main window's.
const CursorSet& Meas_CursorSetFor(const MeasCursorGates& gates, const SampleRecord& record);

// Copies the cursor sets and the zoom window's place that this turn's gating reads.
MeasCursorGates Meas_SnapshotCursorGates();

// The samples of the fast level check; empty for a record of 200 samples or fewer.
std::span<const Code> Meas_FastLevelSamples(const SampleRecord& record);
