#include "scope/storage/save_dispatch.h"

#include "scope/acq/overview.h"
#include "scope/horizontal/acquire_settings.h"
#include "scope/seams/awg_hooks.h"
#include "scope/search/segment_save.h"
#include "scope/storage/app_records.h"
#include "scope/storage/code_files.h"
#include "scope/storage/files/drives.h"
#include "scope/storage/save_messages.h"
#include "scope/storage/save_settings.h"
#include "scope/storage/screen_image.h"
#include "scope/storage/setup_files.h"
#include "scope/storage/spectrum_csv.h"
#include "scope/storage/waveform_actions.h"
#include "scope/ui/message_box.h"
#include "scope/ui/message_ids.h"

namespace {

void ShowBox(Message message) {
    Msg_SetBoxText(message);
    Msg_DrawBox();
}

WaveformSaveAnnouncement AnnouncementNow() {
    return {.length = Acquire.recordLength,
            .to = SaveRecallSettings.saveWaveformTo,
            .type = SaveRecallSettings.waveformFileType,
            .source = SaveRecallSettings.saveSource,
            .stageFollowsMathTypeOnly = AcqStateWord.load() == AcqStateBit::StageFollowsMathType,
            .timedSaving = DlogRunning};
}

AppRecord AppOf(SaveItem item) {
    switch (item) {
    case SaveItem::FrequencyResponseCsv: return AppRecord::FrequencyResponse;
    case SaveItem::ImpedanceCsv: return AppRecord::Impedance;
    default: return AppRecord::DataLog;
    }
}

bool IsFile(StoragePlace place) { return place == StoragePlace::File; }

// The saves and recalls that write into or read from the current folder.
bool UsesFolder(SaveItem item) {
    switch (item) {
    case SaveItem::Image:
    case SaveItem::ArbWaveform: return true;
    case SaveItem::Waveform: return IsFile(SaveRecallSettings.saveWaveformTo);
    case SaveItem::Setup: return IsFile(SaveRecallSettings.saveSetupTo);
    default: return false;
    }
}

bool UsesFolder(RecallItem item) {
    switch (item) {
    case RecallItem::Waveform: return IsFile(SaveRecallSettings.recallWaveformFrom);
    case RecallItem::Setup: return IsFile(SaveRecallSettings.recallSetupFrom);
    default: return false;
    }
}

}  // namespace

// A long record can only go whole into a CSV file of an analog source: a reference, a slot, an LSF file and a digital
// CSV file hold 1M points at most, and say so, unless the acquisition's state has only its stage selection following
// the math type, when the save of a long record asks to wait as the others do. A CSV file into the current folder
// asks for nothing. Timed saving runs without boxes: its saves show no message of their own that would replace one,
// so a box would stay on the screen after the run.
std::optional<Message> Save_WaveformAnnouncement(const WaveformSaveAnnouncement& save) {
    const bool toCsvFile = save.to == StoragePlace::File && save.type != WaveformFileType::Lsf;
    if (save.length > RecordLength::Points1M) {
        if (toCsvFile && save.source != SaveSource::D0) return std::nullopt;
        return save.stageFollowsMathTypeOnly ? Message::PleaseWait : Message::Only1MRecord;
    }
    if (toCsvFile || save.timedSaving) return std::nullopt;
    return Message::PleaseWait;
}

bool Save_Execute(SaveItem item, DispatchCaller /*caller*/) {
    if (UsesFolder(item) && Fm_RefuseProtectedFolder()) return false;
    switch (item) {
    case SaveItem::Image: Save_ImageFile(); break;
    case SaveItem::Waveform:
        if (const std::optional<Message> box = Save_WaveformAnnouncement(AnnouncementNow())) ShowBox(*box);
        Save_WaveformAction();
        break;
    case SaveItem::Setup: Save_SetupAction(); break;
    case SaveItem::Segments: Save_SegmentsAction(); break;
    case SaveItem::ArbWaveform: Save_ArbWaveform(); break;
    case SaveItem::DataLogCsv:
    case SaveItem::FrequencyResponseCsv:
    case SaveItem::ImpedanceCsv: Save_AppRecordCsv(AppOf(item)); break;
    case SaveItem::CodeFile: Save_CodeFileAction(); break;
    case SaveItem::SpectrumCsv: Save_SpectrumTraceCsv(); break;
    }
    Fm_UpdateStorageInfo();  // the free room that the menus and the file manager show
    return true;
}

int Recall_Execute(RecallItem item, DispatchCaller /*caller*/) {
    if (UsesFolder(item) && Fm_RefuseProtectedFolder()) return 0;
    int result = 0;
    switch (item) {
    case RecallItem::Waveform:
        ShowBox(Message::PleaseWait);
        Recall_WaveformAction();
        break;
    case RecallItem::Setup: Recall_SetupAction(); break;
    case RecallItem::ArbWaveform: result = Recall_ArbWaveform(); break;
    }
    RecallPickedByBrowser = false;
    return result;
}
