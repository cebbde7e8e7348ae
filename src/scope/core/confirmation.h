// Actions that cannot be undone take two presses. The first arms the action; any key but the confirming one disarms it.
#pragma once

#include "platform/board/panel.h"

enum class Confirmation {
    None,
    DeleteFile,
    OverwriteFile,
    EraseMemory,
    EraseDisk,
    UpdateFirmware,
    LaunchApp,
    RemoveApp
};

struct ArmedAction {
    Confirmation action = Confirmation::None;
    Key confirmingKey = Key::None;
};
inline ArmedAction ArmedConfirmation;

inline void Key_ArmConfirmation(Confirmation action, Key confirmingKey = Key::Select) {
    ArmedConfirmation = {action, confirmingKey};
}

// True, once, when `action` is armed.
inline bool Key_TakeConfirmation(Confirmation action) {
    if (ArmedConfirmation.action != action) return false;
    ArmedConfirmation = {};
    return true;
}
