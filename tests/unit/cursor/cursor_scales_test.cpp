// The sample rates that the cursors count time and frequency with.
#include <gtest/gtest.h>

#include "scope/acq/display_record.h"
#include "scope/acq/engine_state.h"
#include "scope/acq/rate_tables.h"
#include "scope/cursor/cursor.h"
#include "scope/horizontal/horizontal_settings.h"
#include "scope/storage/save_settings.h"

namespace {

float SettingsRate() {
    const int column = AcqCtrlImages.appliedColumn, timebase = MainTimebase.index;
    return Acq_LookupSampleRate(column, timebase) /
           static_cast<float>(Acq_PreDecimation(column, timebase, timebase).factor);
}

// CH1 holds a record taken at another timebase than the one now set, as after turning the knob while stopped.
struct CursorScales : testing::Test {
    DisplayRecord saved = AcqDisplayRecords[0];
    int savedTimebase = MainTimebase.index;

    void SetUp() override {
        MainTimebase.index = 20;
        DisplayRecord& record = AcqDisplayRecords[0];
        record.updateCount = 1;
        record.column = AcqCtrlImages.appliedColumn;
        record.timebaseIndex = 10;
        record.sampleRate = Acq_LookupSampleRate(record.column, record.timebaseIndex);
        SaveRecallSettings.refShown = {};
    }
    void TearDown() override {
        AcqDisplayRecords[0] = saved;
        MainTimebase.index = savedTimebase;
    }
};

TEST_F(CursorScales, AReferenceWithNoneShownReadsTheRateOfTheSettingsAndAChannelThatOfItsRecord) {
    const DisplayRecord& record = AcqDisplayRecords[0];
    ASSERT_NE(record.sampleRate, SettingsRate());
    EXPECT_FLOAT_EQ(Cursor_GetSampleRate(TraceSource::Ref3), SettingsRate());
    const float recordRate =
        record.sampleRate /
        static_cast<float>(Acq_PreDecimation(record.column, record.timebaseIndex, MainTimebase.index).factor);
    EXPECT_FLOAT_EQ(Cursor_GetSampleRate(TraceSource::Ch1), recordRate);
}

}  // namespace
