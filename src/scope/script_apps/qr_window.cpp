// The QR-code window: six cells of 200 x 205, each with a code of 3-pixel modules and its caption below.
#include "scope/script_apps/qr_window.h"

#include <qrencode.h>

#include <algorithm>
#include <memory>
#include <string>

#include "base/flags.h"
#include "platform/kit/kit.h"
#include "scope/display/interface_colours.h"
#include "scope/display/redraw.h"
#include "scope/storage/system_info.h"
#include "scope/ui/gui.h"
#include "scope/ui/gui_boxes.h"
#include "scope/ui/gui_text.h"
#include "scope/ui/help_viewer.h"
#include "scope/ui/menu.h"
#include "scope/ui/menu_form.h"
#include "scope/ui/screen_redraw.h"

namespace {

// Shows QR codes encoded from the system information record while their menu page is up.
// App_QrWatchPage compares the menu state with PageOpen and turns a change into a Draw or Close
// request, which the two service functions take to build or remove the window. A bank change and
// App_QrRequestRedraw raise Draw as well, and each Draw rebuilds the whole window from Bank and
// the record. Close does not withdraw a waiting Draw, so with both raised Draw has to be served
// first for the window to end up gone.
constexpr GrBox WindowBox{40, 5, 600, 410};
constexpr GrColour BorderColour = Rgb(0xcc, 0xcc, 0xcc);
constexpr GrColour CaptionColour = Colour::White;

constexpr int ModulePixels = 3;
// Light modules kept free on each side of the code, which a reader needs to find its edges.
constexpr int QuietModules = 4;
constexpr int CellWidth = 200;
constexpr int CellHeight = 205;
constexpr int Columns = 3;
constexpr int FirstCentreX = 100;
// Above the middle of the 205-pixel cell, which leaves room for the caption below the code.
constexpr int FirstCentreY = 92;
constexpr int CaptionGap = 25;
constexpr int CaptionBottomMargin = 10;
constexpr int CaptionMinimumGap = 3;
// A text that begins with this has no code.
constexpr char NoCodeMark = 'Q';

enum class QrRequest : std::uint16_t { Draw = 0x1, Close = 0x2 };
FlagWord<QrRequest> Requests;
// The page state last acted on, so that a page that stays up raises no further requests.
bool PageOpen = false;
int Bank = 0;
DrawableId Window = DrawableId::None;

using Code = std::unique_ptr<QRcode, void (*)(QRcode*)>;

// The library needs a terminated string, which a view does not promise, hence the copy. Version 0
// lets it pick the smallest symbol that fits. The result is null when encoding fails.
Code Encode(std::string_view text) {
    const std::string terminated(text);
    return {QRcode_encodeString(terminated.c_str(), 0, QR_ECLEVEL_L, QR_MODE_8, 1), QRcode_free};
}

bool HasCode(std::string_view text) { return !text.empty() && text.front() != NoCodeMark; }

// The second bank is shut while its first text is marked as having no code.
bool BanksLocked() { return SystemInfoRecord.qrTexts[1][0].view().starts_with(NoCodeMark); }

bool IsPageShown() { return MenuState.pendingSide == SideMenu::QrCode && MenuState.bottom == BottomMenu::Utility; }

// Paints dark modules only, so the caller must have filled the white square first. Bit 0 of a
// module's byte is its colour; the other bits tell what kind of module it is.
void DrawModules(const QRcode& code, int left, int top) {
    GrSetGCForeground(Gui_GcFill1, Colour::Black);
    const int offset = QuietModules * ModulePixels;
    for (int row = 0; row < code.width; ++row)
        for (int column = 0; column < code.width; ++column)
            if (code.data[row * code.width + column] & 1)
                GrFillRect(Window, Gui_GcFill1, left + offset + ModulePixels * column,
                           top + offset + ModulePixels * row, ModulePixels, ModulePixels);
}

void DrawCell(int cell) {
    const std::string_view text = SystemInfoRecord.qrTexts[Bank][cell].view();
    if (!HasCode(text)) return;
    const Code code = Encode(text);
    if (!code) return;
    // A code of 21 modules gives (21 + 8) x 3 = 87 pixels.
    const int side = (code->width + 2 * QuietModules) * ModulePixels;
    const int row = cell / Columns, column = cell % Columns;
    const int centreX = FirstCentreX + CellWidth * column, centreY = FirstCentreY + CellHeight * row;
    const int left = centreX - side / 2, top = centreY - side / 2;
    GrSetGCForeground(Gui_GcFill1, Colour::White);
    GrFillRect(Window, Gui_GcFill1, left, top, side, side);
    DrawModules(*code, left, top);
    // The caption stays 10 pixels above the cell's end: in the top row a code of 49 modules has
    // side 171 and top 7, so 203 is cut to 195. A code that reaches within 3 pixels of that row
    // goes without its caption.
    const int captionY = std::min(top + side + CaptionGap, CellHeight * (row + 1) - CaptionBottomMargin);
    if (captionY <= top + side + CaptionMinimumGap) return;
    GrSetGCForeground(Gui_GcDraw, CaptionColour);
    Gui_DrawText(Window, Gui_GcDraw, centreX - 3, captionY, SystemInfoRecord.qrCaptions[Bank][cell].view(),
                 TextMode::Centred);
}

void DrawWindow() {
    DialogOpenFlag = true;
    GrDestroyWindow(Window);
    Window = GrNewWindowEx(DrawableId::Root, WindowBox, SeeThroughColour);
    GrMapWindow(Window);
    Gui_DrawBevelBox(Window, Colour::DarkGrey, 0, 0, WindowBox.width, WindowBox.height);
    GrSetGCForeground(Gui_GcFill1, BorderColour);
    GrLine(Window, Gui_GcFill1, 3, CellHeight, WindowBox.width - 6, CellHeight);
    for (int column = 1; column < Columns; ++column)
        GrLine(Window, Gui_GcFill1, CellWidth * column, 3, CellWidth * column, WindowBox.height - 6);
    for (int cell = 0; cell < QrCodesPerBank; ++cell) DrawCell(cell);
}

}  // namespace

