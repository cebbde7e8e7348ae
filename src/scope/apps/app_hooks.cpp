/*
 * Passes the base's call points on to the data log, sweep, timed save and launcher code, mostly by
 * plain forwarding in a fixed order. Three paths do more: key presses and restored settings adjust
 * DlogSettings, a script start takes the view back to the scope, and the APP key's menu is picked
 * from a table by the view in force. The two CSV functions belong together, one giving the name
 * and the other writing the record under a name.
 */
#include "scope/seams/app_hooks.h"

#include "scope/apps/dlog/dlog_axes.h"
#include "scope/apps/dlog/dlog_csv.h"
#include "scope/apps/dlog/dlog_layout.h"
#include "scope/apps/dlog/dlog_menus.h"
#include "scope/apps/dlog/dlog_panels.h"
#include "scope/apps/dlog/dlog_run.h"
#include "scope/apps/dlog/dlog_views.h"
#include "scope/apps/dlog/record_file.h"
#include "scope/apps/sweep/sweep_axes.h"
#include "scope/apps/sweep/sweep_csv.h"
#include "scope/apps/sweep/sweep_points.h"
#include "scope/apps/sweep/sweep_run.h"
#include "scope/apps/sweep/sweep_view.h"
#include "scope/apps/sweep/sweep_windows.h"
#include "scope/apps/timed_save/timed_save.h"
#include "scope/apps/view/plot_cursor_marks.h"
#include "scope/core/view_code.h"
#include "scope/display/redraw.h"
#include "scope/script/lua_thread.h"
#include "scope/script_apps/app_list.h"
#include "scope/script_apps/launcher.h"
#include "scope/seams/timed_save_hooks.h"
#include "scope/storage/files/file_names.h"
#include "scope/storage/setup/dlog_settings.h"
#include "scope/ui/menu.h"
#include "scope/ui/menu_ids.h"
#include "scope/ui/menu_state.h"

void App_Start() {
    TimedSave_Init();
    Dlog_RegisterAxisPainters();
    Sweep_RegisterAxisPainters();
    Fra_InitBuffers();
    Imp_InitBuffers();
    Ovl_StartPlotCursors(DlogSettings.cursors);
}

void App_PrepareUi() {
    if (ViewCode == View::Scope) return;
    Fm_RefreshDefaultFileNames();
    Dlog_CompileExpressions();
}

void App_PrepareMenuFromKey(BottomMenu menu) {
    // The menu decides the form of the view: main and setup stand beside the scope, analysis fills
    // the screen. Another menu leaves the flag as it was.
    if (menu == BottomMenu::DataLogMain || menu == BottomMenu::DataLogSetup) DlogSettings.fullScreen = 0;
    if (menu == BottomMenu::DataLogAnalyze) DlogSettings.fullScreen = 1;
}

// The data log's view plots its record: without one it shows an empty plot.
void App_WriteFactoryDefaults() { FraAmplitudeProfile = {}; }

void AppView_ResetPlotState() {
    Dlog_ClearRecord();
    // Origin and name describe the record just cleared, so they go with it.
    DlogRecordOrigin = DlogOrigin::None;
    DlogLastRecordName.clear();
}

namespace {

// The menus that the APP key opens for a view of an application: its main menu for a view beside the scope's, its
// analysis menu for a full-screen one.
struct ViewMenus {
    // A test called at lookup time, so the table can be constant while the view changes.
    bool (*shows)();
    BottomMenu beside, fullScreen;
};
constexpr ViewMenus AppViewMenus[] = {
    {AppView_IsDataLogView, BottomMenu::DataLogMain, BottomMenu::DataLogAnalyze},
    {AppView_IsFraView, BottomMenu::FraMain, BottomMenu::FraAnalyze},
    {AppView_IsImpedanceView, BottomMenu::ImpedanceMain, BottomMenu::ImpedanceAnalyze},
};

}  // namespace

void Dlog_NormaliseRestoredView() {
    // A run never survives a power cycle.
    DlogSettings.running = 0;
    // The view comes back beside the scope and without cursors, whatever was stored.
    DlogSettings.fullScreen = 0;
    DlogSettings.cursors.on = 0;
    // The Y-axis list of the XY view does not come back on its second row.
    if (DlogSettings.liveSet.xyRolePos == 1) DlogSettings.liveSet.xyRolePos = 0;
    // Copied last, so that the record's set takes over the corrected row and not the restored one.
    DlogSettings.recordSet = DlogSettings.liveSet;
}

// The scope view keeps the menu that the APP key opened last.
void AppView_RestoreMenuOfView() {
    for (const auto& [shows, beside, fullScreen] : AppViewMenus) {
        if (shows()) MenuState.applicationKeyMenu = AppView_IsFullScreen() ? fullScreen : beside;
    }
}

void App_ServiceRuns() {
    TimedSave_Service();
    Dlog_ServiceStopRequest();
    // Hiding runs before showing, so the showing has the last word within a turn.
    App_LauncherHideIfLeft();
    App_LauncherShowIfMenu();
    Fra_ServiceRuns();
    Fra_CheckView();
}

void App_SwitchLayout(bool entering) {
    Dlog_LayoutSwitch(entering);
    Dlog_LayoutHook(entering);
}

void App_LeaveViewForScript() {
    // Noted before the early return, so that a start from the scope view is recorded too, and
    // before ViewCode is overwritten.
    DlogSettings.prevViewCode = ViewCode;
    if (ViewCode == View::Scope) return;
    ViewCode = View::Scope;
    LayoutRequestFlags.raise(LayoutRequest::Switch);
}

void App_RequestWindowsRedraw() {
    if (!AppView_IsDataLogView()) return;
    AppView_RequestRedraw();
    AppView_RequestPanelRedraws();
}

// The data log is asked first; if it takes the key, the sweep's hook is not called.
bool App_InfoKeyHook(Key key) { return Dlog_InfoKeyClose(key) || Sweep_WindowKeyHook(key); }

std::optional<std::string> App_RecordCsvName(AppRecord app) {
    switch (app) {
    case AppRecord::DataLog: return Dlog_CsvExportName();
    case AppRecord::FrequencyResponse: return Sweep_CsvExportName("FRA");
    case AppRecord::Impedance: return Imp_CsvExportName();
    }
    return std::nullopt;
}

// Takes the same cases as App_RecordCsvName, so a new application has to be added to both.
bool App_WriteRecordCsv(AppRecord app, const std::string& name) {
    switch (app) {
    case AppRecord::DataLog: return Dlog_ExportCsv(name);
    case AppRecord::FrequencyResponse: return Fra_ExportCsv(name);
    case AppRecord::Impedance: return Imp_ExportCsv(name);
    }
    return false;
}
