#include "scope/measure/gate_window.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct RecordFixture {
    std::vector<Code> codes;
    SampleRecord record;

    explicit RecordFixture(int length) : codes(static_cast<std::size_t>(length), 128) {
        record.samples = codes;
        record.recordLength = length;
        record.view = {
            .start = 100, .span = 500, .firstPoint = 0, .points = 1000, .samplesPerPoint = 0.5f, .samplesPerDiv = 50};
    }
};

TEST(MeasureGate, StaysInsideTheRecord) {
    const CursorSet cursors{.timePosA = 251, .timePosB = 751};
    RecordFixture small(150);
    EXPECT_TRUE(Meas_GetGateWindow(small.record, MeasGatingMode::TrimmedRecord, cursors, 0).samples.empty());
    EXPECT_EQ(Meas_GetGateWindow(small.record, MeasGatingMode::Off, cursors, 0).samples.size(), 150u);

    RecordFixture record(10'000);
    record.record.view = {
        .start = 2000, .span = 1000, .firstPoint = 0, .points = 1000, .samplesPerPoint = 1, .samplesPerDiv = 100};
    const MeasGate between = Meas_GetGateWindow(record.record, MeasGatingMode::Cursor, cursors, 0);
    EXPECT_EQ(between.samples.data(), record.codes.data() + 2250);
    EXPECT_EQ(between.samples.size(), 501u);
    // Cursors beyond the points that the record covers measure nothing.
    record.record.view.points = 200;
    EXPECT_TRUE(Meas_GetGateWindow(record.record, MeasGatingMode::Cursor, cursors, 0).samples.empty());
    // Where the display interpolates, the screen holds fewer samples than points.
    record.record.view = {
        .start = 0, .span = 1000, .firstPoint = 0, .points = 1000, .samplesPerPoint = 0.05f, .samplesPerDiv = 5};
    EXPECT_EQ(Meas_GetGateWindow(record.record, MeasGatingMode::Screen, cursors, 0).samples.size(), 50u);
}

}  // namespace
