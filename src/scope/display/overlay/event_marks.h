// The search's events (filled triangles) and the user's marks (open ones) in the top rows of the waveform windows.
#pragma once

// The column of a position in display points from the centre.
int Ovl_GetEventMarkColumn(float position);

// Draws them over what is there.
void Ovl_DrawEventMarks();

// Replaces the top rows by the grid and the current marks in one copy, so that marks that stay do not flicker. The
// other overlays must be redrawn afterwards.
void Ovl_RefreshTopStrip();