int App_QrWatchPage() {
    // PageOpen stays as it is under the help screen, so a page change made meanwhile is noticed
    // once help closes.
    if (Help_IsOpen()) return 0;
    if (IsPageShown() && !PageOpen) {
        PageOpen = true;
        Requests.raise(QrRequest::Draw);
        return 2;
    }
    if (!IsPageShown() && PageOpen) {
        PageOpen = false;
        Requests.raise(QrRequest::Close);
        Disp_RequestPanelsRepaint();
        return 1;
    }
    return 0;
}

void App_QrServiceDraw() {
    if (Requests.take(QrRequest::Draw)) DrawWindow();
}

void App_QrServiceClose() {
    if (!Requests.take(QrRequest::Close)) return;
    GrDestroyWindow(Window);
    Window = DrawableId::None;
    DialogOpenFlag = false;
    Disp_RequestPopupsHide();
    Gui_RequestScreenRedraw(ScreenRedraw::WithoutDialogs);
}

void App_QrRequestRedraw() {
    if (IsPageShown()) Requests.raise(QrRequest::Draw);
}

void App_QrBankKey(int key) {
    if (BanksLocked()) return;
    // Keys count from 1 and banks from 0; a key out of range takes the nearest bank.
    const int chosen = std::clamp(key - 1, 0, QrBankCount - 1);
    if (chosen == Bank) return;
    Bank = chosen;
    Requests.raise(QrRequest::Draw);
    for (int key = 1; key <= QrBankCount; ++key) Menu_RequestSideItemRedraw(key);  // a page key a bank
}

// The side includes the quiet margin, as DrawCell computes it. The no-code mark is not looked at
// here.
int App_QrEncode(std::string_view text) {
    const Code code = Encode(text);
    return code ? (code->width + 2 * QuietModules) * ModulePixels : -1;
}

void App_RegisterQrMenu() {
    // The key number is captured by value because the callbacks outlive this call, while Bank is
    // read afresh each time they run.
    const auto bankKey = [](const char* label, int key) {
        return MenuItemRecord{.label = label,
                              .chosen = [key] { return Bank == key - 1; },
                              .greyed = [key] { return key == 2 && BanksLocked(); },
                              .press = [key] { App_QrBankKey(key); }};
    };
    Menu_Register(SideMenuDef{
        .id = SideMenu::QrCode,
        .title = N_("QR Code"),
        .keys = {{bankKey(N_("Page 1"), 1), bankKey(N_("Page 2"), 2), {}, {}, GoBackKey(SideMenu::SystemPage3)}}});
}
