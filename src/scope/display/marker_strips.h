// The strips beside the waveform windows and the covers round an application's plot. See also layout.h.
#pragma once

#include "platform/kit/types.h"

void Disp_HideMarkerStrips();
void Disp_HideCoverWindows();

// The cover window round the application's plot, 0 left, 1 right, 2 bottom, of the full-screen view or of the view
// below the scope's windows; None where the layout made none.
DrawableId Disp_CoverWindow(int layer, bool fullScreen);
