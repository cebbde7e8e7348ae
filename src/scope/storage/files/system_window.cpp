// The system information window, erasing the stored waveforms, setups and the internal disk, and the clean-up after
// a firmware update. The instrument does not update itself: an update is installed from outside, and leaves the
// request file behind for the first start of the new firmware.
#include "scope/storage/files/system_window.h"

#include <array>
#include <string>

#include "platform/board/board.h"
#include "platform/files.h"
#include "scope/display/interface_colours.h"
#include "scope/display/label_names.h"
#include "scope/display/redraw.h"
#include "scope/storage/files/browser.h"
#include "scope/storage/files/drives.h"
#include "scope/storage/files/file_names.h"
#include "scope/storage/reference/reference.h"
#include "scope/storage/save_settings.h"
#include "scope/storage/system_info.h"
#include "scope/ui/backed_window.h"
#include "scope/ui/gui_boxes.h"
#include "scope/ui/language.h"
#include "scope/ui/menu_marks.h"
#include "scope/ui/message_box.h"
#include "scope/ui/screen_redraw.h"

namespace {

constexpr GrBox InfoBox{130, 110, 420, 200};
constexpr int Inset = 20;
constexpr int RowHeight = 24;
// Every key and knob up to the position knobs closes the window.
constexpr Key LastClosingKey = Key::Ch4PositionKnob;
constexpr std::string_view UpdateRequestFile = "/home/dso/checkupdateconf";
constexpr std::array<std::string_view, 2> MemoryFolders{"/home/dso/wave", "/home/dso/setup"};

// The one step still to be carried out. Showing and closing only set it; SysUtil_OpenSysInfo and
// SysUtil_HideSysInfo do the drawing and removing, and each takes only its own request.
enum class InfoRequest { None, Open, Close };
InfoRequest Request = InfoRequest::None;
// Whether the window is wanted, which changes at once with the show or close call and so can
// differ for a while from whether Window exists.
bool Shown = false;
BackedWindow Window;

void Draw() {
    // The window can still exist here: closed and shown again before SysUtil_HideSysInfo ran, its
    // close request was replaced by the open one. It is then drawn over.
    if (!Window.exists()) Window.create(InfoBox);
    const DrawableId canvas = Window.canvas();
    Gui_DrawBevelBox(canvas, Colour::DarkGrey, 0, 0, InfoBox.width, InfoBox.height);
    const std::array<std::pair<const char*, std::string>, 6> rows{{
        {N_("Manufacturer"), SystemInfoRecord.manufacturer.str()},
        {N_("Model"), std::string(SysUtil_ModelName())},
        {N_("Serial Number"), SystemInfoRecord.serialNumber.str()},
        {N_("Firmware"), std::string(FirmwareVersionText)},
        {N_("Kernel"), platform::TheSystem().kernelRelease().value_or("")},
        {N_("Press any key to close."), {}},
    }};
    Menu_DrawText(canvas, {Inset, 6, InfoBox.width - 2 * Inset, RowHeight}, N_("System Information"), Colour::White);
    for (std::size_t row = 0; row < rows.size(); ++row) {
        const auto& [label, value] = rows[row];
        // A row without a value shows its label alone: the closing hint, and also Kernel when the
        // release cannot be read.
        const std::string text = value.empty() ? Translate(label) : Translate(label) + ": " + value;
        // Rows start at 36 and are 24 high, so the sixth begins at 156 and ends at 180, inside the
        // box height of 200. A further row would just reach 204 and no longer fit.
        Menu_DrawText(canvas, {Inset, 36 + static_cast<int>(row) * RowHeight, InfoBox.width - 2 * Inset, RowHeight},
                      text, row + 1 == rows.size() ? Colour::Text : Colour::White);
    }
    Window.show();
}

// Removes what a folder holds and keeps the folder.
bool EmptyFolder(std::string_view folder) {
    const auto entries = platform::ListFolder(folder);
    // A folder that does not exist counts as emptied; one that exists but cannot be listed is a
    // failure.
    if (!entries) return !platform::IsFolder(folder);
    // One entry that cannot be removed makes the result false, but &= still evaluates the right
    // side, so the remaining entries are removed all the same.
    bool emptied = true;
    for (const platform::FileInfo& entry : *entries)
        emptied &= platform::RemoveTree(std::string(folder) + "/" + entry.name);
    return emptied;
}

}  // namespace

void SysUtil_ShowSysInfo() {
    if (Shown) return;
    Shown = true;
    Request = InfoRequest::Open;
}

bool SysUtil_IsSysInfoShown() { return Shown; }

void SysUtil_OpenSysInfo() {
    if (Request != InfoRequest::Open) return;
    Request = InfoRequest::None;
    Draw();
}

void SysUtil_CloseSysInfo() {
    if (!Shown) return;
    Shown = false;
    // Replaces an open request that has not been carried out yet, so a window closed that early is
    // never drawn.
    Request = InfoRequest::Close;
}

void SysUtil_HideSysInfo() {
    if (Request != InfoRequest::Close) return;
    Request = InfoRequest::None;
    // No window exists when the close came before the drawing; there is nothing to take down or
    // repaint then.
    if (!Window.exists()) return;
    // Named so that it lives until the function returns, around the removal of the window and the
    // repaint requests.
    const MessageBoxLift lift;
    Window.destroy();
    Disp_RequestPanelsRepaint();
    Gui_RequestScreenRedraw();
}

bool SysUtil_SysInfoKeyClose(Key key) {
    // Compares the numeric values of the keys, so the order of the Key enumeration decides which
    // keys close the window. A later key returns false and is left to the caller.
    if (!Shown || static_cast<int>(key) > static_cast<int>(LastClosingKey)) return false;
    SysUtil_CloseSysInfo();
    return true;
}

void SysUtil_EraseMemory() {
    bool erased = true;
    // A failure in the first folder does not keep the second from being emptied.
    for (std::string_view folder : MemoryFolders) erased &= EmptyFolder(folder);
    for (int label = 0; label < AnalogLabelCount; ++label) AnalogLabelTable[static_cast<std::size_t>(label)] = {};
    // The saved flags, labels and reference records are reset whatever became of the files; only
    // the final message depends on the files.
    SaveRecallSettings.setupSlotSaved.fill(0);
    SaveRecallSettings.waveformSlotSaved.fill(0);
    Ref_HideAll();
    for (int reference = 0; reference < MaxReferences; ++reference) {
        SaveRecallSettings.refSaved[static_cast<std::size_t>(reference)] = 0;
        Ref_ClearRecord(reference);
    }
    Msg_Show(erased ? Message::MemoryErased : Message::WriteFileError);
}

void SysUtil_EraseDisk() {
    // The browser is closed before the files that it may be listing are removed.
    Fm_CloseBrowser();
    const bool erased = EmptyFolder(Fm_DriveFolder(Drive::Disk));
    // The current folder may have just been removed, so it goes back to its default; a folder on
    // another drive is kept.
    if (FmCurrentFolder.drive == Drive::Disk) FmCurrentFolder = {};
    Fm_UpdateStorageInfo();
    Fm_RefreshDefaultFileNames();
    Msg_Show(erased ? Message::Complete : Message::WriteFileError);
}

bool SysUtil_PostUpdateCleanup() {
    if (!platform::IsFile(UpdateRequestFile)) return false;
    // The file is the only mark of an update, so once it is removed later calls return false.
    platform::RemoveFile(UpdateRequestFile);
    return true;
}
