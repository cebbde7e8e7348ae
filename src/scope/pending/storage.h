// Saving and recalling: idle answers until they are built.
#pragma once

#include <string>

#include "platform/board/panel.h"
#include "scope/core/system_settings.h"

inline void Save_QuickSave(HardcopyMode, unsigned /*hardcopyFlags*/) {}
inline std::string Save_LastQuickSavePath() { return {}; }
inline void Save_WaveformFromKeyboard() {}
inline void Save_ResetChoicesForShortRecord() {}
