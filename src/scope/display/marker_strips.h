// The strips beside the waveform windows and the covers round an application's plot. See also layout.h.
#pragma once

#include "platform/kit/types.h"

void Disp_HideMarkerStrips();
void Disp_HideCoverWindows();

// The cover window round the application's plot in the current layout: 0 left, 1 right, 2 bottom; None without.
DrawableId Disp_CoverWindow(int layer);
