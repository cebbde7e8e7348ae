// The file manager, printing and system maintenance: idle answers until they are built.
#pragma once

#include "platform/board/panel.h"

inline bool SysUtil_PostUpdateCleanup() { return false; }
inline bool SysUtil_SysInfoKeyClose(Key) { return false; }
inline void SysUtil_HideSysInfo() {}
inline bool Fm_IsFileOpRunning() { return false; }
inline bool Fm_IsFileOpBoxShown() { return false; }
inline void Msg_CloseFileOpBox() {}
inline void Fm_InitDefaultNames() {}
inline void Fm_RefreshDefaultFileNames() {}
inline void Fm_RequestListRefresh() {}
inline void Fm_UpdateStorageInfo() {}
inline void Fm_MountRemoteDisk() {}
inline void Fm_PollUsbDisk() {}
inline void Fm_ServiceUsbDisk() {}
inline void Fm_ServiceFileWindows() {}
inline void Fm_ServiceRequests() {}
inline void Fm_ServicePendingSave() {}
inline void Fm_ServiceMaskAndRefFiles() {}
inline void Dps_StartPrintThread() {}
inline void Dps_StopPrintThread() {}
inline void Dps_PollStatus() {}
inline bool Dps_IsPrinterReady() { return false; }
inline void Ptp_RequestPrint() {}
inline void Fm_TrackNetDriveDialog() {}
inline void Fm_CloseNetDriveDialog() {}
inline void Fm_ServiceNetDriveDialog() {}
inline void Fm_ServiceFileBrowser() {}
inline void SysUtil_OpenSysInfo() {}
inline void SysUtil_TrackInfoWindow() {}
inline void SysUtil_OpenInfoWindow() {}
inline void SysUtil_CloseInfoWindow() {}
inline void Fm_RequestDialogRedraw() {}
inline void Fm_RemountUsbDisk() {}
inline void Fm_CloseBrowser() {}
inline void Fm_PrepareFileUtilities() {}
inline void SysUtil_EraseMemory() {}
inline void SysUtil_EraseDisk() {}
inline void SysUtil_ShowSysInfo() {}
inline bool Fm_IsBrowserOpen() { return false; }

// The current folder and the names of saves, for the segment save.
#include <string>
#include <string_view>

#include "scope/storage/files/drives.h"
#include "scope/storage/files/file_errors.h"
#include "scope/storage/files/file_names.h"

inline std::string& Fm_SuggestedName(SaveName) {
    static std::string name = "DS0001.CSV";
    return name;
}
inline void Fm_UpdateDefaultFileName(SaveName) {}
inline void Fm_RaiseFileError(std::string_view, FileError otherwise) { FileErrorFlags.raise(otherwise); }
inline bool Fm_ShowFileErrorMessage() {
    const bool any = FileErrorFlags.any();
    FileErrorFlags = {};
    return any;
}
inline std::string_view Fm_DriveFolder(Drive drive) {
    return drive == Drive::Usb ? "/mnt/usb" : drive == Drive::Share ? "/mnt/share" : "/home/dso/Disk";
}
inline std::string FileLocation::pathOf(std::string_view name) const {
    return std::string(Fm_DriveFolder(drive)) + folders + "/" + std::string(name);
}
inline std::string FileLocation::shownPathOf(std::string_view name) const { return pathOf(name); }
