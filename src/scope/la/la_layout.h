// The rows of the digital traces, the items the selection walks through, the row modes and the switches of the
// channels.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "scope/seams/la_hooks.h"
#include "scope/storage/setup/la_settings.h"

// By DigitalRowMode: the rows of the waveform area, and the height of a trace in the normal screen, the upper area
// of the zoom screen and its zoom area.
inline constexpr std::array<int, 3> RowCounts{20, 16, 8};
inline constexpr std::array<std::uint32_t, 3> RowHeights{12, 19, 40};
inline constexpr std::array<std::uint32_t, 3> OverviewRowHeights{2, 3, 3};
inline constexpr std::array<std::uint32_t, 3> ZoomRowHeights{12, 15, 34};

// The y of the top of a row, in pixels into the waveform area (normal screen) or into the zoom area.
struct RowPositionTable {
    int first, pitch;
};
inline constexpr std::array<RowPositionTable, 3> NormalRowPositions{{{1, 20}, {1, 25}, {4, 50}}};
inline constexpr std::array<RowPositionTable, 3> ZoomRowPositions{{{2, 16}, {7, 19}, {7, 38}}};
// The row that parks the channels that are off: a channel switched on later enters there.
inline constexpr std::array<int, 3> MiddleRows{9, 7, 3};
inline constexpr int LayoutRows = 20;  // entries of the row arrays and the item list in use

// The display controller's row registers from a position: the normal screen, the zoom screen's upper area (a
// quarter of the height) and its zoom area.
constexpr int NormalRow(int v) { return v + 19; }
constexpr int OverviewRow(int v) { return static_cast<int>((v + 0.5) / 4) + 17; }
constexpr int ZoomRow(int v, int mode) { return v + (mode == 0 ? 99 : 100); }

// The position of a row of the current row mode, in the table of the view in force.
int La_RowPosition(int row);

// Switches the module's capture by whether anything digital is shown.
void La_ApplyDigitalPath();
// The sample bits of the selected channel or group; none for a group whose first channel has no row.
std::optional<std::uint32_t> La_HighlightMask();

// ---- The layout. After channels are switched: place, apply, list, count, clear, build.

// Each channel of a row takes the row's position; nothing while the screen is split into windows.
void La_ApplyRowPositions();
// A selected channel that is on and has no row takes the row of its position, shifting the rows below it down into
// the first free one, or the first free row above; without one the traces go back to twenty rows.
void La_PlaceSelectedChannel();
// The same, without going back to twenty rows.
void La_PlaceSelectedChannelAgain();
// Parks every channel at the middle row, then places the selection.
void La_ResetTracePositions();
// The code of the group that starts at the row after `row` (-1: row 0).
std::int16_t La_GroupCodeAfterRow(int row);
// The channels in row order, each run of two or more preceded by its group code.
void La_BuildItemList();
// The same from the edit rows, while channels are moved.
void La_BuildItemListFromEdit();
void La_CountGroups();
void La_ClearChannelGroups();
void La_BuildChannelGroups();
// 1 for a channel, the count of a group, 0 for a code that no group has.
int La_SelectedItemSpan();
void La_ClearChannelSelection();
void La_SelectGroupChannels();
// Moves the selection through the item list by a signed knob step.
void La_StepSelection(int step);
bool La_NoDigitalChannelOn();
void La_CopyRowsToEdit();
void La_RestoreRowsFromEdit();
// The layout again with the positions of the view in force, and the redraw of the trace labels.
void La_RedoDigitalLayout();
void La_RequestDigitalLayersRedraw();
// The re-layout sequence that follows a change of the switches.
void La_Relayout();

// ---- Row modes

// The last item of the list: the last shown channel in row order; 0 for an empty list.
int La_LastListedItem();
// The rows that the shown channels need, packed.
int La_RowsNeeded();
// Greys the row modes that cannot hold the shown channels.
void La_UpdateRowModeLimits();
bool La_RowModeKeyFits();
bool La_RowModeFits(DigitalRowMode mode);
// The row-mode key: 20 -> 16 -> 8 -> 20 rows, or from 16 straight back to 20 when eight rows are too few.
void La_RowModeKey();
// One step toward `mode`; false when the shown channels do not fit it.
bool La_StepRowMode(DigitalRowMode mode, bool redraw);
// Steps along the cycle of the key as far as the shown channels allow, and returns where it ended.
DigitalRowMode La_SetRowMode(DigitalRowMode mode);
// From 16 or 8 rows back to 20, when a channel switched on finds no free row.
void La_FallBackTo20Rows();

// ---- Switches

// The remote switch of one channel; false when the probe does not have it.
bool La_SetChannelDisplay(int channel, bool on);
bool La_LowChannelsAllOn();
bool La_HighChannelsAllOn();
bool La_AllProbeChannelsOff();
// The position of a row in divisions: 3.6 - 0.4 r in twenty rows, 3.5 - 0.5 r in sixteen, 3 - r in eight.
float La_RowDivisions(int row);
// That of the channel's row.
float La_ChannelPositionDiv(int channel);
// Moves a channel that is on to the first row from the top at or below the position, or to the last row.
void La_MoveChannelToPosition(int channel, double divisions);

// The thresholds of the logic families, by preset number; 0 is the user's value.
inline constexpr std::array<float, 8> ThresholdPresets{0, 1.4f, 2.5f, 1.65f, 1.25f, -1.3f, 3.7f, 0};
// Sets the four channels of a pod to a preset, or to the user's value; false on a bus error.
bool La_SetPodThreshold(int pod, int preset, float userVolts);

// The row of the channel from the top, or -1.
int La_RowOfChannel(int channel);

// ---- Switches of many channels, and what follows a switch

void La_SetAllDigitalChannels(bool on);
// D0-D7 and D8-D15 all on, or all off.
void La_ToggleLowPod();
void La_ToggleHighPod();
// The digital traces become the selected source while one is on, else the front-most trace shown.
void La_SelectDigitalSource();
// The two pod switches of the menu, from the channels.
void La_UpdatePodSwitches();
