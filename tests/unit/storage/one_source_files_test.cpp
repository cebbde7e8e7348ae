// The one-source file writers: the record they write, the file they leave under the current file name or in its slot,
// and the refusals that the CSV writers leave in the file error flags instead of a result.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/board/board.h"
#include "platform/board/display_registers.h"
#include "platform/files.h"
#include "platform/kit/kit.h"
#include "scope/display/label_names.h"
#include "scope/display/redraw.h"
#include "scope/horizontal/acquire_settings.h"
#include "scope/storage/all_waveforms.h"
#include "scope/storage/code_files.h"
#include "scope/storage/files/drives.h"
#include "scope/storage/files/file_errors.h"
#include "scope/storage/files/file_names.h"
#include "scope/storage/save_file.h"
#include "scope/storage/save_messages.h"
#include "scope/storage/save_settings.h"
#include "scope/storage/waveform_actions.h"
#include "scope/storage/waveform_capture.h"
#include "scope/ui/gui.h"
#include "scope/ui/message_box.h"
#include "scope/vertical/channel_settings.h"
#include "sim/board.h"
#include "unit/temporary_root.h"

namespace {

constexpr int Reference = 2;

class OneSourceFiles : public testing::Test {
protected:
    void SetUp() override {
        FmCurrentFolder = {};
        FileErrorFlags.clear();
        ASSERT_TRUE(platform::MakeFolders(FmCurrentFolder.path()));
        FmCurrentFileName = "REF3.CSV";
        WaveformRecord& record = RefRecords[Reference];
        record = {};
        record.kind = WaveformKind::Ch2;
        record.memoryLength = 1000;
        record.verticalPosition = 10;
        record.verticalScale = "1V";
        record.horizontalScale = record.horizontalOldScale = "1ms";
        record.horizontalPositionText = record.horizontalOldPositionText = "0.000s";
        record.displayStep = 1;
        record.displayFull = true;
        record.displayLastDot = record.waveformLastDot = 1000;
        for (int point = 0; point < 1000; ++point) record.samples[point] = static_cast<std::uint16_t>(138 + point % 2);
        AnalogLabelTable[FirstRefLabel + Reference].assign("probe A");
    }
    void TearDown() override {
        FileErrorFlags.clear();
        FmCurrentFileName.clear();
        Acquire.recordLength = RecordLength::Points10k;
        RefRecords[Reference] = {};
        AnalogLabelTable[FirstRefLabel + Reference] = {};
        platform::SetVolume("/home/dso", {});
    }
    static std::string Written(const std::string& path = FmCurrentFolder.pathOf("REF3.CSV")) {
        const auto bytes = platform::ReadFile(path, 1 << 20);
        return bytes ? std::string(bytes->begin(), bytes->end()) : std::string{};
    }
    TemporaryRoot root_;
};

TEST_F(OneSourceFiles, AReferenceIsWrittenWithItsOwnLabelUnderTheCurrentFileName) {
    Save_WriteCsvFast(RecordOrigin::Reference, Reference);
    EXPECT_FALSE(FileErrorFlags.any());
    const std::string file = Written();
    EXPECT_NE(file.find("\r\nLabel,probe A,\r\n"), std::string::npos);
    EXPECT_NE(file.find("\r\nMode,Fast,\r\nWaveform Data,\r\n0,\r\n1,\r\n0,\r\n"), std::string::npos);
    EXPECT_EQ(file.size() - file.find("Waveform Data,\r\n"), std::string("Waveform Data,\r\n").size() + 1000 * 4);

    Save_WriteCsvDetail(RecordOrigin::Reference, Reference);
    EXPECT_NE(Written().find("\r\nMode,Detail,\r\nWaveform Data,\r\n-5.000000e-03,0.00e+00,\r\n"), std::string::npos);
}

// Timed saving keeps the progress boxes of its saves off the screen, but a Fast file shows its box all the same.
TEST_F(OneSourceFiles, WhileTimedSavingRunsOnlyAFastFileShowsItsProgressBox) {
    static sim::Memory screenMemory{platform::display::ScreenMemoryBytes};
    static sim::Board board{4};  // the box is drawn on its screen
    board.attach(platform::display::ScreenMemoryBase, platform::display::ScreenMemoryBytes, screenMemory);
    platform::InstallBoard(board);
    GrOpen();
    Gui_CreateGraphicsContexts();
    Gui_CreateWindows();
    DlogRunning = true;
    const struct {
        WaveformFileType type;
        bool boxShown;
    } cases[] = {{WaveformFileType::FastCsv, true}, {WaveformFileType::DetailCsv, false}};
    for (const auto& c : cases) {
        SaveRecallSettings.waveformFileType = c.type;
        Fm_UpdateDefaultFileName(SaveName::Csv);
        GrTakeDrawnTexts();
        EXPECT_TRUE(Save_SourceToFile(SaveSource::Ref3));
        const std::vector<std::string> drawn = GrTakeDrawnTexts();
        const bool boxShown = std::ranges::any_of(
            drawn, [](const std::string& text) { return text.find("Waveform saved to") != std::string::npos; });
        EXPECT_EQ(boxShown, c.boxShown) << static_cast<int>(c.type);
        EXPECT_FALSE(Msg_IsBoxShown()) << "the box is closed once the file is written";
    }
    DlogRunning = false;
    SaveRecallSettings = {};
}

TEST_F(OneSourceFiles, AReferenceIsWrittenAsLsfIntoItsOwnFileTheSlotOrTheCurrentFolder) {
    SaveRecallSettings.waveformSlot = 5;
    FmCurrentFileName = "REF3.LSF";
    PanelPaintFlags.clear();
    EXPECT_EQ(Save_WriteLsfFile(LsfMode::ReferenceToWaveSlot, Reference), 0);
    EXPECT_EQ(Save_WriteLsfFile(LsfMode::ReferenceToFile, Reference), 0);
    EXPECT_FALSE(PanelPaintFlags.test(Panel::ShownPanels)) << "a copy elsewhere leaves the panels as they are";
    EXPECT_EQ(Save_WriteLsfFile(LsfMode::Reference, Reference), 0);
    EXPECT_TRUE(PanelPaintFlags.test(Panel::ShownPanels)) << "the reference's own file has the panels painted again";
    SaveRecallSettings = {};
    for (const std::string& path : {std::string("/home/dso/wave/Ref3.LSF"), std::string("/home/dso/wave/Wave6.LSF"),
                                    FmCurrentFolder.pathOf("REF3.LSF")}) {
        const std::string file = Written(path);
        EXPECT_NE(file.find(";Label,probe A;"), std::string::npos) << path;
        EXPECT_TRUE(file.ends_with(std::string("\x8A\0\x8B\0", 4))) << path;
    }
    // Too little room in the current folder: nothing is written, and the flag says why.
    platform::SetVolume("/home/dso", {.freeBytes = SaveReserveBytes - 1});
    EXPECT_EQ(Save_WriteLsfFile(LsfMode::ReferenceToFile, Reference), 1);
    EXPECT_TRUE(FileErrorFlags.test(FileError::DiskFull));
}

// A moved reference writes its move into the position of every file it is written to, and stays where it was moved.
TEST_F(OneSourceFiles, AMovedReferenceKeepsItsMoveAcrossWrites) {
    RefRecords[Reference].verticalAdjustment = 15;
    const std::string path = "/home/dso/wave/Ref3.LSF";
    ASSERT_EQ(Save_WriteLsfFile(LsfMode::Reference, Reference), 0);
    const std::string first = Written(path);
    EXPECT_NE(first.find(";Vertical Position,1.000E+00;"), std::string::npos);
    ASSERT_EQ(Save_WriteLsfFile(LsfMode::Reference, Reference), 0);
    EXPECT_EQ(Written(path), first);
    EXPECT_EQ(RefRecords[Reference].verticalAdjustment, 15);
    EXPECT_EQ(RefRecords[Reference].verticalPosition, 10);
}

// Each refusal leaves its flag and no file; the caller learns of it from the flags alone.
TEST_F(OneSourceFiles, RefusalsLeaveTheirFlagAndNoFile) {
    struct Case {
        const char* what;
        RecordLength length;
        std::uint64_t freeBytes;
        bool longMemory;
        FileError flag;
    };
    const Case cases[] = {
        {"1M points on the internal disk", RecordLength::Points1M, 1ULL << 40, false, FileError::NeedsOtherDrive},
        {"long memory on the internal disk, at any length", RecordLength::Points10k, 1ULL << 40, true,
         FileError::NeedsOtherDrive},
        {"less room than the reserve", RecordLength::Points10k, SaveReserveBytes - 1, false, FileError::DiskFull},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FileErrorFlags.clear();
        Acquire.recordLength = c.length;
        platform::SetVolume("/home/dso", {.freeBytes = c.freeBytes});
        if (c.longMemory) {
            Save_WriteCsvLongMemory(CsvForm::Fast, 0);
        } else {
            Save_WriteCsvFast(RecordOrigin::Reference, Reference);
        }
        EXPECT_TRUE(FileErrorFlags.test(c.flag));
        EXPECT_FALSE(platform::IsFile(FmCurrentFolder.pathOf("REF3.CSV")));
    }
}

// The flash is told by where the folder lies: the web server's exchange folder is on it, and a folder on the stick is
// not, whatever it is called.
TEST_F(OneSourceFiles, LongRecordsAreRefusedWhereverTheFolderLiesOnTheFlash) {
    const struct {
        FileLocation folder;
        bool refused;
    } cases[] = {
        {{Drive::Disk, "/wave"}, true},
        {{Drive::Web, {}}, true},
        {{Drive::Usb, "/home/dso"}, false},
    };
    Acquire.recordLength = RecordLength::Points1M;
    Fm_SetDriveReady(Drive::Usb, true);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder.path());
        FileErrorFlags.clear();
        FmCurrentFolder = c.folder;
        ASSERT_TRUE(platform::MakeFolders(FmCurrentFolder.path()));
        Save_WriteCsvFast(RecordOrigin::Reference, Reference);
        EXPECT_EQ(FileErrorFlags.test(FileError::NeedsOtherDrive), c.refused);
        EXPECT_EQ(platform::IsFile(FmCurrentFolder.pathOf("REF3.CSV")), !c.refused);
    }
    Fm_SetDriveReady(Drive::Usb, false);
}

