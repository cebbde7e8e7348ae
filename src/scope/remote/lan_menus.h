// The I/O menu's LAN pages and the LAN settings screen. UI thread only.
#pragma once

void Lan_RegisterMenus();

// The port key of the socket server page: a positive count lowers the port, not below 1024.
void Lan_KnobPort(int count);

// Steps of the UI turn: the screen is up while the Ethernet page is.
void Lan_TrackSettingsScreen();
void Lan_CloseSettingsScreen();
void Lan_RequestSettingsRedraw();
// Repaints the screen when its settings changed.
void Lan_PollLinkState();
