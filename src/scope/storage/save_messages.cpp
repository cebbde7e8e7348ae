#include "scope/storage/save_messages.h"

#include "scope/ui/message_box.h"

bool DlogRunning = false;

void Save_BeginProgress(Message id, std::string_view shownPath) {
    if (DlogRunning) return;
    Msg_SetParam(1, shownPath);
    Msg_SetBoxText(id, BoxMode::Progress);
    Msg_DrawBox();
}

void Save_EndProgress() {
    if (!DlogRunning) Msg_CloseBox();
}

void Save_ShowSaved(Message id, std::string_view shown) {
    if (!DlogRunning) Msg_Show(id, shown);
}