// A drive that fills while a long record goes out ends the file with the
// disk-full flag, not with a write error, and leaves no file.
TEST_F(OneSourceFiles, ADriveThatFillsDuringTheWriteEndsTheFileAsFull) {
    WaveformRecord& record = RefRecords[Reference];
    record.memoryLength = MaxWaveformPoints;
    for (int point = 0; point < MaxWaveformPoints; ++point) record.samples[point] = 138;
    platform::SetVolume("/home/dso", {.freeBytes = SaveReserveBytes});
    Save_WriteCsvFast(RecordOrigin::Reference, Reference);
    EXPECT_EQ(FileErrorFlags, Flags<FileError>(FileError::DiskFull));
    EXPECT_FALSE(platform::IsFile(FmCurrentFolder.pathOf("REF3.CSV")));
}

// Every block of the data keeps the reserve on the drive, as the header does: a file that would fit, but only by
// eating into the reserve, ends as full.
TEST_F(OneSourceFiles, EveryBlockOfTheDataKeepsTheReserve) {
    WaveformRecord& record = RefRecords[Reference];
    record.memoryLength = MaxWaveformPoints;
    Save_WriteCsvFast(RecordOrigin::Reference, Reference);
    const std::uint64_t size = std::filesystem::file_size(root_.path(FmCurrentFolder.pathOf("REF3.CSV")));
    ASSERT_GT(size, SaveReserveBytes);
    ASSERT_TRUE(platform::RemoveFile(FmCurrentFolder.pathOf("REF3.CSV")));

    platform::SetVolume("/home/dso", {.freeBytes = size + SaveReserveBytes / 2});
    Save_WriteCsvFast(RecordOrigin::Reference, Reference);
    EXPECT_EQ(FileErrorFlags, Flags<FileError>(FileError::DiskFull));
    EXPECT_FALSE(platform::IsFile(FmCurrentFolder.pathOf("REF3.CSV")));
}

