#include "scope/storage/app_records.h"

#include <chrono>

#include "platform/clock.h"
#include "scope/storage/files/drives.h"
#include "scope/storage/files/file_errors.h"
#include "scope/storage/save_file.h"
#include "scope/ui/menu.h"
#include "scope/ui/menu_ids.h"
#include "scope/ui/menu_state.h"
#include "scope/ui/message_box.h"
#include "scope/ui/message_ids.h"

namespace {

using namespace std::chrono_literals;

// The export is one write, so the bar shows its start and its end, each long enough to be seen.
constexpr int StartedPermille = 200;
constexpr int DonePermille = 1000;
constexpr platform::Duration ProgressPause = 200ms;
// The side key whose text names the last file written.
constexpr int FileNameKey = 3;
// The export key of the sweep applications' record menus: greyed while they hold no record.
constexpr int ExportKey = 4;

bool ExportKeyGreyed() {
    const SideMenu shown = MenuState.side;
    return (shown == SideMenu::FraRecordFile || shown == SideMenu::ImpRecordFile) && Menu_IsSideItemGreyed(ExportKey);
}

void ShowProgressAndPause(int permille) {
    Msg_ShowProgress(permille);
    platform::Sleep(ProgressPause);
}

}  // namespace

bool Save_AppRecordCsv(AppRecord app) {
    if (ExportKeyGreyed()) return true;
    const std::optional<std::string> name = App_RecordCsvName(app);
    if (!name) return !Fm_ShowFileErrorMessage();
    const std::string shown = FmCurrentFolder.shownPathOf(*name);
    bool written = false;
    {
        const SaveBusyScope busy;
        Msg_SetParam(1, shown);
        Msg_SetBoxText(Message::RecordDataSaved, BoxMode::Progress);
        Msg_DrawBox();
        ShowProgressAndPause(StartedPermille);
        written = App_WriteRecordCsv(app, *name);
        ShowProgressAndPause(DonePermille);
        Msg_CloseBox();
        platform::Sleep(ProgressPause);
    }
    // The file is written aside and renamed into place, so a failed export leaves no part of itself behind.
    if (!written) {
        if (!Fm_ShowFileErrorMessage()) Msg_Show(Message::CannotOpen, *name);
        return false;
    }
    Menu_RequestSideItemRedraw(FileNameKey);
    Msg_Show(Message::RecordDataSaved, shown);
    Fm_UpdateStorageInfo();
    return true;
}

bool Recall_AppRecordFile(const std::string& name, const std::function<bool(std::string_view path)>& load) {
    if (Fm_RefuseProtectedFolder()) return false;
    const SaveBusyScope busy;
    return load(FmCurrentFolder.pathOf(name));
}
