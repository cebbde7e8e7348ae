// The math record that measurements read in the spectrum view.
#include <gtest/gtest.h>

#include <vector>

#include "base/casts.h"
#include "scope/acq/engine_state.h"
#include "scope/acq/math_display.h"
#include "scope/acq/sample_record.h"
#include "scope/math/fft_engine.h"
#include "scope/math/math_request.h"
#include "scope/math/math_stage.h"
#include "scope/math/spectrum_process.h"

namespace {

constexpr std::uint16_t TraceCode = 140;

class SpectrumMathRecord : public ::testing::Test {
protected:
    void SetUp() override {
        MathRecordBuffer = buffer.data();
        FftMainObject = &fft;
        MathSettings.type = MathType::Fft;
        MathSource = TraceSource::Ch1;
        AcqMainTimebase.displayMode = DisplayMode::Spectrum;
        AcqSampleRecords[0].sequence = 3;
        SpecLiveState = Spec_CreateState(SpecAllTraces, 1e9f, 1000, 0);
        Spec_SetTraceShownMask(*SpecLiveState, 0, true);
        SpectrumTrace& trace = *Spec_GetTrace(*SpecLiveState, 0);
        trace.count = trace.capacity;
        std::fill(trace.screen.begin(), trace.screen.end(), TraceCode);
        SpecLiveState->rbw = 25e3f;
        SpecLiveState->decimation = 3;
        SpectrumSettings.span = 1e6f;  // edited, not yet taken over
        MathDataValid = true;
    }
    void TearDown() override {
        SpecLiveState.reset();
        MathRecordBuffer = nullptr;
        FftMainObject = nullptr;
        MathSettings = savedSettings;
        SpectrumSettings = savedSpectrum;
        MathSource = savedSource;
        AcqMainTimebase = savedTimebase;
        AcqSampleRecords = savedRecords;
        AcqSnapshotRequest.take();
        MathDataValid = savedValid;
    }

    SampleRecord& Math() { return AcqSampleRecords[Index(TraceSource::Math)]; }

    FftObject fft;
    std::vector<std::uint16_t> buffer = std::vector<std::uint16_t>(MathRecordCells);
    std::vector<Code> samples = std::vector<Code>(2000);
    const MathSettingsRecord savedSettings = MathSettings;
    const SpectrumSettingsRecord savedSpectrum = SpectrumSettings;
    const TraceSource savedSource = MathSource.load();
    const HorizontalSettings savedTimebase = AcqMainTimebase;
    const decltype(AcqSampleRecords) savedRecords = AcqSampleRecords;
    const bool savedValid = MathDataValid.load();
};

// Once a pass has been planned for the view's settings the selected trace is published; while the settings have
// changed and no pass has followed them, when the selected trace holds no points or is hidden (even with another
// trace shown beside it), or when the last pass failed (its source was refused: the traces hold the spectrum of
// before), only the invalid mark is written.
TEST_F(SpectrumMathRecord, TheSelectedTraceIsPublishedOnlyOnceAPassFollowsTheSettings) {
    struct Case {
        const char* name;
        std::uint8_t stateFlags;
        bool traceHoldsPoints;
        bool published;
        bool passValid = true;
        bool selectedShown = true;
    };
    SpectrumTrace& other = *Spec_GetTrace(*SpecLiveState, 1);
    other.count = other.capacity;
    std::fill(other.screen.begin(), other.screen.end(), TraceCode + 1);
    for (const Case c : {Case{"planned", 0, true, true}, Case{"settings changed", SpecPlanAgain, true, false},
                         Case{"no trace holds points", 0, false, false}, Case{"source refused", 0, true, false, false},
                         Case{"selected trace hidden, another shown", 0, true, false, true, false}}) {
        SCOPED_TRACE(c.name);
        SpecLiveState->flags = c.stateFlags;
        MathDataValid = c.passValid;
        Spec_SetTraceShownMask(*SpecLiveState, 0, c.selectedShown);
        Spec_SetTraceShownMask(*SpecLiveState, 1, !c.selectedShown);
        Spec_GetTrace(*SpecLiveState, 0)->count = c.traceHoldsPoints ? 1000 : 0;
        Math() = SampleRecord{.count = 7, .samples = samples};
        Acq_BuildMathRecord();
        EXPECT_EQ(Math().flags.test(SampleFlag::Invalid), !c.published);
        EXPECT_EQ(Math().source, TraceSource::Math);
        EXPECT_TRUE(AcqSnapshotRequest.test(Snapshot::Math));
        AcqSnapshotRequest.take();
        if (c.published) {
            EXPECT_EQ(Math().count, 1000);
            EXPECT_EQ(Math().samples[999], TraceCode);
            EXPECT_FLOAT_EQ(Math().sampleRate, 3 * 25e3f) << "hertz between two points of the traces' grid";
        } else {
            EXPECT_EQ(Math().count, 7) << "nothing else of the record changes";
            EXPECT_FALSE(Math().shown);
        }
    }
}

// Dual math and the FFT outside the spectrum view, on CH1 acquired at half a sample a display point.
class MathRecord : public ::testing::Test {
protected:
    static constexpr int ResultLength = 600;

