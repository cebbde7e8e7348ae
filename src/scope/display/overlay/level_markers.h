// The trigger level, as a triangle at the right edge, and the lines that show the trigger and search levels for five
// seconds after a change.
#pragma once

void Ovl_DrawTriggerLevelMarkers();
void Ovl_EraseTriggerLevelMarkers();

void Ovl_DrawSearchLevelMarkers();
void Ovl_EraseSearchLevelMarkers();

// Asks for the refresh that takes a line away when its time is up.
void Ovl_ServiceLevelLines();
