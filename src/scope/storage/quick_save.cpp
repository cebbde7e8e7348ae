#include "scope/storage/quick_save.h"

#include "platform/board/panel.h"
#include "scope/hw/rtc.h"
#include "scope/seams/course_hooks.h"
#include "scope/storage/all_waveforms.h"
#include "scope/storage/files/browser.h"
#include "scope/storage/files/drives.h"
#include "scope/storage/files/file_errors.h"
#include "scope/storage/files/file_names.h"
#include "scope/storage/save_file.h"
#include "scope/storage/save_settings.h"
#include "scope/storage/screen_image.h"
#include "scope/storage/setup/limit_test_settings.h"
#include "scope/storage/setup_apply.h"
#include "scope/storage/setup_files.h"
#include "scope/storage/waveform_actions.h"
#include "scope/storage/waveform_capture.h"
#include "scope/storage/waveform_files.h"
#include "scope/ui/image_preview.h"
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

std::string LastImage;

// The numbered folder that the quick save under way fills: the suggested save-all folder name when it was made.
std::string QuickSaveFolder;

// The mask test's folder series: the save folder that it left, and the saves in the present mask folder.
struct MaskSaveFolderState {
    bool newFolderRequested = false;
    std::uint32_t saveCount = 0;
    FileLocation remembered;
    bool inUse = false;
};
MaskSaveFolderState MaskSaveFolder;

bool IsMaskTestOn() { return MaskSettings.running == 1; }

// The first quick save of a series opens a new mask folder and saves into it. A folder that is there already, or that
// the drive refuses, is an open error, and the save folder stays where it was.
bool EnterMaskFolder() {
    if (!IsMaskTestOn() || !MaskSaveFolder.newFolderRequested) return true;
    MaskSaveFolder.newFolderRequested = false;
    MaskSaveFolder.remembered = FmCurrentFolder;
    Fm_UpdateDefaultFolderNames();
    const std::string folder = Fm_SuggestedName(SaveName::MaskFolder);
    const std::string path = FmCurrentFolder.pathOf(folder);
    if (platform::Stat(path) || !platform::MakeFolders(path)) {
        FileErrorFlags.raise(FileError::Open);
        return false;
    }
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
    if (saved) LastImage = FmCurrentFolder.pathOf(name);
    return saved;
}

// The steps write under names of their own and give the current file name of the save menus back afterwards.
class BorrowedFileName {
public:
    BorrowedFileName() : kept_(FmCurrentFileName) {}
    ~BorrowedFileName() { FmCurrentFileName = kept_; }
    BorrowedFileName(const BorrowedFileName&) = delete;
    BorrowedFileName& operator=(const BorrowedFileName&) = delete;

private:
    std::string kept_;
};

// While the waveform step runs, the LSF files take the quick save's names.
struct QuickSaveNames {
    QuickSaveNames() { QuickSaveActive = true; }
    ~QuickSaveNames() { QuickSaveActive = false; }
    QuickSaveNames(const QuickSaveNames&) = delete;
    QuickSaveNames& operator=(const QuickSaveNames&) = delete;
};

std::string ImageExtension() { return SaveRecallSettings.imageFormat == ImageFormat::Bmp ? ".BMP" : ".PNG"; }
SaveName ImageNameKind() { return SaveRecallSettings.imageFormat == ImageFormat::Bmp ? SaveName::Bmp : SaveName::Png; }

// The screen: inside the quick-save folder under its fixed name, or, with no folder, under the next numbered image
// name of the current folder, which then moves on to the next number.
bool Save_QuickSaveImage(const std::string& folder) {
    const SaveName kind = ImageNameKind();
    const BorrowedFileName borrowed;
    if (folder.empty()) {
        // The folder may have changed since the name was suggested: a stick swapped, a file saved by another path.
        Fm_UpdateDefaultFileName(kind);
        FmCurrentFileName = Fm_SuggestedName(kind);
    }
    const std::string name =
        folder.empty() ? FmCurrentFileName : folder + "/" + std::string(QuickImageBase) + ImageExtension();
    if (!SaveImageAs(name) || FileErrorFlags.any()) return false;
    Msg_Show(Message::ImageSaved, FmCurrentFolder.shownPathOf(name));
    if (folder.empty()) Fm_UpdateDefaultFileName(kind);
    return true;
}

