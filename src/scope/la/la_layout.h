// The rows of the digital traces and the switches of the channels.
#pragma once

#include <array>
#include <cstdint>

#include "scope/la/la_settings.h"

// By DigitalRowMode: the rows of the waveform area, the pixels from the top of one to the next, and the height of a
// trace in the normal screen, the upper area of the zoom screen and its zoom area.
inline constexpr std::array<int, 3> RowCounts{20, 16, 8};
inline constexpr std::array<int, 3> RowPitch{20, 25, 50};
inline constexpr std::array<std::uint32_t, 3> RowHeights{12, 19, 40};
inline constexpr std::array<std::uint32_t, 3> OverviewRowHeights{2, 3, 3};
inline constexpr std::array<std::uint32_t, 3> ZoomRowHeights{12, 15, 34};

// Screen rows of a trace whose row starts at `v` pixels into the waveform area. The zoom screen's windows are 80 and
// 320 rows high against the 400 of the normal one, so their rows are closer together.
constexpr int ZoomScaled(int v) { return v * 320 / 400; }
constexpr int NormalRow(int v) { return v + 19; }
constexpr int OverviewRow(int v) { return static_cast<int>((ZoomScaled(v) + 0.5) / 4) + 17; }
constexpr int ZoomRow(int v, int mode) { return ZoomScaled(v) + (mode == 0 ? 99 : 100); }

// A channel is shown while it is on and the probe has it.
bool La_IsChannelShown(int channel);
// Switches the module's capture by whether anything digital is shown.
void La_ApplyCapture();
// Gives each channel of the row table the position of its row.
void La_LayoutRows();
std::uint32_t La_HighlightMask();
// False when the probe does not have the channel.
bool La_SetChannelOn(int channel, bool on);
// Steps the row mode toward `mode` as far as the shown channels fit, and returns where it ended.
DigitalRowMode La_SetRowMode(DigitalRowMode mode);
// The position of the channel's row in divisions: 3.6 - 0.4 r in twenty rows, 3.5 - 0.5 r in sixteen, 3 - r in eight.
float La_ChannelPositionDiv(int channel);
// Moves a channel that is on to the first row from the top at or below the position, or to the last row.
void La_MoveChannelToPosition(int channel, double divisions);

// The thresholds of the logic families, by preset number; 0 is the user's value.
inline constexpr std::array<float, 7> ThresholdPresets{0, 1.4f, 2.5f, 1.65f, 1.25f, -1.3f, 3.7f};
// Sets the four channels of a pod to a preset, or to the user's value; false on a bus error.
bool La_SetPodThreshold(int pod, int preset, float userVolts);

// The row of the channel from the top, or -1.
int La_RowOfChannel(int channel);
