#include "scope/calibration/cal_files.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "platform/files.h"
#include "scope/calibration/cal_steps.h"
#include "scope/calibration/cal_tables.h"
#include "unit/temporary_root.h"

namespace {

class CalFiles : public testing::Test {
protected:
    void SetUp() override { platform::MakeFolders("/home/dso"); }

    static bool read(CalFileId id) { return Cal_ReadWriteFile(id, CalFileAccess::Read); }
    static bool write(CalFileId id) { return Cal_ReadWriteFile(id, CalFileAccess::Write); }

private:
    TemporaryRoot root_;
};

TEST_F(CalFiles, EachHasItsNameAndSize) {
    platform::MakeFolders("/var/tmp");
    const std::pair<const char*, std::uint64_t> files[] = {
        {"/home/dso/ap.dat", 3272},         {"/home/dso/trigK5.dat", 304},
        {"/home/dso/CalLv.dat", 38},        {"/home/dso/bwconf", 1},
        {"/home/dso/ADaPhase", 25},         {"/home/dso/VCal_T.dat", 32},
        {"/home/dso/TCompensate.dat", 808}, {"/home/dso/SPC.dat", 456},
        {"/home/dso/LA_Deskew.dat", 2914},  {"/home/dso/LA_Deskew_Offset.dat", 2914},
        {"/var/tmp/LA_Threshold.dat", 68}};
    for (int id = 1; const auto& [path, size] : files) {
        ASSERT_TRUE(write(static_cast<CalFileId>(id++)));
        EXPECT_EQ(platform::Stat(path).value().size, size) << path;
    }
}

TEST_F(CalFiles, AShortFileLoadsNothingAndAWholeOneEverything) {
    ASSERT_TRUE(write(CalFileId::FrontEnd));
    auto bytes = platform::ReadFile("/home/dso/ap.dat").value();
    ASSERT_EQ(bytes[1936] | bytes[1937] << 8, DefaultZeroCode);  // CH1 at the first scale, DC coupled
    ++bytes[1936];

    ASSERT_TRUE(platform::WriteFile("/home/dso/ap.dat", std::span(bytes).first(3000)));
    EXPECT_FALSE(read(CalFileId::FrontEnd));
    EXPECT_EQ(ZeroCalTables[0][0].zero.dc, DefaultZeroCode);

    ASSERT_TRUE(platform::WriteFile("/home/dso/ap.dat", bytes));
    EXPECT_TRUE(read(CalFileId::FrontEnd));
    EXPECT_EQ(ZeroCalTables[0][0].zero.dc, DefaultZeroCode + 1);
    ZeroCalTables[0] = DefaultZeroCalTable;
}

TEST_F(CalFiles, MissingDamagedAndUnwritableFiles) {
    EXPECT_TRUE(read(CalFileId::TempCompensation));
    EXPECT_EQ(TempCompValid.validB, -1);

    // A bandwidth class that no key sets reads as the first, and the file is not named for it.
    Cal_ForgetRefusedFiles();
    BandwidthClass = Bandwidth::MHz200;
    ASSERT_TRUE(platform::WriteFile("/home/dso/bwconf", std::array<std::uint8_t, 1>{7}));
    EXPECT_TRUE(read(CalFileId::Bandwidth));
    EXPECT_EQ(BandwidthClass, Bandwidth::MHz70);
    EXPECT_TRUE(Cal_RefusedFiles().empty());

    EXPECT_FALSE(write(CalFileId::LaThreshold));  // its folder is not there
}

// A rewrite replaces a file that is there and leaves a missing one missing.
TEST_F(CalFiles, ARewriteCreatesNoFile) {
    EXPECT_TRUE(Cal_ReadWriteFile(CalFileId::CalLevels, CalFileAccess::Rewrite));
    EXPECT_FALSE(platform::Stat("/home/dso/CalLv.dat"));

    ASSERT_TRUE(platform::WriteFile("/home/dso/CalLv.dat", std::array<std::uint8_t, 2>{}));
    EXPECT_TRUE(Cal_ReadWriteFile(CalFileId::CalLevels, CalFileAccess::Rewrite));
    EXPECT_EQ(platform::Stat("/home/dso/CalLv.dat").value().size, sizeof CalLevelTable);
}

// A file of the right size whose bytes are changed at `offset`.
struct Damage {
    CalFileId id;
    const char* path;
    std::size_t offset;
    std::vector<std::uint8_t> bytes;
};

void Put(std::vector<std::uint8_t>& file, std::size_t offset, auto value) {
    std::memcpy(&file[offset], &value, sizeof value);
}

TEST_F(CalFiles, ADamagedFileIsRefusedNamedAndLeavesTheDefaults) {
    const auto bytesOf = [](auto value) {
        std::vector<std::uint8_t> bytes(sizeof value);
        std::memcpy(bytes.data(), &value, sizeof value);
        return bytes;
    };
    const Damage damages[] = {
        {CalFileId::FrontEnd, "/home/dso/ap.dat", 136 + 8, bytesOf(std::uint16_t{4000})},  // a gain trim
        {CalFileId::FrontEnd, "/home/dso/ap.dat", 1928, bytesOf(std::int32_t{-5})},        // a position step
        {CalFileId::Trigger, "/home/dso/trigK5.dat", 288, bytesOf(std::nanf(""))},         // a scale reference
        {CalFileId::CalLevels, "/home/dso/CalLv.dat", 0, bytesOf(std::int16_t{-300})},     // a positive level
        {CalFileId::TempCompensation, "/home/dso/TCompensate.dat", 807, {50}},             // more than 40 records
        {CalFileId::TempCompensation, "/home/dso/TCompensate.dat", 4 + 2, bytesOf(std::int16_t{30000})},  // an offset
        {CalFileId::TempCompensation, "/home/dso/TCompensate.dat", 1, {9}},                               // the switch
        {CalFileId::Spc, "/home/dso/SPC.dat", 3, {1}},               // a spare byte
        {CalFileId::VerticalTemps, "/home/dso/VCal_T.dat", 0, {1}},  // a spare word
    };
    for (const Damage& damage : damages) {
        Cal_ForgetRefusedFiles();
        ASSERT_TRUE(write(damage.id));
        auto file = platform::ReadFile(damage.path).value();
        std::ranges::copy(damage.bytes, file.begin() + damage.offset);
        ASSERT_TRUE(platform::WriteFile(damage.path, file));
        EXPECT_FALSE(read(damage.id)) << damage.path << " at " << damage.offset;
        ASSERT_EQ(Cal_RefusedFiles().size(), 1u);
        EXPECT_EQ(Cal_RefusedFiles()[0], damage.id);
    }
    EXPECT_EQ(CoreCalTables[0][0].gain[0], NominalAdcGain);
    EXPECT_EQ(ZeroCalTables[0][0].step, DefaultZeroCalTable[0].step);
    EXPECT_EQ(TrigScaleReferences[0], 18.5f);
    EXPECT_EQ(CalLevelTable, DefaultCalLevelTable);
    EXPECT_EQ(TempCompValid.validB, -1);
    EXPECT_EQ(TempCompState.enabled, 0);
}

// A file longer than its records gives them its first bytes; a shorter one is refused, named once, and changes
// nothing, since it would leave the records half old and half new.
TEST_F(CalFiles, ALongerFileFillsTheRecordsAndAShorterOneIsRefused) {
    ASSERT_TRUE(write(CalFileId::FrontEnd));
    auto bytes = platform::ReadFile("/home/dso/ap.dat").value();
    ++bytes[1936];  // CH1's zero code at the first scale, DC coupled
    bytes.resize(bytes.size() + 100, 0xA5);
    ASSERT_TRUE(platform::WriteFile("/home/dso/ap.dat", bytes));
    Cal_ForgetRefusedFiles();
    EXPECT_TRUE(read(CalFileId::FrontEnd));
    EXPECT_EQ(ZeroCalTables[0][0].zero.dc, DefaultZeroCode + 1);
    ZeroCalTables[0] = DefaultZeroCalTable;

    for (const std::size_t size : {std::size_t{3271}, std::size_t{10}}) {
        ASSERT_TRUE(platform::WriteFile("/home/dso/ap.dat", std::span(bytes).first(size)));
        EXPECT_FALSE(read(CalFileId::FrontEnd)) << size;
    }
    EXPECT_EQ(Cal_RefusedFiles().size(), 1u);
    EXPECT_EQ(Cal_FileName(CalFileId::FrontEnd), "ap.dat");
    EXPECT_EQ(ZeroCalTables[0][0].zero.dc, DefaultZeroCode);
    Cal_ForgetRefusedFiles();
}

// The compensation file says whether it was read, so that a damaged one does not switch the compensation on.
TEST_F(CalFiles, TheCompensationFileReportsWhetherItCouldBeRead) {
    Cal_ForgetRefusedFiles();
    ASSERT_TRUE(Cal_ReadWriteSpc(CalFileAccess::Write));
    EXPECT_TRUE(Cal_ReadWriteSpc(CalFileAccess::Read));
    const auto file = platform::ReadFile("/home/dso/SPC.dat").value();
    ASSERT_TRUE(platform::WriteFile("/home/dso/SPC.dat", std::span(file).first(100)));  // cut short
    EXPECT_FALSE(Cal_ReadWriteSpc(CalFileAccess::Read));
    Cal_ForgetRefusedFiles();
}

}  // namespace
