// The save and recall dispatchers: what they refuse before an action, and what they leave behind after one.
#include "scope/storage/save_dispatch.h"

#include <gtest/gtest.h>

#include "platform/files.h"
#include "scope/apps/sweep/sweep_run.h"
#include "scope/storage/files/drives.h"
#include "scope/storage/files/file_names.h"
#include "scope/storage/save_settings.h"
#include "scope/storage/setup_files.h"
#include "scope/ui/menu.h"
#include "scope/ui/menu_state.h"
#include "unit/temporary_root.h"

namespace {

class SaveDispatch : public testing::Test {
protected:
    SaveDispatch() {
        SaveRecallSettings = {};
        FmCurrentFolder = {};
        platform::MakeFolders(FmCurrentFolder.path());
    }
    ~SaveDispatch() override {
        SaveRecallSettings = {};
        RecallPickedByBrowser = false;
    }
    TemporaryRoot root;
};

// A setup that the browser picked and that could not be read leaves no pick behind for the next recall, whoever asks.
TEST_F(SaveDispatch, EveryRecallForgetsTheBrowsersPick) {
    for (const DispatchCaller caller : {DispatchCaller::SoftKey, DispatchCaller::Remote}) {
        for (const StoragePlace from : {StoragePlace::File, StoragePlace::Slot}) {
            SaveRecallSettings.recallSetupFrom = from;
            Fm_RecallName(FileKind::Set) = "GONE.SET";
            RecallPickedByBrowser = true;
            EXPECT_EQ(Recall_Execute(RecallItem::Setup, caller), 0);
            EXPECT_NE(Recall_SetupFailure(), SetupRecallFailure::None);
            EXPECT_FALSE(RecallPickedByBrowser) << static_cast<int>(from);
        }
    }
}

// The built-in waves' folder refuses a recall from a file before it starts: the pick stays for the recall that follows
// in another folder.
TEST_F(SaveDispatch, AProtectedFolderRefusesARecallFromAFileBeforeItStarts) {
    const FileLocation builtIn{Drive::Disk, "/../AWG/Built-in_Wave"};
    platform::MakeFolders(builtIn.path());
    Fm_ProtectFolder(builtIn.path());
    FmCurrentFolder = builtIn;
    SaveRecallSettings.recallSetupFrom = StoragePlace::File;
    RecallPickedByBrowser = true;
    EXPECT_EQ(Recall_Execute(RecallItem::Setup), 0);
    EXPECT_TRUE(RecallPickedByBrowser);
    // A setup slot is no folder: its save is not refused.
    SaveRecallSettings.saveSetupTo = StoragePlace::Slot;
    EXPECT_TRUE(Save_Execute(SaveItem::Setup, DispatchCaller::Remote));
    SaveRecallSettings.saveSetupTo = StoragePlace::File;
    EXPECT_FALSE(Save_Execute(SaveItem::Setup, DispatchCaller::Remote));
}

// The record menus of the sweep applications grey their export key while they hold no record: the export then writes
// nothing and reports no failure, whichever application the export names.
TEST_F(SaveDispatch, AGreyedExportKeyWritesNoRecord) {
    Menu_RegisterAll();
    for (const SideMenu menu : {SideMenu::FraRecordFile, SideMenu::ImpRecordFile}) {
        for (const SaveItem item : {SaveItem::FrequencyResponseCsv, SaveItem::ImpedanceCsv}) {
            MenuState = {};
            MenuState.side = menu;
            FraRun.record = ImpRun.record = SweepRecordState::None;
            ASSERT_TRUE(Menu_IsSideItemGreyed(4));
            EXPECT_TRUE(Save_Execute(item));
            EXPECT_EQ(platform::ListFolder(FmCurrentFolder.path())->size(), 0u) << static_cast<int>(item);
        }
    }
    MenuState = {};
    FraRun = ImpRun = {};
}

// What a waveform save announces in its box: a long record that cannot go whole where it is saved says so, unless
// the acquisition's state word holds only the stage bit, when it asks to wait like a short one; a CSV file of an
// analog source asks for nothing, and timed saving shows no box for a short record.
TEST_F(SaveDispatch, AWaveformSaveAnnouncesWhatItCanHold) {
    using enum StoragePlace;
    using enum WaveformFileType;
    constexpr auto Long = RecordLength::Points10M, Million = RecordLength::Points1M;
    const std::optional<Message> wait = Message::PleaseWait, only1M = Message::Only1MRecord, none;
    struct Case {
        WaveformSaveAnnouncement save;
        std::optional<Message> shown;
    };
    for (const auto& [save, shown] : {
             Case{{.length = Long, .to = Reference}, only1M},
             Case{{.length = Long, .to = File, .type = Lsf}, only1M},
             Case{{.length = Long, .to = File, .type = FastCsv}, none},
             Case{{.length = Long, .to = File, .type = DetailCsv, .source = SaveSource::D0}, only1M},
             Case{{.length = Long, .to = Slot, .stageFollowsMathTypeOnly = true}, wait},
             Case{{.length = Long, .to = File, .type = FastCsv, .stageFollowsMathTypeOnly = true}, none},
             Case{{.length = Million, .to = Slot}, wait},
             Case{{.length = Million, .to = File, .type = Lsf}, wait},
             Case{{.length = Million, .to = File, .type = DetailCsv}, none},
             Case{{.length = Million, .to = Reference, .type = DetailCsv}, wait},
             Case{{.length = Million, .to = Slot, .timedSaving = true}, none},
         }) {
        EXPECT_EQ(Save_WaveformAnnouncement(save), shown)
            << static_cast<int>(save.length) << " to " << static_cast<int>(save.to) << " type "
            << static_cast<int>(save.type) << " source " << static_cast<int>(save.source);
    }
}

}  // namespace
