// The search and segmented memory: idle answers until they are built.
#pragma once

#include <string>
#include <utility>

#include "platform/board/panel.h"
#include "scope/ui/menu_ids.h"

inline void Seg_DropFiltersForSegments() {}
inline void Seg_ReapplyFilters() {}
inline void Seg_LimitTimebase() {}
inline void Seg_SetRunState(bool /*stopped*/) {}
inline bool Seg_TimebaseStepAllowed() { return true; }
inline void Search_TrackEventTableWindow() {}
inline void Search_CloseEventTable() {}
inline void Search_RequestTableRedraw() {}
inline void Seg_RefreshSegmentKeys() {}
