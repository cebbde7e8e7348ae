// The system information window, erasing the stored memories and the internal disk, and the clean-up after a
// firmware update. UI thread only.
#pragma once

#include "platform/board/panel.h"

// Opens and closes the window through requests that the redraw services below carry out.
void SysUtil_ShowSysInfo();
void SysUtil_CloseSysInfo();
bool SysUtil_IsSysInfoShown();
void SysUtil_OpenSysInfo();
void SysUtil_HideSysInfo();
// Any key or knob up to the position knobs closes the window, and is taken.
bool SysUtil_SysInfoKeyClose(Key key);

// Removes the stored waveforms, setups, references and labels; then the message says how it went.
void SysUtil_EraseMemory();
// Removes all that the internal disk holds.
void SysUtil_EraseDisk();

// True right after an update: its request file was there, and is gone now.
bool SysUtil_PostUpdateCleanup();
