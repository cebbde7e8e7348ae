// The file manager's part of the UI turn, and what its menus share.
#pragma once

#include <functional>

#include "platform/board/system.h"

void Fm_RegisterMenus();
void Fm_RegisterKeypadMenu();
void Fm_RegisterBrowserMenu();
void Fm_RegisterNetDriveMenu();

// Runs `action` in the file manager's service of the next turn, once the menus have been brought up to date.
void Fm_RunAfterMenus(std::function<void()> action);

// Whether a copy to the USB stick runs; keys that a script application would take meanwhile are dropped.
inline bool UsbDiskOpState = false;

// Once a second, from the main loop: looks for the USB stick, which must be seen three times before it counts.
void Fm_PollUsbDisk();
// Every UI turn: mounts or drops the stick that the poll found or lost.
void Fm_ServiceUsbDisk();
// Every UI turn: ends the label editor's open flag once neither of its keypads is open.
void Fm_DiskService();
void Fm_ServiceRequests();

// The network share, drive Z:. At start-up it is mounted when it was mounted last time; Entered mounts the entered
// share and, once it is mounted, keeps it as the stored one. False when it was not mounted; the messages say why.
enum class RemoteDiskMount { AtStartUp, Entered };
bool Fm_MountRemoteDisk(RemoteDiskMount which = RemoteDiskMount::AtStartUp);
void Fm_UnmountRemoteDisk();
// Keeps the entered share and the auto-mount switch as the stored ones, in the owner's own settings file. The password
// is never written. False when the file could not be written.
bool Fm_SaveRemoteDiskInfo();
// The share that the dialog and the remote commands fill for the next mount, and the one that was kept.
platform::NetworkShare& Fm_EnteredRemoteDisk();
const platform::NetworkShare& Fm_StoredRemoteDisk();
bool Fm_RemoteDiskAutoMount();
void Fm_SetRemoteDiskAutoMount(bool on);
// After a change of language: the stick is mounted again, for the names in its code page.
void Fm_RemountUsbDisk();