// The file of every shown waveform is refused before it is made: a long record on the internal disk, or a drive that
// an earlier part of the same save found full.
TEST_F(OneSourceFiles, TheFileOfEveryShownWaveformIsRefusedBeforeItIsMade) {
    FmCurrentFileName = "ALL0001.CSV";
    Acquire.recordLength = RecordLength::Points1M;
    Save_WriteAllChannelCsv(CsvForm::Fast);
    EXPECT_EQ(FileErrorFlags, Flags<FileError>(FileError::NeedsOtherDrive));

    FileErrorFlags.clear();
    Acquire.recordLength = RecordLength::Points10k;
    FileErrorFlags.raise(FileError::UsbFull);
    Save_WriteAllChannelCsv(CsvForm::Detail);
    EXPECT_EQ(FileErrorFlags, Flags<FileError>(FileError::UsbFull));
    EXPECT_FALSE(platform::IsFile(FmCurrentFolder.pathOf("ALL0001.CSV")));
}

// A folder of one file each: a file that cannot be made leaves the others to be written; a full drive ends the set
// before the next reference.
TEST_F(OneSourceFiles, AFolderOfLsfFilesGoesOnPastAFileThatFailsButNotPastAFullDrive) {
    Channels[0].display = 0;
    for (const int reference : {0, Reference}) {
        RefRecords[reference] = RefRecords[Reference];
        SaveRecallSettings.refShown[reference] = SaveRecallSettings.refSaved[reference] = 1;
    }
    FolderSave set{"ALL0001"};
    ASSERT_TRUE(set.create());
    // A folder where REF1's file would go: it cannot be made.
    ASSERT_TRUE(platform::MakeFolders(FmCurrentFolder.pathOf("ALL0001/Ref1.LSF")));
    EXPECT_FALSE(Save_AllShownLsf(set));
    EXPECT_TRUE(FileErrorFlags.test(FileError::Open));
    EXPECT_TRUE(Written(FmCurrentFolder.pathOf("ALL0001/Ref3.LSF")).starts_with("Format,5.0K;"));

    // A drive that an earlier part of the save found full takes no reference.
    ASSERT_TRUE(platform::RemoveFile(FmCurrentFolder.pathOf("ALL0001/Ref3.LSF")));
    ASSERT_TRUE(platform::RemoveTree(FmCurrentFolder.pathOf("ALL0001/Ref1.LSF")));
    FileErrorFlags.clear();
    FileErrorFlags.raise(FileError::UsbFull);
    EXPECT_FALSE(Save_AllShownLsf(set));
    EXPECT_FALSE(platform::IsFile(FmCurrentFolder.pathOf("ALL0001/Ref1.LSF")));
    EXPECT_FALSE(platform::IsFile(FmCurrentFolder.pathOf("ALL0001/Ref3.LSF")));

    Channels[0].display = 1;
    SaveRecallSettings = {};
    RefRecords[0] = {};
}

