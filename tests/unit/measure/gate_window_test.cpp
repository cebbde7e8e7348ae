#include "scope/measure/gate_window.h"

#include <gtest/gtest.h>

#include <vector>

#include "scope/acq/engine_state.h"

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

TEST(MeasureGate, ARollRecordThatIsFillingMeasuresItsValidSamples) {
    // 600 of a 1000-sample readout are valid, at its end; before them lie samples of an earlier record.
    AcqCtrlImages.recordPoints = 1000;
    RecordFixture roll(1000);
    std::fill(roll.codes.begin(), roll.codes.begin() + 400, Code{200});
    roll.record.layoutCode = AcqLayout::Roll;
    roll.record.recordLength = 600;
    const CursorSet cursors{.timePosA = 1, .timePosB = 1000};

    const MeasGate whole = Meas_GetGateWindow(roll.record, MeasGatingMode::Off, cursors, 0);
    EXPECT_EQ(whole.samples.data(), roll.codes.data() + 400);
    EXPECT_EQ(whole.samples.size(), 600u);

    // The screen shows the whole readout: only its valid part is measured, in both windowed modes.
    roll.record.view = {
        .start = 0, .span = 1000, .firstPoint = 0, .points = 1000, .samplesPerPoint = 1, .samplesPerDiv = 100};
    for (const MeasGatingMode mode : {MeasGatingMode::Screen, MeasGatingMode::Cursor}) {
        const MeasGate shown = Meas_GetGateWindow(roll.record, mode, cursors, 0);
        EXPECT_EQ(shown.samples.data(), roll.codes.data() + 400) << static_cast<int>(mode);
        EXPECT_EQ(shown.samples.size(), 600u) << static_cast<int>(mode);
    }
    AcqCtrlImages.recordPoints = 0;
}

}  // namespace
