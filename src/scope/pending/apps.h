// The applications: idle answers until they are built.
#pragma once

#include <string>

#include "platform/board/panel.h"
#include "platform/kit/types.h"
#include "scope/apps/app_hooks.h"
#include "scope/apps/course/course_hooks.h"
#include "scope/apps/dlog/dlog_axes.h"
#include "scope/apps/dlog/dlog_panels.h"
#include "scope/apps/dlog/dlog_run.h"
#include "scope/apps/dlog/dlog_views.h"
#include "scope/apps/dlog/item_names.h"
#include "scope/apps/dlog/limit_window.h"
#include "scope/apps/dlog/stats_table.h"
#include "scope/apps/limits/limit_hooks.h"
#include "scope/apps/sweep/sweep_engine.h"
#include "scope/apps/sweep/sweep_run.h"
#include "scope/apps/sweep/sweep_view.h"
#include "scope/apps/timed_save/timed_save_hooks.h"
#include "scope/apps/view/axis_strips.h"

inline void App_PrepareUi() {}
inline void App_PrepareMenuFromKey() {}
inline void App_ServiceViews() {}
inline void App_ServiceMenuSwitches() {}
inline void AppView_ReturnToScope() {}
inline void AppView_RedrawCursors() {}
inline void AppView_HideViewPanels() {}
inline void AppView_ShowTrendPanels() {}
inline void AppView_ShowHistogramPanels() {}
inline void AppView_PrepareHistogramWindows() {}
inline void Dlog_DestroyPopup() {}
inline void Fra_DestroyPopup() {}
inline void Dlog_ServiceInfoPopups() {}
inline void Dlog_ServiceExprPopup() {}
inline void Dlog_OpenSecondPopup() {}
inline void Dlog_CloseSecondPopup() {}
inline void Fra_PaintAxisLabels() {}
inline void Fra_DestroyAxisLabels() {}
inline void Fra_PaintReadouts() {}
inline void Fra_DestroyReadouts() {}
inline void Fra_PaintPlotArea() {}
inline void Fra_DestroyPlotArea() {}
inline void Fra_NumPadService() {}
inline void Fra_OpenInfoPopup() {}
inline void Fra_CloseInfoPopup() {}
inline void Fra_OpenImagePopup() {}
inline void Fra_CloseImagePopup() {}
inline void Imp_PaintAxisLabels() {}
inline void Imp_DestroyAxisLabels() {}
inline void Imp_PaintReadouts() {}
inline void Imp_DestroyReadouts() {}
inline void Imp_PaintPlotArea() {}
inline void Imp_DestroyPlotArea() {}
inline void Imp_NumPadService() {}
inline void Imp_OpenInfoPopup() {}
inline void Imp_CloseInfoPopup() {}
inline void Imp_OpenImagePopup() {}
inline void Imp_CloseImagePopup() {}
inline void Fra_TrackSideWindows() {}
inline bool Fra_NumPadMustClose() { return false; }
inline bool Imp_NumPadMustClose() { return false; }
inline DrawableId Imp_PlotPixmap() { return DrawableId::None; }
inline void App_RequestWindowsRedraw() {}
inline void App_SwitchLayout(bool /*entering*/) {}

// Built by the script runtime (scope/script).
bool App_StartThreads();
// A UI turn's service of the script application's screen.
void App_ServiceLuaWindows();
bool Lua_IsAbortRequested();
// While a script runs, the panel's keys go to it.
bool App_IsScriptRunning();