    void SetUp() override {
        MathRecordBuffer = buffer.data();
        FftMainObject = &fft;
        for (std::size_t cell = 0; cell < buffer.size(); ++cell) buffer[cell] = static_cast<std::uint16_t>(cell % 200);
        MathTrace.fill(TraceCode);
        MathSettings.type = MathType::Dual;
        MathSettings.dualOperator = MathOperation::Plus;
        MathSource = TraceSource::Ch1;
        MathPointCount = ResultLength;
        MathDataValid = true;
        AcqMainTimebase.displayMode = DisplayMode::Normal;
        AcqDisplayRecords[0].wholeRatio = 1;
        AcqDisplayRecords[0].expansion = 1;
        AcqSampleRecords[0] = {};
        AcqSampleRecords[0].sequence = 3;
        AcqSampleRecords[0].count = AcqSampleRecords[0].recordLength = ResultLength;
        Acq_SetMainView(AcqSampleRecords[0],
                        {.start = 0, .span = ResultLength, .firstPoint = 200, .points = 600, .samplesPerPoint = 1});
    }
    void TearDown() override {
        MathRecordBuffer = nullptr;
        FftMainObject = nullptr;
        MathSettings = savedSettings;
        MathSource = savedSource;
        MathPointCount = savedPoints;
        MathDataValid = savedValid;
        MathRequestWord.clear(MathReqTraceReady);
        FftZoomActive = false;
        AcqMainTimebase = savedTimebase;
        AcqDisplayRecords[0] = savedDisplay;
        AcqSampleRecords = savedRecords;
        AcqSnapshotRequest.take();
    }

    SampleRecord& Math() { return AcqSampleRecords[Index(TraceSource::Math)]; }
    // Publishes the math record, and checks that the measurement thread is asked to take it.
    SampleRecord& Build() {
        Math() = SampleRecord{.count = 7, .samples = samples};
        Acq_BuildMathRecord();
        EXPECT_TRUE(AcqSnapshotRequest.test(Snapshot::Math));
        AcqSnapshotRequest.take();
        return Math();
    }

