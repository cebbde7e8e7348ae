#include "scope/hw/backup.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <atomic>
#include <numeric>
#include <random>
#include <thread>

#include "base/byte_order.h"
#include "platform/board/nodes.h"
#include "scope/core/system_settings.h"
#include "scope/horizontal/run_state.h"
#include "scope/remote/command_queue.h"
#include "scope/storage/setup_image.h"
#include "sim/board.h"
#include "unit/temporary_root.h"

namespace {

struct FramChip : platform::Device {
    std::array<std::uint8_t, platform::FramSize> bytes{};
    std::size_t lastWritten = 0;

    long read(std::span<std::uint8_t> into, std::uint32_t position) override {
        return std::copy_n(&bytes[position], into.size(), into.begin()) - into.begin();
    }
    long write(std::span<const std::uint8_t> from, std::uint32_t position) override {
        std::ranges::copy(from, &bytes[position]);
        lastWritten = from.size();
        return std::ssize(from);
    }
};

constexpr std::size_t BackupArea = 8000;  // of the chip's bytes
constexpr int SavedScale = 3;
constexpr int LaterScale = 5;
constexpr int DefaultScale = 7;

// Starts with a backup of a stopped instrument in the FRAM, and other settings in force.
class Backup : public testing::Test {
protected:
    Backup() {
        platform::MakeFolders("/home/dso");
        board.attach(platform::FramDevice, fram);
        platform::InstallBoard(board);
        Setup_UnpackDefaults();
        Channels[1].scaleIndex = SavedScale;
        RunState = RunMode::Stopped;
        BackupStatus();
        Channels[1].scaleIndex = LaterScale;
        RunState = RunMode::Running;
    }
    ~Backup() override { Setup_UnpackDefaults(); }

    int restoredScale() {
        Hw_RestoreBackupStatus();
        return Channels[1].scaleIndex;
    }

