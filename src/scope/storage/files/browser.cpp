#include "scope/storage/files/browser.h"

#include <algorithm>
#include <array>
#include <ctime>
#include <optional>
#include <vector>

#include "base/number_format.h"
#include "platform/files.h"
#include "scope/display/interface_colours.h"
#include "scope/display/redraw.h"
#include "scope/seams/la_hooks.h"
#include "scope/seams/script_hooks.h"
#include "scope/storage/files/drives.h"
#include "scope/storage/files/file_errors.h"
#include "scope/storage/files/file_names.h"
#include "scope/storage/files/files_service.h"
#include "scope/storage/files/keypad.h"
#include "scope/ui/backed_window.h"
#include "scope/ui/gui.h"
#include "scope/ui/gui_boxes.h"
#include "scope/ui/image_preview.h"
#include "scope/ui/language.h"
#include "scope/ui/menu.h"
#include "scope/ui/menu_form.h"
#include "scope/ui/menu_marks.h"
#include "scope/ui/menu_state.h"
#include "scope/ui/menu_text.h"
#include "scope/ui/message_box.h"
#include "scope/ui/screen_redraw.h"

namespace {

constexpr GrBox ListBox{4, 22, 660, 392};
constexpr int Inset = 8;
constexpr int RowHeight = 22;
constexpr int HeaderY = 30;
constexpr int FirstRowY = 56;
constexpr int VisibleRows = 14;
constexpr int SizeColumn = 400;
constexpr int DateColumn = 500;
constexpr std::string_view UpEntry = "..";

// The kinds that the filter key offers; the first row lists every file.
constexpr std::array<std::optional<FileKind>, 10> Filters{std::nullopt,  FileKind::Lsf,  FileKind::Csv, FileKind::Set,
                                                          FileKind::Png, FileKind::Bmp,  FileKind::Hex, FileKind::Uaw,
                                                          FileKind::Msk, FileKind::Other};

enum class Page { First, Second };

struct BrowserState {
    BrowserRequest request;
    std::optional<FileKind> filter;
    std::vector<platform::FileInfo> entries;
    int cursor = 0;
    int top = 0;
    Page page = Page::First;
    SideMenu origin = SideMenu::None;
    bool deleteArmed = false;
    std::string status;
};

std::optional<BrowserState> Browser;
BackedWindow ListWindow;
bool ListStale = false;

bool AtTop() { return FmCurrentFolder.folders.empty(); }

void List() {
    BrowserState& browser = *Browser;
    browser.entries.clear();
    if (!AtTop()) browser.entries.push_back({.name = std::string(UpEntry), .isFolder = true});
    const auto listed = platform::ListFolder(FmCurrentFolder.path());
    if (!listed) {
        browser.status = Translate(N_("The folder cannot be read."));
    } else {
        std::vector<platform::FileInfo> folders, files;
        for (const platform::FileInfo& entry : *listed) {
            if (entry.name.starts_with('.')) continue;
            if (entry.isFolder) {
                folders.push_back(entry);
            } else if (!browser.filter || Fm_KindOf(entry.name) == *browser.filter) {
                files.push_back(entry);
            }
        }
        browser.entries.insert(browser.entries.end(), folders.begin(), folders.end());
        browser.entries.insert(browser.entries.end(), files.begin(), files.end());
    }
    const int last = std::max(0, static_cast<int>(browser.entries.size()) - 1);
    browser.cursor = std::clamp(browser.cursor, 0, last);
    browser.top = std::clamp(browser.top, std::max(0, browser.cursor - VisibleRows + 1), browser.cursor);
}

const platform::FileInfo* Selected() {
    if (!Browser || Browser->entries.empty()) return nullptr;
    const platform::FileInfo& entry = Browser->entries[static_cast<std::size_t>(Browser->cursor)];
    return entry.name == UpEntry ? nullptr : &entry;
}

std::string SizeText(const platform::FileInfo& entry) {
    if (entry.isFolder) return Translate(N_("Folder"));
    return Fmt_SiValue(static_cast<double>(entry.size), "B", 3);
}

std::string DateText(std::time_t time) {
    std::tm calendar{};
    gmtime_r(&time, &calendar);
    std::array<char, 24> text{};
    std::strftime(text.data(), text.size(), "%Y-%m-%d %H:%M", &calendar);
    return text.data();
}

std::string FilterName(const std::optional<FileKind>& filter) {
    if (!filter) return Translate(N_("All Files"));
    if (*filter == FileKind::Other) return Translate(N_("Others"));
    return std::string(Fm_Extension(*filter).substr(1));
}

void Draw() {
    if (!Browser) return;
    // A window made now would come up over the picture on the whole screen: the list is drawn once it has closed.
    if (FmPicturePreview == FmPreviewState::FullImageShown) {
        ListStale = true;
        return;
    }
    const BrowserState& browser = *Browser;
    if (!ListWindow.exists()) ListWindow.create(ListBox);
    const DrawableId canvas = ListWindow.canvas();
    const MenuFont font = MenuFonts().front();
    const int width = ListBox.width - 2 * Inset;
    Gui_DrawBevelBox(canvas, Colour::PanelDark, 0, 0, ListBox.width, ListBox.height);

    const std::optional<std::uint64_t> free = Fm_FreeSpace(FmCurrentFolder.drive);
    const std::string title =
        FmCurrentFolder.shown() + "    " + Translate(N_("Filter")) + ": " + FilterName(browser.filter);
    Menu_DrawLine(canvas, font, Inset, 13, title, Colour::White);
    if (free) {
        const std::string freeText = Translate(N_("Free")) + ": " + Fmt_SiValue(static_cast<double>(*free), "B", 3);
        Menu_DrawLine(canvas, font, ListBox.width - Inset - Menu_LineWidth(font, freeText), 13, freeText, Colour::Text);
    }
    Gui_FillBox(canvas, Colour::Grey, {Inset, HeaderY + 12, width, 1});
    Menu_DrawLine(canvas, font, Inset + 4, HeaderY, Translate(N_("Name")), Colour::Text);
    Menu_DrawLine(canvas, font, SizeColumn, HeaderY, Translate(N_("Size")), Colour::Text);
    Menu_DrawLine(canvas, font, DateColumn, HeaderY, Translate(N_("Modified")), Colour::Text);

    const int last = std::min(static_cast<int>(browser.entries.size()), browser.top + VisibleRows);
    for (int row = browser.top; row < last; ++row) {
        const platform::FileInfo& entry = browser.entries[static_cast<std::size_t>(row)];
        const int y = FirstRowY + (row - browser.top) * RowHeight;
        const bool chosen = row == browser.cursor;
        if (chosen) Gui_FillBox(canvas, Colour::ValueBlue, {Inset, y - RowHeight / 2, width, RowHeight});
        const GrColour colour = entry.isFolder ? Colour::Channel2 : Colour::White;
        const std::string name = entry.isFolder && entry.name != UpEntry ? "[" + entry.name + "]" : entry.name;
        // A long name stops short of the size column.
        std::string shown = name;
        while (shown.size() > 4 && Menu_LineWidth(font, shown) > SizeColumn - Inset - 16)
            shown.resize(shown.size() - 4);
        if (shown.size() < name.size()) shown += "...";
        Menu_DrawLine(canvas, font, Inset + 4, y, shown, colour);
        if (entry.name == UpEntry) continue;
        Menu_DrawLine(canvas, font, SizeColumn, y, SizeText(entry), Colour::Text);
        Menu_DrawLine(canvas, font, DateColumn, y, DateText(entry.modified), Colour::Text);
    }
    if (browser.entries.empty())
        Menu_DrawLine(canvas, font, Inset + 4, FirstRowY, Translate(N_("(empty)")), Colour::Text);
    if (static_cast<int>(browser.entries.size()) > VisibleRows) {
        const std::string position = std::to_string(browser.cursor + 1) + "/" + std::to_string(browser.entries.size());
        Menu_DrawLine(canvas, font, ListBox.width - Inset - Menu_LineWidth(font, position), ListBox.height - 14,
                      position, Colour::Text);
    }
    Menu_DrawLine(canvas, font, Inset, ListBox.height - 14, browser.status, Colour::Selection);
    ListWindow.show();
}

void Refresh() {
    if (!Browser) return;
    List();
    Draw();
}

void SetStatus(std::string text) {
    Browser->status = std::move(text);
    Draw();
}

// The list goes, and the preview of its picture with it, at once: what opens next draws over the place.
void Close() {
    PanelPaintFlags.clear(Panel::ImagePreview);
    Popup_CloseImagePreview();
    if (ListWindow.exists()) {
        const MessageBoxLift lift;
        ListWindow.destroy();
        Gui_RequestScreenRedraw();
    }
}

void GoTo(FileLocation location) {
    FmCurrentFolder = std::move(location);
    Browser->cursor = Browser->top = 0;
    Browser->deleteArmed = false;
    Fm_UpdateStorageInfo();
    Fm_RefreshDefaultFileNames();
    Refresh();
}

void ChooseDrive(int row) {
    const Drive drive = BrowsableDrives[static_cast<std::size_t>(row)];
    if (!Fm_IsDriveReady(drive)) {
        if (drive == Drive::Share) return Menu_GoToSideMenu(SideMenu::MountDrive);
        return SetStatus(Translate(N_("No USB disk.")));
    }
    GoTo({drive, {}});
}

void ChooseFilter(int row) {
    Browser->filter = Filters[static_cast<std::size_t>(row)];
    Browser->cursor = Browser->top = 0;
    Refresh();
}

void Leave() { Menu_GoToSideMenu(Browser ? Browser->origin : SideMenu::None); }

// The Go Back key: to the side menu that opened the browser, or, where its opener asked for no way back, out of the
// side menu. Opened by its own bottom key it has nowhere to go back to, and the key does nothing.
void GoBack() {
    if (Browser && !Browser->request.returns) return Menu_GoToSideMenu(SideMenu::None);
    if (Browser && Browser->origin == SideMenu::None) return;
    Leave();
}

bool HasEnding(std::string_view name, std::string_view ending) {
    return name.size() > ending.size() && EqualsIgnoringCase(name.substr(name.size() - ending.size()), ending);
}

// The installer halts the instrument for its restart once it succeeds; on failure the folder is shown as it was.
void InstallPackage(const std::string& path) {
    Msg_SetBoxText(Message::PleaseWait, BoxMode::Progress);
    Msg_DrawBox();
    if (App_InstallPackage(path)) return;
    Msg_CloseBox();
    Refresh();
    Msg_Show(App_InstallError());
}

void Pick(const platform::FileInfo& entry) {
    const std::string path = FmCurrentFolder.pathOf(entry.name);
    if (Browser->request.pick) {
        auto pick = Browser->request.pick;
        Leave();
        return Fm_RunAfterMenus([pick, name = entry.name] { pick(name); });
    }
    if (HasEnding(entry.name, ".gz")) return InstallPackage(path);
    if (HasEnding(entry.name, ".py")) return App_PyQueueScript(path, false);
    const FileKind kind = Fm_KindOf(entry.name);
    if (kind == FileKind::Png || kind == FileKind::Bmp) {
        if (!Popup_ShowFullImage(path)) Msg_Show(Message::CannotOpen);
        return;
    }
    if (kind == FileKind::Lap) {
        Msg_Show(Message::SystemUpdating);
        Msg_DrawBox();
        return La_WriteModuleFirmware(path);
    }
    if (kind == FileKind::Lsf || kind == FileKind::Csv || kind == FileKind::Set) {
        Fm_RecallName(kind) = entry.name;
        return SetStatus(Translate(N_("Next recall reads")) + " " + FmCurrentFolder.shownPathOf(entry.name));
    }
    Msg_Show(Message::SelectionNotAvailable);
}

// Select: steps into the chosen folder or up, or picks the chosen file; an open list closes as well.
void Fm_BrowserSelect() {
    Menu_RequestListClose();
    if (!Browser || Browser->entries.empty()) return;
    const platform::FileInfo& entry = Browser->entries[static_cast<std::size_t>(Browser->cursor)];
    if (entry.name == UpEntry) return GoTo(FmCurrentFolder.parent());
    if (entry.isFolder) return GoTo(FmCurrentFolder.child(entry.name));
    Pick(entry);
}

namespace {

bool IsPicture(const platform::FileInfo& entry) {
    const FileKind kind = Fm_KindOf(entry.name);
    return !entry.isFolder && (kind == FileKind::Png || kind == FileKind::Bmp);
}

// The preview of the file the cursor left goes; a picture under the cursor is shown once the cursor rests on it.
void FollowCursorWithPreview() {
    PanelEraseFlags.raise(Panel::ImagePreview);
    if (Fm_CursorPicturePath()) {
        Popup_RequestImagePreview();
    } else {
        PanelPaintFlags.clear(Panel::ImagePreview);
    }
}

}  // namespace

void Fm_KnobFileList(int count) {
    if (!Browser || count == 0) return;
    Browser->deleteArmed = false;
    const int last = std::max(0, static_cast<int>(Browser->entries.size()) - 1);
    Browser->cursor = std::clamp(Browser->cursor + (count > 0 ? 1 : -1), 0, last);
    Browser->top = std::clamp(Browser->top, std::max(0, Browser->cursor - VisibleRows + 1), Browser->cursor);
    FollowCursorWithPreview();
    Draw();
}

bool NameRefused(const std::string& name) {
    if (!Fm_IsValidName(name)) {
        Msg_Show(Message::CheckPathName);
        return true;
    }
    if (platform::Stat(FmCurrentFolder.pathOf(name))) {
        Msg_Show(Message::FolderExists);
        return true;
    }
    return false;
}

// Tells whether a change to the folder worked, and lists the folder again.
void ReportFolderChange() {
    if (!Fm_ShowFileErrorMessage()) Msg_Show(Message::Complete);
    Fm_RequestListRefresh();
}

void NewFolder() {
    if (Fm_RefuseProtectedFolder()) return;
    Fm_OpenKeypad(
        {.title = N_("New Folder"), .longest = 30, .confirmLabel = N_("Create"), .accept = [](const std::string& name) {
             if (NameRefused(name)) return;
             if (!platform::MakeFolders(FmCurrentFolder.pathOf(name)))
                 Fm_RaiseFileError(FmCurrentFolder.path(), FileError::Write);
             ReportFolderChange();
         }});
}

void RenameEntry() {
    const platform::FileInfo* entry = Selected();
    if (!entry || Fm_RefuseProtectedFolder()) return;
    Fm_OpenKeypad({.title = N_("Rename"),
                   .text = entry->name,
                   .longest = 40,
                   .confirmLabel = N_("Rename"),
                   .accept = [from = entry->name](const std::string& name) {
                       if (name == from || NameRefused(name)) return;
                       if (!platform::Rename(FmCurrentFolder.pathOf(from), FmCurrentFolder.pathOf(name)))
                           Fm_RaiseFileError(FmCurrentFolder.path(), FileError::Write);
                       ReportFolderChange();
                   }});
}

void DeleteEntry() {
    const platform::FileInfo* entry = Selected();
    if (!entry || Fm_RefuseProtectedFolder()) return;
    // The first press asks, the second deletes.
    if (!std::exchange(Browser->deleteArmed, true)) return Msg_Show(Message::ConfirmDelete);
    Browser->deleteArmed = false;
    Msg_CloseBox();
    if (!platform::RemoveTree(FmCurrentFolder.pathOf(entry->name))) {
        Fm_RaiseFileError(FmCurrentFolder.path(), FileError::Write);
        Fm_ShowFileErrorMessage();
    }
    Fm_UpdateStorageInfo();
    Refresh();
}

bool CanCopyToUsb() { return Fm_IsDriveReady(Drive::Usb) && FmCurrentFolder.drive != Drive::Usb; }

void CopyToUsb() {
    const platform::FileInfo* entry = Selected();
    if (!entry || !CanCopyToUsb()) return;
    const FileLocation stick{Drive::Usb, {}};
    if (platform::Stat(stick.pathOf(entry->name))) return Msg_Show(Message::FolderExists);
    Msg_Show(Message::CopyingToUsb, entry->name);
    UsbDiskOpState = true;
    const bool copied = platform::Copy(FmCurrentFolder.pathOf(entry->name), stick.pathOf(entry->name));
    UsbDiskOpState = false;
    if (!copied) {
        // Whatever was copied of it goes again; the original stays as it was.
        platform::RemoveTree(stick.pathOf(entry->name));
        Fm_RaiseFileError(stick.path(), FileError::Write);
        if (!Fm_ShowFileErrorMessage()) Msg_Show(Message::CopyToUsbPathError);
    } else {
        Msg_Show(Message::Complete);
    }
    Fm_UpdateStorageInfo();
}

void TogglePage() {
    Browser->page = Browser->page == Page::First ? Page::Second : Page::First;
    for (int key = 1; key <= SideKeyCount; ++key) Menu_RequestSideItemRedraw(key);
}

bool OnFirstPage() { return !Browser || Browser->page == Page::First; }

// A key of the ring's two pages.
MenuItemRecord PageKey(int number, MenuItemRecord first, MenuItemRecord second) {
    MenuItemRecord key;
    key.label = [first = first.label, second = second.label] { return OnFirstPage() ? first() : second(); };
    key.value = [first = first.value, second = second.value] { return OnFirstPage() ? first() : second(); };
    key.greyed = [first = first.greyed, second = second.greyed] {
        return OnFirstPage() ? first.valueOr(false) : second.valueOr(false);
    };
    // A key of the first page that has a list opens it.
    const bool opensList = !first.press && first.list.count;
    key.press = [number, opensList, first = first.press, second = second.press] {
        if (!Browser) return;
        if (OnFirstPage() && opensList) return Menu_ToggleSideList(number);
        const MenuAction& action = OnFirstPage() ? first : second;
        if (action) action();
    };
    key.list = first.list;
    const Dynamic<int> count = first.list.count;
    key.list.count = [count] { return OnFirstPage() ? count() : 0; };
    return key;
}

MenuList DriveList() {
    return {.count = static_cast<int>(BrowsableDrives.size()),
            .index = [] { return static_cast<int>(FmCurrentFolder.drive); },
            .text =
                [](int row) {
                    const Drive drive = BrowsableDrives[static_cast<std::size_t>(row)];
                    return std::string(Fm_DriveLabel(drive)) +
                           (Fm_IsDriveReady(drive) ? "" : "\t" + Translate(N_("absent")));
                },
            .choose = ChooseDrive};
}

MenuList FilterList() {
    return {.count = static_cast<int>(Filters.size()),
            .index =
                [] {
                    return static_cast<int>(std::ranges::find(Filters, Browser ? Browser->filter : std::nullopt) -
                                            Filters.begin());
                },
            .text = [](int row) { return FilterName(Filters[static_cast<std::size_t>(row)]); },
            .choose = ChooseFilter};
}

void OpenWith(BrowserRequest request, SideMenu origin) {
    Browser = BrowserState{.request = std::move(request), .origin = origin};
    Browser->filter = Browser->request.filter;
    if (!Fm_IsDriveReady(FmCurrentFolder.drive)) FmCurrentFolder = {};
    Fm_UpdateStorageInfo();
    List();
}

}  // namespace

