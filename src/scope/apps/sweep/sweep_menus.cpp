/*
 * Defines the menus of the two sweep applications as tables of keys and registers them with the
 * menu system. Keys read and write the global settings through callbacks, then ask for a redraw of
 * the side item or the plot. Each application has a main and an analysis page; ShowPage moves
 * between them, and a menu's own opened callback records the page and checks the view. A recall
 * goes from the file browser through FmCurrentFileName to the loaders, and ends on the analysis
 * page if the file was sound. Registration must come before the menus are opened.
 */
#include "scope/apps/sweep/sweep_menus.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "base/number_format.h"
#include "scope/apps/sweep/sweep_analysis.h"
#include "scope/apps/sweep/sweep_csv.h"
#include "scope/apps/sweep/sweep_entry.h"
#include "scope/apps/sweep/sweep_files.h"
#include "scope/apps/sweep/sweep_points.h"
#include "scope/apps/sweep/sweep_run.h"
#include "scope/apps/sweep/sweep_view.h"
#include "scope/apps/sweep/sweep_windows.h"
#include "scope/apps/view/plot_cursor.h"
#include "scope/core/model.h"
#include "scope/display/redraw.h"
#include "scope/storage/app_records.h"
#include "scope/storage/files/browser.h"
#include "scope/storage/files/drives.h"
#include "scope/storage/files/file_errors.h"
#include "scope/storage/files/file_names.h"
#include "scope/storage/save_dispatch.h"
#include "scope/storage/setup/sweep_settings.h"
#include "scope/ui/language.h"
#include "scope/ui/menu.h"
#include "scope/ui/menu_form.h"
#include "scope/ui/menu_ids.h"
#include "scope/ui/menu_marks.h"
#include "scope/ui/menu_state.h"
#include "scope/ui/message_box.h"
#include "scope/ui/message_ids.h"

namespace {

constexpr int SideItemDecimals = 2;
// Upper limit for StepIndex, taken from the table so that it follows a change in the table's
// length.
constexpr int LastPointsIndex = static_cast<int>(PointsPerDecade.size()) - 1;

bool FraRunning() { return FraSettings.running != 0; }
bool ImpRunning() { return ImpSettings.running != 0; }

// The keys of an analysis page that work on the sweep's points have nothing to work on before a sweep is measured or
// recalled.
bool NoFraData() { return FraRun.record == SweepRecordState::None; }
bool NoImpData() { return ImpRun.record == SweepRecordState::None; }

// The analysis page's Zoom key: the impedance plot's zoom box is offered for the plot drawn with lines
// between its points.
bool ZoomKeyGreyed() { return NoImpData() || (ImpSettings.plotForm == 0 && ImpSettings.plotOption != 1); }

// The index is used unchecked, so it must lie within the table; StepIndex keeps it there.
std::string PointsText(int index) { return std::to_string(PointsPerDecade[static_cast<std::size_t>(index)]); }

// Moves one place against the sign of the turn, however large the count: from 2, a count of 3
// gives 1 and a count of -1 gives 3. The sum is made as int, so stepping down from 0 gives -1,
// which is clamped to 0 and does not wrap to 255.
std::uint8_t StepIndex(std::uint8_t index, int count) {
    return static_cast<std::uint8_t>(std::clamp(index - (count > 0 ? 1 : -1), 0, LastPointsIndex));
}

// The row number is the channel index that the settings store, so row 0 is "CH1". The rows are
// built once, at registration, so the channel count must be known by then.
std::vector<std::string> ChannelRows() {
    std::vector<std::string> rows;
    for (int channel = 0; channel < Sys_AnalogChannelCount; ++channel)
        rows.push_back("CH" + std::to_string(channel + 1));
    return rows;
}

void ShowPage(std::uint8_t& page, std::uint8_t value, BottomMenu menu) {
    // Written here as well as in the menu's opened callback, because that callback does not run
    // when the menu is already open and the opening is skipped.
    page = value;
    // Opening the menu that is open would close it.
    if (MenuState.bottom != menu) Menu_OpenAppMenu(menu);
    Sweep_RequestPlotRedraw();
}

// Back to the launcher's list, where the application was started from; the view check then gives the screen back to
// the scope, through the applications' layout switch.
void LeaveApplication() {
    // The order matters: everything is closed first, then the key state is set so that the
    // launcher's menu opens with its application list, and then it is opened.
    Menu_CloseAll();
    MenuKeyState[BottomMenu::Applications] = {.selectedKey = 1, .side = SideMenu::ApplicationList};
    Menu_Open(BottomMenu::Applications);
}

// The record files of the current folder in the file browser; the one picked replaces the result. As from the file
// utilities, the browser's Go Back key leads nowhere back.
void RecallRecord(FileKind kind, bool (*recall)()) {
    // The callback holds its own copy of the function pointer, since the browser can call it after
    // this function has returned.
    Fm_OpenBrowser({.filter = kind,
                    .pick =
                        [recall](const std::string& name) {
                            // The recall functions take no argument and read this global, so it
                            // must be set before the call. Their answer can be dropped because the
                            // loaders show their own messages.
                            FmCurrentFileName = name;
                            recall();
                        },
                    .returns = false});
}

}  // namespace

