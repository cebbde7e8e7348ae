// The file manager's share of the UI turn: the USB stick, the network share, the requests of its menus.
#include "scope/storage/files/files_service.h"

#include <atomic>
#include <mutex>
#include <vector>

#include "platform/board/board.h"
#include "platform/files.h"
#include "scope/seams/la_hooks.h"
#include "scope/storage/files/browser.h"
#include "scope/storage/files/drives.h"
#include "scope/storage/files/file_names.h"
#include "scope/storage/files/keypad.h"
#include "scope/storage/menus/save_menus.h"
#include "scope/storage/reference/reference.h"
#include "scope/ui/help_viewer.h"
#include "scope/ui/image_preview.h"
#include "scope/ui/menu_state.h"
#include "scope/ui/message_box.h"

namespace {

constexpr int PollsToTrust = 3;  // a stick must be seen, or missed, this many seconds in a row

std::atomic<bool> StickSeen{false};  // by the poll, after its debounce
// The poll found the stick in but not mounted: the system unmounted it when it was pulled, and it came back before
// the debounce could see it go.
std::atomic<bool> MountLost{false};
// The poll against the mounts and unmounts of the UI thread: a poll between an unmount and the mount that follows
// it would take the stick for one that the system had let go.
std::mutex UsbDiskLock;
bool MountFailed = false;  // tried for the stick that is in; it is tried again once it has been out
std::vector<std::function<void()>> AfterMenus;

bool MountStick() {
    const std::scoped_lock lock(UsbDiskLock);
    if (!platform::TheSystem().mountUsbStick()) return false;
    MountLost = false;
    return true;
}

// False in the turn in which the stick could not be mounted.
bool StickInserted() {
    if (MountFailed) return true;
    if (!MountStick()) {
        MountFailed = true;
        Msg_Show(Message::UsbFormatUnsupported);
        return false;
    }
    platform::RemoveStaleSaves(platform::UsbMountPoint);
    Fm_SetDriveReady(Drive::Usb, true);
    Fm_UpdateStorageInfo();
    Fm_RequestListRefresh();
    Popup_CloseImagePreview();  // the list moves under it
    Save_OnDiskMounted();
    Msg_Show(Message::UsbDetected);
    return true;
}

void StickMountedAgain() {
    Fm_RemountUsbDisk();
    if (!Fm_IsDriveReady(Drive::Usb)) return;
    platform::RemoveStaleSaves(platform::UsbMountPoint);
    Fm_UpdateStorageInfo();
    Fm_RequestListRefresh();
}

void StickRemoved() {
    {
        const std::scoped_lock lock(UsbDiskLock);
        platform::TheSystem().unmountUsbStick();
    }
    Fm_SetDriveReady(Drive::Usb, false);
    Popup_CloseImagePreview();  // its picture may have been on the stick
    Save_OnDiskRemoved();
    Fm_UpdateStorageInfo();
    Fm_RefreshDefaultFileNames();
    Fm_RequestListRefresh();
    Msg_Show(Message::UsbRemoved);
}

}  // namespace

void Fm_RegisterMenus() {
    Fm_RegisterKeypadMenu();
    Fm_RegisterBrowserMenu();
    Fm_RegisterNetDriveMenu();
}

void Fm_RunAfterMenus(std::function<void()> action) { AfterMenus.push_back(std::move(action)); }

void Fm_ServiceRequests() {
    auto actions = std::move(AfterMenus);
    AfterMenus.clear();
    for (const auto& action : actions) action();
    Fm_DropAbandonedKeypad();
}

void Fm_RemountUsbDisk() {
    if (!Fm_IsDriveReady(Drive::Usb)) return;
    const std::scoped_lock lock(UsbDiskLock);
    platform::TheSystem().unmountUsbStick();
    if (!platform::TheSystem().mountUsbStick()) Fm_SetDriveReady(Drive::Usb, false);
}

void Fm_PollUsbDisk() {
    const std::scoped_lock lock(UsbDiskLock);
    static int agreeing = 0;
    const bool present = platform::TheSystem().usbStickPresent();
    if (present && StickSeen && !platform::TheSystem().usbStickMounted()) MountLost = true;
    agreeing = present == StickSeen ? 0 : agreeing + 1;
    if (agreeing >= PollsToTrust) {
        StickSeen = present;
        agreeing = 0;
    }
}

void Fm_ServiceUsbDisk() {
    const bool seen = StickSeen;
    if (!seen) MountFailed = false;
    if (seen && !Fm_IsDriveReady(Drive::Usb)) {
        // The turn in which the mount fails ends here.
        if (!StickInserted()) return;
    } else if (!seen && Fm_IsDriveReady(Drive::Usb)) {
        StickRemoved();
    } else if (seen && MountLost.exchange(false)) {
        StickMountedAgain();
    }
    Ref_ServiceOverRangeNotice();
}

namespace {

// Whether a keypad of the label editor is the menu shown, in the digital menu or a bus menu, whose label menu it
// serves. The menus asked for are the ones shown from the handler's turn on.
bool LabelKeypadOpen() {
    const BottomMenu bottom = MenuState.pendingBottom;
    const SideMenu side = MenuState.pendingSide;
    const bool labelBottom =
        bottom == BottomMenu::LogicAnalyzer || (bottom >= BottomMenu::Bus1Uart && bottom <= BottomMenu::Bus2Lin);
    return labelBottom && (side == SideMenu::DigitalLabelKeypad || side == SideMenu::AnalogViewLabelKeypad);
}

}  // namespace

void Fm_DiskService() {
    // The label editor stays open for as long as one of its keypads is; the help screen only covers it for a while.
    if (!Label_IsEditorOpen() || LabelKeypadOpen() || Help_IsOpen()) return;
    Label_ClearEditorOpen();
    if (MenuState.bottom == BottomMenu::Bus1Uart) Label_RestoreEditorMenu();
}
