// What a window shows of math: a trace made on display points, as the dotted display shows it (only the points where
// a sample, or a cell of the spectrum, falls; the vector display draws them all), and the result of a rolling source.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "scope/acq/applied.h"
#include "scope/acq/display_record.h"
#include "scope/acq/engine_state.h"
#include "scope/acq/math_display.h"
#include "scope/math/fft_engine.h"
#include "scope/math/fft_span.h"
#include "scope/math/math_interp.h"
#include "scope/math/math_request.h"
#include "scope/math/math_settings.h"
#include "scope/math/math_stage.h"

namespace {

constexpr Code TraceCode = 100;

class MathWindowTraces : public ::testing::Test {
protected:
    void SetUp() override {
        MathRecordBuffer = cells.data();
        MathSource = TraceSource::Ch1;
        MathSettings.type = MathType::Dual;
        MathSettings.dualOperator = MathOperation::Plus;
        MathPointCount = WindowPoints;
        MathRequestWord.raise(MathReqTraceReady);
        MathTrace.fill(TraceCode);
        DisplayRecord& source = AcqDisplayRecords[0];
        source.wholeRatio = 0;                                // shown through its display points
        source.shownGrid = {.phase = 2, .num = 4, .den = 1};  // a sample on points 2, 6, 10, ...
    }
    void TearDown() override {
        MathRecordBuffer = nullptr;
        MathSettings = savedSettings;
        MathSource = savedSource;
        MathPointCount = 0;
        MathRequestWord.take();
        AcqDisplayRecords = savedRecords;
        AcqZoomDisplayRecords = savedZoomRecords;
        MathZoomTrace.fill(0);
        AcqChannelAcqSettings = savedAcquire;
        FftSpanMainCopy = savedSpan;
        AcqMainTimebase = savedTimebase;
        FftMainObject = savedObject;
    }
    // A transform of 600 points: a spectrum of 300 cells.
    void UseTransform() {
        transform.points = 600;
        FftMainObject = &transform;
        MathPointCount = 300;
    }
    FftObject transform;
    FftObject* const savedObject = FftMainObject;

    static std::vector<Code> Shown(const MathWindowTrace& trace, int points) {
        return {trace.samples, trace.samples + points};
    }

