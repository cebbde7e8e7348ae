// The hardcopy key's quick save: what it writes into its numbered folders, and the current file name of the save
// menus, which its steps borrow and give back.
#include "scope/storage/quick_save.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/board/display_registers.h"
#include "platform/files.h"
#include "scope/core/system_settings.h"
#include "scope/storage/files/drives.h"
#include "scope/storage/files/file_errors.h"
#include "scope/storage/files/file_names.h"
#include "scope/storage/save_settings.h"
#include "scope/storage/setup/la_settings.h"
#include "scope/ui/gui.h"
#include "sim/board.h"
#include "unit/temporary_root.h"

namespace {

class QuickSave : public testing::Test {
protected:
    QuickSave() {
        board_.attach(platform::display::ScreenMemoryBase, platform::display::ScreenMemoryBytes, screenMemory);
        platform::InstallBoard(board_);
        GrOpen();
        Gui_CreateGraphicsContexts();
        Gui_CreateWindows();
    }
    void SetUp() override {
        FmCurrentFolder = {};
        FileErrorFlags.clear();
        ASSERT_TRUE(platform::MakeFolders(FmCurrentFolder.path()));
        FmCurrentFileName = "KEPT.SET";
        SaveRecallSettings = {};
        SaveRecallSettings.waveformFileType = WaveformFileType::FastCsv;
    }
    void TearDown() override {
        SaveRecallSettings = {};
        FileErrorFlags.clear();
        FmCurrentFileName.clear();
    }
    static bool Exists(const std::string& name) { return platform::Stat(FmCurrentFolder.pathOf(name)).has_value(); }

