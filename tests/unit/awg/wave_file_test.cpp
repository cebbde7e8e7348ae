// The generator's .UAW files: what they hold, and which files are no wave at all.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>

#include "scope/awg/awg_arb.h"
#include "scope/awg/awg_driver.h"
#include "scope/awg/awg_wave_files.h"

namespace {

std::vector<std::uint8_t> RampFile(std::uint32_t points) {
    AwgSettingsBlock = AwgDefaultSettings;
    Awg_Output(0).frequency = 1234.5;
    Awg_Output(0).amplitude = 1.5f;
    Awg_Output(0).editor.newShape = static_cast<std::uint8_t>(AwgModShape::Ramp);
    Awg_Output(0).editor.newPointCount = points;
    Awg_GenerateShape(0);
    return Awg_WaveFileBytes(0);
}

TEST(AwgWaveFile, HoldsTheHeaderAndThePointsAsSamples) {
    const auto bytes = RampFile(3);
    ASSERT_EQ(bytes.size(), AwgWaveHeaderBytes + 6);
    const auto sample = [&](int i) {
        std::int16_t value;
        std::memcpy(&value, &bytes[AwgWaveHeaderBytes + 2 * i], 2);
        return value;
    };
    EXPECT_EQ(sample(0), -32764);
    EXPECT_EQ(sample(1), 8191 * 4 - 32764);
    EXPECT_EQ(sample(2), 32764);
    const auto file = Awg_ParseWaveFile(bytes);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->frequency, 1234.5);
    EXPECT_EQ(file->amplitude, 1.5f);
    // The format stores the top code as 32764, which reads back one code lower.
    EXPECT_EQ(file->codes, (std::vector<std::uint16_t>{0, 8191, 16382}));
}

TEST(AwgWaveFile, AFileThatIsNoWholeWaveIsRefused) {
    auto bytes = RampFile(100);
    EXPECT_FALSE(Awg_ParseWaveFile(std::span(bytes).first(AwgWaveHeaderBytes - 1)));
    EXPECT_FALSE(Awg_ParseWaveFile(std::span(bytes).first(bytes.size() - 2)));  // fewer points than it says
    auto notANumber = bytes;
    const double nan = std::nan("");
    std::memcpy(&notANumber[40], &nan, sizeof nan);
    EXPECT_FALSE(Awg_ParseWaveFile(notANumber));
    // A count beyond the largest is the largest, and a file of that many points is needed.
    const std::int32_t huge = 1'000'000;
    std::memcpy(&bytes[76], &huge, sizeof huge);
    EXPECT_FALSE(Awg_ParseWaveFile(bytes));
}

}  // namespace

namespace {

TEST(AwgArbCsv, TheStatedExampleLoadsItsFourPoints) {
    const auto csv =
        Awg_ParseArbCsv("Start:,0,\r\nLength:,4,\r\nSample Rate:,4000,\r\n0,\r\n32767,\r\n0,\r\n-32764,\r\n");
    ASSERT_TRUE(csv);
    EXPECT_EQ(csv->codes, (std::vector<std::uint16_t>{8191, 16382, 8191, 0}));
    EXPECT_EQ(csv->sampleRate / csv->codes.size(), 1000);
}

TEST(AwgArbCsv, ALengthOutsideTheTableOrMissingLinesAreRefused) {
    for (const char* text : {
             "Start:,0,\r\nLength:,16385,\r\nSample Rate:,4000,\r\n",
             "Start:,0,\r\nLength:,1,\r\nSample Rate:,4000,\r\n5,\r\n",
             "Start:,0,\r\nLength:,0,\r\nSample Rate:,4000,\r\n",
             "Start:,0,\r\nLength:,3,\r\nSample Rate:,4000,\r\n1,\r\n2,\r\n",  // a point short
             "Start:,0,\r\nLength:,2,\r\nSample Rate:,0,\r\n1,\r\n2,\r\n",     // no rate to divide
             "Length:,2,\r\nSample Rate:,10,\r\n1,\r\n2,\r\n",                 // no start
             "Start:,0,\r\nLength:,2.5,\r\nSample Rate:,10,\r\n1,\r\n2,\r\n3,\r\n",
             "Start:,,\r\nLength:,2,\r\nSample Rate:,10,\r\n1,\r\n2,\r\n",  // a start without a value
             // A header value of more than 30 characters counts as missing, as in a waveform file.
             "Start:,0,\r\nLength:,2,\r\nSample Rate:,10.00000000000000000000000000000,\r\n1,\r\n2,\r\n",
         }) {
        EXPECT_FALSE(Awg_ParseArbCsv(text)) << text;
    }
}

}  // namespace

