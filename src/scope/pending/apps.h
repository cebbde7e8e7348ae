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
#include "scope/apps/sweep/sweep_analysis.h"
#include "scope/apps/sweep/sweep_engine.h"
#include "scope/apps/sweep/sweep_readouts.h"
#include "scope/apps/sweep/sweep_run.h"
#include "scope/apps/sweep/sweep_view.h"
#include "scope/apps/sweep/sweep_windows.h"
#include "scope/apps/timed_save/timed_save_hooks.h"
#include "scope/apps/view/axis_strips.h"

inline void App_PrepareUi() {}
inline void App_PrepareMenuFromKey() {}
inline void App_ServiceViews() {}
inline void App_ServiceLuaWindows() {}
inline void App_ServiceMenuSwitches() {}
inline void AppView_ReturnToScope() {}
inline void App_DrawScriptInfoBar() {}
inline void AppView_RedrawCursors() {}
inline void AppView_HideViewPanels() {}
inline void AppView_ShowTrendPanels() {}
inline void AppView_ShowHistogramPanels() {}
inline void AppView_PrepareHistogramWindows() {}
inline void Dlog_DestroyPopup() {}
inline void Dlog_ServiceInfoPopups() {}
inline void Dlog_ServiceExprPopup() {}
inline void Dlog_OpenSecondPopup() {}
inline void Dlog_CloseSecondPopup() {}
inline void Fra_PaintPlotArea() {}
inline void Fra_DestroyPlotArea() {}
inline void Fra_NumPadService() {}
inline void Imp_NumPadService() {}
inline void Fra_TrackSideWindows() {}
inline void LuaDso_PaintMessage() {}
inline bool Fra_NumPadMustClose() { return false; }
inline bool Imp_NumPadMustClose() { return false; }
inline bool LuaDso_TakeMessageRequest() { return false; }
inline DrawableId Imp_PlotPixmap() { return DrawableId::None; }
inline void App_RequestWindowsRedraw() {}
inline void App_SwitchLayout(bool /*entering*/) {}

// Built by the script runtime (scope/script).
bool App_StartThreads();
bool Lua_IsAbortRequested();
// While a script runs, the panel's keys go to it.
bool App_IsScriptRunning();
