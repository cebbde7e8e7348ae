/*
 * Overwrites the data log and timed save settings with bytes that no usable setup holds, runs the
 * setup validation once, and checks that indices, counts and times come back within range or at
 * their defaults.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "scope/storage/setup/dlog_settings.h"
#include "scope/storage/setup_validate.h"

namespace {

TEST(DataLogSetupValidation, BringsEveryIndexOfARecalledBlockIntoItsRange) {
    const DlogSettingsRecord savedDlog = DlogSettings;
    const TimedSaveRecord savedTimed = TimedSaveSettings;
    std::memset(static_cast<void*>(&DlogSettings), 0xEE, sizeof DlogSettings);
    // Ordered comparisons with NaN are false, so a plain test against a minimum and a maximum
    // would let these floats through; the times must still come back as 2 and 300.
    std::memset(static_cast<void*>(&TimedSaveSettings), 0xFF, sizeof TimedSaveSettings);  // the floats are NaN
    Setup_ValidateRecords();

    EXPECT_EQ(DlogSettings.running, 0);
    EXPECT_EQ(DlogSettings.viewCode, View::Scope);
    EXPECT_LE(DlogSettings.timeDivIndex, 40);
    for (const DlogItemSet* set : {&DlogSettings.liveSet, &DlogSettings.recordSet}) {
        EXPECT_EQ(set->itemCount, DlogItemCount);
        for (int item = 0; item < DlogItemCount; ++item) {
            EXPECT_LE(set->source[item], 18);
            EXPECT_EQ(set->colour[item], item);
            EXPECT_LE(set->xyRole[item], 4);
            EXPECT_FLOAT_EQ(set->scale[item], 1);
        }
        EXPECT_LT(set->trendItem, set->itemCount);
        EXPECT_LT(set->histItem, set->itemCount);
        EXPECT_GE(set->histBinCursor, 1);
    }
    EXPECT_TRUE(std::isfinite(DlogSettings.timeOffset));
    EXPECT_FLOAT_EQ(DlogSettings.timing.intervalSec, 0.2f);
    EXPECT_LE(DlogSettings.cursors.x[1], 750);
    EXPECT_GE(DlogSettings.pulse.width, 5);

    EXPECT_EQ(TimedSaveSettings.active, 0);
    EXPECT_EQ(TimedSaveSettings.sourceCode, 0);
    EXPECT_EQ(TimedSaveSettings.saveKind, 0);
    EXPECT_FLOAT_EQ(TimedSaveSettings.intervalSec, 2);
    EXPECT_FLOAT_EQ(TimedSaveSettings.durationSec, 300);
    // Other tests in the same program share these records. The checks above are EXPECT, not
    // ASSERT, so a failed one still reaches this restore.
    DlogSettings = savedDlog;
    TimedSaveSettings = savedTimed;
}

}  // namespace