#include "base/text.h"
#include "platform/board/display_registers.h"
#include "platform/files.h"
#include "scope/awg/awg_backend.h"
#include "scope/awg/awg_builtin_waves.h"
#include "scope/awg/awg_companion_link.h"
#include "scope/awg/awg_limits.h"
#include "scope/awg/awg_model.h"
#include "scope/awg/awg_panel_requests.h"
#include "scope/core/system_settings.h"
#include "scope/display/redraw.h"
#include "scope/seams/awg_hooks.h"
#include "scope/storage/files/drives.h"
#include "scope/storage/files/file_names.h"
#include "scope/storage/quick_save.h"
#include "scope/storage/save_dispatch.h"
#include "scope/storage/save_settings.h"
#include "scope/ui/gui.h"
#include "scope/ui/message_box.h"
#include "sim/board.h"
#include "unit/temporary_root.h"

namespace {

class WaveFolder : public testing::Test {
protected:
    WaveFolder() {
        AwgSettingsBlock = AwgDefaultSettings;
        Awg_ProtectBuiltinWaves();
        FmCurrentFolder = {};
        platform::MakeFolders(FmCurrentFolder.path());
        // What a load sends goes nowhere.
        Awg_AttachCompanionLink({.write = [](std::string_view) {}});
        AwgBackend = AwgBackendKind::Companion;
    }
    ~WaveFolder() override {
        Awg_DetachCompanionLink();
        AwgBackend = AwgBackendKind::BuiltIn;
        FmCurrentFolder = {};
    }
    // The folder of the built-in waves, reached from the disk's top.
    static FileLocation BuiltInFolder() { return {Drive::Disk, "/../AWG/Built-in_Wave"}; }
    TemporaryRoot root;
};

TEST_F(WaveFolder, TheEditorSavesToAndLoadsFromTheFileManagersFolder) {
    RampFile(300);
    Awg_SelectChannel(0);
    Awg_Output(0).editor.saveToFile = 1;
    FmCurrentFileName = "MINE.UAW";
    ASSERT_TRUE(Awg_SaveArbWaveform());
    EXPECT_EQ(platform::Stat(FmCurrentFolder.pathOf("MINE.UAW"))->size, AwgWaveHeaderBytes + 600);

    Awg_Output(1).editor.pointCount = 2;
    ASSERT_TRUE(Awg_LoadArbFile(1, "MINE.UAW", false));
    EXPECT_EQ(Awg_Output(1).editor.pointCount, 300u);
    EXPECT_EQ(Awg_Output(1).frequency, 1234.5);

    // No name yet: nothing is loaded (the user is asked to save a waveform first), and the table stays.
    EXPECT_FALSE(Awg_LoadArbFile(1, "", false));
    EXPECT_EQ(Awg_Output(1).editor.pointCount, 300u);
    EXPECT_FALSE(Awg_LoadArbFile(1, "GONE.UAW", false));
}

// A CSV file's rate over its length is the waveform's frequency. The output itself is held to what the generator
// makes, so that a file cannot program a frequency beyond its range.
TEST_F(WaveFolder, ACsvFileSetsTheWaveformsFrequencyWithinTheGeneratorsRange) {
    const auto load = [](const std::string& rate) {
        const std::string text = "Start:,0,\r\nLength:,4,\r\nSample Rate:," + rate + ",\r\n0,\r\n1,\r\n2,\r\n3,\r\n";
        EXPECT_TRUE(platform::WriteFile(FmCurrentFolder.pathOf("RATE.CSV"),
                                        std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size())));
        return Awg_LoadArbFile(0, "RATE.CSV", true);
    };
    ASSERT_TRUE(load("4000"));
    EXPECT_EQ(Awg_Output(0).arbFrequency, 1000);
    EXPECT_EQ(Awg_Output(0).frequency, 1000);
    EXPECT_EQ(Awg_Output(0).userFrequency, 1000);

