/*
 * Checks the texts of one statistics row: the latest value, mean, minimum, maximum and standard
 * deviation of an item, read from a log that the fixture resets and fills.
 */
#include "scope/apps/dlog/stats_table.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

struct StatsRows : ::testing::Test {
    std::unique_ptr<DlogLog> log = std::make_unique<DlogLog>();
    void SetUp() override { AppView_ResetLog(*log); }
    void Append(float value, bool valid) {
        PerDlogItem<DlogReading> readings{};
        readings.fill({value, valid});
        ASSERT_TRUE(AppView_AppendSample(*log, log->run.writeIndex * 100, readings));
    }
};

TEST_F(StatsRows, LatestValueThenStatisticsWithTheUnitOnlyOnTheValue) {
    for (const float v : {2.0f, 4.0f, 6.0f}) Append(v, true);
    // The reset leaves the items without a unit, so the index must be set before a V can appear.
    log->run.unitIndex.fill(0);  // volts
    const DlogStatsRow row = Dlog_FormatStatsRow(*log, 0, true);
    EXPECT_EQ(row[0].substr(0, 1), "6");
    EXPECT_EQ(row[0].back(), 'V');
    EXPECT_EQ(row[1].substr(0, 1), "4");     // mean
    EXPECT_EQ(row[2].substr(0, 1), "2");     // minimum
    EXPECT_EQ(row[3].substr(0, 1), "6");     // maximum
    EXPECT_EQ(row[4].substr(0, 4), "1.63");  // 1.6330 V within a code
    EXPECT_NE(row[1].back(), 'V');
}

TEST_F(StatsRows, QuestionMarksWithoutARecordOrAValidLatestSample) {
    DlogStatsRow none;
    none.fill("?");
    EXPECT_EQ(Dlog_FormatStatsRow(*log, 0, false), none);
    EXPECT_EQ(Dlog_FormatStatsRow(*log, 0, true), none);  // nothing logged: sample 0 is not valid
    Append(1, true);
    Append(1, false);
    // The valid 1 before it does not help: an invalid latest sample blanks the statistics columns
    // too.
    EXPECT_EQ(Dlog_FormatStatsRow(*log, 3, true), none);
}

}  // namespace
