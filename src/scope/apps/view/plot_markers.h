// The small point markers that the analysis views stamp at each plotted point, centred on (x, y).
#pragma once

#include "platform/kit/types.h"

void AppView_DrawDotMarker7(DrawableId drawable, GcId gc, int x, int y);
void AppView_DrawDotMarker5(DrawableId drawable, GcId gc, int x, int y);  // the trend's sample marker
void AppView_DrawTriangleMarker(DrawableId drawable, GcId gc, int x, int y);
void AppView_DrawSquareMarker(DrawableId drawable, GcId gc, int x, int y);  // XY, frequency response, impedance
