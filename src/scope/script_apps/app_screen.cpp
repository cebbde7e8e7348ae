// The application's screen. The script thread only leaves texts and request bits; everything here that draws runs on
// the UI thread.
#include "scope/script_apps/app_screen.h"

#include <algorithm>
#include <mutex>

#include "platform/board/panel.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/kit/kit.h"
#include "platform/kit/types.h"
#include "scope/apps/limits/gng_engine.h"
#include "scope/display/interface_colours.h"
#include "scope/display/redraw.h"
#include "scope/script/lua_screen.h"
#include "scope/script/lua_thread.h"
#include "scope/script_apps/app_list.h"
#include "scope/script_apps/launcher.h"
#include "scope/seams/app_hooks.h"
#include "scope/seams/script_hooks.h"
#include "scope/storage/setup_apply.h"
#include "scope/ui/gui.h"
#include "scope/ui/gui_boxes.h"
#include "scope/ui/gui_text.h"
#include "scope/ui/menu.h"
#include "scope/ui/menu_painter.h"

namespace {

// Runs the screen a script has while it holds the instrument. A message goes from
// LuaDso_ShowMessage into one pending slot, is fetched with LuaDso_TakeMessage, and
// LuaDso_PushMessage scrolls it into the two lines of the message window. App_StartScript clears
// those lines and asks for the screen, which LuaDso_OpenAppScreen then builds from bottom keys and
// a new window. LuaDso_ServiceScriptEnd works in two stages: it takes the end of the run once, and
// tidies up only when the launcher's menus have been left. Lines outlives the window, so a new
// window can be filled from it.
constexpr std::size_t LongestMessage = 99;
constexpr GrBox MessageWindowBox{24, 361, 751, 39};
constexpr GrColour MessageBackground = Colour::Ivory;
constexpr GrColour OlderLineColour = Rgb(0x80, 0x00, 0x00);
constexpr GrColour PromptColour = Colour::White, InkBackground = Colour::Black;
constexpr int LineX = 40, PromptX = 5;
constexpr int FirstLineY = 17, SecondLineY = 34;
constexpr GrBox PromptArea{0, 0, 100, 39};

constexpr GrColour KeyColour = Colour::DarkGrey;
constexpr GrBox KeyFace{0, 0, 110, 58};
constexpr GrBox IconPlace{25, 7, 60, 45}, StopPicturePlace{5, 5, 100, 48};
constexpr int IconKey = 1, StopKey = 7;
constexpr std::string_view StopPicture = "break.bmp";
constexpr GrColour NameColour = Colour::Silver;
constexpr int NameBaseline = 34;

// Guards PendingText and MessagePending together. There is one slot and no queue: a message that
// is not fetched in time is replaced by the next one.
std::mutex MessageLock;
std::string PendingText;
bool MessagePending = false;

// The UI thread's: what the two lines show.
struct MessageLines {
    std::string older, newer;
    std::size_t olderShown = 0, newerShown = 0;
};
MessageLines Lines;
DrawableId Window = DrawableId::None;
bool WindowWasThere = false;  // then it stays when the application ends

bool HoldsScreen() { return AppStateWord.test(AppState::DebugRun | AppState::AppRun | AppState::RunEnded); }

// Text is drawn with its background on, so the four blanks wipe the place before the older line
// while the arrow marks the newer one.
void DrawPrompt() {
    GrSetGCForeground(Gui_GcAux, PromptColour);
    GrSetGCBackground(Gui_GcAux, InkBackground);
    GrSetGCUseBackground(Gui_GcAux, true);
    Gui_DrawText(Window, Gui_GcAux, PromptX, FirstLineY, "    ", TextMode::Uncut);
    Gui_DrawText(Window, Gui_GcAux, PromptX, SecondLineY, "-->", TextMode::Uncut);
}

// A line that got shorter first blanks what the longer one left.
void DrawLine(const std::string& text, int y, GrColour colour, std::size_t& shown) {
    GrSetGCForeground(Gui_GcAux, colour);
    GrSetGCBackground(Gui_GcAux, InkBackground);
    GrSetGCUseBackground(Gui_GcAux, true);
    // With "Measuring" (9) shown and "Ready" (5) to come, 11 blanks go out first, then the text,
    // and shown becomes 5. A text at least as long as the old one is drawn straight over it.
    if (text.size() < shown) Gui_DrawText(Window, Gui_GcAux, LineX, y, std::string(shown + 2, ' '), TextMode::Uncut);
    Gui_DrawText(Window, Gui_GcAux, LineX, y, text, TextMode::Uncut);
    shown = text.size();
}

// Overwrites the handle in Window, so callers first make sure that there is none or destroy the
// old one.
void CreateWindow() {
    Window = GrNewWindowEx(MainWindow, MessageWindowBox, MessageBackground);
    GrMapWindow(Window);
    Gui_DrawStyleBox(Window, BoxStyle::BlackWhiteEdge, 0, 0, MessageWindowBox.width, MessageWindowBox.height);
}

void DestroyWindow() {
    GrDestroyWindow(Window);
    // The other functions tell from this value whether a window exists, so it has to change
    // together with the destruction.
    Window = DrawableId::None;
}

// A bottom key that shows a picture of the application's folder; without the picture, the text `instead` centred
// on the key.
void DrawKeyPicture(int key, const std::string& path, GrBox place, std::string_view instead = {}) {
    // Keys count from 1 and the array from 0: the stop key, 7, is entry 6.
    const DrawableId window = BottomKeyWindows[static_cast<std::size_t>(key - 1)];
    GrMapWindow(window);
    Gui_DrawBevelBox(window, KeyColour, KeyFace.x, KeyFace.y, KeyFace.width, KeyFace.height);
    // A missing file and a failed drawing both fall through to the text. Without a text the key
    // keeps its bare face.
    if (platform::IsFile(path) &&
        GrDrawImageFromFile(window, Gui_GcImage, place.x, place.y, place.width, place.height, path))
        return;
    if (instead.empty()) return;
    GrSetGCForeground(Gui_GcAux, NameColour);
    GrSetGCUseBackground(Gui_GcAux, false);
    // A name 50 pixels wide starts at (110 - 50) / 2 = 30; one wider than the key starts at 0
    // instead of left of it.
    const int x = std::max(0, (KeyFace.width - GrTextWidth(Gui_AuxFont, instead)) / 2);
    Gui_DrawText(window, Gui_GcAux, x, NameBaseline, instead, TextMode::Uncut);
}

// The running script's file without its ending: the application's name.
std::string ScriptName() {
    std::string name = Lua_ScriptPath();
    // "/home/dso/Foo/Foo.lua" becomes "Foo.lua" here and "Foo" below. Without a slash, npos + 1
    // wraps to 0 and nothing is erased; without a dot the whole name is returned.
    name.erase(0, name.rfind('/') + 1);
    return name.substr(0, name.rfind('.'));
}

std::string ApplicationFolder() {
    // The folder comes without a closing slash, the form in which LuaDso_OpenAppScreen compares it
    // with the list's record.
    const std::string script = Lua_ScriptPath();
    return script.substr(0, script.rfind('/'));
}

bool LeftApplicationMenus() {
    // One menu that differs is enough. App_ReturnToLauncher sets both to exactly these values.
    return MenuState.pendingSide != SideMenu::ApplicationList || MenuState.pendingBottom != BottomMenu::Applications;
}

}  // namespace