// The shown waveforms: side by side in one CSV file, or an LSF file each, inside the quick-save folder. A quick save
// of them alone says so; one of everything says so once for all.
bool Save_QuickSaveWaveforms() {
    const std::string& folder = QuickSaveFolder;
    const bool announce = SaveRecallSettings.hardcopyAssignment == HardcopyAssignment::Waveform;
    const BorrowedFileName borrowed;
    const QuickSaveNames quickNames;
    const WaveformFileType type = SaveRecallSettings.waveformFileType;
    const std::string shownFolder = FmCurrentFolder.shownPathOf(folder);
    if (type > WaveformFileType::FastCsv) return false;  // a type of no known file writes none
    bool saved = true;
    if (type != WaveformFileType::Lsf) {
        if (Save_RefuseLongCsvOnDisk()) return false;
        FmCurrentFileName = folder + "/" + Save_AppendCsvExtension(QuickImageBase);
        {
            // The records stay as captured, from before the box is drawn until it is closed.
            const AcquisitionPause pause;
            Save_CaptureAllHeaders();
            Msg_SetParam(1, shownFolder);
            Msg_SetBoxText(Message::AllWaveformsSavedToFile, BoxMode::Progress);
            Msg_DrawBox();
            Save_WriteAllChannelCsv(type == WaveformFileType::FastCsv ? CsvForm::Fast : CsvForm::Detail);
            Msg_CloseBox();
        }
        saved = !FileErrorFlags.any();
    } else {
        Msg_SetBoxText(Message::PleaseWait);
        Msg_DrawBox();
        FolderSave set{folder};
        saved = Save_AllShownLsf(set);
    }
    if (saved && announce) {
        const bool csv = type != WaveformFileType::Lsf;
        Msg_Show(Message::AllWaveformsSaved,
                 csv ? shownFolder + "/" + Save_AppendCsvExtension(QuickImageBase) : shownFolder);
    }
    return saved;
}

// The setup, inside the quick-save folder.
bool Save_QuickSaveSetup() {
    const bool announce = SaveRecallSettings.hardcopyAssignment == HardcopyAssignment::Setup;
    const BorrowedFileName borrowed;
    const std::string name = QuickSaveFolder + "/" + std::string(QuickSetupName);
    FmCurrentFileName = name;
    Setup_StampDigitalChannelCount();
    const bool saved = Setup_PackAndWrite(0, SetupFileKind::Named) == 0;
    if (saved && announce) Msg_Show(Message::SetupSaved, FmCurrentFolder.shownPathOf(name));
    return saved;
}

// In a course the screen goes to the page's own entry, as PNG whatever the image format; the save menus' names move
// on as after any image save. False when no course wants it.
bool SaveCourseScreenshot() {
    const std::optional<std::string> path = Course_QuickSaveScreenshotPath();
    if (!path) return false;
    const BorrowedFileName borrowed;
    InkSaverRequest = SaveRecallSettings.imageInkSaver != 0;
    {
        const SaveBusyScope busy;
        Fm_UpdateDefaultFileName(ImageNameKind());
        Img_SavePngAt(*path);
    }
    if (!Fm_ShowFileErrorMessage()) {
        Msg_Show(Message::ImageSaved, " ");
        Course_NoteScreenshotSaved();
    }
    return true;
}

void PrintSnapshot(unsigned flags) {
    const SaveBusyScope busy;
    InkSaverRequest = HardcopySettings.printInkSaver != 0;
    if (flags & HardcopyBmpSnapshot) {
        Img_SaveBmp(SnapshotBmp, SaveDestination::Instrument);
    } else if (flags & HardcopyPrinterReady) {
        Img_SaveJpeg(SnapshotJpeg, SnapshotQuality);
    }
    FileErrorFlags.clear();  // the printing path reports its own failures
}

