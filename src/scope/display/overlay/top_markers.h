// The triangles on the top edge of the waveform windows: the trigger point in orange and the zoom window in green. An
// open V marks a window's centre.
#pragma once

void Ovl_DrawTopMarkers();
void Ovl_EraseTopMarkers();
