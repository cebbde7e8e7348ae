// Remote control: idle answers until they are built.
#pragma once

#include "scope/remote/command_queue.h"
#include "scope/remote/identification.h"
#include "scope/remote/lan_menus.h"
#include "scope/remote/lan_server.h"
#include "scope/remote/lan_settings.h"
#include "scope/remote/usb_interfaces.h"

inline void Rmt_SetGpibAddress(int /*address*/) {}
inline void Rmt_PollUsbDeviceState() {}
