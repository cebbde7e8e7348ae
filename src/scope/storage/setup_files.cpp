#include "scope/storage/setup_files.h"

#include <array>
#include <utility>

#include "base/text.h"
#include "scope/acq/display_mode.h"
#include "scope/acq/requests.h"
#include "scope/core/reapply.h"
#include "scope/cursor/cursor.h"
#include "scope/display/display_hardware.h"
#include "scope/display/redraw.h"
#include "scope/display/xy_pair.h"
#include "scope/math/fft_settings.h"
#include "scope/math/formula/formula.h"
#include "scope/math/math_settings.h"
#include "scope/math/math_stage.h"
#include "scope/seams/bus_hooks.h"
#include "scope/seams/dlog_hooks.h"
#include "scope/seams/la_hooks.h"
#include "scope/search/search.h"
#include "scope/storage/files/drives.h"
#include "scope/storage/files/file_errors.h"
#include "scope/storage/files/file_names.h"
#include "scope/storage/save_file.h"
#include "scope/storage/save_settings.h"
#include "scope/storage/setup_apply.h"
#include "scope/ui/menu.h"
#include "scope/ui/menu_state.h"
#include "scope/ui/message_box.h"
#include "scope/ui/message_ids.h"

SetupSlotState Setup_KeepSlotState() {
    const SaveRecallRecord& now = SaveRecallSettings;
    return {now.refSaved, now.refPosition, now.setupSlotSaved, now.waveformSlotSaved};
}

void Setup_PutBackSlotState(const SetupSlotState& kept) {
    SaveRecallRecord& now = SaveRecallSettings;
    now.refSaved = kept.refSaved;
    now.refPosition = kept.refPosition;
    now.setupSlotSaved = kept.setupSlotSaved;
    now.waveformSlotSaved = kept.waveformSlotSaved;
}

namespace {

constexpr int Done = 0, Failed = 1;

SetupRecallFailure RecallFailure = SetupRecallFailure::None;

int RecallFailed(SetupRecallFailure failure, Message message, std::string_view shown) {
    RecallFailure = failure;
    if (failure == SetupRecallFailure::DefaultsFollow) return Failed;
    Msg_Show(message, shown);
    Fm_NoteFailure(message, shown);
    return Failed;
}

int SelectedSlot() { return SaveRecallSettings.setupSlot % SetupSlotCount; }

std::string ShownSlot(int slot) { return Format("Set%2d", slot + 1); }

// Reads up to a setup's size; a shorter file leaves the rest zero.
std::optional<SetupImage> ReadImage(const std::string& path) {
    auto file = platform::InputFile::open(path);
    if (!file) return std::nullopt;
    SetupImage image;
    Setup_ClearImage(image);
    if (!file->read(Setup_UsedBytes(image))) return std::nullopt;
    return image;
}

// The view of a recalled setup. Validation has already turned every other display mode into the normal one.
ViewKind RecalledViewKind() {
    switch (DisplayModeState) {
    case DisplayMode::Xy: return ViewKind::Xy;
    case DisplayMode::Zoom: return ViewKind::Zoom;
    case DisplayMode::Spectrum: return ViewKind::Spectrum;
    case DisplayMode::Fft: return ViewKind::Fft;
    default: return ViewKind::Normal;
    }
}

// Whether every reference that the recalled setup shows from its own file came back from it. One that did not has
// said which file failed, and that is the message left on the screen.
bool ReloadReferences() {
    std::array<bool, MaxReferences> expected{};
    for (int reference = 0; reference < MaxReferences; ++reference)
        expected[static_cast<std::size_t>(reference)] = RefShown(reference) && RefSaved(reference);
    Ref_ReloadFiles();
    for (int reference = 0; reference < MaxReferences; ++reference)
        if (expected[static_cast<std::size_t>(reference)] && !RefShown(reference)) return false;
    return true;
}

}  // namespace

void Recall_SelectDisplayMode() {
    const ViewKind kind = RecalledViewKind();
    Hw_SetDisplayMode(kind);
    // The cursors of a recalled XY view measure the pair it plots.
    if (kind == ViewKind::Xy) Cursor_SetSource(Disp_XyCursorSource(DisplaySettings.xyPair));
}

std::string Setup_SlotFileName(int slot) { return Format("Set%d.SET", slot + 1); }

int Setup_PackAndWrite(int slot, SetupFileKind kind) {
    const SetupImage image = Setup_PackImage();
    const auto used = Setup_UsedBytes(image);
    const bool written = kind == SetupFileKind::Named
                             ? Save_WriteFile(used, FmCurrentFileName, SaveDestination::SaveFolder)
                             : Save_WriteFile(used, Setup_SlotFileName(slot), SaveDestination::ByExtension);
    return written ? Done : Failed;
}

SetupLoad Setup_LoadAndApply(SetupImage image) {
    if (!Setup_ImageChecksum(image, ChecksumStep::Verify)) return SetupLoad::Refused;
    Setup_KeepInstrumentSettings();
    if (!Setup_UnpackImage(image)) return SetupLoad::Refused;
    if (!Setup_ApplyAll(SetupOrigin::Recall)) return SetupLoad::DefaultsFollow;
    Bus_RefreshDecodeLayout();
    return SetupLoad::Applied;
}

