// Where saves land, and the folder maker.
#include "scope/storage/save_file.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <string>

#include "scope/storage/files/drives.h"
#include "scope/storage/files/file_errors.h"
#include "scope/storage/save_settings.h"
#include "unit/temporary_root.h"

namespace {

class SaveFiles : public testing::Test {
protected:
    void SetUp() override {
        FmCurrentFolder = {};
        FileErrorFlags.clear();
        SaveRecallSettings = {};
        ASSERT_TRUE(platform::MakeFolders(FmCurrentFolder.path()));
    }
    void TearDown() override {
        FileErrorFlags.clear();
        SaveRecallSettings = {};
    }
    TemporaryRoot root_;
};

constexpr std::array<std::uint8_t, 3> Bytes{1, 2, 3};

TEST_F(SaveFiles, InternalSlotsGoByTheirExtension) {
    EXPECT_TRUE(Save_WriteFile(Bytes, "Wave1.LSF", SaveDestination::ByExtension));
    EXPECT_TRUE(platform::IsFile("/home/dso/wave/Wave1.LSF"));
    EXPECT_TRUE(Save_WriteFile(Bytes, "Set4.SET", SaveDestination::ByExtension));
    EXPECT_TRUE(platform::IsFile("/home/dso/setup/Set4.SET"));
    // Any other extension is no internal slot: nothing written, and no file error to show.
    EXPECT_FALSE(Save_WriteFile(Bytes, "DS0001.CSV", SaveDestination::ByExtension));
    EXPECT_FALSE(FileErrorFlags.any());
}

TEST_F(SaveFiles, AMadeFolderIsTheOwnersIsMadeOnceAndTakesSaves) {
    ASSERT_TRUE(Save_MakeFolder("ALL0001"));
    using std::filesystem::perms;
    const perms mode = std::filesystem::status(root_.path(FmCurrentFolder.pathOf("ALL0001"))).permissions();
    EXPECT_EQ(mode & perms::owner_all, perms::owner_all);  // the owner can list it and save into it
    EXPECT_FALSE(Save_MakeFolder("ALL0001"));
    // A name that begins with the folder lands in it.
    EXPECT_TRUE(Save_WriteFile(Bytes, "/ALL0001/A0001.CSV", SaveDestination::SaveFolder));
    EXPECT_TRUE(platform::IsFile(FmCurrentFolder.pathOf("ALL0001/A0001.CSV")));
}

// A file of every shown source goes on only while the drive has room for as much again as it holds: the part that
// would leave less ends it with the disk-full flag, and nothing of it is left.
TEST_F(SaveFiles, AFileOfEveryShownSourceKeepsRoomForItsLengthAgain) {
    const std::string part(300'000, 'x');
    platform::SetVolume("/home/dso", {.freeBytes = SaveReserveBytes + 100'000});
    SaveFile save = Save_Create(SaveDestination::SaveFolder, "ALL0001.CSV", 0);
    ASSERT_TRUE(save.ok());
    int parts = 0;
    while (parts < 10 && Save_AppendWithRoom(save, part)) ++parts;
    platform::SetVolume("/home/dso", {});
    // Seven parts would fit; after four, 0.9 MB are left, less than the 1.5 MB that a fifth would make.
    EXPECT_EQ(parts, 4);
    EXPECT_TRUE(FileErrorFlags.test(FileError::DiskFull));
    EXPECT_FALSE(Save_Commit(save));
    EXPECT_FALSE(platform::IsFile(FmCurrentFolder.pathOf("ALL0001.CSV")));
}

}  // namespace
