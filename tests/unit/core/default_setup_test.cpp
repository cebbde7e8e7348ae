// The default setup gives every settings block its factory image, apart from the few fields that it keeps or adjusts.
#include "scope/core/default_setup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>

#include "base/byte_order.h"
#include "scope/apps/sweep/sweep_points.h"
#include "scope/core/view_code.h"
#include "scope/horizontal/acquire_settings.h"
#include "scope/storage/save_settings.h"
#include "scope/storage/setup/dlog_settings.h"
#include "scope/storage/setup/sweep_settings.h"
#include "scope/storage/setup_image.h"
#include "scope/storage/system_info.h"
#include "scope/ui/menu_state.h"
#include "unit/temporary_root.h"

namespace {

struct FactoryBlock {
    std::size_t size;
    std::vector<std::pair<std::size_t, std::uint32_t>> words;
};

const std::vector<FactoryBlock> FactoryBlocks{
#include "unit/storage/factory_blocks.inc"
};

using Bytes = std::map<std::size_t, int>;  // byte values by offset in a block

constexpr std::size_t SaveRecallBlock = 41, SystemBlock = 43, MainMeasurementBlock = 53, GeneratorBlock = 101;
constexpr int Scribble = 0x5A;

std::vector<std::uint8_t> FactoryBytes(std::size_t number) {
    std::vector<std::uint8_t> bytes(FactoryBlocks[number].size);
    for (const auto& [offset, value] : FactoryBlocks[number].words)
        StoreLittleEndian(std::span(bytes).subspan(offset), value);
    return bytes;
}

Bytes Differences(std::size_t number) {
    const std::span<const std::uint8_t> live = Setup_Blocks()[number].live;
    const std::vector<std::uint8_t> factory = FactoryBytes(number);
    Bytes differences;
    for (std::size_t at = 0; at < live.size(); ++at) {
        if (live[at] != factory[at]) differences[at] = live[at];
    }
    return differences;
}

Bytes Scribbled(std::size_t from, std::size_t count) {
    Bytes bytes;
    for (std::size_t at = from; at < from + count; ++at) bytes[at] = Scribble;
    return bytes;
}

void Put16(Bytes& bytes, std::size_t at, int value) {
    bytes[at] = value & 0xFF;
    bytes[at + 1] = value >> 8;
}

// A cursor block: the horizontal pair at 0 and 2, again swapped at 20 and 22; the vertical pair at 4 and 8, and the
// two copies of it at 24 and 28 and at 32 and 36. Only the low bytes differ from the image.
Bytes Cursors(int left, int right, int top, int bottom, int copyTop, int copyBottom) {
    Bytes bytes;
    Put16(bytes, 0, left), Put16(bytes, 2, right), Put16(bytes, 20, right), Put16(bytes, 22, left);
    Put16(bytes, 4, top), Put16(bytes, 8, bottom);
    Put16(bytes, 24, copyTop), Put16(bytes, 28, copyBottom), Put16(bytes, 32, copyTop), Put16(bytes, 36, copyBottom);
    return bytes;
}

// What the default setup leaves different from the factory images, after every block was scribbled over.
std::map<std::size_t, Bytes> KeptAndAdjusted() {
    std::map<std::size_t, Bytes> expected{
        // Each split window triggers on its own channel, and the count runs on into the record behind them.
        {12, {{4, 1}}},
        {13, {{4, 2}}},
        {14, {{4, 3}}},
        {15, {{4, 4}}},
        {32, Cursors(100, 300, 250, 750, 250, 750)},
        {33, Cursors(60, 180, 250, 750, 250, 750)},
        {37, Cursors(19, 58, 375, 625, 375, 625)},
        {38, Cursors(79, 238, 80, 240, 80, 240)},
        {39, Cursors(19, 58, 375, 625, 250, 750)},
        {40, Cursors(79, 238, 250, 750, 250, 750)},
        // The language and the interface fields survive; the date shows in the status bar.
        {SystemBlock,
         {{0, Scribble},
          {1, Scribble},
          {2, Scribble},
          {5, Scribble},
          {11, Scribble},
          {13, Scribble},
          {134, Scribble},
          {143, 1}}},
        // The I2C address of the trigger and of the search compares its seven bits only.
        {52, {{28, 0x7F}, {29, 0}, {30, 0}, {31, 0}}},
        {70, {{28, 0x7F}, {29, 0}, {30, 0}, {31, 0}}},
        // Room for eight selected measurements.
        {MainMeasurementBlock, {{322, 8}}},
        // The generator is kept while it says so.
        {GeneratorBlock, Scribbled(0, FactoryBlocks[GeneratorBlock].size)},
    };
    for (const std::size_t split : {34, 35, 36}) {
        expected[split] = Cursors(60, 180, 250, 750, 250, 750);
        expected[split][12] = static_cast<int>(split) - 33;
    }
    // A client that resets the instrument keeps its GPIB address and its serial line; the beeper starts over.
    for (const std::size_t block : {28, 29}) expected[block] = Scribbled(0, FactoryBlocks[block].size);
    // The list of saved slots is what the files say.
    expected[SaveRecallBlock] =
        Scribbled(offsetof(SaveRecallRecord, setupSlotSaved), SetupSlotCount + WaveformSlotCount);
    return expected;
}

class DefaultSetup : public testing::Test {
protected:
    DefaultSetup() {
        Setup_UnpackDefaults();
        for (const SetupBlock& block : Setup_Blocks()) std::ranges::fill(block.live, Scribble);
    }
    ~DefaultSetup() override { Setup_UnpackDefaults(); }