    const double top = Awg_FrequencyLimit(0, true);
    ASSERT_TRUE(load(Format("%.0f", top * 40)));
    EXPECT_EQ(Awg_Output(0).arbFrequency, top * 10);
    EXPECT_EQ(Awg_Output(0).frequency, top);
    EXPECT_EQ(Awg_Output(0).userFrequency, top);
}

TEST_F(WaveFolder, TheBuiltInWavesCannotBeOverwrittenOrSavedBeside) {
    const std::string sinc = "/home/dso/AWG/Built-in_Wave/SINC.BAW";
    platform::MakeFolders(AwgBuiltInWaveFolder);
    ASSERT_TRUE(platform::WriteFile(sinc, Awg_BuiltInWaveFile(AwgWaveform::Sinc)));
    EXPECT_TRUE(Fm_IsProtectedPath(sinc));
    EXPECT_TRUE(Fm_IsProtectedPath("/home/dso/Disk/../AWG/./Built-in_Wave/X.UAW"));
    EXPECT_FALSE(Fm_IsProtectedPath("/home/dso/AWG/Built-in_Waves/X.UAW"));
    EXPECT_FALSE(Fm_IsProtectedPath("/home/dso/AWG/Arb1.UAW"));
    EXPECT_FALSE(Awg_SaveArbWave(0, sinc));

    FmCurrentFolder = BuiltInFolder();
    EXPECT_TRUE(Awg_InBuiltinWaveFolder());
    for (const auto& attempt : std::vector<std::function<bool()>>{
             [] {
                 Awg_SelectChannel(0);
                 Awg_Output(0).editor.saveToFile = 1;
                 FmCurrentFileName = "SINC.BAW";
                 return Awg_SaveArbWaveform();
             },
             [] { return Awg_LoadArbFile(0, "SINC.BAW", false); },
             [] { return Save_Execute(SaveItem::ArbWaveform); },
             [] { return Save_Execute(SaveItem::Image); },
         }) {
        EXPECT_FALSE(attempt());
    }
    EXPECT_EQ(platform::ReadFile(sinc), Awg_BuiltInWaveFile(AwgWaveform::Sinc));
    EXPECT_FALSE(platform::Stat(FmCurrentFolder.pathOf("Arb1.UAW")));
}

// The folder with the screen up, for what shows a box.
class WaveFolderOnScreen : public WaveFolder {
protected:
    WaveFolderOnScreen() {
        board.attach(platform::display::ScreenMemoryBase, platform::display::ScreenMemoryBytes, screenMemory);
        platform::InstallBoard(board);
        GrOpen();
        Gui_CreateGraphicsContexts();
        Gui_CreateWindows();
    }
    // It outlives the test, since the kit stays open on it.
    static inline sim::Memory screenMemory{platform::display::ScreenMemoryBytes};
    sim::Board board{4};
};

// The hardcopy key's quick save refuses the built-in waves' folder as the save dispatcher does: nothing is written
// there, and the message asks for another folder.
TEST_F(WaveFolderOnScreen, TheQuickSaveWritesNothingBesideTheBuiltInWaves) {
    platform::MakeFolders(AwgBuiltInWaveFolder);
    FmCurrentFolder = BuiltInFolder();
    for (const HardcopyAssignment assignment : {HardcopyAssignment::Image, HardcopyAssignment::Setup}) {
        SaveRecallSettings.hardcopyAssignment = assignment;
        PanelPaintFlags.clear(Panel::MessageBox);
        Save_QuickSave(HardcopyMode::Save, 0);
        EXPECT_EQ(platform::ListFolder(AwgBuiltInWaveFolder).value_or(std::vector<platform::FileInfo>{1}).size(), 0u);
        EXPECT_TRUE(PanelPaintFlags.test(Panel::MessageBox));
    }
    SaveRecallSettings = {};
}

