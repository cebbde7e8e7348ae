// Steps that the switches between views share. For the framework's own files.
#pragma once

#include "scope/horizontal/horizontal_settings.h"

enum class PositionCheck { Keep, Clamp };

// Plans the main window again for the display mode in force: its scale and, with Clamp, its position; the reapply
// then also sends the position.
void Menu_ReplanMainTimebase(PositionCheck position);
void Menu_ReapplyMainTimebase(PositionCheck position);

// Has the next settings pass write the acquisition mode and the interpolation.
void Menu_ReapplyAcquireSettings();

// Bus triggers and alternate triggering work in the normal view only.
void Menu_LeaveAlternateTrigger(DisplayMode next);

void Menu_ShowMath(bool on);

// Gives up the split layout without a word, for a view that needs the whole screen.
void Menu_DropSplitWindows(DisplayMode next);
