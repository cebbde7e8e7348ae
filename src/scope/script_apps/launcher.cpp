// The launcher window: ten cells to a page, the fixed hint and the help text of the selected application.
#include "scope/script_apps/launcher.h"

#include <algorithm>
#include <array>

#include "platform/files.h"
#include "platform/kit/kit.h"
#include "scope/apps/dlog/dlog_run.h"
#include "scope/apps/limits/mask_test.h"
#include "scope/apps/sweep/sweep_run.h"
#include "scope/bus/bus_decode.h"
#include "scope/bus/can_fd_settings.h"
#include "scope/core/confirmation.h"
#include "scope/core/key_handler.h"
#include "scope/core/key_state.h"
#include "scope/display/interface_colours.h"
#include "scope/display/layout.h"
#include "scope/display/redraw.h"
#include "scope/horizontal/run_control.h"
#include "scope/hw/presence.h"
#include "scope/script/lua_thread.h"
#include "scope/script_apps/app_list.h"
#include "scope/script_apps/app_screen.h"
#include "scope/script_apps/installer.h"
#include "scope/script_apps/py_runner.h"
#include "scope/seams/script_hooks.h"
#include "scope/search/segment_settings.h"
#include "scope/storage/files/file_names.h"
#include "scope/ui/gui.h"
#include "scope/ui/gui_boxes.h"
#include "scope/ui/gui_text.h"
#include "scope/ui/language.h"
#include "scope/ui/menu.h"
#include "scope/ui/menu_form.h"
#include "scope/ui/message_box.h"
#include "scope/ui/screen_redraw.h"

