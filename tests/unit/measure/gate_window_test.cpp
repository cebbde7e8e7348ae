#include "scope/measure/gate_window.h"

#include <gtest/gtest.h>

#include <vector>

#include "scope/acq/engine_state.h"
#include "scope/hw/presence.h"
#include "scope/math/math_settings.h"
#include "scope/measure/measure.h"
#include "scope/measure/source_measurement.h"
#include "scope/storage/setup/la_settings.h"

namespace {

MeasGateInputs Inputs(const CursorSet& cursors, int zoomTimebase = 0, const MeasZoomOverview* overview = nullptr) {
    return {.cursors = cursors, .zoomTimebaseIndex = zoomTimebase, .overview = overview};
}

std::span<const Code> Gated(const SampleRecord& record, MeasGatingMode mode, const CursorSet& cursors,
                            int zoomTimebase = 0, const MeasZoomOverview* overview = nullptr) {
    return Meas_GetGateSamples(record, mode, Inputs(cursors, zoomTimebase, overview));
}

struct RecordFixture {
    std::vector<Code> codes;
    SampleRecord record;

    explicit RecordFixture(int length) : codes(static_cast<std::size_t>(length), 128) {
        record.samples = codes;
        record.recordLength = length;
        Acq_SetMainView(
            record,
            {.start = 100, .span = 500, .firstPoint = 0, .points = 1000, .samplesPerPoint = 0.5f, .samplesPerDiv = 50});
    }
};

TEST(MeasureGate, StaysInsideTheRecord) {
    const CursorSet cursors{.timePosA = 251, .timePosB = 751};
    RecordFixture small(150);
    EXPECT_TRUE(Gated(small.record, MeasGatingMode::TrimmedRecord, cursors, 0).empty());
    EXPECT_EQ(Gated(small.record, MeasGatingMode::Off, cursors, 0).size(), 150u);

    RecordFixture record(10'000);
    Acq_SetMainView(
        record.record,
        {.start = 2000, .span = 1000, .firstPoint = 0, .points = 1000, .samplesPerPoint = 1, .samplesPerDiv = 100});
    const std::span<const Code> between = Gated(record.record, MeasGatingMode::Cursor, cursors, 0);
    EXPECT_EQ(between.data(), record.codes.data() + 2250);
    EXPECT_EQ(between.size(), 501u);
    // Cursors beyond the points that the record covers measure nothing.
    record.record.viewPoints = 200;
    EXPECT_TRUE(Gated(record.record, MeasGatingMode::Cursor, cursors, 0).empty());
    // Where the display interpolates, the screen holds fewer samples than points.
    Acq_SetMainView(
        record.record,
        {.start = 0, .span = 1000, .firstPoint = 0, .points = 1000, .samplesPerPoint = 0.05f, .samplesPerDiv = 5});
    EXPECT_EQ(Gated(record.record, MeasGatingMode::Screen, cursors, 0).size(), 50u);
    // Those samples keep their own division: a time over them is not read at 100 points a division.
    EXPECT_EQ(Meas_GetSourcePointsPerDiv(record.record, MeasGatingMode::Screen, Inputs(cursors)), 5.0f);
}

TEST(MeasureGate, ARollRecordThatIsFillingMeasuresItsValidSamples) {
    // 600 of a 1000-sample readout are valid, at its end; before them lie samples of an earlier record.
    AcqRecordPoints = 1000;
    RecordFixture roll(1000);
    std::fill(roll.codes.begin(), roll.codes.begin() + 400, Code{200});
    roll.record.layoutCode = AcqLayout::Roll;
    roll.record.recordLength = 600;
    const CursorSet cursors{.timePosA = 1, .timePosB = 1000};

    const std::span<const Code> whole = Gated(roll.record, MeasGatingMode::Off, cursors, 0);
    EXPECT_EQ(whole.data(), roll.codes.data() + 400);
    EXPECT_EQ(whole.size(), 600u);

    // The screen shows the whole readout: only its valid part is measured, in both windowed modes.
    Acq_SetMainView(
        roll.record,
        {.start = 0, .span = 1000, .firstPoint = 0, .points = 1000, .samplesPerPoint = 1, .samplesPerDiv = 100});
    for (const MeasGatingMode mode : {MeasGatingMode::Screen, MeasGatingMode::Cursor}) {
        const std::span<const Code> shown = Gated(roll.record, mode, cursors, 0);
        EXPECT_EQ(shown.data(), roll.codes.data() + 400) << static_cast<int>(mode);
        EXPECT_EQ(shown.size(), 600u) << static_cast<int>(mode);
    }
    AcqRecordPoints = 0;
}

TEST(MeasureGate, ASpectrumTakenWhileRollingMeasuresItsBinsFromTheStart) {
    // The readout has 1000 places; the spectrum's 600 bins lie at the start of its buffer, not at the readout's end.
    AcqRecordPoints = 1000;
    RecordFixture fft(1000);
    std::fill(fft.codes.begin() + 600, fft.codes.end(), Code{200});
    fft.record.layoutCode = AcqLayout::Roll;
    fft.record.source = TraceSource::Math;
    fft.record.sourceKind = static_cast<std::uint8_t>(MathOperation::Fft);
    fft.record.recordLength = 600;
    Acq_SetMainView(
        fft.record,
        {.start = 0, .span = 600, .firstPoint = 0, .points = 600, .samplesPerPoint = 1, .samplesPerDiv = 100});
    const CursorSet cursors{.timePosA = 1, .timePosB = 1000};
    for (const MeasGatingMode mode : {MeasGatingMode::Off, MeasGatingMode::Screen, MeasGatingMode::Cursor}) {
        const std::span<const Code> gated = Gated(fft.record, mode, cursors, 0);
        EXPECT_EQ(gated.data(), fft.codes.data()) << static_cast<int>(mode);
        EXPECT_EQ(gated.size(), 600u) << static_cast<int>(mode);
    }
    AcqRecordPoints = 0;
}

// A channel record of the zoom view: 10,000 main samples, ten to a point, then the zoom window's 1000, one to a point.
struct ZoomRecordFixture {
    static constexpr int Length = 10'000;
    std::vector<Code> codes = std::vector<Code>(Length + 1000, 128);
    SampleRecord record;

    ZoomRecordFixture() {
        record.samples = codes;
        record.recordLength = Length;
        record.windowState = DisplayMode::Zoom;
        record.timebaseIndex = 12;
        record.flags.raise(SampleFlag::ZoomFollows);
        Acq_SetMainView(record, {.start = 0,
                                 .span = Length,
                                 .firstPoint = 0,
                                 .points = 1000,
                                 .samplesPerPoint = 10,
                                 .samplesPerDiv = 1000});
        Acq_SetZoomView(
            record,
            {.start = 0, .span = 1000, .firstPoint = 0, .points = 1000, .samplesPerPoint = 1, .samplesPerDiv = 100});
    }
};

TEST(MeasureGate, InTheZoomViewTheOverviewCursorsGateTheMainRecordWhileOneStandsOutsideTheZoomWindow) {
    ZoomRecordFixture zoom;
    const CursorSet lower{.timePosA = 251, .timePosB = 751};
    constexpr int ZoomTimebase = 9;
    const long zoomFirst = ZoomRecordFixture::Length + 250;
    // The zoom marker over main-window points 450..549: 0-based points 449..548.
    const ZoomMarkerGeometry ZoomBox{.left = 450, .right = 549};
    struct Case {
        int a, b;
        bool spectrum;
        long first, count;  // into the fixture's codes
        int timebase;
    };
    // The zoom window shows the main points 450..549.
    const Case cases[] = {
        {300, 700, false, 2990, 4010, 12},                // both outside: the main record
        {460, 700, false, 4590, 2410, 12},                // one outside
        {460, 540, false, zoomFirst, 501, ZoomTimebase},  // both inside: the zoom window's pair
        {300, 700, true, zoomFirst, 501, ZoomTimebase},   // the zoom window's cursors read a spectrum
    };
    for (const Case& c : cases) {
        const MeasZoomOverview overview{
            .cursors = {.timePosA = c.a, .timePosB = c.b}, .zoom = ZoomBox, .lowerReadsSpectrum = c.spectrum};
        const std::span<const Code> gate = Gated(zoom.record, MeasGatingMode::Cursor, lower, ZoomTimebase, &overview);
        EXPECT_EQ(gate.data() - zoom.codes.data(), c.first) << c.a << " " << c.b;
        EXPECT_EQ(static_cast<long>(gate.size()), c.count) << c.a << " " << c.b;
        EXPECT_EQ(
            Meas_GetSourceTimebaseIndex(zoom.record, MeasGatingMode::Cursor, Inputs(lower, ZoomTimebase, &overview)),
            c.timebase)
            << c.a << " " << c.b;
    }
    // A record without samples of the zoom window's own is gated, on the screen, by the zoom box on its main record.
    ZoomRecordFixture plain;
    plain.record.flags = {};
    const MeasZoomOverview box{.zoom = ZoomBox};
    const std::span<const Code> boxed = Gated(plain.record, MeasGatingMode::Screen, lower, ZoomTimebase, &box);
    EXPECT_EQ(boxed.data() - plain.codes.data(), 4490);
    EXPECT_EQ(boxed.size(), 1000u);
    EXPECT_EQ(Meas_GetSourceTimebaseIndex(plain.record, MeasGatingMode::Screen, Inputs(lower, ZoomTimebase, &box)), 12);
    // Without them, a pair that starts inside the zoom window starts at the zoom window's first cursor (main point
    // 449 plus 250 zoom samples), and keeps the pair's length.
    const MeasZoomOverview mixed{.cursors = {.timePosA = 460, .timePosB = 700}, .zoom = ZoomBox};
    const std::span<const Code> started = Gated(plain.record, MeasGatingMode::Cursor, lower, ZoomTimebase, &mixed);
    EXPECT_EQ(started.data() - plain.codes.data(), 4490 + 250);
    EXPECT_EQ(started.size(), 2410u);
    // Both overview cursors inside the zoom window: the zoom window's pair gates what it shows of the main record,
    // from the box's first point (4490) on, at the zoom window's samples per point.
    plain.record.zoomSamplesPerPoint = 1;
    const MeasZoomOverview inside{.cursors = {.timePosA = 460, .timePosB = 540}, .zoom = ZoomBox};
    const std::span<const Code> shown = Gated(plain.record, MeasGatingMode::Cursor, lower, ZoomTimebase, &inside);
    EXPECT_EQ(shown.data() - plain.codes.data(), 4490 + 250);
    EXPECT_EQ(shown.size(), 501u);
    // The screen gating stays on the zoom window.
    const MeasZoomOverview outside{.cursors = {.timePosA = 1, .timePosB = 1000}, .zoom = ZoomBox};
    EXPECT_EQ(Gated(zoom.record, MeasGatingMode::Screen, lower, ZoomTimebase, &outside).size(), 1000u);
}

TEST(MeasureGate, ZoomWindowCursorsOffItsPointsGateTheMainRecordAtItsOwnTimeBase) {
    ZoomRecordFixture zoom;
    constexpr int ZoomTimebase = 9;
    // Position 0 stands before the zoom window's first point. The measurement thread gives the zoom view's overview
    // with its cursors inside the zoom box, or none; either way the pair gates the main record.
    const CursorSet off{.timePosA = 0, .timePosB = 751};
    const MeasZoomOverview inside{.cursors = {.timePosA = 460, .timePosB = 540}, .zoom = {.left = 450, .right = 549}};
    for (const MeasZoomOverview* overview : {static_cast<const MeasZoomOverview*>(nullptr), &inside}) {
        SCOPED_TRACE(overview ? "with the overview" : "without an overview");
        const std::span<const Code> gate = Gated(zoom.record, MeasGatingMode::Cursor, off, ZoomTimebase, overview);
        EXPECT_EQ(gate.data(), zoom.codes.data());
        EXPECT_EQ(gate.size(), 7510u);  // main points 0..750, ten samples each
    }
    EXPECT_EQ(Meas_GetSourceTimebaseIndex(zoom.record, MeasGatingMode::Cursor, Inputs(off, ZoomTimebase)), 12);
    // On its points the pair gates the zoom window's own samples.
    const CursorSet on{.timePosA = 1, .timePosB = 751};
    EXPECT_EQ(Gated(zoom.record, MeasGatingMode::Cursor, on, ZoomTimebase).data(),
              zoom.codes.data() + ZoomRecordFixture::Length);
    EXPECT_EQ(Meas_GetSourceTimebaseIndex(zoom.record, MeasGatingMode::Cursor, Inputs(on, ZoomTimebase)), ZoomTimebase);
}

TEST(MeasureGate, OnDisplayPointsTheGateCountsAHundredADivision) {
    SampleRecord record;
    record.source = TraceSource::Math;
    record.flags.raise(SampleFlag::UsesPoints);
    record.count = WindowPoints;
    record.timebaseIndex = 12;
    record.samplesPerDiv = 1000;
    const CursorSet all{.timePosA = 1, .timePosB = 1000};
    constexpr int ZoomTimebase = 9;
    EXPECT_EQ(Gated(record, MeasGatingMode::Cursor, all).size(), 1000u);
    EXPECT_EQ(Meas_GetSourcePointsPerDiv(record, MeasGatingMode::Cursor, Inputs(all)), 100.0f);
    // The zoom window's cursors take at most 999 of its points; its screen takes them all.
    record.windowState = DisplayMode::Zoom;
    EXPECT_EQ(Gated(record, MeasGatingMode::Cursor, all, ZoomTimebase).size(), 999u);
    EXPECT_EQ(Gated(record, MeasGatingMode::Screen, all, ZoomTimebase).size(), 1000u);
    EXPECT_EQ(Meas_GetGateWindow(record, MeasGatingMode::Cursor, Inputs({.timePosA = 501, .timePosB = 510})).first,
              500);
    // Shown through the zoom window's points, math and a channel are timed at the zoom window's time base.
    EXPECT_EQ(Meas_GetSourceTimebaseIndex(record, MeasGatingMode::Screen, Inputs(all, ZoomTimebase)), ZoomTimebase);
    record.source = TraceSource::Ch1;
    EXPECT_EQ(Meas_GetSourceTimebaseIndex(record, MeasGatingMode::Screen, Inputs(all, ZoomTimebase)), ZoomTimebase);
    // Without a window the channel's whole record is measured, at its own time base and division.
    EXPECT_EQ(Meas_GetSourceTimebaseIndex(record, MeasGatingMode::Off, Inputs(all, ZoomTimebase)), 12);
    EXPECT_EQ(Meas_GetSourcePointsPerDiv(record, MeasGatingMode::Off, Inputs(all)), 1000.0f);
}

// A math result shown through its display points still holds its samples: the whole record and the trimmed record
// measure those, at the record's own division, and so does a zoom window's pair that leaves the window's points.
TEST(MeasureGate, AMathRecordOnDisplayPointsMeasuresItsSamplesWithoutAWindow) {
    RecordFixture math(3000);
    math.record.source = TraceSource::Math;
    math.record.flags.raise(SampleFlag::UsesPoints);
    math.record.count = WindowPoints;
    const CursorSet all{.timePosA = 1, .timePosB = 1000};
    struct Case {
        MeasGatingMode mode;
        long first, count;
    };
    for (const auto& [mode, first, count] :
         {Case{MeasGatingMode::Off, 0, 3000}, Case{MeasGatingMode::TrimmedRecord, 100, 2800}}) {
        const std::span<const Code> gate = Gated(math.record, mode, all);
        EXPECT_EQ(gate.data(), math.codes.data() + first) << static_cast<int>(mode);
        EXPECT_EQ(static_cast<long>(gate.size()), count) << static_cast<int>(mode);
        EXPECT_EQ(Meas_GetSourcePointsPerDiv(math.record, mode, Inputs(all)), 50.0f) << static_cast<int>(mode);
    }
    EXPECT_EQ(Gated(math.record, MeasGatingMode::Screen, all).data(), math.record.points.data());
    math.record.windowState = DisplayMode::Zoom;
    const CursorSet off{.timePosA = 0, .timePosB = 751};
    EXPECT_EQ(Meas_GetSourceSamples(math.record, MeasGatingMode::Cursor, Inputs(off)).data(), math.codes.data());
    EXPECT_EQ(Meas_GetSourceSamples(math.record, MeasGatingMode::Cursor, Inputs(all)).data(),
              math.record.points.data());
}

// In the zoom layout a spectrum's screen is the range of bins that its zoom window shows, not the main window's.
TEST(MeasureGate, TheZoomWindowsScreenOfASpectrumIsItsOwnRangeOfBins) {
    RecordFixture fft(2000);
    fft.record.source = TraceSource::Math;
    fft.record.sourceKind = static_cast<std::uint8_t>(MathOperation::Fft);
    fft.record.windowState = DisplayMode::Zoom;
    Acq_SetZoomView(fft.record, {.start = 700, .span = 250, .firstPoint = 0, .points = 1000, .samplesPerPoint = 0.25f});
    const CursorSet all{.timePosA = 1, .timePosB = 1000};
    const MeasZoomOverview overview{.cursors = all, .zoom = {.left = 100, .right = 199}};
    for (const MeasZoomOverview* given : {static_cast<const MeasZoomOverview*>(nullptr), &overview}) {
        const std::span<const Code> gate = Gated(fft.record, MeasGatingMode::Screen, all, 0, given);
        EXPECT_EQ(gate.data(), fft.codes.data() + 700);
        EXPECT_EQ(gate.size(), 250u);
    }
    fft.record.viewPoints = 0;  // off the screen: as the main window has it
    EXPECT_TRUE(Gated(fft.record, MeasGatingMode::Screen, all).empty());
}

TEST(MeasureGate, EachDisplayStateGatesItsRecordsWithTheCursorsOfItsWindow) {
    MeasCursorGates gates;
    gates.main.timePosA = 1;
    gates.lower.timePosA = 2;
    gates.xy.timePosA = 3;
    gates.perWindow[1].timePosA = 4;
    SampleRecord record;
    record.source = TraceSource::Ch2;
    struct Case {
        DisplayMode state;
        bool split, lowerGates, zoomRecord, roll;
        int expected;
    };
    const Case cases[] = {
        {DisplayMode::Normal, false, false, false, false, 1}, {DisplayMode::Zoom, false, false, true, false, 2},
        {DisplayMode::Xy, false, false, false, false, 3},     {DisplayMode::Spectrum, false, true, false, false, 2},
        {DisplayMode::Fft, false, true, false, false, 2},     {DisplayMode::Fft, false, false, false, false, 1},
        {DisplayMode::Spectrum, false, true, false, true, 1}, {DisplayMode::Split, true, false, false, false, 4},
    };
    for (const Case& c : cases) {
        gates.state = c.state;
        gates.split = c.split;
        gates.lowerGates = c.lowerGates;
        record.windowState = c.zoomRecord ? DisplayMode::Zoom : DisplayMode::Normal;
        record.layoutCode = c.roll ? AcqLayout::Roll : AcqLayout::None;
        EXPECT_EQ(Meas_CursorSetFor(gates, record).timePosA, c.expected) << static_cast<int>(c.state);
    }

    // Of two windows, only their two sources are gated by cursors; a third source's gate holds nothing.
    gates = {.state = DisplayMode::Split, .split = true};
    gates.perWindow[1] = {.timePosA = 1, .timePosB = 1000};
    gates.twoWindowSources = {TraceSource::Ch1, TraceSource::Ch2};
    RecordFixture shown(2000);
    SampleRecord& ch2 = shown.record;
    ch2.source = TraceSource::Ch2;
    EXPECT_EQ(Meas_GetGateWindow(ch2, MeasGatingMode::Cursor, Inputs(Meas_CursorSetFor(gates, ch2))).count, 500);
    gates.twoWindowSources = {TraceSource::Ch1, TraceSource::Ch3};
    EXPECT_EQ(Meas_GetGateWindow(ch2, MeasGatingMode::Cursor, Inputs(Meas_CursorSetFor(gates, ch2))).count, 0);
}

TEST(MeasurePipeline, AMathRecordWithoutSourceDataKeepsTheLastResults) {
    std::vector<Code> square(1000, 100);
    std::fill(square.begin() + 250, square.begin() + 750, Code{156});
    SampleRecord record;
    record.source = TraceSource::Math;
    SourceMeasurement last;
    last.result[MeasItemId::Max] = 7.0f;
    const SourceMeasurement fresh = Meas_MeasureMathSamples(record, square, 128, {}, last);
    EXPECT_EQ(fresh.result[MeasItemId::Max], 28.0f);
    record.flags.raise(SampleFlag::Invalid);
    EXPECT_EQ(Meas_MeasureMathSamples(record, square, 128, {}, last).result[MeasItemId::Max], 7.0f);
}

TEST(MeasureSources, ADigitalSourceIsOnWhileItsChannelIsShown) {
    LaChannelCount = 16;
    LaSettingsBlock.channels[3].on = 1;
    EXPECT_TRUE(Meas_IsDigitalSourceOn(static_cast<MeasSource>(static_cast<int>(MeasSource::D0) + 3)));
    EXPECT_TRUE(Meas_IsDigitalSourceOn(static_cast<MeasSource>(static_cast<int>(MeasSource::SecondD0) + 3)));
    EXPECT_FALSE(Meas_IsDigitalSourceOn(static_cast<MeasSource>(static_cast<int>(MeasSource::D0) + 4)));
    EXPECT_FALSE(Meas_IsDigitalSourceOn(MeasSource::None));
    EXPECT_FALSE(Meas_IsDigitalSourceOn(MeasSource::Ch1));
    LaSettingsBlock.channels[3].on = 0;
    LaChannelCount = 0;
}

}  // namespace
