// A math trace made on display points, as the dotted display shows it: only the points where a sample, or a cell of
// the spectrum, falls; the vector display draws them all.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "scope/acq/applied.h"
#include "scope/acq/display_record.h"
#include "scope/acq/math_display.h"
#include "scope/math/fft_engine.h"
#include "scope/math/fft_span.h"
#include "scope/math/math_request.h"
#include "scope/math/math_settings.h"
#include "scope/math/math_stage.h"

namespace {

constexpr Code TraceCode = 100;

class MathDots : public ::testing::Test {
protected:
    void SetUp() override {
        MathRecordBuffer = cells.data();
        MathSource = TraceSource::Ch1;
        MathSettings.type = MathType::Dual;
        MathSettings.dualOperator = MathOperation::Plus;
        MathPointCount = WindowPoints;
        MathRequestWord.raise(MathRequest::TraceReady);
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
        AcqChannelAcqSettings = savedAcquire;
        FftSpanMainCopy = savedSpan;
    }

    static std::vector<Code> Shown(const MathWindowTrace& trace, int points) {
        return {trace.samples, trace.samples + points};
    }

    std::vector<std::uint16_t> cells = std::vector<std::uint16_t>(MathRecordCells);
    const MathSettingsRecord savedSettings = MathSettings;
    const TraceSource savedSource = MathSource.load();
    const decltype(AcqDisplayRecords) savedRecords = AcqDisplayRecords;
    const decltype(AcqChannelAcqSettings) savedAcquire = AcqChannelAcqSettings;
    const FftSpan savedSpan = FftSpanMainCopy;
};

TEST_F(MathDots, ATraceOnDisplayPointsKeepsOnlyItsSamplesWhenDotted) {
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

// A result on the source's samples has no points between them to clear.
TEST_F(MathDots, AResultOnTheSamplesIsShownWhole) {
    AcqChannelAcqSettings[0].waveStyle = WaveStyle::Dots;
    AcqDisplayRecords[0].wholeRatio = 2;
    std::fill_n(cells.begin(), WindowPoints, TraceCode);
    EXPECT_EQ(Shown(Acq_PlaceMathTrace(false), 4), std::vector<Code>(4, TraceCode));
}

// Four display points a cell: the cells fall on every fourth point from the view's first, wherever it starts.
TEST_F(MathDots, ASpreadSpectrumKeepsThePointsOnItsCells) {
    MathSettings.type = MathType::Fft;
    MathPointCount = 300;
    std::fill_n(cells.begin(), 400, static_cast<std::uint16_t>(TraceCode));
    FftSpanMainCopy.binsPerPoint = 0.25f;
    FftSpanMainCopy.zoom = 1;
    for (const int position : {0, 2}) {
        SCOPED_TRACE(position);
        FftSpanMainCopy.position = position;
        const InterpolationGrid grid = Acq_FftCellGrid(Acq_FftMainView());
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
        AcqChannelAcqSettings[0].waveStyle = WaveStyle::Vectors;
        const MathWindowTrace joined = Acq_PlaceMathTrace(false);
        EXPECT_TRUE(std::all_of(joined.samples, joined.samples + 8, [](Code code) { return code != 0; }));
    }
}

}  // namespace
