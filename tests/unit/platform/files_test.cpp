/*
 * Tries the file functions on a temporary root folder and checks both their answers and what is
 * left on the disk. Each test sets up its TemporaryRoot before it touches a file. The functions
 * under test take paths that begin at that root, while std::filesystem gets the real ones from
 * root.path().
 */
#include "platform/files.h"

#include <gtest/gtest.h>

#include <fstream>

#include "base/casts.h"
#include "unit/temporary_root.h"
#include "unit/write_archive.h"

namespace {

using namespace platform;
namespace fs = std::filesystem;

std::string Content(std::string_view path) {
    const auto bytes = ReadFile(path);
    return bytes ? std::string(AsText(*bytes)) : "(unreadable)";
}

TEST(Files, NoPathLeavesTheRoot) {
    const TemporaryRoot root;
    const std::string secret = root.outside() + "/secret";
    std::ofstream(secret) << "kept";
    ASSERT_TRUE(MakeFolders("/home/dso"));
    fs::create_directory_symlink(root.outside(), root.path("/home/out"));
    fs::create_directory_symlink("../..", root.path("/home/up"));

    // Dots above the root, dots after a real folder, links in the middle of a path, and a path
    // without its leading slash.
    for (const char* path :
         {"/../secret", "/home/dso/../../../secret", "/home/out/secret", "/home/up/secret", "../secret"}) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(ReadFile(path));
        EXPECT_FALSE(Stat(path));
        EXPECT_FALSE(WriteFile(path, AsBytes("lost")));
        EXPECT_FALSE(AppendFile(path, AsBytes("lost")));
        EXPECT_FALSE(Rename(path, "/home/taken"));
        EXPECT_FALSE(MakeFolders(std::string(path) + "-folder"));
        EXPECT_FALSE(RemoveTree(path));
    }
    fs::create_symlink(secret, root.path("/home/link"));
    EXPECT_FALSE(ReadFile("/home/link"));
    EXPECT_FALSE(AppendFile("/home/link", AsBytes("lost")));
    EXPECT_FALSE(RemoveTree("/"));
    // The links in /home must go without their targets; the checks below look outside only after
    // this.
    EXPECT_TRUE(RemoveTree("/home"));

    EXPECT_EQ(fs::file_size(secret), 4u);
    // A folder made outside, such as secret-folder, would raise this count.
    EXPECT_EQ(std::distance(fs::directory_iterator(root.outside()), {}), 2);
}

TEST(Files, ASaveThatFailsLeavesTheOldFileAndNothingElse) {
    const TemporaryRoot root;
    ASSERT_TRUE(MakeFolders("/mnt/usb") && WriteFile("/mnt/usb/a", AsBytes("old")));

    for (const auto& [volume, error] :
         {std::pair{Volume{.freeBytes = 2}, ENOSPC}, {Volume{.present = false}, ENODEV}}) {
        auto file = OutputFile::create("/mnt/usb/a");
        ASSERT_TRUE(file->write("new"));
        SetVolume("/mnt/usb", volume);
        EXPECT_FALSE(file->write("new"));
        // The volume is well again before the commit, which must still fail, with the error of the
        // earlier write.
        SetVolume("/mnt/usb", {});
        EXPECT_FALSE(file->commit());
        EXPECT_EQ(errno, error);
    }
    EXPECT_EQ(Content("/mnt/usb/a"), "old");
    EXPECT_EQ(std::distance(fs::directory_iterator(root.path("/mnt/usb")), {}), 1);
}

TEST(Files, CopiesATreeButNotIntoItself) {
    const TemporaryRoot root;
    ASSERT_TRUE(MakeFolders("/a/b") && WriteFile("/a/b/c", AsBytes("text")));
    // /ab begins with the same letters as /a but is not inside it.
    EXPECT_TRUE(Copy("/a", "/ab"));
    EXPECT_EQ(Content("/ab/b/c"), "text");
    EXPECT_FALSE(Copy("/a", "/a/b/a"));
}

TEST(Files, AnArchiveUnpacksOnlyInsideItsFolder) {
    const TemporaryRoot root;
    WriteArchive(root.path("/good.tgz"), "./0/index");
    // From /help this name would lead to /escaped.
    WriteArchive(root.path("/bad.tgz"), "../escaped");
    EXPECT_TRUE(UnpackArchive("/good.tgz", "/help"));
    EXPECT_EQ(Content("/help/0/index"), "page");
    EXPECT_FALSE(UnpackArchive("/bad.tgz", "/help"));
    EXPECT_FALSE(Stat("/escaped"));
}

}  // namespace