// False when the quick-save folder could not be made, so that nothing was tried.
bool QuickSaveAssignment() {
    const HardcopyAssignment assignment = SaveRecallSettings.hardcopyAssignment;
    if (assignment > HardcopyAssignment::All) return false;  // names nothing to save
    if (assignment == HardcopyAssignment::Image) {
        const SaveBusyScope busy;
        if (!Save_QuickSaveImage({}) && !Fm_ShowFileErrorMessage()) Msg_Show(Message::WriteFileError);
        return true;
    }
    // The others go into a new numbered folder. One that is there already, or that the drive refuses, saves nothing.
    Fm_RefreshDefaultFileNames();
    QuickSaveFolder = Fm_SuggestedName(SaveName::AllFolder);
    const std::string& folder = QuickSaveFolder;
    const std::string path = FmCurrentFolder.pathOf(folder);
    if (platform::Stat(path) || !platform::MakeFolders(path)) FileErrorFlags.raise(FileError::Open);
    bool saved = false;
    const bool tried = !FileErrorFlags.any();
    if (tried) {
        const SaveBusyScope busy;
        switch (assignment) {
        case HardcopyAssignment::Waveform: saved = Save_QuickSaveWaveforms(); break;
        case HardcopyAssignment::Setup: saved = Save_QuickSaveSetup(); break;
        case HardcopyAssignment::All: {
            // Each step is tried, whatever the one before it came to; what they wrote stays.
            saved = Save_QuickSaveImage(folder);
            saved = Save_QuickSaveWaveforms() && saved;
            saved = Save_QuickSaveSetup() && saved;
            if (saved) Msg_Show(Message::AllFilesSaved, FmCurrentFolder.shownPathOf(folder));
            break;
        }
        case HardcopyAssignment::Image: break;
        }
    }
    if (!saved && !Fm_ShowFileErrorMessage()) Msg_Show(Message::WriteFileError);
    // The new folder takes its number; an open file manager refreshes its list, and the names with it.
    if (!Fm_IsBrowserOpen()) Fm_RefreshDefaultFileNames();
    return tried;
}

// Whichever writer raised the ink saver keeps it up until the quick save is over.
struct InkSaverLowered {
    InkSaverLowered() = default;
    ~InkSaverLowered() { InkSaverRequest = false; }
    InkSaverLowered(const InkSaverLowered&) = delete;
    InkSaverLowered& operator=(const InkSaverLowered&) = delete;
};

}  // namespace

void Save_QuickSave(HardcopyMode mode, unsigned hardcopyFlags) {
    const InkSaverLowered inkSaver;
    LastImage.clear();
    if (mode == HardcopyMode::Print) return PrintSnapshot(hardcopyFlags);
    if (mode != HardcopyMode::Save) return;
    if (!SaveCourseScreenshot()) {
        // The generator's built-in waves are read-only, to this save as to the others.
        if (Fm_RefuseProtectedFolder()) return;
        if (EnterMaskFolder()) {
            // A save that could not make its folder does not count towards the mask folder's share.
            if (QuickSaveAssignment()) CountMaskSave();
        } else {
            Fm_ShowFileErrorMessage();
        }
        if (MenuState.side == SideMenu::SaveWaveform) Menu_RequestSideItemRedraw(3);
    }
    if (Fm_IsBrowserOpen()) Fm_RequestListRefresh();  // it lists the new files
    Popup_CloseImagePreview();                        // the file manager's list has changed under it
    Fm_UpdateStorageInfo();
}

std::string Save_LastQuickSavePath() { return LastImage; }

void Save_ResetMaskFolder(bool starting) {
    LeaveMaskFolder();
    MaskSaveFolder.newFolderRequested = starting;
    MaskSaveFolder.saveCount = 0;
}
