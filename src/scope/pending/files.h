// The file manager, printing and system maintenance: idle answers until they are built.
#pragma once

#include <string_view>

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
inline void Fm_ShowStatusText(std::string_view) {}
inline void Fm_ClearStatusText() {}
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