int Save_SetupAction() {
    Setup_StampDigitalChannelCount();
    const int slot = SelectedSlot();
    const StoragePlace place = SaveRecallSettings.saveSetupTo;
    if (place != StoragePlace::Slot && place != StoragePlace::File) return Done;
    const bool toFile = place == StoragePlace::File;
    bool written = false;
    {
        SaveBusyScope busy;
        if (toFile) FmCurrentFileName = Fm_SuggestedName(SaveName::Set);
        written = Setup_PackAndWrite(slot, toFile ? SetupFileKind::Named : SetupFileKind::Slot) == Done;
    }
    Menu_RequestSideItemRedraw(3);
    if (!written) {
        if (!Fm_ShowFileErrorMessage()) {
            Fm_NoteFailure(Message::WriteFileError);
            Msg_Show(Message::WriteFileError);
        }
        return Failed;
    }
    if (!toFile) {
        // Only a slot that was written counts as saved.
        SaveRecallSettings.setupSlotSaved[static_cast<std::size_t>(slot)] = 1;
        Msg_Show(Message::SetupSaved, ShownSlot(slot));
        return Done;
    }
    const std::string name = FmCurrentFileName;
    Msg_Show(Message::SetupSaved, FmCurrentFolder.shownPathOf(name));
    Fm_UpdateDefaultFileName(SaveName::Set);
    // The recall list starts from the newest setup of the folder, and the one just written is the one chosen.
    Fm_SelectNewestFile(FileKind::Set);
    Fm_RecallName(FileKind::Set) = name;
    return Done;
}

SetupRecallFailure Recall_SetupFailure() { return RecallFailure; }

int Recall_SetupAction() {
    RecallFailure = SetupRecallFailure::None;
    const int slot = SelectedSlot();
    const SetupSlotState kept = Setup_KeepSlotState();
    const bool fromFile = SaveRecallSettings.recallSetupFrom == StoragePlace::File;
    std::string path;
    std::string shown;
    std::string bare;
    if (!fromFile) {
        if (SaveRecallSettings.setupSlotSaved[static_cast<std::size_t>(slot)] == 0)
            return RecallFailed(SetupRecallFailure::NotSaved, Message::SaveNamedSetupFirst, Format("Set%d", slot + 1));
        bare = shown = Setup_SlotFileName(slot);
        path = std::string(SetupFolder) + "/" + bare;
    } else {
        // The browser's pick is the recall name already; either way it becomes the current file name.
        bare = FmCurrentFileName = Fm_RecallName(FileKind::Set);
        if (bare.empty()) {
            return RecallFailed(SetupRecallFailure::NotSaved, Message::SaveNamedSetupFirst,
                                FmCurrentFolder.shownPathOf("DS0001.SET"));
        }
        path = FmCurrentFolder.pathOf(bare);
        shown = FmCurrentFolder.shownPathOf(bare);
    }

    std::optional<SetupImage> image;
    {
        SaveBusyScope busy;
        image = ReadImage(path);
    }
    if (!image) {
        const bool there = platform::IsFile(path);
        return RecallFailed(there ? SetupRecallFailure::Damaged : SetupRecallFailure::Missing, Message::CannotOpen,
                            shown);
    }
    switch (Setup_LoadAndApply(*image)) {
    case SetupLoad::Refused: return RecallFailed(SetupRecallFailure::Damaged, Message::CannotOpen, bare);
    case SetupLoad::DefaultsFollow: return RecallFailed(SetupRecallFailure::DefaultsFollow, {}, {});
    case SetupLoad::Applied: break;
    }
    Setup_PutBackSlotState(kept);
    // The menus show where this setup came from, and the next Recall Now reads from there again, whatever source the
    // recalled settings had chosen.
    SaveRecallSettings.recallSetupFrom = fromFile ? StoragePlace::File : StoragePlace::Slot;
    Save_SyncPlaceKeys();
    Recall_SelectDisplayMode();
    Disp_ApplyAllSettings();
    Sys_ApplyAllSettings();
    // A recalled setup starts the logic-analyzer module afresh, as power-on does.
    La_InitModule();
    Search_RefreshSettingTexts();
    const bool referencesBack = ReloadReferences();
    Acq_RestartAndWait();
    // A recall that the browser started is no longer waited for, whatever the recalled settings say, and hands its
    // menu back; the menus then close with the others.
    if (std::exchange(RecallPickedByBrowser, false)) {
        SaveRecallSettings.fileManagerPending = 0;
        Menu_RequestSideMenuOpen();
    }
    // The screen is laid out anew for the recalled view: an XY setup recalled in the main view needs the XY layout.
    LayoutRequestFlags.raise(LayoutRequest::Switch);
    Disp_RequestFullRepaint();
    Menu_CloseAll();
    Menu_ResetAllMenuStates();
    if (referencesBack) Msg_Show(Message::SetupRecalled, fromFile ? shown : Format("Set%d", slot + 1));
    // A spectrum's length follows the record of its source, which the recalled setup may have changed.
    if (MathSettings.shown && (MathSettings.type == MathType::Fft || Math_IsFftKind())) {
        Fft_SetLengthMode(Fft_GetSourceLengthMode());
        Acq_PlainPassAndWait(AcqJob::MathSettings);
    }
    // The working formula is compiled again against the channels now in force, as at power-on, and so are the data
    // log's expressions.
    Expr_CompileStoredFormula();
    Dlog_CompileExpressions();
    return Done;
}
