// The badge that tells what the acquisition is doing, and the glyph of the acquisition mode beside it.
#pragma once

// Paints the badge of window `channel` into its existing window. The single layout has only badge 0.
void Panel_DrawAcqStateBadge(int channel);

// With four windows, the first paints only the selected channel's badge and the second those of all shown channels.
void Panel_PaintAcqStateBadges();
void Panel_RefreshAcqStateBadges();

// Asks the status box to show the acquisition's state anew, after its records were redrawn under other settings. Which
// state it shows is chosen from the run state, the trigger state and the records that hold data when it is painted.
void Disp_UpdateTriggerStatus();

// Asks for a refresh when the trigger state is no longer the one shown, ten times a second at most. Once per turn.
void Panel_FollowTriggerState();

void Panel_DestroyUnusedAcqStateBadges();
void Panel_DestroyAcqStateBadges();

void Panel_PaintAcqModeBox();
void Panel_DestroyUnusedAcqModeBoxes();
void Panel_DestroyAcqModeBoxes();

// Blinks a triangle in the top row while the zoom window plays through the record. Once per turn.
void Panel_ServiceZoomPlayIndicator();
