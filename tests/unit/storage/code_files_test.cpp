// HEX and plain-text files of sample codes.
#include "scope/storage/code_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/board/board.h"
#include "platform/files.h"
#include "scope/acq/handshake.h"
#include "scope/horizontal/acquire_settings.h"
#include "scope/horizontal/run_state.h"
#include "scope/storage/files/drives.h"
#include "scope/storage/files/file_errors.h"
#include "scope/storage/files/file_names.h"
#include "scope/storage/reference/reference.h"
#include "scope/storage/save_file.h"
#include "scope/storage/save_settings.h"
#include "scope/trigger/trigger_settings.h"
#include "scope/vertical/channel_settings.h"
#include "sim/board.h"
#include "unit/temporary_root.h"

namespace {

std::unique_ptr<WaveformRecord> Record(int points) {
    auto record = std::make_unique<WaveformRecord>();
    record->kind = WaveformKind::Ch2;
    record->memoryLength = points;
    record->verticalPosition = -28;  // the zero line at code 100
    record->displayFull = true;
    for (int point = 0; point < points; ++point) record->samples[point] = static_cast<std::uint16_t>(95 + point % 10);
    return record;
}

std::string CsvOf(const WaveformRecord& record, CodeForm form) {
    std::string file;
    Save_FormatCodeCsv(record, form, [&file](std::string_view text, int) {
        file += text;
        return true;
    });
    return file;
}

}  // namespace

TEST(CodeFiles, HexHoldsTheShortHeaderAndEveryCode) {
    const auto record = Record(1250);
    const auto file = Save_EncodeHexFile(*record);
    const std::string head = "Format,5.0K;Source,CH2;Memory Length,1250;Zero Reference,100;Waveform Data;";
    ASSERT_EQ(std::string(file.begin(), file.begin() + static_cast<long>(head.size())), head);
    ASSERT_EQ(file.size(), head.size() + 2 * 1250);
    EXPECT_EQ(file[head.size() + 2 * 1249], 95 + 1249 % 10);
    EXPECT_EQ(file[head.size() + 2 * 1249 + 1], 0);
}

TEST(CodeFiles, PlainTextIsUnsignedOrFromTheZeroLine) {
    const auto record = Record(1250);
    const std::string plain = CsvOf(*record, CodeForm::Plain);
    EXPECT_TRUE(
        plain.starts_with("Format,5.0K,\r\nSource,CH2,\r\nMemory Length,1250,\r\nZero Reference,100,\r\n"
                          "Waveform Data,\r\n95,\r\n96,\r\n"));
    EXPECT_TRUE(plain.ends_with("\r\n104,\r\n"));  // the last point, 1249
    EXPECT_NE(CsvOf(*record, CodeForm::Signed).find("Waveform Data,\r\n-5,\r\n-4,\r\n"), std::string::npos);
}

namespace {

// The pieces of a one-source CSV file after its header: the lines of each, and where the bar stood after it.
std::vector<std::pair<int, int>> PiecesOf(const WaveformRecord& record) {
    std::vector<std::pair<int, int>> pieces;
    bool header = true;
    Save_FormatCodeCsv(record, CodeForm::Plain, [&](std::string_view text, int permille) {
        if (!std::exchange(header, false))
            pieces.emplace_back(static_cast<int>(std::ranges::count(text, '\n')), permille);
        return true;
    });
    return pieces;
}

}  // namespace