// The analysis page is opened after a successful load; after a failure the page and menu stay as
// they are. The browser reaches this through RecallRecord.
bool Recall_FraResult() {
    const bool loaded = Recall_AppRecordFile(FmCurrentFileName, Fra_LoadRecordFile);
    if (loaded) ShowPage(FraSettings.analysisPage, 1, BottomMenu::FraAnalyze);
    return loaded;
}

// Works as Recall_FraResult does, with the impedance loader, page and menu.
bool Recall_ImpedanceRecord() {
    const bool loaded = Recall_AppRecordFile(FmCurrentFileName, Imp_LoadRecordFile);
    if (loaded) ShowPage(ImpSettings.analysisPage, 1, BottomMenu::ImpedanceAnalyze);
    return loaded;
}

// A turn that Sweep_StepPlotCursor answers with false asks for no redraw.
void Fra_StepCursor(int count) {
    // Only the full-screen plot's cursors move: along the points it shows, faster the quicker the turn.
    if (Sweep_StepPlotCursor(count)) Sweep_RequestCursorRedraw();
}

namespace {

// The cursors read the other trace: the plot data are prepared for it when the cursors are on.
void ChooseCursorTrace(int row) {
    // Row 0 is gain and row 1 phase, in the order of the Trace list.
    const auto trace = static_cast<std::uint8_t>(row != 0 ? 1 : 0);
    // Choosing the trace already in use costs neither a new preparation nor a redraw.
    if (trace == FraSettings.selectedTrace) return;
    // Set before the view is prepared, because the preparation is made for the selected trace.
    FraSettings.selectedTrace = trace;
    if (FraSettings.cursors.on) {
        if (AppView_IsFullScreen()) Fra_PrepareView();
    } else {
        // With the cursors off the data are just marked as out of date, and the work is left until
        // they are needed.
        FraRun.dataPrepared = false;
    }
    Sweep_RequestPlotRedraw();
}

// The keys of the measure side menu.
constexpr int TraceKey = 1, CursorsKey = 2, SelectedCursorKey = 3, ReadoutKey = 5;

void ToggleCursors() {
    PlotCursors& cursors = FraSettings.cursors;
    cursors.on = cursors.on ? 0 : 1;
    if (cursors.on) {
        // The two cursors start at a quarter and at three quarters of the result.
        const int count = std::max(FraResults.block.count, 1);
        // Integer division after the multiplication: 100 points give samples 25 and 75, and 10
        // give 2 and 7. An empty result counts as one point, so both cursors start at sample 0.
        cursors.sample = {count / 4, count * 3 / 4};
        // Data that are still up to date are kept; switching the cursors off needs no preparation.
        if (AppView_IsFullScreen() && !FraRun.dataPrepared) Fra_PrepareView();
    }
    // Both keys are drawn again because the Select key is greyed by the same flag that the Cursors
    // key shows.
    Menu_RequestSideItemRedraw(CursorsKey);
    Menu_RequestSideItemRedraw(SelectedCursorKey);
    Sweep_RequestPlotRedraw();
}

// The measure side menu's keys that act when pressed; the trace key opens its list.
void Fra_MeasureSideKey(int key) {
    PlotCursors& cursors = FraSettings.cursors;
    // ToggleCursors asks for its own redraws, so its case returns. The other two keys break to the
    // shared plot redraw, and a key without an action leaves without one.
    switch (key) {
    case CursorsKey: return ToggleCursors();
    // A value other than 2 counts as the first cursor, as it does in the Select key's choice
    // callback.
    case SelectedCursorKey: cursors.selected = cursors.selected == 2 ? 1 : 2; break;
    case ReadoutKey:
        cursors.readoutOption = cursors.readoutOption ? 0 : 1;
        Menu_RequestSideItemRedraw(ReadoutKey);
        break;
    default: return;
    }
    Sweep_RequestPlotRedraw();
}

// On the full-screen Bode plot with its cursors on, Select hands the knob to the other cursor, unless the trace list
// is open; the side menu's own Select action follows.
void AnalysisSelect() {
    if (ViewCode == View::BodeFull && FraSettings.cursors.on && Menu_ListKey() != TraceKey) {
        // Goes through the side key's own path, so the knob changes cursor with the same redraw as
        // a press of Select in the side menu.
        Fra_MeasureSideKey(SelectedCursorKey);
    }
}

std::string Hertz(double value) { return Fmt_SiNumber(value, SideItemDecimals, SiRange::Micro) + "Hz"; }
std::string Volts(double value) { return Fmt_SiNumber(value, SideItemDecimals, SiRange::Micro) + "V"; }
// Whole ohms with no prefix: 1000 gives "1000 Ohm" and 4.7 gives "5 Ohm". Hertz and Volts scale
// their numbers with a prefix instead.
std::string Ohms(double value) {
    std::array<char, 32> text{};
    std::snprintf(text.data(), text.size(), "%.0f Ohm", value);
    return text.data();
}

// Where no key of the menus has a use for the knob, it moves the selected cursor: with no side menu open, and in the
// side menus whose keys do not take it.
void Fra_KnobMenus(int count) {
    // Serves the bottom menus. A side menu that lets the knob move the cursor names Fra_KnobAction
    // as its own knob handler and does not come through here.
    if (MenuState.side == SideMenu::None) Fra_KnobAction(count);
}
void Imp_KnobMenus(int count) {
    if (MenuState.side == SideMenu::None) Imp_KnobAction(count);
}

// A number of a generator page: its key opens the entry menu that sets it digit by digit.
MenuItemRecord EntryKey(const char* label, SideMenu entry) { return {.label = label, .opens = entry}; }

constexpr int PointsKey = 4;     // of the sweep setups: the points per decade
constexpr int ReferenceKey = 3;  // of the impedance setup's axes pages: the reference resistance
constexpr int ImpPointsKey = PointsKey;

// The values of the applications' side keys, by menu and key; empty for a key that shows none.
std::string FraSideItemText(SideMenu menu, int key) {
    switch (menu) {
    case SideMenu::FraSweepSetup: return key == PointsKey ? PointsText(FraSettings.pointsPerDecadeIndex) : "";
    case SideMenu::FraGeneratorSetup:
        if (key == 1) return Hertz(FraSettings.startFrequency);
        if (key == 2) return Hertz(FraSettings.stopFrequency);
        return key == 3 ? Volts(FraSettings.amplitude) : "";
    case SideMenu::FraCursors:
        if (key == TraceKey) return FraSettings.selectedTrace ? N_("Phase") : N_("Gain");
        return {};
    default: return {};
    }
}

std::string ImpSideItemText(SideMenu menu, int key) {
    // The range test needs the three axes menu ids to stand side by side, resistor first and
    // capacitor last. ImpAxesMenu relies on the same order when it adds the device number to the
    // first id.
    if (menu >= SideMenu::ImpResistorAxes && menu <= SideMenu::ImpCapacitorAxes)
        return key == ReferenceKey ? Ohms(Imp_PageSetup().resistance) : "";
    switch (menu) {
    case SideMenu::ImpSweepSetup: return key == PointsKey ? PointsText(ImpSettings.pointsPerDecadeIndex) : "";
    case SideMenu::ImpGeneratorSetup:
        if (key == 1) return Hertz(ImpSettings.startFrequency);
        if (key == 2) return Hertz(ImpSettings.stopFrequency);
        if (key == 3) return Volts(ImpSettings.amplitude);
        return key == 4 ? Volts(ImpSettings.offset) : "";
    default: return {};
    }
}

// A key whose value the application's painter draws; the same text gives it its room on the key's face.
MenuItemRecord PaintedBy(SweepItemPainter paint, std::string (*text)(SideMenu, int), SideMenu menu, int number,
                         MenuItemRecord key) {
    key.value = [text, menu, number] { return text(menu, number); };
    key.drawValue = [paint, menu, number](const MenuCanvas& canvas, const MenuValueSpot& at) {
        paint(canvas, at, menu, number);
    };
    return key;
}
MenuItemRecord FraItem(SideMenu menu, int number, MenuItemRecord key) {
    return PaintedBy(Fra_PaintSideItem, FraSideItemText, menu, number, std::move(key));
}
MenuItemRecord ImpItem(SideMenu menu, int number, MenuItemRecord key) {
    return PaintedBy(Imp_PaintSideItem, ImpSideItemText, menu, number, std::move(key));
}

// The row number is stored as the device type: 0 resistor, 1 inductor, 2 capacitor. The axes menu
// ids and Imp_QuantityRows use the same order, so the three must change together.
const std::vector<std::string> DeviceRows{N_("Resistor"), N_("Inductor"), N_("Capacitor")};

// Builds the axes menu of one device. All three menus edit the same setup, so a chosen row carries
// over when the device changes: row 0 is R for a resistor and L for an inductor.
SideMenuDef ImpAxesMenu(int device) {
    // A reference into the global settings, not to a local object, which is why the callbacks may
    // keep using it after this function has returned.
    ImpAxisSetup& setup = ImpSettings.pages[0];
    return {.id = SideMenu::ImpResistorAxes + device,
            .title = N_("Define Setup"),
            .keys = {{
                {.label = N_("Y1"),
                 .list = FixedList(Imp_QuantityRows(device), ChoiceOf(setup.y1Quantity),
                                   [&setup](int row) { setup.y1Quantity = static_cast<std::uint8_t>(row); })},
                {.label = N_("Y2"),
                 .list = FixedList(Imp_QuantityRows(device), ChoiceOf(setup.y2Quantity),
                                   [&setup](int row) { setup.y2Quantity = static_cast<std::uint8_t>(row); })},
                ImpItem(SideMenu::ImpResistorAxes + device, ReferenceKey,
                        EntryKey(N_("Rref"), SideMenu::ImpReferenceEntry)),
                {},
                GoBackKey(SideMenu::ImpSweepSetup, ImpPointsKey),
            }}};
}

// Keys take their numbers from their places in each table, so an empty entry holds a place open.
// Removing one would shift the keys after it away from the numbers used for knobKey and redraws.
void RegisterFraMenus() {
    // While a sweep runs, Result, Setup and Return are greyed, so the application cannot be left
    // or set up through them; the Sweep key stays active to stop it. Setup hands the knob to key
    // 4, the points per decade.
    Menu_Register(
        BottomMenuDef{.id = BottomMenu::FraMain,
                      .keys = {{
                          {.label = N_("Sweep"),
                           .choices = N_("Stop|Run"),
                           .choice = [] { return FraRunning() ? 1 : 0; },
                           .press = Fra_StartStopKey},
                          {.label = N_("Result"),
                           .greyed = FraRunning,
                           .press = [] { ShowPage(FraSettings.analysisPage, 1, BottomMenu::FraAnalyze); }},
                          {.label = N_("Setup"), .greyed = FraRunning, .opens = SideMenu::FraSweepSetup, .knobKey = 4},
                          {},
                          {},
                          {.label = N_("Wiring"), .press = Fra_OpenPicture},
                          {.label = N_("Return"), .greyed = FraRunning, .press = LeaveApplication},
                      }},
                      .knob = Fra_KnobMenus,
                      .enter = Fra_DisableConflictingFeatures,
                      .opened = [] {
                          // Keeps the page in step with the menu when it is opened by another way
                          // than ShowPage. It is written before the view check so that the check
                          // finds the new page.
                          FraSettings.analysisPage = 0;
                          Fra_CheckView();
                      }});
    // Record stays available without a result, since its side menu holds the Recall key that
    // brings one in. The cursor and analysis keys have nothing to work on until then.
    Menu_Register(BottomMenuDef{
        .id = BottomMenu::FraAnalyze,
        .keys = {{
            {.label = N_("Cursor"), .greyed = NoFraData, .opens = SideMenu::FraCursors},
            {.label = N_("Analysis"), .greyed = NoFraData, .opens = SideMenu::FraAnalysis, .knobKey = 1},
            {},
            {},
            {},
            {.label = N_("Record"), .opens = SideMenu::FraRecordFile},
            {.label = N_("Back"), .press = [] { ShowPage(FraSettings.analysisPage, 0, BottomMenu::FraMain); }},
        }},
        .knob = Fra_KnobMenus,
        .select = AnalysisSelect,
        .selectGoesOn = true,
        .enter = Fra_DisableConflictingFeatures,
        .opened = [] {
            // The same step as in the main menu, with the page set to 1 for analysis.
            FraSettings.analysisPage = 1;
            Fra_CheckView();
        }});
    // Input and Output offer the same rows and store the chosen row as a zero-based channel index,
    // the form in which Fra_FillFileHeader copies it to the file header.
    Menu_Register(SideMenuDef{
        .id = SideMenu::FraSweepSetup,
        .title = N_("Setup"),
        .keys = {{
            {.label = N_("Input"),
             .list = FixedList(ChannelRows(), ChoiceOf(FraSettings.inputChannel),
                               [](int row) { FraSettings.inputChannel = static_cast<std::uint8_t>(row); })},
            {.label = N_("Output"),
             .list = FixedList(ChannelRows(), ChoiceOf(FraSettings.outputChannel),
                               [](int row) { FraSettings.outputChannel = static_cast<std::uint8_t>(row); })},
            {.label = N_("Generator"), .opens = SideMenu::FraGeneratorSetup},
            FraItem(SideMenu::FraSweepSetup, PointsKey,
                    {.label = N_("Points/Dec"),
                     .knob =
                         [](int count) {
                             FraSettings.pointsPerDecadeIndex = StepIndex(FraSettings.pointsPerDecadeIndex, count);
                             // The knob changes the setting directly, so the value on the key has
                             // to be redrawn by request.
                             Menu_RequestSideItemRedraw(PointsKey);
                         }}),
            {},
        }}});
    // Start, Stop and Amplitude open digit entry menus, while Load acts at once through
    // Fra_ApplyLoadChange. Going back names key 4, which is the points key of the setup menu.
    Menu_Register(
        SideMenuDef{.id = SideMenu::FraGeneratorSetup,
                    .title = N_("AWG Setup"),
                    .keys = {{
                        FraItem(SideMenu::FraGeneratorSetup, 1, EntryKey(N_("Start"), SideMenu::FraStartEntry)),
                        FraItem(SideMenu::FraGeneratorSetup, 2, EntryKey(N_("Stop"), SideMenu::FraStopEntry)),
                        FraItem(SideMenu::FraGeneratorSetup, 3, EntryKey(N_("Amplitude"), SideMenu::FraAmplitudeEntry)),
                        {.label = NC_("electrical", "Load"),
                         .choices = N_("50 Ohm|High Z"),
                         .choice = ChoiceOf(FraSettings.highImpedance),
                         .press = Fra_ApplyLoadChange},
                        GoBackKey(SideMenu::FraSweepSetup, 4),
                    }},
                    .knob = Fra_KnobAction});
    // The selected cursor is stored as 1 or 2 but choices count from 0, so Select converts it in
    // its choice callback. The on and readout flags are 0 or 1 and serve as choice numbers
    // directly.
    Menu_Register(SideMenuDef{.id = SideMenu::FraCursors,
                              .title = N_("FRA Measure"),
                              .keys = {{
                                  FraItem(SideMenu::FraCursors, TraceKey,
                                          {.label = N_("Trace"),
                                           .list = FixedList({N_("Gain"), N_("Phase")},
                                                             ChoiceOf(FraSettings.selectedTrace), ChooseCursorTrace)}),
                                  {.label = N_("Cursors"),
                                   .choices = N_("Off|On"),
                                   .choice = ChoiceOf(FraSettings.cursors.on),
                                   .press = [] { Fra_MeasureSideKey(CursorsKey); }},
                                  {.label = N_("Select"),
                                   .choices = N_("1|2"),
                                   .choice = [] { return FraSettings.cursors.selected == 2 ? 1 : 0; },
                                   .greyed = [] { return FraSettings.cursors.on == 0; },
                                   .press = [] { Fra_MeasureSideKey(SelectedCursorKey); }},
                                  {},
                                  {.label = N_("Readout"),
                                   .choices = N_("Off|On"),
                                   .choice = ChoiceOf(FraSettings.cursors.readoutOption),
                                   .press = [] { Fra_MeasureSideKey(ReadoutKey); }},
                              }},
                              .knob = Fra_KnobAction});
    // Recall works without a result. Save, Save CSV and Info are greyed until a sweep has been
    // measured or recalled, as they would have nothing to write or show.
    Menu_Register(
        SideMenuDef{.id = SideMenu::FraRecordFile,
                    .title = N_("FRA Utility"),
                    .keys = {{
                        {.label = N_("Recall"), .press = [] { RecallRecord(FileKind::Frd, Recall_FraResult); }},
                        {.label = N_("Save"),
                         .greyed = [] { return FraRun.record == SweepRecordState::None; },
                         .press = [] { Fra_SaveRecord(); }},
                        {},
                        {.label = N_("Save CSV"),
                         .greyed = [] { return FraRun.record == SweepRecordState::None; },
                         .press = [] { Save_Execute(SaveItem::FrequencyResponseCsv); }},
                        {.label = N_("Info"),
                         .greyed = [] { return FraRun.record == SweepRecordState::None; },
                         .press = Fra_OpenInfo},
                    }},
                    .knob = Fra_KnobAction});
}

void RegisterImpMenus() {
    // Refers to the global settings, so the device and axes callbacks below can use it long after
    // registration.
    ImpAxisSetup& setup = ImpSettings.pages[0];
    // Everything but the Sweep key is greyed during a run, the wiring picture and the display
    // settings included. The menu has no enter callback; that work is done in opened.
    Menu_Register(
        BottomMenuDef{.id = BottomMenu::ImpedanceMain,
                      .keys = {{
                          {.label = N_("Sweep"),
                           .choices = N_("Stop|Run"),
                           .choice = [] { return ImpRunning() ? 1 : 0; },
                           .press = Imp_StartStopKey},
                          {.label = N_("Result"),
                           .greyed = ImpRunning,
                           .press = [] { ShowPage(ImpSettings.analysisPage, 1, BottomMenu::ImpedanceAnalyze); }},
                          {.label = N_("Setup"), .greyed = ImpRunning, .opens = SideMenu::ImpSweepSetup, .knobKey = 5},
                          {},
                          {.label = N_("Display"), .greyed = ImpRunning, .opens = SideMenu::ImpDisplay},
                          {.label = N_("Wiring"), .greyed = ImpRunning, .press = Imp_OpenPicture},
                          {.label = N_("Return"), .greyed = ImpRunning, .press = LeaveApplication},
                      }},
                      .knob = Imp_KnobMenus,
                      .opened = [] {
                          ImpSettings.analysisPage = 0;
                          // Both applications share this function and the view check, in spite of
                          // the prefix in their names.
                          Fra_DisableConflictingFeatures();
                          Fra_CheckView();
                      }});
    // The Axes key decides at the press: with plot form 0 it opens the axes menu, and with another
    // form it yields no side menu. Display and Record need no result and are not greyed.
    Menu_Register(BottomMenuDef{
        .id = BottomMenu::ImpedanceAnalyze,
        .keys = {{
            {.label = N_("Cursor"), .greyed = NoImpData, .opens = SideMenu::ImpCursors},
            {.label = N_("Axes"),
             .greyed = NoImpData,
             .opens = [] { return ImpSettings.plotForm == 0 ? SideMenu::ImpAxes : SideMenu::None; },
             .knobKey = 5},
            {.label = N_("Zoom"), .greyed = ZoomKeyGreyed, .press = Imp_OpenZoomBox},
            {},
            {.label = N_("Display"), .opens = SideMenu::ImpDisplay},
            {.label = N_("Record"), .opens = SideMenu::ImpRecordFile},
            {.label = N_("Back"), .press = [] { ShowPage(ImpSettings.analysisPage, 0, BottomMenu::ImpedanceMain); }},
        }},
        .knob = Imp_KnobMenus,
        .opened = [] {
            ImpSettings.analysisPage = 1;
            Fra_CheckView();
        }});
    // Axes opens the menu of the chosen device by adding its type to the resistor's id. The type
    // is limited to 2, so a stored 7 opens the capacitor menu and not some unrelated one.
    Menu_Register(SideMenuDef{
        .id = SideMenu::ImpSweepSetup,
        .title = N_("Setup"),
        .keys = {{
            {.label = N_("DUT"),
             .list = FixedList(DeviceRows, ChoiceOf(setup.deviceType),
                               [&setup](int row) { setup.deviceType = static_cast<std::uint8_t>(row); })},
            {.label = N_("Axes"),
             .opens = [&setup] { return SideMenu::ImpResistorAxes + std::min<int>(setup.deviceType, 2); },
             .knobKey = 3},
            {.label = N_("Generator"), .opens = SideMenu::ImpGeneratorSetup},
            ImpItem(SideMenu::ImpSweepSetup, PointsKey,
                    {.label = N_("Points/Dec"),
                     .knob =
                         [](int count) {
                             // The same stepping as in the other sweep's setup, on this sweep's
                             // own index.
                             ImpSettings.pointsPerDecadeIndex = StepIndex(ImpSettings.pointsPerDecadeIndex, count);
                             Menu_RequestSideItemRedraw(PointsKey);
                         }}),
            {.label = [] { return std::string("1 ") + N_("of") + " 2"; },
             .opens = SideMenu::ImpSweepSetup2,
             .knobKey = 2},
        }}});
    // One axes menu for each row of DeviceRows. A further device would need a row there, an id
    // beside the others and a higher limit in the setup menu's Axes key.
    for (int device = 0; device < 3; ++device) Menu_Register(ImpAxesMenu(device));
    // Key 4 is the offset here, where the other generator page has its load choice, so the two
    // pages are not interchangeable by key number.
    Menu_Register(
        SideMenuDef{.id = SideMenu::ImpGeneratorSetup,
                    .title = N_("AWG Setup"),
                    .keys = {{
                        ImpItem(SideMenu::ImpGeneratorSetup, 1, EntryKey(N_("Start"), SideMenu::ImpStartEntry)),
                        ImpItem(SideMenu::ImpGeneratorSetup, 2, EntryKey(N_("Stop"), SideMenu::ImpStopEntry)),
                        ImpItem(SideMenu::ImpGeneratorSetup, 3, EntryKey(N_("Amplitude"), SideMenu::ImpAmplitudeEntry)),
                        ImpItem(SideMenu::ImpGeneratorSetup, 4, EntryKey(N_("Offset"), SideMenu::ImpOffsetEntry)),
                        GoBackKey(SideMenu::ImpSweepSetup),
                    }}});
    // There is no key for saving a record: an impedance run saves its own at its end, and
    // Imp_ReportRunEndSave shows the outcome. What can be saved from here is the CSV export.
    Menu_Register(
        SideMenuDef{.id = SideMenu::ImpRecordFile,
                    .title = N_("Recall Data Log"),
                    .keys = {{
                        {.label = N_("Recall"), .press = [] { RecallRecord(FileKind::Acp, Recall_ImpedanceRecord); }},
                        {},
                        {},
                        {.label = N_("Save CSV"),
                         .greyed = [] { return ImpRun.record == SweepRecordState::None; },
                         .press = [] { Save_Execute(SaveItem::ImpedanceCsv); }},
                        {.label = N_("Info"),
                         .greyed = [] { return ImpRun.record == SweepRecordState::None; },
                         .press = Imp_OpenInfo},
                    }},
                    .knob = Imp_KnobAction});
}

}  // namespace

