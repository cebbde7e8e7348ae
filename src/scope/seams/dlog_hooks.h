// What the base instrument asks of the data logger, which defines it: its run in the acquisition's turn, its windows
// in the redraw's passes, and the texts of its axes.
#pragma once

#include <string>

#include "platform/board/panel.h"

// The names by which the base reaches the data log.
bool Dlog_IsRunning();
void Dlog_AcqHook();  // acquisition thread, every turn
// Early in a UI turn, before the layout requests are served: the view code follows the menu that owns the view, and a
// data-log view without the data log's menus gives way to the scope view.
void Dlog_SyncViewCode();
bool Dlog_RefuseKeyWhileRecording(Key key);
// A recording that samples on the user's Select holds the key: a press asks for a sample and does nothing else. True
// when the recording took the press.
bool Dlog_TakeSelectKey();

void Dlog_ServeSetupPictureOpen();
void Dlog_ServeSetupPictureClose();

void Dlog_ServeInfoOpen();
void Dlog_ServeInfoClose();
// Takes down the information pop-up and the built-in setup's picture with the layout they lay over.
void Dlog_DestroyPopups();
void Dlog_DrawStatusBadge();
void Dlog_DrawRunMark();
void Dlog_DestroyBadgeWindows();
// Every turn: the run mark blinks once a second while recording.
void Dlog_RequestRunMarkWhenDue();
void Dlog_DrawLegend();
void Dlog_DestroyLegendWindows();
void Dlog_DrawTrendStats();
void Dlog_DestroyTrendStats();

// Every turn, from the late pop-up pass.
void Dlog_ServiceStatsWindow();
void Dlog_ServiceOverviewWindow();
// After a pop-up that may have lain over them has gone: the statistics table and then the overview panel, where they
// are up, are drawn again whole.
void Dlog_RedrawAuxWindows();
// The default setup: the statistics table and the overview panel close, with every request they had; the scope's view
// that follows has neither.
void Dlog_CloseAuxWindows();

void Dlog_DrawLimitWindow();
void Dlog_DestroyLimitWindow();

// Upkeep of the live set when the selected-measurement list loses entry `position` or all of them: an item that
// measured it logs CH1 again, and the items of later entries follow theirs. The record set describes data already
// recorded and is left alone.
void Dlog_OnMeasurementRemoved(int position);
void Dlog_ClearMeasurementItems();

// After the key that resets the horizontal position: the full-screen trend starts at its first sample again.
void Dlog_HorPosResetHook();

// The two expressions that items log, compiled from their texts; again after a recall brought other texts.
void Dlog_CompileExpressions();

// The time per division and the trend's start, for the timebase panel.
std::string Dlog_TimebaseText();
std::string Dlog_PositionText();
