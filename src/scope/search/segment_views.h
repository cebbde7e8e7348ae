// The windows of segmented memory: the statistics of the captured segments and their side menu.
#pragma once

#include <string>

#include "platform/board/panel.h"

// What the plot showed last, for the remote plot query.
struct SegmentPlotTexts {
    std::string max, min, mean, binStatistics, percent, count, measured, unmeasured, binRange;
};
const SegmentPlotTexts& Seg_PlotTexts();

// Whether the statistics have gone through every segment of the last capture.
bool Seg_StatisticsComplete();
// Stored segments are waiting to be measured for the statistics (any thread): the measurement thread hurries.
bool Seg_StatisticsRunning();

// The rows of the table and the bars of the plot that are in view.
struct SegmentStatViewState {
    int tableFirstRow = 0;
    int plotFirstBin = 0;
};
inline SegmentStatViewState SegmentStatView;

// Moves the selected row of the table, or bin of the plot, by `step`.
void Seg_StepTableSelection(int step);
// The plot's bins, 1..20.
void Seg_StepPlotDivisions(int step);
// Writes the summary of the table's channel into the current folder.
void Seg_SaveResultTable();

// Opens the segment menu, with the statistics window when they are on, at the next turn.
void Seg_RequestSegmentMenu();

void Seg_ResetSelection();
void Seg_CloseStatsWindow();
// The segment menus' share of the window's redraw word: a moved row or bin, or new divisions, show on their side keys.
void Seg_ServeStatsMenuKeys();
void Meas_ServiceSegmentStatistics();
void Seg_RegisterStatisticsMenu();

// The knob on the source list of the statistics menu (side key `key` 3): one entry a call, the source and its list
// position following. Returns 1 on a move, 0 when the list stays; 1 also outside that key, where it does nothing.
int Menu_StepSegMeasureSourceKnob(int step, int key, int& source, int& position);

// The information window of the last capture: segments, when the first was taken, the span of their time stamps.
// The capture's end may be reported from any thread; the window is painted on the UI thread.
void Seg_CaptureInfoTexts();
void Seg_ToggleInfoWindow();
void Seg_RequestInfoRedraw();
// Its key closes it again; true when the key was taken.
bool Seg_InfoKeyHook(Key key);
void Seg_TrackInfoWindow();
void Seg_OpenInfoWindow();
void Seg_CloseInfoWindow();