    static inline sim::Memory screenMemory{platform::display::ScreenMemoryBytes};
    TemporaryRoot root_;
    sim::Board board_{4};
};

TEST_F(QuickSave, EachSetupGoesIntoANewFolderAndLeavesTheCurrentFileName) {
    struct Case {
        HardcopyAssignment assignment;
        std::vector<std::string> files;
        std::vector<std::string> absent;
    };
    // The waveform steps wait for an acquisition pass, which this test has no thread for.
    const std::vector<Case> cases{
        {HardcopyAssignment::Setup, {"ALL0001/A0001.SET"}, {"ALL0001/A0001.PNG"}},
        {HardcopyAssignment::Setup, {"ALL0002/A0001.SET"}, {"ALL0003"}},
    };
    for (const Case& c : cases) {
        SaveRecallSettings.hardcopyAssignment = c.assignment;
        Save_QuickSave(HardcopyMode::Save, 0);
        for (const std::string& file : c.files) EXPECT_TRUE(Exists(file)) << file;
        for (const std::string& file : c.absent) EXPECT_FALSE(Exists(file)) << file;
        EXPECT_EQ(FmCurrentFileName, "KEPT.SET") << static_cast<int>(c.assignment);
    }
}

// A quick setup, like any setup save, carries the number of logic channels that are plugged in now: none here.
TEST_F(QuickSave, ASetupCarriesTheLogicChannelsPluggedInNow) {
    LaSettingsBlock.savedProbeChannels = 16;
    SaveRecallSettings.hardcopyAssignment = HardcopyAssignment::Setup;
    Save_QuickSave(HardcopyMode::Save, 0);
    EXPECT_TRUE(Exists("ALL0001/A0001.SET"));
    EXPECT_EQ(LaSettingsBlock.savedProbeChannels, 0);
}

// An assignment that names nothing saves nothing and makes no folder.
TEST_F(QuickSave, AnAssignmentBeyondTheLastMakesNoFolder) {
    SaveRecallSettings.hardcopyAssignment = static_cast<HardcopyAssignment>(4);
    Save_QuickSave(HardcopyMode::Save, 0);
    EXPECT_FALSE(Exists("ALL0001"));
    EXPECT_EQ(FmCurrentFileName, "KEPT.SET");
}

// A frame buffer that hands out a black screen.
struct BlackScreen : platform::Device {
    int request(std::uint32_t code, std::span<std::uint8_t>) override {
        return code == platform::display::CaptureFrameRequest ? 0 : -1;
    }
};

// An image on its own takes the next free name of the folder as it is now, whatever was suggested before.
TEST_F(QuickSave, AnImageNeverOverwritesAFileThatAppearedAfterItsNameWasSuggested) {
    BlackScreen screen;
    board_.attach(platform::display::FramebufferDevice, screen);
    SaveRecallSettings.hardcopyAssignment = HardcopyAssignment::Image;
    SaveRecallSettings.imageFormat = ImageFormat::Png;
    Fm_RefreshDefaultFileNames();
    ASSERT_EQ(Fm_SuggestedName(SaveName::Png), "DS0001.PNG");
    const std::vector<std::uint8_t> earlier{'o', 'l', 'd'};
    ASSERT_TRUE(platform::WriteFile(FmCurrentFolder.pathOf("DS0001.PNG"), earlier));

    Save_QuickSave(HardcopyMode::Save, 0);
    EXPECT_EQ(platform::ReadFile(FmCurrentFolder.pathOf("DS0001.PNG")), earlier);
    EXPECT_TRUE(Exists("DS0002.PNG"));
    EXPECT_EQ(Fm_SuggestedName(SaveName::Png), "DS0003.PNG");
    EXPECT_EQ(FmCurrentFileName, "KEPT.SET");
    board_.detach(platform::display::FramebufferDevice);
}

// The print snapshot goes to the instrument's own folder, never into the save folder, in the form its flags ask for
// (BMP before JPEG), and leaves no error behind: the printing path reports its own.
TEST_F(QuickSave, APrintSnapshotGoesToTheInstrumentsFolderInTheFormItsFlagsAskFor) {
    struct Case {
        unsigned flags;
        std::string_view written;
        std::string_view magic;
    };
    const Case cases[] = {
        {HardcopyBmpSnapshot, SnapshotBmp, "BM"},
        {HardcopyBmpSnapshot | HardcopyPrinterReady, SnapshotBmp, "BM"},
        {HardcopyPrinterReady, SnapshotJpeg, "\xFF\xD8"},
    };
    BlackScreen screen;
    board_.attach(platform::display::FramebufferDevice, screen);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        for (const std::string_view file : {SnapshotBmp, SnapshotJpeg}) (void)platform::RemoveFile(file);
        Save_QuickSave(HardcopyMode::Print, c.flags);
        const auto bytes = platform::ReadFile(c.written);
        ASSERT_TRUE(bytes.has_value());
        EXPECT_EQ(std::string(bytes->begin(), bytes->begin() + 2), c.magic);
        const std::string_view other = c.written == SnapshotBmp ? SnapshotJpeg : SnapshotBmp;
        EXPECT_FALSE(platform::Stat(other).has_value()) << other;
        EXPECT_FALSE(FileErrorFlags.any());
    }
    EXPECT_FALSE(Exists("ALL0001"));
    board_.detach(platform::display::FramebufferDevice);
}

}  // namespace

namespace {

// Making the folder changes what the save menus suggest: every suggested name is brought up to date, not only the
// folders', so a file that appeared since is not offered again.
TEST_F(QuickSave, AFolderSaveBringsEverySuggestedNameUpToDate) {
    Fm_RefreshDefaultFileNames();
    ASSERT_EQ(Fm_SuggestedName(SaveName::Png), "DS0001.PNG");
    ASSERT_TRUE(platform::WriteFile(FmCurrentFolder.pathOf("DS0001.PNG"), std::vector<std::uint8_t>{1}));
    SaveRecallSettings.hardcopyAssignment = HardcopyAssignment::Setup;
    Save_QuickSave(HardcopyMode::Save, 0);
    EXPECT_EQ(Fm_SuggestedName(SaveName::Png), "DS0002.PNG");
    EXPECT_EQ(Fm_SuggestedName(SaveName::AllFolder), "ALL0002");
}

// A waveform file type that names no file writes none, and the folder is left empty.
TEST_F(QuickSave, AWaveformTypeOfNoKnownFileWritesNone) {
    SaveRecallSettings.hardcopyAssignment = HardcopyAssignment::Waveform;
    SaveRecallSettings.waveformFileType = static_cast<WaveformFileType>(3);
    Save_QuickSave(HardcopyMode::Save, 0);
    EXPECT_TRUE(Exists("ALL0001"));
    EXPECT_FALSE(Exists("ALL0001/A0001.CSV"));
    EXPECT_EQ(FmCurrentFileName, "KEPT.SET");
}

}  // namespace
