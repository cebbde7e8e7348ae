#include "scope/calibration/cal_files.h"

#include <gtest/gtest.h>

#include "platform/files.h"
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

    ASSERT_TRUE(platform::WriteFile("/home/dso/bwconf", std::array<std::uint8_t, 1>{7}));
    EXPECT_TRUE(read(CalFileId::Bandwidth));
    EXPECT_EQ(BandwidthClass, Bandwidth::MHz70);

    EXPECT_FALSE(write(CalFileId::LaThreshold));  // its folder is not there
}

}  // namespace
