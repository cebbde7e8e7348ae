// The application list file, the default applications on a fresh storage and the package description.
#include "scope/script_apps/app_list.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/files.h"
#include "unit/temporary_root.h"

namespace {

// The tests turn lists into the file's bytes, decode or merge them, and compare the names in slot
// order; a package description goes through formatting and parsing in the same way. AppList and
// AppInstallList are globals that outlive a test, so the fixture empties both before each one.
// Names() stops at the list's count, so a comparison checks the length of the list as well as its
// order.
std::vector<std::string> Names(const AppListState& list) {
    std::vector<std::string> names;
    for (std::size_t slot = 0; slot < list.count; ++slot) names.push_back(list.slots[slot].name());
    return names;
}

class AppListTest : public ::testing::Test {
protected:
    void SetUp() override {
        AppList = {};
        AppInstallList = {};
    }
    TemporaryRoot root_;
};

TEST_F(AppListTest, UnterminatedRecordsAndBytesPastTheListAreLeftOut) {
    AppListState list;
    list.slots[0].iconFile = "A.png";
    list.slots[0].scriptFile = "A.lua";
    list.slots[1].iconFile = "B.png";
    list.slots[2].iconFile = "C.png";
    list.slots[2].scriptFile = "C.lua";
    std::vector<std::uint8_t> bytes = App_EncodeList(list);
    // The offset falls in the second record. C is then decoded into the second slot: a record left
    // out leaves no gap.
    std::memset(bytes.data() + sizeof(AppListRecord) + 20, 'x', 100);  // B's folder fills its whole field
    // The 0xFF bytes beyond the list's size must not turn into further applications.
    bytes.resize(AppListFileBytes + 500, 0xFF);
    AppListState decoded;
    App_DecodeList(bytes, decoded);
    EXPECT_EQ(Names(decoded), (std::vector<std::string>{"A", "C"}));
}

TEST_F(AppListTest, InstalledPackagesJoinTheListInMemoryUntilItIsFull) {
    AppListState installed;
    for (std::size_t slot = 0; slot < 3; ++slot) {
        installed.slots[slot].iconFile = "P.png";
        // The three packages share an icon, so their names P0, P1 and P2 can come only from the
        // script files.
        installed.slots[slot].scriptFile = "P" + std::to_string(slot) + ".lua";
        installed.slots[slot].appId = static_cast<std::uint16_t>(100 + slot);
    }
    ASSERT_TRUE(platform::MakeFolders(AppListFolder));
    ASSERT_TRUE(platform::WriteFile(AppInstallListFile, App_EncodeList(installed)));
    AppList.slots[0].iconFile = "D.png";
    AppList.slots[0].scriptFile = "D.lua";
    AppList.count = 1;
    App_MergeInstallList();
    EXPECT_EQ(Names(AppList), (std::vector<std::string>{"D", "P0", "P1", "P2"}));

    // No 101st application.
    for (std::size_t slot = 0; slot < AppListSlots; ++slot) AppList.slots[slot] = AppList.slots[0];
    // One slot is free for three packages: the first takes it and the other two are dropped, so
    // the count ends at AppListSlots.
    AppList.count = AppListSlots - 1;
    App_MergeInstallList();
    EXPECT_EQ(AppList.count, AppListSlots);
}

TEST(PackageInfo, ReadsWhatItWritesAndRefusesWhatDoesNotFit) {
    const AppPackageInfo info{.appId = 0x41,
                              .variant = 2,
                              .folder = "/home/dso/BAD",
                              .iconFile = "BAD.png",
                              .scriptFile = "BAD.lua",
                              .helpFile = "BAD.txt",
                              .logFile = "BAD.log",
                              .kind = 0,
                              .enable = 1,
                              .removable = 1,
                              .minimumVersion = "V1.20"};
    const std::string text = App_FormatPackageInfo(info);
    // The description is found inside other text; what stands before and after it is ignored.
    const auto read = App_ParsePackageInfo("junk " + text + " trailing");
    ASSERT_TRUE(read);
    EXPECT_EQ(read->scriptFile, "BAD.lua");
    EXPECT_EQ(read->minimumVersion, "V1.20");
    EXPECT_EQ(read->variant, 2);

    // If the text to replace is not found, replace() throws, so a changed format cannot pass
    // unaltered text off as a bad one.
    const auto replaced = [&](const std::string& from, const std::string& to) {
        std::string changed = text;
        return changed.replace(changed.find(from), from.size(), to);
    };
    // Each text has one defect: another leading number, a script name of 20 characters, a folder
    // of 100, an appId one past 16 bits, a version without its V, or the last bracketed field cut
    // off.
    for (const std::string& bad :
         {replaced("[0x4b353030]", "[0x4b353031]"), replaced("[BAD.lua]", "[" + std::string(20, 'S') + "]"),
          replaced("[/home/dso/BAD]", "[" + std::string(100, 'F') + "]"), replaced("[0x41]", "[0x10000]"),
          replaced("[V1.20]", "[1.20]"), text.substr(0, text.rfind('['))}) {
        EXPECT_FALSE(App_ParsePackageInfo(bad)) << bad;
    }
}

}  // namespace
