// Remote control: idle answers until they are built.
#pragma once

inline void Rmt_Start() {}
inline void Scpi_ServeQueue() {}
inline void Lan_Start() {}
inline void Rmt_ServiceIdnWorker() {}
inline bool Rmt_StartUsbCdcThread() { return true; }
inline bool Rmt_StartUsbTmcThread() { return true; }
inline bool Rmt_StartUsbAcmThread() { return true; }
inline void Rmt_StopUsbThreads() {}
inline void Rmt_SetGpibAddress(int /*address*/) {}
inline void Rmt_PollUsbDeviceState() {}
