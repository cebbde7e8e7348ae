// The I/O menu's LAN pages and the LAN settings screen. UI thread only.
#pragma once

void Lan_RegisterMenus();

// The side keys that show the GPIB address on the I/O page and on the USB device port's page.
inline constexpr int InputOutputAddressKey = 4, UsbPortAddressKey = 5;

// The port key of the socket server page: a positive count lowers the port, the more the faster the knob turns, not
// below 1024.
void Lan_KnobPort(int count);

// The Ethernet page while DHCP is off: the knob changes the chosen number of the static address being edited (a
// positive count lowers it, within 0..255), and Select asks to move on to its next number.
void Lan_KnobMenu65(int count);
void Lan_SelectKey();

// Steps of the UI turn: the screen is up while the Ethernet page is.
void Lan_TrackSettingsScreen();
void Lan_CloseSettingsScreen();
void Lan_RequestSettingsRedraw();
// Repaints the screen when its settings changed.
void Lan_PollLinkState();
