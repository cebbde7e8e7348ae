// The strips beside the waveform windows and the covers round an application's plot. See also layout.h.
#pragma once

void Disp_HideMarkerStrips();
void Disp_HideCoverWindows();