// An arbitrary-waveform CSV file too long to be one is refused with a message and leaves the table as it was; a file
// that is not there says nothing.
class ArbCsvOnScreen : public WaveFolderOnScreen {};

TEST_F(WaveFolderOnScreen, TheSaveAndLoadKeysGoThroughTheDispatchers) {
    RampFile(300);
    AwgEditorSettings& editor = Awg_Output(0).editor;
    editor.saveToFile = 1;
    const std::string name = Fm_SuggestedName(SaveName::Uaw) = "KEYS.UAW";
    ASSERT_TRUE(Save_Execute(SaveItem::ArbWaveform));
    ASSERT_EQ(platform::Stat(FmCurrentFolder.pathOf(name))->size, AwgWaveHeaderBytes + 600);

    editor.pointCount = 2;
    editor.loadFromFile = 1;
    Fm_RecallName(FileKind::Uaw) = name;
    AwgPanelRequest.clear();
    EXPECT_EQ(Recall_Execute(RecallItem::ArbWaveform), ArbRecalled);
    EXPECT_EQ(editor.pointCount, 300u);
    EXPECT_TRUE(AwgPanelRequest.test(AwgPanel::ParamsOutput1 | AwgPanel::ShapeOutput2));  // the panel shows the wave
    Fm_RecallName(FileKind::Uaw) = "GONE.UAW";
    EXPECT_EQ(Recall_ArbWaveform(), ArbRecallRefused);
    EXPECT_EQ(Recall_Execute(RecallItem::ArbWaveform), ArbRecallRefused);

    // A slot that was never saved asks for a save first and leaves the table as it was.
    editor.loadFromFile = 0;
    editor.loadSource = 2;
    PanelPaintFlags.clear(Panel::MessageBox);
    EXPECT_EQ(Recall_Execute(RecallItem::ArbWaveform), ArbRecallRefused);
    EXPECT_TRUE(PanelPaintFlags.test(Panel::MessageBox));
    EXPECT_EQ(editor.pointCount, 300u);

    // A slot goes by its saved flag: a file left in its place that no save of this setup wrote is not loaded.
    editor.saveToFile = 0;
    editor.saveSlot = 2;
    platform::MakeFolders("/home/dso/AWG");
    ASSERT_TRUE(Save_Execute(SaveItem::ArbWaveform));
    ASSERT_TRUE(platform::Stat(Awg_SlotPath(2)));
    editor.pointCount = 2;
    auto& saved = AwgSettingsBlock.coupling.arbSlotSaved;
    for (const auto& [flag, result, points] : {std::tuple{0, ArbRecallRefused, 2u}, {1, ArbRecalled, 300u}}) {
        SCOPED_TRACE(flag);
        saved[2] = static_cast<std::uint8_t>(flag);
        EXPECT_EQ(Recall_Execute(RecallItem::ArbWaveform), result);
        EXPECT_EQ(editor.pointCount, points);
    }
    saved = {};
}

TEST_F(ArbCsvOnScreen, AnOverlongFileIsRefusedWithAMessage) {
    RampFile(300);
    const std::string big(7'000'001, '0');
    ASSERT_TRUE(platform::WriteFile(FmCurrentFolder.pathOf("BIG.CSV"),
                                    std::span(reinterpret_cast<const std::uint8_t*>(big.data()), big.size())));
    for (const auto& [name, told] : {std::pair{"GONE.CSV", false}, {"BIG.CSV", true}}) {
        Msg_CloseBox();
        PanelPaintFlags.clear(Panel::MessageBox);
        EXPECT_FALSE(Awg_LoadArbFile(0, name, true)) << name;
        EXPECT_EQ(PanelPaintFlags.test(Panel::MessageBox), told) << name;  // a message asked for
        if (told) {
            Msg_DrawBox();
            EXPECT_TRUE(Msg_IsBoxShown()) << name;
        }
        EXPECT_EQ(Awg_Output(0).editor.pointCount, 300u) << name;
    }
    Msg_CloseBox();
}

}  // namespace