    TemporaryRoot root;
    FramChip fram;
    sim::Board board{4};
};

// The whole area is written, the stream and what lies behind it.
TEST_F(Backup, IsTheCompressedImageBehindLengthAndTag) {
    EXPECT_EQ(fram.lastWritten, BackupArea);
    EXPECT_EQ(fram.bytes[2], 0x01);
    EXPECT_EQ(fram.bytes[3], 0x4B);
    SetupImage image{};
    uLongf size = image.size();
    ASSERT_EQ(uncompress(image.data(), &size, &fram.bytes[4], LoadLittleEndian<std::uint16_t>(fram.bytes)), Z_OK);
    EXPECT_EQ(size, 13'268u);
    const auto used = Setup_UsedBytes(image);
    EXPECT_EQ(LoadBigEndian<std::uint32_t>(image), std::accumulate(used.begin() + 8, used.end() - 8, 0u));

    EXPECT_EQ(restoredScale(), SavedScale);
    EXPECT_TRUE(Hor_IsStopped());
}

// A calibration brings the user's settings back from the backup, but the language and the remote interfaces stay as
// the instrument has them now; at power-on they come from the backup too.
TEST_F(Backup, AfterACalibrationTheLanguageAndThePortStayAsTheyAre) {
    for (const auto& [origin, kept] : {std::pair{SetupOrigin::Calibration, true}, {SetupOrigin::PowerOn, false}}) {
        SystemSettings.language = Language::Polish;
        SystemSettings.socketPort = 5025;
        Channels[1].scaleIndex = LaterScale;
        ASSERT_TRUE(Hw_RestoreBackupStatus(origin));
        EXPECT_EQ(Channels[1].scaleIndex, SavedScale);
        EXPECT_EQ(SystemSettings.language, kept ? Language::Polish : SystemSettingsRecord{}.language);
        EXPECT_EQ(SystemSettings.socketPort, kept ? 5025 : SystemSettingsRecord{}.socketPort);
    }
}

TEST_F(Backup, AWrongTagOrStreamRestoresNothing) {
    for (const std::size_t offset : {3, 100}) {
        fram.bytes[offset] ^= 0xF0;
        EXPECT_EQ(restoredScale(), LaterScale) << "damaged at " << offset;
        fram.bytes[offset] ^= 0xF0;
    }
}

// A script's command, a query too, leaves the settings in force in the backup once the UI thread has served it; the
// queue is served here by a thread of the test's own.
TEST_F(Backup, IsWrittenAsSoonAsAScriptsCommandIsDone) {
    std::atomic<bool> serving = true;
    std::thread ui([&] {
        while (serving) {
            Scpi_ServeQueue();
            std::this_thread::yield();
        }
    });
    constexpr int Version = 173;
    Scpi_ExecInternal(Version, true, NoSuffix);
    serving = false;
    ui.join();
    EXPECT_EQ(restoredScale(), LaterScale);
    EXPECT_FALSE(Hor_IsStopped());
}

TEST_F(Backup, ALengthPastTheAreaStillFindsTheStreamsEnd) {
    fram.bytes[1] = 0xFF;
    EXPECT_EQ(restoredScale(), SavedScale);
}

TEST_F(Backup, AWrongSumGivesTheDefaults) {
    SetupImage image{};
    uLongf size = image.size();
    ASSERT_EQ(uncompress(image.data(), &size, &fram.bytes[4], LoadLittleEndian<std::uint16_t>(fram.bytes)), Z_OK);
    image[0] ^= 1;
    uLongf length = platform::FramSize - 4;
    ASSERT_EQ(compress(&fram.bytes[4], &length, image.data(), size), Z_OK);
    StoreLittleEndian(fram.bytes, static_cast<std::uint16_t>(length));

    EXPECT_EQ(restoredScale(), DefaultScale);
    EXPECT_TRUE(Hor_IsRunning());
}

// Random bytes in the first `count` bytes of the blocks, the rest as they are.
void Scramble(std::size_t count) {
    std::mt19937 random(3);
    for (const SetupBlock& block : Setup_Blocks())
        for (std::uint8_t& byte : block.live) byte = count > 0 ? (--count, random() % 256) : 0;
}

TEST_F(Backup, OneThatDoesNotFitLeavesThePreviousOne) {
    Scramble(SIZE_MAX);
    BackupStatus();
    EXPECT_EQ(restoredScale(), SavedScale);
}

// The stream must fit behind the length and the tag: one of 7997 to 8000 bytes is not cut short into the area.
TEST_F(Backup, AStreamThatFillsTheAreaToTheBrimIsNotStoredCutShort) {
    bool tried = false;
    for (std::size_t count = 7900; count < 8100 && !tried; ++count) {
        Scramble(count);
        const SetupImage image = Setup_PackImage();
        const std::size_t length = SetupUsedLength;
        std::vector<std::uint8_t> stream(compressBound(length));
        uLongf size = stream.size();
        ASSERT_EQ(compress(stream.data(), &size, image.data(), length), Z_OK);
        if (size + 4 <= BackupArea || size > BackupArea) continue;
        tried = true;
        BackupStatus();
        EXPECT_EQ(restoredScale(), SavedScale) << size << " bytes of stream";
    }
    EXPECT_TRUE(tried);
}

// No key, and the other key that start-up passes on (2), leave the backup as it is.
TEST_F(Backup, OnlyTheHeldKeysFlagSpoilsIt) {
    for (const int flag : {0, 2}) {
        ASSERT_EQ(ReLoadDefaultSetup(flag), 0);
        EXPECT_EQ(restoredScale(), SavedScale) << flag;
        EXPECT_FALSE(platform::IsFile("/home/dso/bad_default")) << flag;
    }
}

TEST_F(Backup, AKeyHeldAtPowerOnGivesTheDefaultsAndKeepsACopy) {
    ASSERT_EQ(ReLoadDefaultSetup(SpoilBackup), 0);
    EXPECT_EQ(restoredScale(), DefaultScale);
    EXPECT_TRUE(Hor_IsRunning());

    const auto copy = platform::ReadFile("/home/dso/bad_default");
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->at(SetupHeaderSize + sizeof(ChannelSettings) + offsetof(ChannelSettings, scaleIndex)), SavedScale);
}

TEST_F(Backup, ACopyThatCannotBeKeptLeavesTheBackupAlone) {
    platform::MakeFolders("/home/dso/bad_default");  // a folder where the copy would go
    EXPECT_EQ(ReLoadDefaultSetup(SpoilBackup), BackupCopyFailed);
    EXPECT_EQ(restoredScale(), SavedScale);
}

TEST_F(Backup, TheServicePatternsGoToTheChipAndToTheirFiles) {
    fram.bytes[1024] = 0x5A;
    ASSERT_TRUE(Hw_FramTestWrite());
    const auto words = Hw_FramTestRead();
    EXPECT_EQ(words[1], 1u);
    EXPECT_EQ(words[255], 255u);
    EXPECT_EQ(words[256], 0u);
    EXPECT_EQ(words[1023], 255u);
    EXPECT_EQ(fram.bytes[1024], 0x5A) << "only 1024 bytes are written";

    platform::MakeFolders("/mnt");
    ASSERT_TRUE(Hw_FramTestWriteFile());
    const auto written = platform::ReadFile("/mnt/Write2.txt");
    ASSERT_TRUE(written);
    ASSERT_EQ(written->size(), platform::FramSize);
    EXPECT_EQ(written->at(17), 1);
    EXPECT_EQ(fram.bytes[8191], 15);
    EXPECT_EQ(restoredScale(), LaterScale) << "the pattern replaced the backup";

    fram.bytes[5] = 0xAA;
    ASSERT_TRUE(Hw_FramTestReadFile());
    const auto read = platform::ReadFile("/mnt/Read2.txt");
    ASSERT_TRUE(read);
    EXPECT_TRUE(std::equal(read->begin(), read->end(), fram.bytes.begin(), fram.bytes.end()));
}

}  // namespace
