// Remote control: idle answers until they are built.
#pragma once

#include <cstdint>

#include "scope/remote/command_queue.h"
#include "scope/remote/identification.h"
#include "scope/remote/lan_menus.h"
#include "scope/remote/lan_server.h"
#include "scope/remote/lan_settings.h"
#include "scope/remote/usb_interfaces.h"

// The outcome of a calibration step, for the remote calibration driver: stored in the slot of its current step while
// it runs a calibration, dropped otherwise.
inline constexpr std::int16_t RemoteCalPassed = 100;
inline constexpr std::int16_t RemoteCalFailed = -1;
inline void Rmt_StoreCalResult(std::int16_t /*result*/) {}

inline void Rmt_SetGpibAddress(int /*address*/) {}
inline void Rmt_PollUsbDeviceState() {}