// Up to 1000 points a file goes out 100 lines at a time, beyond that 1000; the bar moves after every tenth of the
// record's whole pieces by the share of those before, and the points of a part piece at the end are written too. A
// filling roll record has its "Null," lines first, in pieces of their own; the share they reached is where the bar of
// the held points starts.
TEST(CodeFiles, TheCodeCsvGoesOutInPiecesWithTheBarOfTheirShare) {
    using Pieces = std::vector<std::pair<int, int>>;
    EXPECT_EQ(PiecesOf(*Record(800)),
              (Pieces{{100, 0}, {100, 125}, {100, 250}, {100, 375}, {100, 500}, {100, 625}, {100, 750}, {100, 875}}));
    EXPECT_EQ(PiecesOf(*Record(1250)), (Pieces{{1000, 0}, {250, 1000}}));
    const auto many = PiecesOf(*Record(25'000));  // 25 pieces: the bar moves after every second one
    ASSERT_EQ(many.size(), 25U);
    EXPECT_EQ(many[1].second, NoProgress);
    EXPECT_EQ(many[2].second, 80);
    auto roll = Record(1000);
    roll->horizontalMode = WaveformTimeMode::Roll;
    roll->displayFull = false;
    roll->displayLastDot = 350;
    EXPECT_EQ(PiecesOf(*roll), (Pieces{{100, 0},
                                       {100, 100},
                                       {100, 200},
                                       {100, 300},
                                       {100, 400},
                                       {100, 500},
                                       {50, 600},
                                       {100, 600},
                                       {100, 700},
                                       {100, 800},
                                       {50, 900}}));
}

// The long record of 10M points in pieces of 10,000: the bar moves every hundredth piece.
TEST(CodeFiles, TheBarOfALongRecordMovesEveryTenthOfItsPieces) {
    PieceProgress bar{.pieces = 1000};
    std::vector<int> shown;
    for (int piece = 0; piece < 250; ++piece) shown.push_back(Save_PieceProgress(bar, piece >= 150));
    EXPECT_EQ(shown[0], 0);
    EXPECT_EQ(shown[1], NoProgress);
    EXPECT_EQ(shown[100], 100);  // the last share of the points not acquired yet
    EXPECT_EQ(shown[150], 100);  // the held points start from it
    EXPECT_EQ(shown[151], NoProgress);
    EXPECT_EQ(shown[249], NoProgress);
    EXPECT_EQ(Save_PieceProgress(bar, true), 200);  // the hundredth piece of held points
}

namespace {

ShownWaveform Column(const WaveformRecord& record, std::string source) { return {.record = &record, .source = source}; }

std::vector<std::string> LinesOf(const std::vector<ShownWaveform>& columns, CodeForm form,
                                 const DigitalColumns& digital = {}) {
    std::string file;
    Save_WriteCodeCsvAll(
        columns, form,
        [&file](std::string_view text, int) {
            file += text;
            return true;
        },
        digital);
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < file.size();) {
        const std::size_t end = file.find("\r\n", at);
        lines.push_back(file.substr(at, end - at));
        at = end + 2;
    }
    return lines;
}

}  // namespace

// Each column has its key and value in the header lines, and its value and a blank cell in each row; a shorter column
// has two blank cells below its end.
TEST(CodeFiles, AllShownSourcesStandSideBySide) {
    const auto channel = Record(2500);
    auto reference = Record(1000);
    reference->kind = WaveformKind::Ch1;
    reference->verticalPosition = 10;
    auto math = Record(2500);
    math->kind = WaveformKind::AdvancedMath;
    math->mathOperation = 10;  // a square root: a code of 0 has no value
    math->samples[1] = 0;
    const std::vector columns{Column(*channel, "CH2"), Column(*reference, "REF1"), Column(*math, "x+1")};

    const auto plain = LinesOf(columns, CodeForm::Plain);
    ASSERT_EQ(plain.size(), 5u + 2500u);
    EXPECT_EQ(plain[0], "Format,5.0K,");
    EXPECT_EQ(plain[1], "Source,CH2,Source,REF1,Source,x+1,");
    EXPECT_EQ(plain[2], "Memory Length,2500,Memory Length,1000,Memory Length,2500,");
    EXPECT_EQ(plain[3], "Zero Reference,100,Zero Reference,138,Zero Reference,100,");
    EXPECT_EQ(plain[4], "Waveform Data,,Waveform Data,,Waveform Data,,");
    EXPECT_EQ(plain[5], "95, ,95, ,95, ,");
    EXPECT_EQ(plain[6], "96, ,96, ,nan, ,");
    EXPECT_EQ(plain[5 + 1000], "95, , , ,95, ,");
    EXPECT_EQ(plain.back(), "104, , , ,104, ,");  // point 2499

    // Signed codes are taken from each column's own zero line.
    const auto signed_ = LinesOf(columns, CodeForm::Signed);
    EXPECT_EQ(signed_[5], "-5, ,-43, ,-5, ,");

    // The bar stands at the rows before each thousand, and is full with the last.
    std::vector<int> bar;
    const auto progress = [&bar](std::string_view, int permille) {
        bar.push_back(permille);
        return true;
    };
    ASSERT_TRUE(Save_WriteCodeCsvAll(columns, CodeForm::Plain, progress, {}));
    EXPECT_EQ(bar, (std::vector{0, 0, 400, 1000}));  // the header, then rows from 0, 1000 and 2000 of 2500

    // A write that fails part way fails the save, rather than leave a short file taken for a complete one.
    int writes = 0;
    const auto failsSecond = [&writes](std::string_view, int) { return ++writes < 2; };
    EXPECT_FALSE(Save_WriteCodeCsvAll(columns, CodeForm::Plain, failsSecond, {}));
    EXPECT_EQ(writes, 2) << "nothing is written after the failure";
}

// The shown digital channels come last, as one group whose first channel carries the keys, a bit and a blank cell
// each; the longer record decides the rows.
TEST(CodeFiles, DigitalChannelsFollowAsOneGroup) {
    const auto channel = Record(1000);
    DigitalColumns digital{.channels = {5, 0}, .bits = {5, 0}, .words = std::vector<std::uint16_t>(1500, 0)};
    digital.words[0] = 0b100000;
    digital.words[1] = 0b000001;
    const auto lines = LinesOf({Column(*channel, "CH2")}, CodeForm::Plain, digital);
    ASSERT_EQ(lines.size(), 5u + 1500u);
    EXPECT_EQ(lines[1], "Source,CH2,Source,D5,D0,");
    EXPECT_EQ(lines[2], "Memory Length,1000,Memory Length,1500,");
    EXPECT_EQ(lines[3], "Zero Reference,100,Zero Reference, ,");
    EXPECT_EQ(lines[4], "Waveform Data,,Waveform Data,,");
    EXPECT_EQ(lines[5], "95, ,1, ,0, ,");
    EXPECT_EQ(lines[6], "96, ,0, ,1, ,");
    EXPECT_EQ(lines.back(), " , ,0, ,0, ,");
}

// A roll record that has not filled the screen yet has nothing before its newest points.
TEST(CodeFiles, AFillingRollRecordStartsWithNull) {
    auto channel = Record(1000);
    channel->horizontalMode = WaveformTimeMode::Roll;
    channel->displayFull = false;
    channel->displayLastDot = 400;
    const auto lines = LinesOf({Column(*channel, "CH2")}, CodeForm::Plain);
    EXPECT_EQ(lines[5], "Null, ,");
    EXPECT_EQ(lines[5 + 599], "Null, ,");
    EXPECT_EQ(lines[5 + 600], "95, ,");
    const std::string single = CsvOf(*channel, CodeForm::Plain);
    EXPECT_NE(single.find("Waveform Data,\r\nNull,\r\n"), std::string::npos);
}

// The Save key's action tells a refused save from a done one: a channel that is off is not saved.
TEST(CodeFiles, TheActionReportsARefusedSave) {
    const SaveSource source = SaveRecallSettings.saveSource;
    const std::uint8_t shown = Channels[1].display;
    SaveRecallSettings.saveSource = SaveSource::Ch2;
    Channels[1].display = 0;
    EXPECT_EQ(Save_CodeFileAction(), 1);
    Channels[1].display = shown;
    SaveRecallSettings.saveSource = source;
}

// A text file of a long record is turned away before the acquisition is held for it: by the internal disk at any
// room, and by a stick with less room than the reserve. A running capture in normal sweep, which a save would leave
// stopped, goes on running after a save that wrote nothing.
TEST(CodeFiles, ALongRecordThatTheDriveRefusesLeavesTheCaptureRunning) {
    TemporaryRoot root;
    sim::Board board{4};
    platform::InstallBoard(board);
    Acq_BecomeServer();  // no acquisition thread serves the passes that a stop asks for
    const SaveRecallRecord saved = SaveRecallSettings;
    const std::uint8_t shown = Channels[0].display;
    const RecordLength length = Acquire.recordLength;
    const Sweep sweep = Trigger.sweep;
    const RunMode run = RunState;
    const FileLocation folder = FmCurrentFolder;
    SaveRecallSettings.saveSource = SaveSource::Ch1;
    SaveRecallSettings.otherSaveFormat = OtherSaveFormat::PlainText;
    Channels[0].display = 1;
    Acquire.recordLength = RecordLength::Points10M;
    Trigger.sweep = Sweep::Normal;
    ASSERT_TRUE(platform::MakeFolders("/mnt/usb"));
    for (const Drive drive : {Drive::Disk, Drive::Usb}) {
        SCOPED_TRACE(drive == Drive::Disk ? "internal disk" : "full stick");
        platform::SetVolume("/mnt/usb", {.freeBytes = SaveReserveBytes - 1});
        FmCurrentFolder = {.drive = drive};
        RunState = RunMode::Running;
        EXPECT_EQ(Save_CodeFileAction(), 1);
        EXPECT_EQ(RunState, RunMode::Running);
    }
    platform::SetVolume("/mnt/usb", {});
    RunState = run;
    FmCurrentFolder = folder;
    Trigger.sweep = sweep;
    Acquire.recordLength = length;
    Channels[0].display = shown;
    SaveRecallSettings = saved;
}

// All shown waveforms as HEX files go into a new folder, or, when the drive is too full for them, nowhere: the
// folder is taken away again and the save fails with the drive's message.
TEST(CodeFiles, AllShownWaveformsGoIntoANewFolderOrNone) {
    TemporaryRoot root;
    sim::Board board{4};
    platform::InstallBoard(board);
    const SaveRecallRecord saved = SaveRecallSettings;
    const auto channels = Channels;
    const FileLocation folder = FmCurrentFolder;
    for (auto& channel : Channels) channel.display = 0;
    static_cast<WaveformHeader&>(RefRecords[1]) = *Record(300);
    std::ranges::copy_n(Record(300)->samples.begin(), 300, RefRecords[1].samples.begin());
    SaveRecallSettings.refSaved[1] = 1;
    SaveRecallSettings.refShown[1] = 1;
    SaveRecallSettings.saveSource = SaveSource::AllDisplayed;
    SaveRecallSettings.otherSaveFormat = OtherSaveFormat::Hex;
    ASSERT_TRUE(platform::MakeFolders("/mnt/usb"));
    FmCurrentFolder = {.drive = Drive::Usb};
    Fm_UpdateDefaultFolderNames();

    platform::SetVolume("/mnt/usb", {.freeBytes = SaveReserveBytes - 1});
    const std::string name = Fm_SuggestedName(SaveName::AllFolder);
    ASSERT_FALSE(name.empty());
    EXPECT_EQ(Save_CodeFileAction(), 1);
    EXPECT_FALSE(platform::Stat(FmCurrentFolder.pathOf(name)));
    EXPECT_FALSE(FileErrorFlags.any()) << "shown and cleared";

    platform::SetVolume("/mnt/usb", {});
    EXPECT_EQ(Save_CodeFileAction(), 0);
    const auto hex = platform::ReadFile(FmCurrentFolder.pathOf(name + "/Ref2.HEX"), 4096);
    ASSERT_TRUE(hex);
    EXPECT_TRUE(std::string(hex->begin(), hex->end()).starts_with("Format,5.0K;"));
    EXPECT_EQ(platform::ListFolder(FmCurrentFolder.pathOf(name))->size(), 1u);

    // The one text file of them all wants the same reserve before it is begun, however small it would be.
    SaveRecallSettings.otherSaveFormat = OtherSaveFormat::PlainText;
    const std::string csv = Fm_SuggestedName(SaveName::AllCsv);
    platform::SetVolume("/mnt/usb", {.freeBytes = SaveReserveBytes - 1});
    EXPECT_EQ(Save_CodeFileAction(), 1);
    EXPECT_FALSE(platform::Stat(FmCurrentFolder.pathOf(csv)));
    EXPECT_EQ(Fm_SuggestedName(SaveName::AllCsv), csv);
    platform::SetVolume("/mnt/usb", {});
    EXPECT_EQ(Save_CodeFileAction(), 0);
    EXPECT_TRUE(platform::Stat(FmCurrentFolder.pathOf(csv)));

    FmCurrentFolder = folder;
    Channels = channels;
    SaveRecallSettings = saved;
}