namespace {

constexpr GrBox WindowBox{25, 4, 630, 357};
constexpr GrColour TextColour = Colour::Silver;
constexpr GrColour HintHighlight = Rgb(0x00, 0x80, 0x00);
constexpr GrColour HelpHighlight = Rgb(0x80, 0x00, 0x00);
constexpr GrColour SelectedCell = Colour::FrameOrange;

constexpr int CellsPerPage = 10;
constexpr int CellsPerRow = 5;
constexpr int FirstCellX = 55;
constexpr int CellPitch = 115;
constexpr std::array RowY{20, 110};
constexpr GrXy PageMark{315, 347};
constexpr int LineStartX = 20;
constexpr int LineHeight = 20;
constexpr int NarrowAdvance = CellWidth;
constexpr int WideAdvance = 2 * CellWidth;
constexpr int GapAdvance = 2;
constexpr std::size_t HelpBufferBytes = 1004;
constexpr GrBox HelpArea{10, 237, 610, 95};

constexpr HelpTextStyle HintStyle{.originY = 230, .rise = 53, .highlight = HintHighlight};
constexpr HelpTextStyle HelpStyle{.originY = 280, .rise = 63, .highlight = HelpHighlight};
constexpr const char* Hint =
    N_("<L><C1>Variable:<C0> Rotating the VARIABLE Knob to select the different applications.<L><C1>Select:<C0> Press "
       "Select button to enable the application.<E>");
constexpr std::string_view PcDebugScript = "PcDebug.lua";
constexpr std::string_view CanFdDecoderScript = "/home/dso/pd_main.py";

DrawableId Window = DrawableId::None;
std::string HelpBuffer;

GrXy CellOf(int index) {
    const int k = index % CellsPerPage;
    return {FirstCellX + CellPitch * (k % CellsPerRow), RowY[k < CellsPerRow ? 0 : 1]};
}

const AppListRecord& Selected() { return AppList.slots[AppList.selected]; }

void Clear(GrBox box) {
    GrSetGCForeground(Gui_GcFill1, Colour::DarkGrey);
    GrFillRect(Window, Gui_GcFill1, box.x, box.y, box.width, box.height);
}

// Help texts are placed by the top of their line, names and the page mark by their baseline.
constexpr int Ascent = 13;

void DrawCentred(std::string_view text, int x, int baseline) {
    GrSetGCForeground(Gui_GcAux, TextColour);
    GrSetGCBackground(Gui_GcAux, Colour::DarkGrey);
    GrSetGCUseBackground(Gui_GcAux, true);
    Gui_DrawText(Window, Gui_GcAux, x - GrTextWidth(Gui_AuxFont, text) / 2, baseline, text, TextMode::Uncut);
}

// False when the icon cannot be drawn, which ends the grid there.
bool DrawCell(int index, bool selected) {
    const AppListRecord& record = AppList.slots[static_cast<std::size_t>(index)];
    const std::string icon = record.folder.str() + "/" + record.iconFile.str();
    if (!platform::IsFile(icon)) return false;
    const auto [x, y] = CellOf(index);
    if (selected) {
        Gui_DrawBevelBox(Window, SelectedCell, x - 20, y - 10, 100, 85);
        return GrDrawImageFromFile(Window, Gui_GcImage, x - 10, y, 80, 65, icon);
    }
    if (!GrDrawImageFromFile(Window, Gui_GcImage, x - 10, y - 8, 80, 60, icon)) return false;
    DrawCentred(record.name(), x + 27, y + 65);
    return true;
}

// An application without a help file has no help: the text of the one selected before is not its own.
void LoadHelp() {
    const AppListRecord& record = Selected();
    const auto bytes = platform::ReadFile(record.folder.str() + "/" + record.helpFile.str());
    if (!bytes) return HelpBuffer.clear();
    HelpBuffer.assign(bytes->begin(),
                      bytes->begin() + static_cast<std::ptrdiff_t>(std::min(bytes->size(), HelpBufferBytes)));
}

void DrawHelp() {
    LoadHelp();
    App_DrawHelpMarkup(HelpBuffer, HelpStyle);
}

int PageCount() { return AppList.count < CellsPerPage ? 1 : (AppList.count + CellsPerPage - 1) / CellsPerPage; }

// Pages start at multiples of ten, whichever way the knob came.
int FirstIndexOfPage() { return AppList.selected - AppList.selected % CellsPerPage; }

void DestroyWindow() {
    GrDestroyWindow(Window);
    Window = DrawableId::None;
}

// The built-in applications by their id, and the menu each opens.
// The second data log and the impedance sweep read the inputs whole: the bus decoders give them up.
void FreeTheBuses() {
    for (const int bus : {0, 1}) Bus_SetBusOn(bus, false);
    Fm_RefreshDefaultFileNames();
}

// Entering an application from the list clears its run flag. A run still going ends by its own stop, so that
// nothing it took (the generator, the log's key gate) stays taken with no run to give it back.
void PrepareSecondDataLog() {
    if (Dlog_IsRunning()) Dlog_StopRecording();
    FreeTheBuses();
    Fm_RefreshDefaultFileNames();
    Dlog_CompileExpressions();
}

void PrepareFrequencyResponse() {
    Fra_EndRun();
    Fm_RefreshDefaultFileNames();
}

void PrepareImpedance() {
    Imp_EndRun();
    FreeTheBuses();
}

struct BuiltInStart {
    AppId id;
    BottomMenu menu;
    void (*before)() = nullptr;
};
constexpr BuiltInStart BuiltInStarts[] = {
    {AppId::Voltmeter, BottomMenu::Voltmeter},
    {AppId::DataLog, BottomMenu::DataLogging},
    {AppId::DataLogSecond, BottomMenu::DataLogMain, PrepareSecondDataLog},
    {AppId::Fra, BottomMenu::FraMain, PrepareFrequencyResponse},
    {AppId::DigitalFilter, BottomMenu::ChannelFilters},
    {AppId::Mask, BottomMenu::MaskTest},
    {AppId::Course, BottomMenu::Course},
    {AppId::Impedance, BottomMenu::ImpedanceMain, PrepareImpedance},
    {AppId::CanFd, BottomMenu::Bus2Script},
};

// An application that starts takes the menus from the launcher, which reopens bare: App. opens the list again, also
// for an application that is still on.
void LeaveLauncherKeyUnselected() {
    BottomMenuState& launcher = MenuKeyState[BottomMenu::Applications];
    launcher.selectedKey = 0;
    launcher.side = SideMenu::None;
}

// The CAN FD decoder is a script of the instrument's own that holds the bus menu while it runs.
void StartCanFdDecoder(BottomMenu menu) {
    if (Disp_IsXyMode()) return Msg_Show(Message::BusNotInXyMode);
    // Bus B2 is the decoder's: it decodes CAN FD, and its key shows it.
    Bus_SetBusType(static_cast<int>(ScriptDecoderBus), BusType::CanFd);
    Bus_SetBusOn(static_cast<int>(ScriptDecoderBus), true);
    Key_Process(Key::Bus2, 0, KeyOrigin::Emulated);
    PyScriptHoldsScreen = ScreenHeldByScript;
    App_PyQueueScript(CanFdDecoderScript, true);
    if (Menu_IsRegistered(menu)) Menu_OpenAppMenu(menu);
    LeaveLauncherKeyUnselected();
}

}  // namespace

