// Printing, the file operation box and the dialogs of the system utilities: idle answers until they are built.
#pragma once

#include <string_view>

#include "scope/storage/files/status_line.h"

inline bool Fm_IsFileOpRunning() { return false; }
inline bool Fm_IsFileOpBoxShown() { return false; }
inline void Msg_CloseFileOpBox() {}
inline void Fm_ServiceFileWindows() {}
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
inline void SysUtil_TrackInfoWindow() {}
inline void SysUtil_OpenInfoWindow() {}
inline void SysUtil_CloseInfoWindow() {}
inline void Fm_RequestDialogRedraw() {}