void Fm_OpenBrowser(BrowserRequest request) {
    OpenWith(std::move(request), MenuState.side);
    Menu_GoToSideMenu(SideMenu::FileUtilities);
}

void Fm_PrepareFileUtilities() {
    OpenWith({}, SideMenu::None);
    Fm_RefreshDefaultFileNames();
}

bool Fm_IsBrowserOpen() { return Browser.has_value(); }

std::optional<std::string> Fm_CursorPicturePath() {
    const platform::FileInfo* entry = Selected();
    if (!entry || !IsPicture(*entry)) return std::nullopt;
    return FmCurrentFolder.pathOf(entry->name);
}

void Fm_RequestListRefresh() { ListStale = true; }

void Fm_CloseWindows() { Close(); }

void Fm_CloseBrowser() {
    if (Browser && Browser->request.closed) Browser->request.closed();
    Browser.reset();
    Close();
}

void Fm_ServiceFileBrowser() {
    if (!Browser || !std::exchange(ListStale, false)) return;
    Refresh();
}

void Fm_RegisterBrowserMenu() {
    const MenuItemRecord drive{.label = N_("Drive"),
                               .value = [] { return std::string(Fm_DriveLabel(FmCurrentFolder.drive)); },
                               .list = DriveList()};
    const MenuItemRecord filter{.label = N_("Filter"),
                                .value = [] { return FilterName(Browser ? Browser->filter : std::nullopt); },
                                .list = FilterList()};
    // Nothing in a protected folder is deleted, renamed or added to. With nothing selected the keys do nothing.
    const MenuItemRecord deleteKey{.label = N_("Delete"), .greyed = Fm_InProtectedFolder, .press = DeleteEntry};
    const MenuItemRecord copyKey{
        .label = N_("Copy to USB"), .greyed = [] { return !Fm_IsDriveReady(Drive::Usb); }, .press = CopyToUsb};
    const MenuItemRecord newFolder{.label = N_("New Folder"), .greyed = Fm_InProtectedFolder, .press = NewFolder};
    const MenuItemRecord rename{.label = N_("Rename"), .greyed = Fm_InProtectedFolder, .press = RenameEntry};
    const MenuItemRecord network{.label = N_("Network Drive"),
                                 .press = [] { Menu_GoToSideMenu(SideMenu::MountDrive); }};
    const MenuItemRecord back{.label = N_("Go Back"), .press = GoBack};
    MenuItemRecord more{
        .label = [] { return OnFirstPage() ? std::string(N_("More\n1 of 2")) : std::string(N_("More\n2 of 2")); },
        .press = TogglePage};
    // clang-format off
    Menu_Register(SideMenuDef{.id = SideMenu::FileUtilities, .title = N_("File Utilities"), .keys = {{
        PageKey(1, drive, deleteKey),
        PageKey(2, filter, copyKey),
        PageKey(3, newFolder, network),
        PageKey(4, rename, back),
        more,
    }},
    .knob = Fm_KnobFileList,
    .select = Fm_BrowserSelect,
    .opened = [] {
        if (!Browser) OpenWith({}, SideMenu::None);
        Draw();
    },
    .closed = [] { if (MenuState.pendingSide != SideMenu::FileKeypad) Fm_CloseBrowser(); else Close(); },
    .editLed = true});
    // clang-format on
}
