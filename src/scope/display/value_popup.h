// The pop-ups that show a value while it is being set: trigger level, channel position and beeper level.
#pragma once

#include "platform/kit/types.h"

// Shows the trigger level or, when `triggerLevel` is false, the position of the channel that was moved last.
void Disp_ShowValuePopup(bool triggerLevel);
void Disp_CloseValuePopup();

// The screen block under the value pop-up, saved before it opens and written back when it closes: Gui_DestroyWindow
// restores it whenever it destroys the pop-up's window, and only then.
void Disp_SaveUnder(GrBox box);
void Disp_RestoreUnder();
// The value pop-up's window, or none while it is closed.
DrawableId Disp_ValuePopupWindow();

void Disp_ShowBeeperPopup();
void Disp_CloseBeeperPopup();

// Raises the erase bits of the pop-ups whose time is up.
void Disp_ExpireValuePopups();
// Run the value pop-up's or the beeper pop-up's time out, so that the next expiry takes it down.
void Disp_StopValuePopupTimer();
void Disp_StopBeeperPopupTimer();

// Changes the beeper level, sets the device and shows the pop-up.
void Disp_StepBeeperLevel(int delta);

// Shows the beeper pop-up, or closes it when it is shown.
void Disp_RequestBeeperPopup();