void Fra_PaintSideItem(const MenuCanvas& canvas, const MenuValueSpot& at, SideMenu menu, int key) {
    // If Sweep_DrawEntryDefault answers true, the key's face is done. If it answers false, the key
    // is painted as an ordinary value by the line below.
    if (key == DigitEntryKey::Default && Sweep_DrawEntryDefault(canvas, menu)) return;
    Menu_DrawValueText(canvas, at, Translate(FraSideItemText(menu, key)));
}

void Imp_PaintSideItem(const MenuCanvas& canvas, const MenuValueSpot& at, SideMenu menu, int key) {
    if (key == DigitEntryKey::Default && Sweep_DrawEntryDefault(canvas, menu)) return;
    Menu_DrawValueText(canvas, at, Translate(ImpSideItemText(menu, key)));
}

// The row number is what the setup stores as the quantity, so each device must give the same
// number of rows in the same order. Device 2 gives C, ESR, D, |Z| and Theta; the others have Q in
// place of D, its reciprocal.
std::vector<std::string> Imp_QuantityRows(int device) {
    static constexpr std::array<const char*, 3> Primary{"R", "L", "C"};
    return {Primary[static_cast<std::size_t>(std::clamp(device, 0, 2))], "ESR", device == 2 ? "D" : "Q", "|Z|",
            "Theta"};
}

