// Remote file names: the drive prefix, and names that would leave the drive.
#include "scope/storage/storage_names.h"

#include <gtest/gtest.h>

// The name comes back relative, without prefix and leading slash, and the current folder moves to
// the top of the drive so that the two fit together.
TEST(RemoteFileName, TheDriveBecomesTheCurrentFolder) {
    FmCurrentFolder = FileLocation{Drive::Disk, "/deep/inside"};
    const RemoteFileName mapped = ScpiCmd_MapDrivePrefix("Disk:/a/b.SET", false);
    ASSERT_TRUE(mapped.name);
    EXPECT_EQ(*mapped.name, "a/b.SET");
    EXPECT_EQ(FmCurrentFolder, (FileLocation{Drive::Disk, {}}));
}

TEST(RemoteFileName, WebIsOnlyForThoseThatAcceptIt) {
    FmCurrentFolder = FileLocation{Drive::Disk, "/kept"};
    EXPECT_EQ(ScpiCmd_MapDrivePrefix("Web:/s.PNG", false).error, ScpiError::FileName);
    const RemoteFileName web = ScpiCmd_MapDrivePrefix("Web:/s.SET", true);
    EXPECT_EQ(web.drive, Drive::Web);
    // Neither the refused nor the accepted Web name may move the current folder.
    EXPECT_EQ(FmCurrentFolder, (FileLocation{Drive::Disk, "/kept"}));
}

TEST(RemoteFileName, NamesThatLeaveTheDriveOrHaveNoPrefixAreRefused) {
    // In turn: wrong case, no prefix, two climbs above the top, an empty folder name, no file
    // name, a leading dot and excessive length. Web is accepted here, so the refusals come from
    // the names.
    for (const std::string& argument :
         {std::string("disk:/b.SET"), std::string("b.SET"), std::string("Disk:/../x.SET"),
          std::string("Disk:/a/../../x.SET"), std::string("Disk:/a//b.SET"), std::string("Disk:/"),
          std::string("Disk:/.hidden.SET"), "Disk:/" + std::string(300, 'a') + ".SET"}) {
        const RemoteFileName mapped = ScpiCmd_MapDrivePrefix(argument, true);
        EXPECT_FALSE(mapped.name) << argument;
        EXPECT_EQ(mapped.error, ScpiError::FileName) << argument;
    }
}
