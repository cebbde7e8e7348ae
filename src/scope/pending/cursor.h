// The cursors: idle answers until they are built.
#pragma once

#include "scope/cursor/cursor_settings.h"
#include "scope/display/overlay/overlay.h"

inline void Cursor_RefreshForSource(TraceSource) {}
inline void Cursor_SetSource(CursorSource) {}
inline void Cursor_UpdateReadouts() {}
inline void Cursor_ShiftByZoomCentre(int /*points*/) {}
inline void Cursor_KeepOnScreen() {}
inline void Cursor_RescaleForZoom(int /*oldIndex*/, int /*newIndex*/) {}
inline void Cursor_InitLines() {}
inline void Cursor_SelectActiveSet() {}
inline void Cursor_CycleMode() {}
inline void Cursor_MoveSelected(int /*points*/) {}
inline void Cursor_CheckLimits() {}
inline bool Cursor_HasRequest() { return false; }
inline void Cursor_UpdateLines() {}
inline void Cursor_RedrawLines() {}
inline void Cursor_ReloadWindowSets() {}
inline void Cursor_UpdateAllReadouts() {}
inline bool Cursor_TakeZoomMoveRequest() { return false; }
inline void Cursor_ActivateWindowSet(int /*window*/) {}
inline void Cursor_EraseObject(OverlayId) {}
inline void Cursor_UpdateObject(OverlayId) {}
inline void Cursor_DrawObject(OverlayId) {}
inline float Cursor_GetFftHzPerPoint() { return 0; }
inline void Disp_ProcessWindowCloseRequests() {}
inline void Disp_UpdateWindowInfoBars() {}
inline void Cursor_SetMode(CursorMode) {}
