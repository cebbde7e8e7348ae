// The command threads of the rear USB port: serial function, USB-TMC function and GPIB adapter. UI thread only.
#pragma once

// False when the port is not there.
bool Rmt_StartUsbCdcThread();
bool Rmt_StartUsbTmcThread();
bool Rmt_StartUsbAcmThread();

// The port has one role at a time, so this ends whichever of the three runs.
void Rmt_StopUsbThreads();

// The address at which the GPIB adapter answers, in the settings' form; nothing while the port has another role.
void Rmt_SetGpibAddress(int address);
