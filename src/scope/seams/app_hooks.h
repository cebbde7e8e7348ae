// The places where the base calls every analysis application: start-up, the default setup, a restored backup and the
// turn of the UI thread. Each application adds its line to each.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/board/panel.h"
#include "scope/ui/menu_ids.h"

// Reads the list of installed applications; before the settings are restored.
void App_LoadList();
void App_Start();
// The end of the UI thread's start-up: what a stored application view needs before the first turn.
void App_PrepareUi();
// The application key is about to reopen `menu`: the application takes the layout that menu shows.
void App_PrepareMenuFromKey(BottomMenu menu);
// The default setup empties what the applications measured: the record that the data log's view plots, and the
// results of the frequency-response and impedance sweeps.
void AppView_ResetPlotState();
void Fra_Reset();
void Imp_Reset();
// The default setup: what the applications keep outside the settings blocks takes its start values, as the
// frequency response's amplitude profile of 0.2 V in every bin.
void App_WriteFactoryDefaults();
// After a restored backup, in this order: the data log's view comes back idle, with its record showing the live set;
// the application key takes the menu of the view that the settings brought back; no sweep survives a power cycle.
void Dlog_NormaliseRestoredView();
void AppView_RestoreMenuOfView();
void Fra_NormaliseRestored();
void App_ServiceRuns();
// The layout switch, entering or leaving an application view.
void App_SwitchLayout(bool entering);
// A script application takes the screen: the scope view comes back, and the view it leaves counts as the one laid out
// last, so that the layout switch of this turn takes the application's layout down.
void App_LeaveViewForScript();
// After the whole screen was repainted: the applications' own windows again.
void App_RequestWindowsRedraw();

// A key closes the information window of an application; true when that was all the key did.
bool App_InfoKeyHook(Key key);

void App_RegisterMenus();

// The analysis applications whose record exports as a CSV file into the current folder.
enum class AppRecord : std::uint8_t { DataLog, FrequencyResponse, Impedance };
// The name of the export of `app`'s record; none when it has nothing to export, after it said why, or when no name is
// free, with the file-error flags raised.
std::optional<std::string> App_RecordCsvName(AppRecord app);
// Writes the export under `name`; false, with the file-error flags raised, when it could not.
bool App_WriteRecordCsv(AppRecord app, const std::string& name);
