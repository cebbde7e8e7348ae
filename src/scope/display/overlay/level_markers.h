// The trigger level, as a triangle at the right edge, and the lines that show the trigger and search levels for five
// seconds after a change.
#pragma once

// The level of trigger marker A (0) or B (1), in pixels above its channel's ground. Two markers stand for the two
// levels of the runt and rise/fall types and for the two stages of the delay type; a source without a level gives 0.
int Ovl_GetTriggerLevel(int which);
// Whether the trigger has a level marker: its source is a channel that is on, or any channel in the single window.
bool Ovl_IsTriggerLevelMarkerShown();

// Whether the search has a level line, and level A (0) or B (1) of it, in codes above its source's ground; 0 without.
bool Ovl_HasSearchLevel();
int Ovl_GetSearchLevel(int which);

void Ovl_DrawTriggerLevelMarkers();
void Ovl_EraseTriggerLevelMarkers();

void Ovl_DrawSearchLevelMarkers();
void Ovl_EraseSearchLevelMarkers();

// Asks for the refresh that takes a line away when its time is up.
void Ovl_ServiceLevelLines();