    FftObject fft;
    std::vector<std::uint16_t> buffer = std::vector<std::uint16_t>(MathRecordCells);
    std::vector<Code> samples = std::vector<Code>(2000);
    const MathSettingsRecord savedSettings = MathSettings;
    const TraceSource savedSource = MathSource.load();
    const int savedPoints = MathPointCount.load();
    const bool savedValid = MathDataValid.load();
    const HorizontalSettings savedTimebase = AcqMainTimebase;
    const DisplayRecord savedDisplay = AcqDisplayRecords[0];
    const decltype(AcqSampleRecords) savedRecords = AcqSampleRecords;
};

// Until the FFT engine has made its object and the result buffers there is nothing to describe: the math record and
// the measurement thread's requests stay as they are.
TEST_F(MathRecord, NothingIsPublishedBeforeTheFftEngineHasStarted) {
    for (const bool zoomWindow : {false, true}) {
        SCOPED_TRACE(zoomWindow ? "zoom" : "main");
        FftMainObject = zoomWindow ? &fft : nullptr;
        MathRecordBuffer = zoomWindow ? nullptr : buffer.data();
        Math() = SampleRecord{.count = 7, .samples = samples};
        zoomWindow ? Acq_BuildMathRecordZoom() : Acq_BuildMathRecord();
        EXPECT_FALSE(AcqSnapshotRequest.any());
        EXPECT_EQ(Math().count, 7);
        EXPECT_EQ(Math().source, SampleRecord{}.source);
    }
}

// A result that cannot be published is only marked: its source is no channel, its channel was never acquired, the
// math engine has no valid result, or the formula's evaluation reported an error.
TEST_F(MathRecord, AnInvalidResultIsMarkedAndNothingElseOfItChanges) {
    struct Case {
        const char* name;
        TraceSource source;
        int sequence;
        bool valid;
        MathType type = MathType::Dual;
        Flags<MathError> errors{};
    };
    for (const Case c :
         {Case{"a reference", TraceSource::Ref1, 3, true}, Case{"never acquired", TraceSource::Ch1, 0, true},
          Case{"no result", TraceSource::Ch1, 3, false},
          Case{"a formula that failed", TraceSource::Ch1, 3, true, MathType::Advanced, MathError::LengthsDiffer}}) {
        SCOPED_TRACE(c.name);
        MathSource = c.source;
        AcqSampleRecords[0].sequence = c.sequence;
        MathDataValid = c.valid;
        MathSettings.type = c.type;
        MathErrorBits.store(c.errors);
        const SampleRecord& math = Build();
        MathErrorBits.clear();
        EXPECT_TRUE(math.flags.test(SampleFlag::Invalid));
        EXPECT_EQ(math.source, TraceSource::Math);
        EXPECT_EQ(math.count, 7);
        EXPECT_FALSE(math.shown);
    }
}

// On a channel shown through its display points the math record is the math trace's 1000 points, and the whole result
// comes with them; otherwise it is the result's samples on the channel's placement.
TEST_F(MathRecord, DualMathFollowsItsChannelThroughDisplayPointsOrSamples) {
    AcqSampleRecords[0].reserved = 3;
    const SampleRecord& sampled = Build();
    EXPECT_EQ(sampled.reserved, 3) << "the source's reserved byte";
    EXPECT_FALSE(sampled.flags.test(SampleFlag::Invalid));
    EXPECT_FALSE(sampled.flags.test(SampleFlag::UsesPoints));
    EXPECT_EQ((std::array<int, 4>{sampled.count, sampled.recordLength, sampled.viewFirstPoint, sampled.viewPoints}),
              (std::array{ResultLength, ResultLength, 200, 600}));
    EXPECT_EQ(sampled.samples[ResultLength - 1], (ResultLength - 1) % 200);

    // Until the math trace of this result is made, the channel's display points have no counterpart in it.
    AcqDisplayRecords[0].wholeRatio = 0;
    AcqDisplayRecords[0].expansion = 2;
    EXPECT_FALSE(Build().flags.test(SampleFlag::UsesPoints));
    EXPECT_EQ(Math().count, ResultLength);

    MathRequestWord.raise(MathReqTraceReady);
    const SampleRecord& pointed = Build();
    EXPECT_TRUE(pointed.flags.test(SampleFlag::UsesPoints));
    EXPECT_EQ(pointed.count, WindowPoints);
    EXPECT_EQ(pointed.points[0], TraceCode);
    EXPECT_EQ(pointed.points[WindowPoints - 1], TraceCode);
    EXPECT_EQ(pointed.recordLength, ResultLength);
    EXPECT_EQ(pointed.samples[ResultLength - 1], (ResultLength - 1) % 200) << "the whole result is copied too";
}

// In the zoom layout the zoom half of the result follows the record only where the source's zoom samples follow its
// record: a source whose zoom window is drawn through display points has none, and neither has the math made of it.
TEST_F(MathRecord, TheZoomResultFollowsOnlyWhereTheSourcesZoomSamplesDo) {
    for (const bool sourceFollows : {true, false}) {
        SCOPED_TRACE(sourceFollows);
        AcqSampleRecords[0].flags.set(SampleFlag::ZoomFollows, sourceFollows);
        Math() = SampleRecord{.count = 7, .samples = samples};
        std::fill(samples.begin(), samples.end(), Code{0});
        Acq_BuildMathRecordZoom();
        AcqSnapshotRequest.take();
        EXPECT_EQ(Math().flags.test(SampleFlag::ZoomFollows), sourceFollows);
        const Code zoomed = samples[ResultLength + 1];
        EXPECT_EQ(zoomed, sourceFollows ? buffer[MathZoomHalf + 1] : Code{0});
    }
}

// The zoom transform gives each of its points a display point, from the left edge, or against the right one while
// its horizontal position is left of the centre: where the screen shows them, whatever the trace's vertical position.
TEST_F(MathRecord, TheZoomTransformLiesAgainstTheRightEdgeForANegativeHorizontalPosition) {
    MathSettings.type = MathType::Fft;
    FftZoomActive = true;
    for (const int position : {1, -5}) {
        MathSettings.fftHorizontalPosition = position;
        MathSettings.fftPosition = static_cast<std::int16_t>(-position);
        const SampleRecord& math = Build();
        const int shownFrom = -Acq_FftMainView().firstPoint;
        EXPECT_EQ(math.viewFirstPoint, position < 0 ? WindowPoints - ResultLength : 0) << position;
        EXPECT_EQ(math.viewFirstPoint, shownFrom) << "the record and the screen agree, at " << position;
        EXPECT_EQ((std::array<int, 4>{math.count, math.recordLength, math.viewPoints, math.viewSpan}),
                  (std::array{ResultLength, ResultLength, ResultLength, ResultLength}));
        EXPECT_EQ(math.viewStart, 0);
        EXPECT_FLOAT_EQ(math.samplesPerDiv, PointsPerDivision);
    }
}

}  // namespace