// Both limits are asked for at each call and not kept, so a change of settings that moves them
// takes effect at the next clamp.
float Fra_ClampAmplitude(float volts) { return std::clamp(volts, Fra_MinAmplitude(), Fra_MaxAmplitude()); }

// Restates the amplitudes for the other load. A 50 Ohm source delivers half its open voltage into
// 50 Ohm, so 1 V at 50 Ohm is shown as 2 V at High Z, and 2 V turns back into 1 V. If a limit cuts
// a value on the way, switching back does not restore the old number.
void Fra_ApplyLoadChange() {
    const bool toHighZ = FraSettings.highImpedance == 0;
    const float factor = toHighZ ? 2.0f : 0.5f;
    // Changed before the clamps below, so that limits which depend on the load are those of the
    // new one.
    FraSettings.highImpedance = toHighZ ? 1 : 0;
    FraSettings.amplitude = Fra_ClampAmplitude(FraSettings.amplitude * factor);
    // The profile's amplitudes and its value for all bins are scaled like the main amplitude, so
    // that they stay in proportion to each other unless a limit cuts one of them.
    for (float& amplitude : FraAmplitudeProfile.amplitude) amplitude = Fra_ClampAmplitude(amplitude * factor);
    FraAmplitudeProfile.allBins = Fra_ClampAmplitude(FraAmplitudeProfile.allBins * factor);
    // Keys 3 and 4 of the generator page are Amplitude and Load, the two whose faces have changed.
    Menu_RequestSideItemRedraw(3);
    Menu_RequestSideItemRedraw(4);
}

// Call it once the number of analog channels is known, because the channel lists are built here
// and kept. The keys above refer to the entry and analysis menus by id alone, so those are
// registered in the same go.
void Sweep_RegisterMenus() {
    RegisterFraMenus();
    RegisterImpMenus();
    Sweep_RegisterEntryMenus();
    Sweep_RegisterAnalysisMenus();
}