void LuaDso_ShowMessage(std::string_view text) {
    {
        const std::scoped_lock lock(MessageLock);
        // Copied, so the caller's text need not last, and cut to its first 99 bytes.
        PendingText = text.substr(0, LongestMessage);
        MessagePending = true;
    }
    // Raised after the text is in place; a painter woken earlier could find nothing pending.
    PanelPaintFlags.raise(Panel::MeasBars);
}

std::optional<std::string> LuaDso_TakeMessage() {
    // A message that comes while no application has the screen stays pending here; it is not
    // thrown away.
    if (!HoldsScreen() && AppStateCopy == 0) return std::nullopt;
    const std::scoped_lock lock(MessageLock);
    if (!std::exchange(MessagePending, false)) return std::nullopt;
    // The result is built before the lock is released, so no other thread can write PendingText
    // during the move.
    return std::move(PendingText);
}

void LuaDso_PushMessage(std::string_view text) {
    if (Window == DrawableId::None) CreateWindow();
    // With "A" over "B" on show, pushing "C" gives "B" over "C"; "A" is dropped.
    Lines.older = std::exchange(Lines.newer, std::string(text));
    DrawPrompt();
    DrawLine(Lines.older, FirstLineY, OlderLineColour, Lines.olderShown);
    DrawLine(Lines.newer, SecondLineY, PromptColour, Lines.newerShown);
}