void App_DrawHelpMarkup(std::string_view text, const HelpTextStyle& style) {
    GrSetGCUseBackground(Gui_GcAux, false);
    GrSetGCForeground(Gui_GcAux, TextColour);
    int x = LineStartX, y = style.originY;
    std::string run;
    int runX = x;
    const auto flush = [&] {
        if (!run.empty()) Gui_DrawText(Window, Gui_GcAux, runX, y - style.rise + Ascent, run, TextMode::Uncut);
        run.clear();
        runX = x;
    };
    for (std::size_t at = 0; at < text.size();) {
        if (text.substr(at).starts_with("<E>")) break;
        if (text[at] == '<') {
            const std::size_t end = text.find('>', at);
            const std::string_view tag = end == std::string_view::npos ? "" : text.substr(at, end - at + 1);
            if (tag == "<L>" || tag == "<C0>" || tag == "<C1>" || tag == "<X>") {
                flush();
                if (tag == "<L>") x = LineStartX, y += LineHeight;
                if (tag == "<C0>") GrSetGCForeground(Gui_GcAux, TextColour);
                if (tag == "<C1>") GrSetGCForeground(Gui_GcAux, style.highlight);
                if (tag == "<X>") x += GapAdvance;
                runX = x;
                at = end + 1;
                continue;
            }
        }
        const std::string_view character = GrFirstCharacter(text.substr(at));
        run += character;
        x += static_cast<unsigned char>(text[at]) >= 0x80 ? WideAdvance : NarrowAdvance;
        at += character.size();
    }
    flush();
}

bool App_IsLauncherShown() { return Window != DrawableId::None; }

void App_LauncherDraw() {
    Gui_SetAuxFont(UiLanguage);
    if (Window == DrawableId::None) {
        Window = GrNewWindowEx(DrawableId::Root, WindowBox, SeeThroughColour);
        GrMapWindow(Window);
        Gui_DrawBevelBox(Window, Colour::DarkGrey, 0, 0, WindowBox.width, WindowBox.height);
    }
    if (AppList.count == 0) return;
    const int page = AppList.selected < CellsPerPage ? 1 : AppList.selected / CellsPerPage + 1;
    DrawCentred(Format("- %d/%d -", page, PageCount()), PageMark.x, PageMark.y);
    App_DrawHelpMarkup(Translate(Hint), HintStyle);
    DrawHelp();
    const int first = FirstIndexOfPage();
    for (int index = first; index < first + CellsPerPage && index < AppList.count; ++index) {
        if (!DrawCell(index, index == AppList.selected)) break;
    }
}

void App_LauncherShowIfMenu() {
    if (MenuState.bottom != BottomMenu::Applications || MenuState.side != SideMenu::ApplicationList ||
        Window != DrawableId::None)
        return;
    Msg_CloseBox();
    App_LauncherDraw();
    Hor_SetEditLed(true);
    DialogOpenFlag = true;
}

void App_LauncherHideIfLeft() {
    if ((MenuState.bottom == BottomMenu::Applications && MenuState.side == SideMenu::ApplicationList) ||
        Window == DrawableId::None)
        return;
    DestroyWindow();
    Disp_RequestPanelsRepaint();
    Hor_SetEditLed(false);
    DialogOpenFlag = false;
    Gui_RequestScreenRedraw(ScreenRedraw::WithoutDialogs);
}

