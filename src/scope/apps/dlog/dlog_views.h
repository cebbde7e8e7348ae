// The data log's three views: the trend of the shown items over time, one item against another, and the histogram
// of one item. Each draws the published samples into the plot window of the current view.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/kit/types.h"
#include "scope/seams/app_view_hooks.h"
#include "scope/seams/dlog_hooks.h"

// By colour index of an item.
inline constexpr std::array<GrColour, 8> DlogItemColours{Rgb(85, 85, 85),  Rgb(128, 64, 0),  Rgb(255, 0, 0),
                                                         Rgb(255, 65, 0),  Rgb(255, 207, 0), Rgb(0, 255, 0),
                                                         Rgb(0, 255, 255), Rgb(153, 0, 153)};
inline constexpr int DlogMostShownItems = 4;

// From the current bottom menu and the view kind; full screen or the strip beside the traces.
void AppView_SwitchView(bool fullScreen);
// "00:01:02.500" of a millisecond count, exact.
std::string Dlog_MsClockText(std::uint32_t ms);
// Sorts the active XY pair of the record as its cursors walk it.
void Dlog_PrepareXyView();

// The trend's time per division, by the knob count limited to one step, and its start time, by hundredths of a
// division.
void Dlog_StepTimeScale(int count);
void Dlog_StepTimeOffset(int steps);

// Moves the selected plot cursor of the full-screen trend or XY view by the knob's count of samples.
// The knob's count becomes a number of samples, quicker the faster the turn; 0 only asks for a refresh.
void AppView_PlotCursorStep(int count);
// Brings a cursor (0 or 1) back onto a shown sample after its sample left the plot, and places it on its sample.
void AppView_PlotCursorReanchor(int cursor);
void AppView_PlotCursorLocate(int cursor);
