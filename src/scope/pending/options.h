// The voltmeter, multimeter, power supply and companion instruments: idle answers until they are built.
#pragma once

#include "platform/board/panel.h"
#include "scope/options/option_hooks.h"

inline void Comp_TrackDeviceWindow() {}
inline void Comp_OpenDeviceWindow() {}
inline void Comp_CloseDeviceWindow() {}
