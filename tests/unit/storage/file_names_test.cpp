/*
 * Checks how save names are suggested, sorted into kinds and screened, with real files under a
 * temporary root. The tests of suggestions share the global current folder: they fill it, have the
 * suggestions worked out again and only then read them. Kinds and valid names are checked on bare
 * strings.
 */
#include "scope/storage/files/file_names.h"

#include <gtest/gtest.h>

#include "base/casts.h"
#include "platform/files.h"
#include "scope/storage/files/drives.h"
#include "unit/temporary_root.h"

namespace {

class FileNamesTest : public testing::Test {
protected:
    void SetUp() override {
        FmCurrentFolder = {};
        ASSERT_TRUE(platform::MakeFolders(FmCurrentFolder.path()));
    }
    void TearDown() override { FmCurrentFolder = {}; }

    void Touch(const std::string& name) {
        ASSERT_TRUE(platform::WriteFile(FmCurrentFolder.pathOf(name), AsBytes("x")));
    }

    // Built before SetUp and destroyed after TearDown, so the folder made in SetUp lies within its
    // lifetime.
    TemporaryRoot root_;
};

TEST_F(FileNamesTest, SuggestionsTakeTheFirstFreeNumberOfTheirOwnKind) {
    Touch("DS0001.LSF");
    Touch("ds0002.lsf");  // names differ only in case on the stick
    Touch("DS0004.LSF");
    Touch("DS0001.CSV");
    ASSERT_TRUE(platform::MakeFolders(FmCurrentFolder.pathOf("ALL0001")));
    Fm_RefreshDefaultFileNames();
    EXPECT_EQ(Fm_SuggestedName(SaveName::Lsf), "DS0003.LSF");
    EXPECT_EQ(Fm_SuggestedName(SaveName::Csv), "DS0002.CSV");
    EXPECT_EQ(Fm_SuggestedName(SaveName::Set), "DS0001.SET");
    EXPECT_EQ(Fm_SuggestedName(SaveName::AllFolder), "ALL0002");
    EXPECT_EQ(Fm_SuggestedName(SaveName::AllCsv), "ALL0001.CSV");

    // Number 4 is already taken, so once 3 is filled the next free number is 5.
    Touch("DS0003.LSF");
    Fm_UpdateDefaultFileName(SaveName::Lsf);
    EXPECT_EQ(Fm_SuggestedName(SaveName::Lsf), "DS0005.LSF");
}

TEST_F(FileNamesTest, ANewFolderStartsItsOwnCount) {
    Touch("DS0001.PNG");
    ASSERT_TRUE(platform::MakeFolders(FmCurrentFolder.pathOf("sub")));
    // Entered only after it is made, since pathOf builds on the current folder. The DS0001.PNG of
    // the parent then no longer counts.
    FmCurrentFolder = FmCurrentFolder.child("sub");
    Fm_RefreshDefaultFileNames();
    EXPECT_EQ(Fm_SuggestedName(SaveName::Png), "DS0001.PNG");
    EXPECT_EQ(FmCurrentFolder.shown(), "Disk:/sub");
    EXPECT_EQ(FmCurrentFolder.parent(), FileLocation{});
}

TEST_F(FileNamesTest, KindsGoByExtension) {
    EXPECT_EQ(Fm_KindOf("a.lsf"), FileKind::Lsf);
    // Only the text after the last dot decides, in either case; a bare LSF without a dot has no
    // extension.
    EXPECT_EQ(Fm_KindOf("A.B.SET"), FileKind::Set);
    EXPECT_EQ(Fm_KindOf("notes.txt"), FileKind::Other);
    EXPECT_EQ(Fm_KindOf("LSF"), FileKind::Other);
    EXPECT_EQ(Fm_Extension(FileKind::Msk), ".MSK");
}

TEST(FileNames, ANameCannotLeaveItsFolder) {
    for (const char* name : {"DS0001.LSF", "my wave", "a-b_c.1"}) EXPECT_TRUE(Fm_IsValidName(name)) << name;
    // A space or dot inside a name passes, but a leading dot or a trailing space does not.
    for (const char* name : {"", "..", ".", ".hidden", "a/b", "..\\x", "a:b", "x*", "tab\there", "end "})
        EXPECT_FALSE(Fm_IsValidName(name)) << name;
    EXPECT_FALSE(Fm_IsValidName(std::string(LongestFileName + 1, 'a')));
}

}  // namespace