// Only the end of a roll record holds samples where they stand in that form: a reference's, one taken while the trace
// rolls, and one redrawn into its work buffer. A stopped roll record that is not redrawn, and every other record, is
// read whole.
TEST(MathSourceRecord, OnlyARollRecordInItsTailFormIsReadFromItsEnd) {
    const auto savedRecords = AcqDisplayRecords;
    const HorizontalSettings savedTimebase = AcqMainTimebase;
    const unsigned savedMask = AcqWorkBufferMask;
    struct Case {
        TraceSource source;
        AcqLayout layout;
        bool rolling;
        bool redrawn;
        bool tail;
    } const cases[]{
        {TraceSource::Ch2, AcqLayout::Roll, true, false, true},
        {TraceSource::Ch2, AcqLayout::Roll, false, true, true},
        {TraceSource::Ch2, AcqLayout::Roll, false, false, false},
        {TraceSource::Ch2, AcqLayout::Normal, true, true, false},
        {TraceSource::Ref1, AcqLayout::Roll, false, false, true},
        {TraceSource::Ref1, AcqLayout::Normal, false, true, false},
        {TraceSource::Math, AcqLayout::Roll, true, true, false},
    };
    for (const Case& c : cases) {
        const int index = Index(c.source);
        AcqDisplayRecords[index].layoutCode = c.layout;
        AcqMainTimebase.roll = c.rolling;
        AcqWorkBufferMask = c.redrawn ? 1u << index : 0u;
        EXPECT_EQ(Math_SourceIsTailRecord(c.source), c.tail)
            << index << " rolling " << c.rolling << " redrawn " << c.redrawn;
    }
    AcqDisplayRecords = savedRecords;
    AcqMainTimebase = savedTimebase;
    AcqWorkBufferMask = savedMask;
}
