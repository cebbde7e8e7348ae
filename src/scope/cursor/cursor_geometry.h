// How the windows relate to each other and to the pixels of the screen.
#pragma once

#include "base/numeric.h"
#include "scope/cursor/cursor_settings.h"

// The main window's time per division over the zoom window's, which is 1 or more; or the inverse of that.
float Cursor_GetZoomRatio(bool inverse = false);

// Display points, a thousand to a window, as pixels of that kind of window.
int Cursor_PermilleToPixel(WindowKind window, int points, Rounding rounding);

// Makes CursorLayoutIndex the window that the cursors are drawn in now.
void Cursor_UpdateLayoutIndex();
