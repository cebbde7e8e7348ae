// The file manager's part of the UI turn, and what its menus share.
#pragma once

#include <functional>

void Fm_RegisterMenus();
void Fm_RegisterKeypadMenu();
void Fm_RegisterBrowserMenu();
void Fm_RegisterNetDriveMenu();

// Runs `action` in the file manager's service of the next turn, once the menus have been brought up to date.
void Fm_RunAfterMenus(std::function<void()> action);

// Once a second, from the main loop: looks for the USB stick, which must be seen three times before it counts.
void Fm_PollUsbDisk();
// Every UI turn: mounts or drops the stick that the poll found or lost.
void Fm_ServiceUsbDisk();
void Fm_ServiceRequests();

// At start-up: mounts the network share when it was mounted last time.
void Fm_MountRemoteDisk();
// After a change of language: the stick is mounted again, for the names in its code page.
void Fm_RemountUsbDisk();
