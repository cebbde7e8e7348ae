// The cursors: idle answers until they are built.
#pragma once

#include "scope/cursor/cursor_settings.h"

inline void Cursor_RefreshForSource(TraceSource) {}
inline void Cursor_SetSource(CursorSource) {}
inline void Cursor_UpdateReadouts() {}
inline void Cursor_ShiftByZoomCentre(int /*points*/) {}
inline void Cursor_KeepOnScreen() {}
inline void Cursor_RescaleForZoom(int /*oldIndex*/, int /*newIndex*/) {}
