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

}  // namespace
