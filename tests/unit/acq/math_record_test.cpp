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
    }
    void TearDown() override {
        SpecLiveState.reset();
        MathRecordBuffer = nullptr;
        MathSettings = savedSettings;
        SpectrumSettings = savedSpectrum;
        MathSource = savedSource;
        AcqMainTimebase = savedTimebase;
        AcqSampleRecords = savedRecords;
        AcqSnapshotRequest.take();
    }

    SampleRecord& Math() { return AcqSampleRecords[Index(TraceSource::Math)]; }

    std::vector<std::uint16_t> buffer = std::vector<std::uint16_t>(MathRecordCells);
    std::vector<Code> samples = std::vector<Code>(2000);
    const MathSettingsRecord savedSettings = MathSettings;
    const SpectrumSettingsRecord savedSpectrum = SpectrumSettings;
    const TraceSource savedSource = MathSource.load();
    const HorizontalSettings savedTimebase = AcqMainTimebase;
    const decltype(AcqSampleRecords) savedRecords = AcqSampleRecords;
};

// Once a pass has been planned for the view's settings the selected trace is published; while the settings have
// changed and no pass has followed them, or when no shown trace holds points, only the invalid mark is written.
TEST_F(SpectrumMathRecord, TheSelectedTraceIsPublishedOnlyOnceAPassFollowsTheSettings) {
    struct Case {
        const char* name;
        std::uint8_t stateFlags;
        bool traceHoldsPoints;
        bool published;
    };
    for (const Case c : {Case{"planned", 0, true, true}, Case{"settings changed", SpecPlanAgain, true, false},
                         Case{"no trace holds points", 0, false, false}}) {
        SCOPED_TRACE(c.name);
        SpecLiveState->flags = c.stateFlags;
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