void App_LauncherKnob(int step) {
    if (AppList.count == 0) return;
    const int old = AppList.drawn;
    // One application a knob event, however fast the knob turns.
    const int next = std::clamp(static_cast<int>(AppList.selected) + Key_LimitCount(step), 0, AppList.count - 1);
    AppList.selected = static_cast<std::uint16_t>(next);
    if (next == old) return;
    if (Window != DrawableId::None) {
        // Several steps at once may cross a page without landing on its first cell.
        if (old / CellsPerPage != next / CellsPerPage) {
            DestroyWindow();
            App_LauncherDraw();
        } else {
            Gui_SetAuxFont(UiLanguage);
            const GrXy was = CellOf(old), now = CellOf(next);
            Clear({was.x - 20, was.y - 14, 105, 95});
            if (DrawCell(old, false)) {
                Clear({now.x - 25, now.y + 45, 115, 25});
                Clear({now.x - 25, now.y - 14, 110, 95});
                if (DrawCell(next, true)) {
                    Clear(HelpArea);
                    DrawHelp();
                }
            }
        }
    }
    AppList.drawn = AppList.selected;
    Menu_RequestSideItemRedraw(1);
}

int App_CheckStartable() {
    const auto kind = static_cast<std::int8_t>(Selected().kind);
    if (kind < static_cast<std::int8_t>(AppKind::BuiltIn)) return 1;
    if (kind == static_cast<std::int8_t>(AppKind::BuiltIn)) App_StartBuiltIn(Selected().appId);
    return 0;
}

void App_StartBuiltIn(std::uint16_t appId) {
    const auto start = std::ranges::find(BuiltInStarts, static_cast<AppId>(appId), &BuiltInStart::id);
    if (start == std::end(BuiltInStarts)) return;
    if (start->id == AppId::CanFd) return StartCanFdDecoder(start->menu);
    if (start->id == AppId::Fra && !HwPresence.generator) return Msg_Show(Message::FraNeedsGenerator);
    if (start->id == AppId::Mask) return Mask_OpenMenu(), LeaveLauncherKeyUnselected();
    if (!Menu_IsRegistered(start->menu)) return Msg_Show(Message::SelectionNotAvailable);
    if (start->before) start->before();
    Menu_OpenAppMenu(start->menu);
    LeaveLauncherKeyUnselected();
}

void App_ReturnToLauncher() {
    MenuState.pendingSide = SideMenu::ApplicationList;
    MenuState.pendingBottom = BottomMenu::Applications;
    MenuKeyState[BottomMenu::Applications] = {.selectedKey = 1, .side = SideMenu::ApplicationList};
    Menu_Open(BottomMenu::Applications);
}

void App_LaunchSelected() {
    if (AppList.count == 0) return;
    if (!Key_TakeConfirmation(Confirmation::LaunchApp)) {
        Msg_Show(Message::ConfirmWithSelect, MessageTime::UntilClosed);
        return Key_ArmConfirmation(Confirmation::LaunchApp);
    }
    if (SegmentStatSettings.on) return Msg_Show(Message::NotInThisMode);
    if (!App_CheckStartable()) return;
    const AppListRecord& record = Selected();
    const std::string script = record.folder.str() + "/" + record.scriptFile.str();
    const AppState kind = record.scriptFile == PcDebugScript ? AppState::DebugRun : AppState::AppRun;
    if (!App_StartScript(kind, script)) Msg_Show(Message::SelectionNotAvailable);
}

void App_RegisterLauncherMenus() {
    Menu_Register(SideMenuDef{
        .id = SideMenu::ApplicationList,
        .title = N_("App."),
        .keys = {{
            // Each drawing of the key, as the menu opens or the selection moves, closes a message left on the
            // screen: the launcher's pictures take its place.
            {.label = N_("Uninstall"),
             .draw = [](const MenuCanvas&) { PanelEraseFlags.raise(Panel::MessageBox); },
             .greyed = [] { return AppList.count == 0 || !Selected().removable; },
             .press = App_RemoveKeyHandler},
        }},
        .knob = App_LauncherKnob,
        .select = App_LaunchSelected,
        // What the service state offers joins the list when it is entered after start-up.
        .opened = [] { App_AddDefaultApps(true); },
        .editLed = true,
    });
}