void LuaDso_DrawMessageLine() {
    if (!HoldsScreen()) return;
    if (Window == DrawableId::None) CreateWindow();
    GrSetGCForeground(Gui_GcFill1, InkBackground);
    // This fill also covers the start of both texts, which begin at x 40 inside its 100 pixels, so
    // both lines are drawn again below.
    GrFillRect(Window, Gui_GcFill1, PromptArea.x, PromptArea.y, PromptArea.width, PromptArea.height);
    Gui_DrawStyleBox(Window, BoxStyle::WhiteOutline, 0, 0, MessageWindowBox.width, MessageWindowBox.height);
    DrawPrompt();
    // A count of 0 keeps DrawLine from blanking first.
    Lines.olderShown = Lines.newerShown = 0;
    DrawLine(Lines.older, FirstLineY, OlderLineColour, Lines.olderShown);
    DrawLine(Lines.newer, SecondLineY, PromptColour, Lines.newerShown);
}

bool App_StartScript(AppState kind, std::string_view path) {
    // A refused run returns before anything is changed, so the application on the screen keeps its
    // lines and window state.
    if (!Lua_RequestRun(kind, path)) return false;
    App_LeaveViewForScript();
    // Before the script's first message, which makes the window itself when it comes first.
    WindowWasThere = Window != DrawableId::None;
    Lines = {};
    AppStateCopy = static_cast<std::uint16_t>(AppStateWord.load().bits());
    LuaDso_RequestScreenOpen();
    Menu_RequestBottomMenuClose();
    Menu_RequestSideMenuClose();
    return true;
}

void LuaDso_OpenAppScreen() {
    GrRaiseWindow(BottomMenuBar);
    GrMapWindow(BottomMenuBar);
    const std::string folder = ApplicationFolder();
    const AppListRecord& selected = AppList.slots[AppList.selected];
    // A missing icon is no fault of the script, which goes on: the key shows the application's name.
    const bool listed = selected.used() && selected.folder.str() == folder;
    // DrawKeyPicture measures the name in Gui_AuxFont, so the font has to be set before the keys
    // are drawn.
    Gui_SetAuxFont(UiLanguage);
    DrawKeyPicture(IconKey, listed ? folder + "/" + selected.iconFile.str() : std::string(), IconPlace, ScriptName());
    DrawKeyPicture(StopKey, folder + "/" + std::string(StopPicture), StopPicturePlace);
    // The script's own keys start blank: a menu closed for the application leaves no labels on them.
    for (int key = IconKey + 1; key < StopKey; ++key) {
        GrUnmapWindow(BottomKeyWindows[static_cast<std::size_t>(key - 1)]);
        Menu_InvalidateBottomKey(key);
    }
    // The window is made anew, but messages that came before this call are kept in Lines and drawn
    // into it.
    if (Window != DrawableId::None) DestroyWindow();
    CreateWindow();
    DrawPrompt();
    // The assignment yields the counter itself, so DrawLine gets a reference to it, already at 0
    // for the empty window.
    DrawLine(Lines.older, FirstLineY, OlderLineColour, Lines.olderShown = 0);
    DrawLine(Lines.newer, SecondLineY, PromptColour, Lines.newerShown = 0);
    PanelPaintFlags.raise(Panel::ShownPanels);
}

void App_ForgetMessageLineWindow() { WindowWasThere = false; }

void LuaDso_ServiceScriptEnd() {
    // The exchange lets one call handle the end of a run, however often this function is called.
    if (ScriptRunDone.exchange(false)) {
        LuaDso_ResetScreen();
        // The script may have saved references: they show as their files now hold them.
        Ref_ReloadFiles();
        if (AppStateWord.test(AppState::AppEnded) || AppStateWord.test(AppState::DebugEnded)) {
            AppStateWord.clear(AppState::AppEnded | AppState::DebugEnded);
            App_ReturnToLauncher();
        }
        Lua_TakeAppKey();
    }
    // After a return to the launcher its menus are pending, so the rest normally waits for a later
    // call, and a new run holds it back as well.
    if (!AppStateWord.test(AppState::RunEnded) || App_IsScriptRunning() || !LeftApplicationMenus()) return;
    AppStateCopy = 0;
    AppStateWord.clear(AppState::RunEnded);
    PanelPaintFlags.raise(Panel::ShownPanels);
    // A window that was there before the application started is left standing.
    if (!WindowWasThere && Window != DrawableId::None) DestroyWindow();
    Lines = {};
    Gng_ClearResultLine();
}