    std::vector<std::uint16_t> cells = std::vector<std::uint16_t>(MathRecordCells);
    const MathSettingsRecord savedSettings = MathSettings;
    const TraceSource savedSource = MathSource.load();
    const decltype(AcqDisplayRecords) savedRecords = AcqDisplayRecords;
    const decltype(AcqZoomDisplayRecords) savedZoomRecords = AcqZoomDisplayRecords;
    const decltype(AcqChannelAcqSettings) savedAcquire = AcqChannelAcqSettings;
    const FftSpan savedSpan = FftSpanMainCopy;
    const HorizontalSettings savedTimebase = AcqMainTimebase;
};

TEST_F(MathWindowTraces, ATraceOnDisplayPointsKeepsOnlyItsSamplesWhenDotted) {
    AcqChannelAcqSettings[0].waveStyle = WaveStyle::Dots;
    const MathWindowTrace dotted = Acq_PlaceMathTrace(false);
    ASSERT_EQ(dotted.count, WindowPoints);
    EXPECT_EQ(Shown(dotted, 8), (std::vector<Code>{0, 0, TraceCode, 0, 0, 0, TraceCode, 0}));
    EXPECT_EQ(dotted.samples[998], TraceCode);
    EXPECT_EQ(MathTrace[3], TraceCode);  // the trace itself, which the published record holds, is whole

    AcqChannelAcqSettings[0].waveStyle = WaveStyle::Vectors;
    const MathWindowTrace joined = Acq_PlaceMathTrace(false);
    EXPECT_EQ(Shown(joined, 4), std::vector<Code>(4, TraceCode));
}

// In the zoom layout the dotted display keeps the sample points in the zoom window only; the main window above it
// shows the trace whole, as it shows the channels' records.
TEST_F(MathWindowTraces, TheZoomLayoutsMainWindowShowsTheTraceWhole) {
    AcqChannelAcqSettings[0].waveStyle = WaveStyle::Dots;
    AcqMainTimebase.displayMode = DisplayMode::Zoom;
    MathZoomTrace.fill(TraceCode);
    AcqZoomDisplayRecords[0].wholeRatio = 0;
    AcqZoomDisplayRecords[0].shownGrid = {.phase = 1, .num = 4, .den = 1};
    EXPECT_EQ(Shown(Acq_PlaceMathTrace(false), 4), std::vector<Code>(4, TraceCode));
    EXPECT_EQ(Shown(Acq_PlaceMathTrace(true), 6), (std::vector<Code>{0, TraceCode, 0, 0, 0, TraceCode}));
}

// A result on the source's samples has no points between them to clear.
TEST_F(MathWindowTraces, AResultOnTheSamplesIsShownWhole) {
    AcqChannelAcqSettings[0].waveStyle = WaveStyle::Dots;
    AcqDisplayRecords[0].wholeRatio = 2;
    std::fill_n(cells.begin(), WindowPoints, TraceCode);
    EXPECT_EQ(Shown(Acq_PlaceMathTrace(false), 4), std::vector<Code>(4, TraceCode));
}

// While the trace rolls in, only the newest cells hold results of this record: those before them, left from an
// earlier one, are shown blank until the record fills its screen. A live roll record's result is copied to the end of
// the record-long work area and keeps its cells; a redrawn channel's result is blanked before its samples in place.
// Either is drawn over the record length on the source record's geometry, without persistence; what a fuller record
// left in the work area before is not drawn again.
TEST_F(MathWindowTraces, ARollingSourceShowsOnlyTheCellsOfItsSamples) {
    const int savedPoints = AcqRecordPoints;
    const unsigned savedMask = AcqWorkBufferMask;
    AcqRecordPoints = WindowPoints;
    AcqMainTimebase.roll = true;
    DisplayRecord& source = AcqDisplayRecords[0];
    source.layoutCode = AcqLayout::Roll;
    source.wholeRatio = 1;
    source.window = {.firstSample = 0, .lastSample = 999, .stepWhole = 1, .firstPixel = 0, .lastPixel = 749};
    struct Case {
        int held;
        bool redrawn;
    };
    for (const Case c : {Case{1000, false}, Case{300, false}, Case{300, true}}) {
        SCOPED_TRACE(c.held + 10000 * c.redrawn);
        AcqWorkBufferMask = c.redrawn ? 1u : 0u;
        source.recordLength = c.held;
        std::fill_n(cells.begin(), WindowPoints, TraceCode);
        const MathWindowTrace trace = Acq_PlaceMathTrace(false);
        ASSERT_EQ(trace.count, WindowPoints);
        EXPECT_TRUE(trace.moves);
        EXPECT_EQ(trace.geometry.lastPixel, 749);
        const int blank = WindowPoints - c.held;
        EXPECT_TRUE(std::all_of(trace.samples, trace.samples + blank, [](Code code) { return code == 0; }));
        EXPECT_TRUE(std::all_of(trace.samples + blank, trace.samples + WindowPoints,
                                [](Code code) { return code == TraceCode; }));
        EXPECT_EQ(cells[0] == TraceCode, !c.redrawn || blank == 0);
    }
    AcqRecordPoints = savedPoints;
    AcqWorkBufferMask = savedMask;
}

// Four display points a cell: the cells fall on every fourth point from the view's first, wherever it starts.
TEST_F(MathWindowTraces, ASpreadSpectrumKeepsThePointsOnItsCells) {
    Math_PrepareFftObjects();  // binds the windows' trace units
    MathSettings.type = MathType::Fft;
    UseTransform();
    std::fill_n(cells.begin(), 400, static_cast<std::uint16_t>(TraceCode));
    FftSpanMainCopy.binsPerPoint = 0.25f;
    FftSpanMainCopy.zoom = 1;
    for (const int position : {0, 2}) {
        SCOPED_TRACE(position);
        FftSpanMainCopy.position = position;
        Math_FillTraces();
        ASSERT_TRUE(MathRequestWord.test(MathReqFftTraceReady));
        const InterpolationGrid grid = FftMainTraceUnit.mapping;
        EXPECT_EQ(grid.num, 4);
        EXPECT_EQ(grid.den, 1);
        const int firstCellPoint = position == 0 ? 0 : 2;  // point 2 of the view is a cell's point 0
        EXPECT_EQ(grid.phase, firstCellPoint);

        AcqChannelAcqSettings[0].waveStyle = WaveStyle::Dots;
        const MathWindowTrace dotted = Acq_PlaceMathTrace(false);
        for (int point = 0; point < 8; ++point) {
            SCOPED_TRACE(point);
            EXPECT_EQ(dotted.samples[point] != 0, point % 4 == firstCellPoint);
        }
        // Above the zoom window, the main window shows the spectrum whole.
        AcqMainTimebase.displayMode = DisplayMode::Zoom;
        const MathWindowTrace overview = Acq_PlaceMathTrace(false);
        EXPECT_TRUE(std::all_of(overview.samples, overview.samples + 8, [](Code code) { return code != 0; }));
        AcqMainTimebase.displayMode = savedTimebase.displayMode;
        AcqChannelAcqSettings[0].waveStyle = WaveStyle::Vectors;
        const MathWindowTrace joined = Acq_PlaceMathTrace(false);
        EXPECT_TRUE(std::all_of(joined.samples, joined.samples + 8, [](Code code) { return code != 0; }));
    }
}

// The trace of a spectrum reads its cells only: past the last, the spread reaches the zero level, whatever an earlier
// result left in the cells beyond.
TEST_F(MathWindowTraces, ASpreadSpectrumEndsAtItsLastCell) {
    Math_PrepareFftObjects();
    MathSettings.type = MathType::Fft;
    MathSettings.fftPosition = 0;
    UseTransform();
    std::fill_n(cells.begin(), 300, static_cast<std::uint16_t>(TraceCode));
    std::fill_n(cells.begin() + 300, 100, static_cast<std::uint16_t>(MaxCode));  // left by a longer transform
    FftSpanMainCopy.binsPerPoint = 0.25f;
    FftSpanMainCopy.zoom = 1;
    FftSpanMainCopy.position = 4 * 299 - 500;  // the last cell on display point 500
    Math_FillTraces();
    ASSERT_TRUE(MathRequestWord.test(MathReqFftTraceReady));
    EXPECT_NEAR(MathTrace[500], TraceCode, 2);
    constexpr int ZeroLevel = 128;  // of a position of 0
    EXPECT_NEAR(MathTrace[504], ZeroLevel, 2) << "the point of the cell after the last is the fill's";
    EXPECT_NEAR(MathTrace[540], ZeroLevel, 2);
}

}  // namespace

// The spectrum view draws its own spectrum: the math stage spreads no FFT into the window's trace there.
TEST_F(MathWindowTraces, TheSpectrumViewGetsNoSpreadSpectrumTrace) {
    Math_PrepareFftObjects();
    MathSettings.type = MathType::Fft;
    UseTransform();
    FftSpanMainCopy.binsPerPoint = 0.25f;
    FftSpanMainCopy.zoom = 1;
    FftSpanMainCopy.position = 0;
    MathTrace.fill(TraceCode);
    AcqMainTimebase.displayMode = DisplayMode::Spectrum;
    Math_FillTraces();
    EXPECT_FALSE(MathRequestWord.test(MathReqFftTraceReady));
    EXPECT_EQ(MathTrace[0], TraceCode);

    AcqMainTimebase.displayMode = DisplayMode::Fft;
    Math_FillTraces();
    EXPECT_TRUE(MathRequestWord.test(MathReqFftTraceReady));
}