TEST_F(OneSourceFiles, TheFilesOfAFolderAreNamedByTheirSourceAndAReferenceIsWrittenIntoIt) {
    FmCurrentFileName = "ALL0001";
    struct Case {
        int number;
        bool quick;
        const char* name;
    };
    const Case cases[] = {
        {0, false, "/ALL0001/CH1.LSF"},     {4, false, "/ALL0001/Math.LSF"},  {7, false, "/ALL0001/Ref3.LSF"},
        {0, true, "/ALL0001/A0000CH1.LSF"}, {4, true, "/ALL0001/A0000M.LSF"}, {5, true, "/ALL0001/A0000Ref1.LSF"},
    };
    for (const Case& c : cases) {
        QuickSaveActive = c.quick;
        EXPECT_EQ(Save_FolderFileName(c.number, ".LSF"), c.name);
    }
    QuickSaveActive = false;

    ASSERT_TRUE(platform::MakeFolders(FmCurrentFolder.pathOf("ALL0001")));
    EXPECT_EQ(Save_WriteLsfFile(LsfMode::AllChannels, FirstFolderReference + Reference), 0);
    EXPECT_NE(Written(FmCurrentFolder.pathOf("ALL0001/Ref3.LSF")).find(";Label,probe A;"), std::string::npos);
    EXPECT_EQ(Save_WriteHexFile(HexMode::AllChannels, FirstFolderReference + Reference), 0);
    EXPECT_TRUE(Written(FmCurrentFolder.pathOf("ALL0001/Ref3.HEX")).starts_with("Format,5.0K;Source,CH2;"));
}

}  // namespace