    static void expectDifferences(std::map<std::size_t, Bytes> expected) {
        for (std::size_t number = 0; number < Setup_Blocks().size(); ++number) {
            Bytes wanted = expected[number];
            const std::vector<std::uint8_t> factory = FactoryBytes(number);
            std::erase_if(wanted, [&](const auto& entry) { return factory[entry.first] == entry.second; });
            EXPECT_EQ(Differences(number), wanted) << "block " << number;
        }
    }
};

TEST_F(DefaultSetup, EveryBlockTakesItsImageButTheKeptAndAdjustedFields) {
    // An unknown command set and ports of 0 are not kept.
    const std::span<std::uint8_t> system = Setup_Blocks()[SystemBlock].live;
    system[12] = 7;
    std::fill(&system[136], &system[140], 0);

    Sys_WriteFactoryDefaults();
    expectDifferences(KeptAndAdjusted());
}

TEST_F(DefaultSetup, TheGeneratorTakesItsImageUnlessItAsksToBeKept) {
    Setup_Blocks()[GeneratorBlock].live[2] = 0;
    Sys_WriteFactoryDefaults();
    std::map<std::size_t, Bytes> expected = KeptAndAdjusted();
    expected.erase(GeneratorBlock);
    // Ports other than 0 are kept; the scribble is no command set.
    for (const std::size_t at : {136, 137, 138, 139}) expected[SystemBlock][at] = Scribble;
    expectDifferences(expected);
}

// The frequency response's amplitude profile lies outside the settings blocks; the default setup gives it 0.2 V in
// every bin again, with no bin selected and no bin interpolated.
TEST_F(DefaultSetup, TheAmplitudeProfileOfTheFrequencyResponseStartsOver) {
    FraAmplitudeProfile.amplitude.fill(1.7f);
    FraAmplitudeProfile.allBins = 1.7f;
    FraAmplitudeProfile.selectedBin = 3;
    FraAmplitudeProfile.interpolationMask = 0x5;
    Sys_WriteFactoryDefaults();
    for (const float amplitude : FraAmplitudeProfile.amplitude) EXPECT_EQ(amplitude, 0.2f);
    EXPECT_EQ(FraAmplitudeProfile.allBins, 0.2f);
    EXPECT_EQ(FraAmplitudeProfile.selectedBin, 0);
    EXPECT_EQ(FraAmplitudeProfile.interpolationMask, 0);
}

// The memory depth of the default setup is the one the start-up found for this instrument's modules.
TEST(DefaultRecordLength, TheLongRecordModuleGivesTenMillionPoints) {
    const TemporaryRoot root;
    std::filesystem::create_directories(root.path("/home/dso"));
    const std::pair<const char*, RecordLength> cases[] = {
        {"", RecordLength::Points10k},
        {"43 Measure\n", RecordLength::Points10k},
        {"43 Measure\n54 LongRecord\n", RecordLength::Points10M},
    };
    for (const auto& [modules, expected] : cases) {
        std::ofstream(root.path("/home/dso/FunModuleInfo.txt")) << modules;
        SysUtil_ReadModuleList();
        SysUtil_ReadInstalledModules();
        Acquire.recordLength = RecordLength::Points1k;
        Sys_WriteFactoryDefaults();
        EXPECT_EQ(Acquire.recordLength, expected) << modules;
    }
    std::filesystem::remove(root.path("/home/dso/FunModuleInfo.txt"));
    SysUtil_ReadModuleList();
    SysUtil_ReadInstalledModules();
    Setup_UnpackDefaults();
}

// The module list keeps each numbered line with its name; the installed set takes the numbers it knows, and the base
// module always.
TEST(ModuleList, IsReadLineByLineAndMarksTheModulesItKnows) {
    const TemporaryRoot root;
    std::filesystem::create_directories(root.path("/home/dso"));
    std::ofstream(root.path("/home/dso/FunModuleInfo.txt"))
        << "34  Advanced Math \nnot a module\n\n7 Keyboard\n99 Future\n";
    SysUtil_ReadModuleList();
    EXPECT_EQ(FunctionModuleList,
              (std::vector<ModuleListEntry>{{34, "Advanced Math"}, {7, "Keyboard"}, {99, "Future"}}));
    SysUtil_ReadInstalledModules();
    EXPECT_TRUE(InstalledModules[FunctionModule::AdvancedMath]);
    EXPECT_TRUE(InstalledModules[FunctionModule::UsbKeyboard]);
    EXPECT_TRUE(InstalledModules[FunctionModule::Base]);
    EXPECT_EQ(std::ranges::count(InstalledModules.installed, true), 3);

    std::filesystem::remove(root.path("/home/dso/FunModuleInfo.txt"));
    SysUtil_ReadModuleList();
    EXPECT_TRUE(FunctionModuleList.empty());
    SysUtil_ReadInstalledModules();
    EXPECT_EQ(std::ranges::count(InstalledModules.installed, true), 1);
}

// After a power cycle the APP key goes back to the menu of the view that the settings brought back.
TEST(SettingsRestore, TheApplicationKeyOpensTheMenuOfTheRestoredView) {
    const std::pair<View, BottomMenu> cases[] = {
        {View::Scope, BottomMenu::Applications},
        {View::TrendStrip, BottomMenu::DataLogMain},
        {View::HistogramFull, BottomMenu::DataLogAnalyze},
        {View::NyquistStrip, BottomMenu::FraMain},
        {View::BodeFull, BottomMenu::FraAnalyze},
        {View::ImpedanceStrip, BottomMenu::ImpedanceMain},
        {View::ImpedanceFull, BottomMenu::ImpedanceAnalyze},
    };
    for (const auto& [view, menu] : cases) {
        Setup_UnpackDefaults();
        MenuState = {};
        ViewCode = view;
        Sys_AfterSettingsRestore();
        EXPECT_EQ(MenuState.applicationKeyMenu, menu) << static_cast<char>(view);
    }
    Setup_UnpackDefaults();
    MenuState = {};
}

// A power cycle ends every run and starts the record set from the edited one.
TEST(SettingsRestore, NoRunOrCursorSurvivesAPowerCycle) {
    Setup_UnpackDefaults();
    DlogSettings.running = DlogSettings.fullScreen = DlogSettings.cursors.on = 1;
    FraSettings.running = FraSettings.cursors.on = FraSettings.analysisPage = 1;
    ImpSettings.running = ImpSettings.cursors.on = ImpSettings.analysisPage = 1;
    for (const auto& [rolePos, kept] : {std::pair{1, 0}, {2, 2}}) {
        DlogSettings.liveSet.xyRolePos = static_cast<std::uint8_t>(rolePos);
        DlogSettings.liveSet.itemCount = 4;
        Sys_AfterSettingsRestore();
        EXPECT_EQ(DlogSettings.liveSet.xyRolePos, kept);
        EXPECT_EQ(DlogSettings.recordSet.itemCount, 4);
    }
    for (const int flag : {DlogSettings.running, DlogSettings.fullScreen, DlogSettings.cursors.on, FraSettings.running,
                           FraSettings.cursors.on, FraSettings.analysisPage, ImpSettings.running,
                           ImpSettings.cursors.on, ImpSettings.analysisPage})
        EXPECT_EQ(flag, 0);
    Setup_UnpackDefaults();
}

}  // namespace
