/*
 * Each box is drawn, closed or skipped according to DlogRunning at the moment of the call.
 */
#include "scope/storage/save_messages.h"

#include "scope/ui/message_box.h"

bool DlogRunning = false;

namespace {

bool Hidden(ProgressShown shown) { return DlogRunning && shown == ProgressShown::UnlessTimedSaving; }

}  // namespace

void Save_BeginProgress(Message id, std::string_view shownPath, ProgressShown shown) {
    if (Hidden(shown)) return;
    Msg_SetParam(1, shownPath);
    Msg_SetBoxText(id, BoxMode::Progress);
    Msg_DrawBox();
}

// Pass the same choice as to Save_BeginProgress, so that only a box it drew is closed.
void Save_EndProgress(ProgressShown shown) {
    if (!Hidden(shown)) Msg_CloseBox();
}

void Save_ShowSaved(Message id, std::string_view shown) {
    if (!DlogRunning) Msg_Show(id, shown);
}
