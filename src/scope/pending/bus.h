// The serial buses: idle answers until they are built.
#pragma once

#include "scope/ui/menu_ids.h"

inline bool Bus_TriggerAvailable() { return false; }
inline BottomMenu Bus_TriggerMenu() { return BottomMenu::TriggerUart; }
inline void Bus_PrepareTrigger() {}
inline void Fpga_ApplyBusTrigger() {}
inline int Bus_ThresholdChannel() { return 0; }
inline bool Bus_IsThresholdMenuShown() { return false; }
inline void Bus_ThresholdStep(int /*steps*/, int /*channel*/) {}
inline void Bus_NoteThresholdCode(int /*channel*/, int /*code*/) {}
// The bus keys open the decode menus, which come with the bus menus.
inline void Bus_KeyAction(int /*bus*/) {}
