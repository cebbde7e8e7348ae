// The applications: idle answers until they are built.
#pragma once

#include <string>

#include "platform/board/panel.h"
#include "platform/kit/types.h"
#include "scope/apps/app_hooks.h"
#include "scope/apps/course/course_hooks.h"
#include "scope/apps/dlog/builtin_setups.h"
#include "scope/apps/dlog/dlog_axes.h"
#include "scope/apps/dlog/dlog_panels.h"
#include "scope/apps/dlog/dlog_run.h"
#include "scope/apps/dlog/dlog_views.h"
#include "scope/apps/dlog/gating.h"
#include "scope/apps/dlog/item_names.h"
#include "scope/apps/dlog/limit_window.h"
#include "scope/apps/dlog/stats_table.h"
#include "scope/apps/limits/limit_hooks.h"
#include "scope/apps/sweep/sweep_analysis.h"
#include "scope/apps/sweep/sweep_engine.h"
#include "scope/apps/sweep/sweep_entry.h"
#include "scope/apps/sweep/sweep_readouts.h"
#include "scope/apps/sweep/sweep_run.h"
#include "scope/apps/sweep/sweep_view.h"
#include "scope/apps/sweep/sweep_windows.h"
#include "scope/apps/timed_save/timed_save_hooks.h"
#include "scope/apps/view/axis_strips.h"

inline void Fra_PaintPlotArea() {}
inline void Fra_DestroyPlotArea() {}
inline void Fra_TrackSideWindows() {}
inline DrawableId Imp_PlotPixmap() { return DrawableId::None; }

// Built by the script runtime (scope/script).
bool App_StartThreads();
// A UI turn's service of the script application's screen.
void App_ServiceLuaWindows();
bool Lua_IsAbortRequested();
// While a script runs, the panel's keys go to it.
bool App_IsScriptRunning();
