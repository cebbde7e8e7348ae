// The search and segmented memory: idle answers until they are built.
#pragma once

#include <string>
#include <utility>

#include "platform/board/panel.h"
#include "scope/ui/menu_ids.h"

inline void Search_ShiftMarks(int /*points*/) {}
inline void Search_ScaleMarks(float /*factor*/) {}
inline void Search_EndNavigation() {}
inline void Seg_SetDisplayAll(bool) {}
inline void Seg_DropFiltersForSegments() {}
inline void Seg_ReapplyFilters() {}
inline void Seg_LimitTimebase() {}
inline void Seg_ResetSelection() {}
inline void Seg_SetRunState(bool /*stopped*/) {}
enum class MarkDirection { Previous, Next };
inline void Search_GoToMark(MarkDirection) {}
inline void Search_StepPeakMark(MarkDirection) {}
inline void Search_ToggleMark() {}
inline void Search_Restart() {}
inline void Search_UpdateBaseOffset() {}
inline void Search_Execute() {}
inline void Search_BuildPeakTable() {}
inline void Search_RefreshLevels() {}
inline void Search_RefreshSettingTexts() {}
inline void Search_NoteRollMode(bool /*rolling*/) {}
inline bool Seg_InfoKeyHook(Key) { return false; }
inline bool Seg_TimebaseStepAllowed() { return true; }
inline void Seg_SyncMeasList() {}
inline void Seg_LeaveSegmentedMode() {}
inline void Seg_CaptureInfoTexts() {}
inline void Seg_TrackInfoWindow() {}
inline void Seg_OpenInfoWindow() {}
inline void Seg_CloseInfoWindow() {}
inline void Seg_CloseStatsWindow() {}
inline void Search_TrackEventTableWindow() {}
inline void Search_CloseEventTable() {}
inline void Search_ServiceEventTable() {}
inline std::pair<std::string, std::string> Search_PeakMarkTexts(int /*mark*/) { return {}; }
inline void Seg_RequestInfoRedraw() {}
inline void Search_RequestTableRedraw() {}
inline void Seg_RefreshSegmentKeys() {}
inline void Search_SetOn(bool) {}
