// Segmented memory as the user works it: switching it on, the number of segments, the one shown and its time stamp.
#pragma once

#include <string>

#include "scope/remote/commands/shapes.h"
#include "scope/search/segment_save.h"

struct SegmentedState;

// Refused with a message in modes that cannot hold segments. Switching on ends the search.
void Seg_SetSegmentedOn(bool on);

// Segments to capture, 1 .. what the memory holds at the record length in force.
int Seg_MaxSegments();
void Seg_SetTotal(int total);

// Shows segment `number` (from 1), kept to those captured; waits until it is on the screen.
void Seg_ShowSegment(int number);

// All captured segments overlaid.
void Seg_SetDisplayAll(bool on);
// Back to one segment at a time, for a procedure that takes over the acquisition; nothing when already so.
void Seg_LeaveDisplayAll();

// The time of a segment after the first, "12.3400us"; empty when there are no time stamps.
std::string Seg_FormatTimeStamp(const SegmentedState& state, int segment);

// True when an analog channel of the model is on, so that the segment measurement has a channel to analyse.
bool Seg_AnyChannelOn();

// Leaves segmented memory for the normal display.
void Seg_LeaveSegmentedMode();

// The segment menus, and the rows of the segment commands.
void Seg_RegisterMenus();

// The values of the segment save menu (its channel, the range and the file name) and of its range page (the first
// and the last segment, at or below the number captured), each on its key's value field (`key` 1..5).
struct MenuCanvas;
struct MenuValueSpot;
void Save_DrawSaveSegmentsValue(const MenuCanvas& canvas, const MenuValueSpot& at, int key);
void Save_DrawSegmentRangeValue(const MenuCanvas& canvas, const MenuValueSpot& at, int key);
// The painter of the rows of the segment save's source list: source `entry`, in its row of the open list.
void Save_DrawSegSourceEntry(const MenuCanvas& row, int entry);
// The painter of the rows of the statistics table's source list: channel `entry`, in its row of the open list.
void Menu_DrawSegMeasRow(const MenuCanvas& row, int entry);

// The source of the statistics on the segment measurement's Source key: the table's channel, or the plot's
// measurement, on its field.
void Menu_DrawSegMeasSourceValue(const MenuCanvas& key, const MenuValueSpot& at);
// The number of the row (table) or measurement (plot) that the segment measurement's Select key picks, on its field.
void Seg_DrawMeasureSelectValue(const MenuCanvas& key, const MenuValueSpot& at);

// The VARIABLE knob of the segment save menu, over its open source list, and of its range page, on the chosen bound.
void Save_SegmentSourceKnob(int count);
void Save_SegmentRangeKnob(int count);
ScpiCommands Seg_Commands();
