// The LAN socket: a listener and a thread for each of up to five clients.
#pragma once

#include <optional>
#include <string>

// From the command line, before power-on: the address to listen on, and a port at which the socket is switched on
// whatever the stored settings say. False when that port cannot be had; errno says why.
bool Lan_ReserveSocket(const std::string& address, std::optional<int> port);

// At start-up, once the settings are restored.
void Lan_StartSocketServer();

// Stores the switch, and opens the socket at the stored port or closes it with its clients. When the port cannot be
// had, the switch stays off and the result is false.
bool Lan_SetSocketServer(bool on);

void Lan_EndSocketClients();
