#include "scope/storage/quick_save.h"

#include "scope/apps/limit_test_settings.h"
#include "scope/pending/apps.h"
#include "scope/storage/all_waveforms.h"
#include "scope/storage/files/drives.h"
#include "scope/storage/files/file_errors.h"
#include "scope/storage/files/file_names.h"
#include "scope/storage/save_file.h"
#include "scope/storage/save_settings.h"
#include "scope/storage/screen_image.h"
#include "scope/storage/setup_files.h"
#include "scope/storage/waveform_actions.h"
#include "scope/storage/waveform_capture.h"
#include "scope/storage/waveform_files.h"
#include "scope/ui/menu.h"
#include "scope/ui/menu_state.h"
#include "scope/ui/message_box.h"
#include "scope/ui/message_ids.h"
#include "scope/vertical/channel_settings.h"

namespace {

constexpr int SnapshotQuality = 100;

// The names inside a quick-save folder; successive saves differ by their folder.
constexpr std::string_view QuickImageBase = "A0001";
constexpr std::string_view QuickSetupName = "A0001.SET";
constexpr std::string_view QuickLsfPrefix = "A0000";

std::string LastImage;

// The mask test's folder series: the save folder that it left, and the saves in the present mask folder.
struct MaskSaveFolderState {
    bool newFolderRequested = false;
    std::uint32_t saveCount = 0;
    FileLocation remembered;
    bool inUse = false;
};
MaskSaveFolderState MaskSaveFolder;

bool IsMaskTestOn() { return MaskSettings.running == 1; }

// The first quick save of a series opens a new mask folder and saves into it.
bool EnterMaskFolder() {
    if (!IsMaskTestOn() || !MaskSaveFolder.newFolderRequested) return true;
    MaskSaveFolder.newFolderRequested = false;
    MaskSaveFolder.remembered = FmCurrentFolder;
    Fm_UpdateDefaultFolderNames();
    const std::string folder = Fm_SuggestedName(SaveName::MaskFolder);
    if (!Save_MakeFolder(folder)) return false;
    FmCurrentFolder = FmCurrentFolder.child(folder);
    MaskSaveFolder.inUse = true;
    Fm_UpdateDefaultFolderNames();
    return true;
}

void LeaveMaskFolder() {
    if (!MaskSaveFolder.inUse) return;
    FmCurrentFolder = MaskSaveFolder.remembered;
    MaskSaveFolder.inUse = false;
    Fm_UpdateDefaultFolderNames();
}

void CountMaskSave() {
    if (!IsMaskTestOn() || ++MaskSaveFolder.saveCount % QuickSavesPerMaskFolder != 0) return;
    LeaveMaskFolder();
    MaskSaveFolder.newFolderRequested = true;
    MaskSaveFolder.saveCount = 0;
}

bool SaveImageAs(std::string_view name) {
    const bool bmp = SaveRecallSettings.imageFormat == ImageFormat::Bmp;
    InkSaverRequest = SaveRecallSettings.imageInkSaver != 0;
    const bool saved = bmp ? Img_SaveBmp(name) : Img_SavePng(name);
    InkSaverRequest = false;
    if (saved) LastImage = FmCurrentFolder.pathOf(name);
    return saved;
}

// The image step of assignment Image: the next numbered name of the current folder.
bool Save_QuickSaveImage() {
    const SaveName kind = SaveRecallSettings.imageFormat == ImageFormat::Bmp ? SaveName::Bmp : SaveName::Png;
    const std::string name = Fm_SuggestedName(kind);
    if (!SaveImageAs(name)) return false;
    Msg_Show(Message::ImageSaved, FmCurrentFolder.shownPathOf(name));
    Fm_UpdateDefaultFileName(kind);
    return true;
}

// The shown waveforms: side by side in one CSV file, or an LSF file each, inside the folder.
bool Save_QuickSaveWaveforms(const std::string& folder) {
    const std::vector<ShownWaveform> shown = Save_ShownWaveforms();
    const WaveformFileType type = SaveRecallSettings.waveformFileType;
    if (type != WaveformFileType::Lsf) {
        SaveFile save =
            Save_Create(SaveDestination::SaveFolder, folder + "/" + std::string(QuickImageBase) + ".CSV", 0);
        const CsvForm form = type == WaveformFileType::FastCsv ? CsvForm::Fast : CsvForm::Detail;
        return save.ok() &&
               Save_WriteAllChannelCsv(shown, form,
                                       [&save](std::string_view text, int) { return Save_Append(save, text); }) &&
               Save_Commit(save);
    }
    for (const ShownWaveform& waveform : shown) {
        const std::string name = folder + "/" + std::string(QuickLsfPrefix) + waveform.quickStem + ".LSF";
        if (!Save_WriteFile(Save_EncodeLsf(*waveform.record, waveform.extras), name, SaveDestination::SaveFolder)) {
            return false;
        }
    }
    return true;
}

bool Save_QuickSaveSetup(const std::string& folder) {
    return Save_WriteFile(Setup_PackImage(), folder + "/" + std::string(QuickSetupName), SaveDestination::SaveFolder);
}

void PrintSnapshot(unsigned flags) {
    const SaveBusyScope busy;
    InkSaverRequest = HardcopySettings.printInkSaver != 0;
    if (flags & HardcopyBmpSnapshot) {
        const auto screen = Img_CaptureScreen();
        if (screen) (void)platform::WriteFile(SnapshotBmp, Img_EncodeBmp(*screen));
    } else if (flags & HardcopyPrinterReady) {
        Img_SaveJpeg(SnapshotJpeg, SnapshotQuality);
    }
    InkSaverRequest = false;
    FileErrorFlags.clear();  // the printing path reports its own failures
}

void QuickSaveAssignment() {
    const HardcopyAssignment assignment = SaveRecallSettings.hardcopyAssignment;
    if (assignment == HardcopyAssignment::Image) {
        const SaveBusyScope busy;
        if (!Save_QuickSaveImage() && !Fm_ShowFileErrorMessage()) Msg_Show(Message::WriteFileError);
        return;
    }
    // The others go into a new numbered folder.
    Fm_UpdateDefaultFolderNames();
    const std::string folder = Fm_SuggestedName(SaveName::AllFolder);
    if (!Save_MakeFolder(folder)) return;
    bool saved = true;
    {
        const SaveBusyScope busy;
        const auto image = [&] {
            const std::string bmp = SaveRecallSettings.imageFormat == ImageFormat::Bmp ? ".BMP" : ".PNG";
            return SaveImageAs(folder + "/" + std::string(QuickImageBase) + bmp);
        };
        switch (assignment) {
        case HardcopyAssignment::Waveform: saved = Save_QuickSaveWaveforms(folder); break;
        case HardcopyAssignment::Setup: saved = Save_QuickSaveSetup(folder); break;
        default: saved = image() && Save_QuickSaveWaveforms(folder) && Save_QuickSaveSetup(folder); break;
        }
    }
    const std::string shown = FmCurrentFolder.shownPathOf(folder);
    if (!saved) {
        // What this save made goes again; nothing else in the folder is touched.
        platform::RemoveTree(FmCurrentFolder.pathOf(folder));
        if (!Fm_ShowFileErrorMessage()) Msg_Show(Message::WriteFileError);
        return;
    }
    switch (assignment) {
    case HardcopyAssignment::Waveform: Msg_Show(Message::AllWaveformsSaved, shown); break;
    case HardcopyAssignment::Setup: Msg_Show(Message::SetupSaved, shown + "/" + std::string(QuickSetupName)); break;
    default: Msg_Show(Message::AllFilesSaved, shown); break;
    }
    Fm_UpdateDefaultFolderNames();
}

}  // namespace

void Save_QuickSave(HardcopyMode mode, unsigned hardcopyFlags) {
    LastImage.clear();
    if (mode == HardcopyMode::Print) return PrintSnapshot(hardcopyFlags);
    if (mode != HardcopyMode::Save) return;
    if (Course_QuickSaveScreenshot()) return;
    if (!EnterMaskFolder()) return;
    QuickSaveAssignment();
    CountMaskSave();
    if (MenuState.side == SideMenu::SaveWaveform) Menu_RequestSideItemRedraw(3);
}

std::string Save_LastQuickSavePath() { return LastImage; }

void Save_ResetMaskFolder(bool starting) {
    LeaveMaskFolder();
    MaskSaveFolder.newFolderRequested = starting;
    MaskSaveFolder.saveCount = 0;
}

void Save_WaveformFromKeyboard() { Save_WaveformAction(); }
