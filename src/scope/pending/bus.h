// The serial buses: idle answers until they are built.
#pragma once

#include "scope/ui/menu_ids.h"

inline bool Bus_IsThresholdMenuShown() { return false; }
inline void Bus_RestoreBusesAtStart() {}
inline void Bus_RefreshDecodeLayout() {}
inline void Bus_ResetDecodePosition() {}
inline void Bus_RunDecode() {}
inline void Bus_RestartDecodeTimers() {}
inline void Bus_ServiceDecodeWindows() {}
inline bool Bus_IsSearchBusDecoding() { return false; }
inline void Bus_EventTableFollowMenu() {}
inline void Bus_CloseEventTables() {}
inline void Bus_TablePaintService() {}
inline void Bus_RequestTableRedraw() {}
inline void Bus_TurnAllOff() {}
inline void Bus_LatchChannelPositions() {}
