#include "scope/math/math_interp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <numbers>
#include <span>
#include <vector>

#include "scope/acq/applied.h"
#include "scope/acq/code.h"
#include "scope/acq/display_record.h"
#include "scope/acq/placement.h"
#include "scope/acq/sinx.h"
#include "scope/acq/status.h"
#include "scope/hw/acq_images.h"
#include "scope/math/fft_engine.h"
#include "scope/math/fft_span.h"
#include "scope/math/math_converters.h"
#include "scope/math/math_request.h"
#include "scope/math/math_settings.h"
#include "scope/math/math_stage.h"
#include "scope/storage/reference/ref_display.h"
#include "scope/storage/save_settings.h"
#include "scope/storage/waveform_record.h"
#include "scope/vertical/channel_settings.h"

namespace {

constexpr int Samples = 1200;

DisplayRecord Expanded(float expansion, int shift = 0, int fraction = 0) {
    DisplayRecord record;
    record.expansion = expansion;
    record.readout.step = 1;
    record.shownShift = shift;
    record.triggerFraction = fraction;
    return record;
}

// A sine of a few samples a period, which the filter must swing across, and a square whose edges overshoot.
std::vector<std::uint16_t> Sine() {
    std::vector<std::uint16_t> cells(Samples);
    for (int i = 0; i < Samples; ++i)
        cells[i] = static_cast<std::uint16_t>(128 + std::lround(90 * std::sin(2 * std::numbers::pi * i / 7.3)));
    return cells;
}
std::vector<std::uint16_t> Square() {
    std::vector<std::uint16_t> cells(Samples);
    for (int i = 0; i < Samples; ++i) cells[i] = (i / 6) % 2 == 0 ? 0 : MaxCode;
    return cells;
}

TEST(MathTraceParams, TheRatioOfEachExpansion) {
    const struct {
        float expansion;
        int factor, divisor;
    } cases[] = {{1.25f, 5, 4}, {2.5f, 5, 2}, {12.5f, 25, 2}, {10, 10, 1}, {2, 2, 1}, {500, 500, 1}};
    for (const auto& c : cases) {
        const auto params = Math_InterpParamsOf(Expanded(c.expansion), Samples);
        ASSERT_TRUE(params) << c.expansion;
        EXPECT_EQ(params->factor, c.factor) << c.expansion;
        EXPECT_EQ(params->divisor, c.divisor) << c.expansion;
        EXPECT_EQ(params->step, 1) << c.expansion;
        EXPECT_GE(params->phase, 0);
        EXPECT_LT(params->phase, c.factor);
    }
    EXPECT_FALSE(Math_InterpParamsOf(Expanded(0.5f), Samples)) << "no expansion";
}

// The first sample and phase from the trigger's place, worked out by hand for a 1200-sample record: the trigger point
// T = (divisor x 2048 + factor x fraction) / (4096 x divisor) - trigger offset + 499, the samples before it
// W = T x divisor / factor (one fewer when the rest is negative), the first sample 600 - W - 1 less the filter's 8 of
// lead. A whole expansion's phase is the rest T - factor x W, made non-negative.
TEST(MathTraceParams, TheStartAndPhaseFollowTheTriggerPlace) {
    const struct {
        float expansion;
        int shift, fraction;
        int start, phase;  // phase -1: not checked (a fractional ratio counts it in its own steps)
    } cases[] = {
        {10, 37, 1900, 545, 7},       // T 467, W 46, rest 7
        {10, 600, 1900, 601, 4},      // T -96, W -10, rest -6 + 10
        {2.5f, 37, 1900, 406, -1},    // T 463, W 185
        {1.25f, -11, 4095, 183, -1},  // T 511, W 408
    };
    for (const auto& c : cases) {
        const auto params = Math_InterpParamsOf(Expanded(c.expansion, c.shift, c.fraction), Samples);
        ASSERT_TRUE(params) << c.expansion;
        EXPECT_EQ(params->start, c.start) << c.expansion << " " << c.shift;
        if (c.phase >= 0) {
            EXPECT_EQ(params->phase, c.phase) << c.expansion << " " << c.shift;
        }
    }
}

// The math trace must lie on its source's own display points, whatever the shift, trigger fraction and readout step:
// the same interpolation as the acquisition's of the same samples.
TEST(MathTraceParams, TheTraceLiesOnTheSourcesOwnPoints) {
    MathSettings.position = 0;
    const auto cells = Sine();
    std::vector<Code> samples(cells.begin(), cells.end());
    std::array<Code, InterpScratchSamples> scratch{};
    const struct {
        float expansion;
        int num, den, shift, fraction;
        int readoutStep = 1;
    } cases[] = {{2.5f, 5, 2, 0, 0},      {2.5f, 5, 2, 37, 1900}, {1.25f, 5, 4, -11, 4095}, {12.5f, 25, 2, 3, 700},
                 {10, 10, 1, -140, 2048}, {5, 5, 1, 61, 100},     {25, 25, 1, 0, 3000},     {2, 2, 1, -7, 10},
                 {5, 5, 1, 61, 100, 3},   {2, 2, 1, -7, 10, 2}};
    for (const auto& c : cases) {
        InterpolationGrid grid{.num = c.num, .den = c.den};
        std::array<Code, 1000> expected{};
        ASSERT_TRUE(Acq_InterpolateWindow(samples, scratch, CentreCode, c.shift, c.fraction, grid, expected))
            << c.expansion;

        DisplayRecord record = Expanded(c.expansion, c.shift, c.fraction);
        record.readout.step = c.readoutStep;
        const auto params = Math_InterpParamsOf(record, Samples);
        ASSERT_TRUE(params);
        EXPECT_EQ(params->phase, grid.phase) << c.expansion << " " << c.shift;
        EXPECT_EQ(params->step, c.readoutStep) << "a whole expansion keeps the readout's step";
        std::array<std::uint16_t, 1000> trace{};
        ASSERT_TRUE(Math_InterpolateTrace(cells, trace, &*params));
        for (int i = 0; i < 1000; ++i)
            ASSERT_EQ(trace[i], std::clamp<int>(expected[i], 0, MaxCode)) << c.expansion << " " << c.shift << " @" << i;
    }
}

TEST(MathTraceParams, TheTraceHoldsTheScreensCodesAndIsLeftAloneWhenItCannotBeMade) {
    MathSettings.position = 0;
    const auto cells = Square();
    std::vector<Code> samples(cells.begin(), cells.end());
    std::array<Code, InterpScratchSamples> scratch{};
    InterpolationGrid grid{.num = 10, .den = 1};
    std::array<Code, 1000> raw{};
    ASSERT_TRUE(Acq_InterpolateWindow(samples, scratch, CentreCode, 0, 0, grid, raw));
    ASSERT_GT(*std::ranges::max_element(raw), MaxCode) << "the fixture must overshoot";
    ASSERT_LT(*std::ranges::min_element(raw), 0) << "and undershoot";

    const auto params = Math_InterpParamsOf(Expanded(10), Samples);
    std::array<std::uint16_t, 1000> trace{};
    ASSERT_TRUE(Math_InterpolateTrace(cells, trace, &*params));
    EXPECT_EQ(*std::ranges::max_element(trace), MaxCode);
    EXPECT_EQ(*std::ranges::min_element(trace), 0);

    std::array<std::uint16_t, 1000> untouched;
    untouched.fill(77);
    trace = untouched;
    EXPECT_FALSE(Math_InterpolateTrace(cells, trace, nullptr));
    const auto far = Math_InterpParamsOf(Expanded(10, 100000), Samples);
    EXPECT_FALSE(Math_InterpolateTrace(cells, trace, &*far)) << "the window lies beyond the result";
    EXPECT_EQ(trace, untouched);
}

// Each channel's record is worked out into that channel's entry, which the trace reads; a reference and a record
// without an expansion leave the table as it was.
TEST(MathTraceParams, AChannelsRecordIsWorkedOutIntoItsOwnEntry) {
    const DisplayRecord saved = AcqDisplayRecords[1];
    const auto savedTable = MathInterpParams;
    MathPointCount = Samples;
    AcqDisplayRecords[1] = Expanded(2.5f);
    MathInterpParams = {};
    ASSERT_TRUE(Math_RecordInterpParams(TraceSource::Ch2, InterpSlot::Main));
    EXPECT_EQ(MathInterpParams[1].factor, 5);
    EXPECT_EQ(MathInterpParams[1].divisor, 2);
    EXPECT_EQ(MathInterpParams[1].start, Math_InterpParamsOf(AcqDisplayRecords[1], Samples)->start);
    EXPECT_EQ(MathInterpParams[0].factor, 1) << "another source's entry is not touched";

    const auto before = MathInterpParams;
    AcqDisplayRecords[1] = Expanded(0.5f);
    EXPECT_FALSE(Math_RecordInterpParams(TraceSource::Ch2, InterpSlot::Main));
    EXPECT_FALSE(Math_RecordInterpParams(TraceSource::Ref1, InterpSlot::Main));
    EXPECT_EQ(MathInterpParams[1].factor, before[1].factor);
    EXPECT_EQ(MathInterpParams[4].factor, before[4].factor);
    AcqDisplayRecords[1] = saved;
    MathInterpParams = savedTable;
    MathPointCount = 0;
}

// A source is shown through its display points where they expand its record: a channel by the expansion of the
// record of its window, a reference by whether its points were interpolated, and in the zoom display by its zoom
// record's expansion. A saved spectrum is drawn from its points in the zoom window without expanding them.
TEST(MathTraceParams, ASourceUsesItsDisplayPointsWhereTheyExpandItsRecord) {
    const auto savedMain = AcqDisplayRecords;
    const auto savedZoom = AcqZoomDisplayRecords;
    const DisplayMode savedMode = AcqMainTimebase.displayMode;
    const auto shape = [](DisplayRecord& record, int whole, float expansion) {
        record.wholeRatio = whole;
        record.expansion = expansion;
    };
    const struct {
        TraceSource source;
        DisplayMode mode;
        int whole;  // of the record of the window
        float expansion;
        bool uses;
    } cases[] = {
        {TraceSource::Ch1, DisplayMode::Normal, 0, 2.5f, true},
        {TraceSource::Ch1, DisplayMode::Normal, 2, 1, false},
        {TraceSource::Ch1, DisplayMode::Normal, 0, 1, false},  // never placed
        {TraceSource::Ch2, DisplayMode::Zoom, 0, 10, true},
        {TraceSource::Ref1, DisplayMode::Normal, 0, 1, true},  // interpolated onto its points
        {TraceSource::Ref1, DisplayMode::Normal, 3, 1, false},
        {TraceSource::Ref2, DisplayMode::Zoom, 0, 4, true},
        {TraceSource::Ref2, DisplayMode::Zoom, 0, 1, false},  // a saved spectrum in the zoom window
        {TraceSource::Math, DisplayMode::Normal, 0, 2, false},
    };
    for (const auto& c : cases) {
        AcqMainTimebase.displayMode = c.mode;
        const auto index = static_cast<std::size_t>(c.source);
        if (index < AcqDisplayRecords.size()) {
            shape(AcqDisplayRecords[index], c.whole, c.expansion);
            shape(AcqZoomDisplayRecords[index], c.whole, c.expansion);
        }
        EXPECT_EQ(Math_SourceUsesDisplayRecord(c.source), c.uses) << index << " " << c.whole << " " << c.expansion;
    }
    AcqMainTimebase.displayMode = savedMode;
    AcqZoomDisplayRecords = savedZoom;
    AcqDisplayRecords = savedMain;
}

// A record sampled at one sample a point at 10 us/div whose display record has not followed the window yet.
DisplayRecord StaleRecord() {
    DisplayRecord record = Expanded(1, 23, 1500);
    record.preDecimation = 1;
    record.samplesPerPoint = 1;
    record.timebaseIndex = 12;  // 10 us/div
    record.wholeRatio = 0;
    record.expansion = 10;  // as the window shows it: its ratio and start are still those of the acquisition
    return record;
}

struct SourceParams : testing::Test {
    void SetUp() override {
        MathPointCount = Samples;
        AcqDisplayRecords[0] = StaleRecord();
        AcqZoomDisplayRecords[0] = StaleRecord();
        MathInterpParams = {};
    }
    void TearDown() override {
        AcqDisplayRecords = savedRecords;
        AcqZoomDisplayRecords = savedZoomRecords;
        AcqMainTimebase = savedMain;
        AcqZoomTimebase = savedZoom;
        MathInterpParams = savedTable;
        MathPointCount = 0;
    }
    const decltype(AcqDisplayRecords) savedRecords = AcqDisplayRecords;
    const decltype(AcqZoomDisplayRecords) savedZoomRecords = AcqZoomDisplayRecords;
    const HorizontalSettings savedMain = AcqMainTimebase, savedZoom = AcqZoomTimebase;
    const decltype(MathInterpParams) savedTable = MathInterpParams;
};

// A source without new data is drawn through its window as the window stands: its ratio comes from the window's
// timebase over the record, its place from the record's trigger, whatever the display record last planned.
TEST_F(SourceParams, AStaleSourceTakesTheRatioOfItsWindowsTimebase) {
    const struct {
        int window;
        int factor, divisor;
    } cases[] = {{9, 10, 1}, {11, 2, 1}, {10, 5, 1}, {6, 100, 1}};
    for (const auto& c : cases) {
        AcqMainTimebase.displayMode = DisplayMode::Normal;
        AcqMainTimebase.index = static_cast<std::int8_t>(c.window);
        ASSERT_TRUE(Math_SourceInterpParams(TraceSource::Ch1, InterpSlot::Main)) << c.window;
        const InterpParams params = MathInterpParams[0];
        EXPECT_EQ(params.factor, c.factor) << c.window;
        EXPECT_EQ(params.divisor, c.divisor) << c.window;
        EXPECT_EQ(params.step, 1);
        const InterpolationStart start = Acq_InterpolationStart({.num = c.factor, .den = c.divisor}, 23, 1500, Samples);
        EXPECT_EQ(params.start, start.firstSample - SinxLead) << c.window;
        EXPECT_EQ(params.phase, start.phase) << c.window;

        // Once the display record follows the window, both ways of working the parameters out agree.
        DisplayRecord& record = AcqDisplayRecords[0];
        Acq_PlanRecordExpansion({.state = {.timebase = c.window}, .readoutLength = Samples}, record);
        ASSERT_TRUE(Math_RecordInterpParams(TraceSource::Ch1, InterpSlot::Main));
        EXPECT_EQ(MathInterpParams[0].factor, params.factor) << c.window;
        EXPECT_EQ(MathInterpParams[0].divisor, params.divisor) << c.window;
        EXPECT_EQ(MathInterpParams[0].start, params.start) << c.window;
        EXPECT_EQ(MathInterpParams[0].phase, params.phase) << c.window;
        AcqDisplayRecords[0] = StaleRecord();
    }
    AcqMainTimebase.index = 12;
    EXPECT_FALSE(Math_SourceInterpParams(TraceSource::Ch1, InterpSlot::Main)) << "a sample a point: no expansion";
    AcqMainTimebase.index = 9;
    EXPECT_FALSE(Math_SourceInterpParams(TraceSource::Ref1, InterpSlot::Main)) << "references go their own way";
}

// In the zoom display mode the zoom window's slot follows the zoom timebase, the main slot the main one.
TEST_F(SourceParams, TheZoomWindowsSlotFollowsTheZoomTimebase) {
    AcqMainTimebase.displayMode = DisplayMode::Zoom;
    AcqMainTimebase.index = 11;
    AcqZoomTimebase.index = 6;
    ASSERT_TRUE(Math_SourceInterpParams(TraceSource::Ch1, InterpSlot::ShownWindow));
    EXPECT_EQ(MathInterpParams[0].factor, 100);
    ASSERT_TRUE(Math_SourceInterpParams(TraceSource::Ch1, InterpSlot::Main));
    EXPECT_EQ(MathInterpParams[0].factor, 2);
}

// A two-source result over an expanded channel that the last acquisition did not renew is drawn through the window as
// it stands; over a renewed one, as its record was read out.
struct StaleDualMath : SourceParams {
    std::vector<Code> ch1 = std::vector<Code>(Samples), ch2 = std::vector<Code>(Samples);
    std::vector<std::uint16_t> cells = std::vector<std::uint16_t>(MathRecordCells);

    void SetUp() override {
        SourceParams::SetUp();
        const auto sine = Sine();
        for (int j = 0; j < Samples; ++j) {
            ch1[j] = static_cast<Code>(sine[j]);
            ch2[j] = 128;
        }
        for (auto [ch, codes] : {std::pair{0, &ch1}, {1, &ch2}}) {
            DisplayRecord& record = AcqDisplayRecords[ch];
            if (ch == 1) record = StaleRecord();
            record.updateCount = 1;
            record.recordLength = Samples;
            record.samples = *codes;
            record.scaleIndex = 5;
            record.probeIndex = 9;  // 1x
            Channels[ch].display = 1;
        }
        AcqRecordPoints = Samples;
        AcqMainTimebase.displayMode = DisplayMode::Normal;
        AcqMainTimebase.index = 9;
        MathRecordBuffer = cells.data();
        MathSettings.shown = 1;
        MathSettings.type = MathType::Dual;
        MathSettings.dualOperator = MathOperation::Plus;
        MathSettings.dualSource1 = TraceSource::Ch1;
        MathSettings.dualSource2 = TraceSource::Ch2;
        MathSettings.position = 0;
        MathSettings.dualScaleIndex = 0;
        // The sum at the scale of its sources, so that it swings as CH1 does.
        const float source = Math_SourceVoltsPerDiv(TraceSource::Ch1);
        while (Math_VoltsScale(MathSettings.dualScaleIndex) < source) ++MathSettings.dualScaleIndex;
        Fft_FillSourceTable();
    }
    // The result swings, so that a trace of the wrong ratio cannot match.
    bool Swings() const {
        const auto [low, high] = std::minmax_element(cells.begin(), cells.begin() + Samples);
        return *high - *low > 40;
    }
    void TearDown() override {
        MathRequestWord.take();
        AcqRecordReadyWord = AllSourcesReady;
        MathRecordBuffer = nullptr;
        MathSourceSamples = {};
        MathSettings = savedSettings;
        for (int ch : {0, 1}) Channels[ch] = savedChannels[ch];
        AcqRecordPoints = 0;
        SourceParams::TearDown();
    }
    const MathSettingsRecord savedSettings = MathSettings;
    const decltype(Channels) savedChannels = Channels;
};

// A new plan of the transform is for the first record that fills it: a roll record still filling leaves the notice
// pending, while a record of fixed length takes it at once, short or not.
TEST_F(StaleDualMath, AFillingRollRecordLeavesTheNewPlanForTheFirstWholeOne) {
    FftObject transform;
    transform.points = 2 * Samples;  // more than any record here holds
    FftObject* const savedObject = FftMainObject;
    const FftSpan savedSpan = FftSpanMainCopy;
    const DisplayRecord savedRecord = AcqDisplayRecords[0];
    const bool savedZoomTransform = FftZoomActive;
    FftZoomActive = false;  // the main transform's plan, which the 1000-point zoom transform does not have
    FftMainObject = &transform;
    MathSettings.type = MathType::Fft;
    MathSettings.fftSource = TraceSource::Ch1;
    FftSpanMainCopy.spanIndex = static_cast<std::uint8_t>(MathSettings.fftSpanIndex);
    FftSpanMainCopy.position = MathSettings.fftHorizontalPosition;
    transform.lengthMode = MathSettings.fftLengthMode;
    for (const bool rolling : {true, false}) {
        AcqDisplayRecords[0].layoutCode = rolling ? AcqLayout::Roll : savedRecord.layoutCode;
        AcqDisplayRecords[0].recordLength = Samples / 2;
        MathRequestWord.raise(MathReqFftReplan);
        Math_Stage();
        EXPECT_TRUE(MathErrorBits.load().test(MathError::RecordTooShort)) << rolling;
        EXPECT_EQ(MathRequestWord.test(MathReqFftReplan), rolling) << rolling;
    }
    AcqDisplayRecords[0] = savedRecord;
    FftSpanMainCopy = savedSpan;
    FftMainObject = savedObject;
    FftZoomActive = savedZoomTransform;
}

// The zoom window's spectrum view is worked out afresh from the main view once its span has moved, and only in the zoom
// display: its copy then matches, and the next stage leaves it alone.
TEST_F(StaleDualMath, TheZoomWindowsSpectrumFollowsAMovedZoomSpan) {
    FftObject transform;
    transform.points = 2 * Samples;  // too short a record: the stage ends once the spans are synced
    FftObject* const savedObject = FftMainObject;
    const FftSpan saved[] = {FftSpanMain, FftSpanZoom, FftSpanMainCopy, FftSpanZoomCopy};
    const DisplayRecord savedRecord = AcqDisplayRecords[0];
    FftMainObject = &transform;
    MathSettings.type = MathType::Fft;
    MathSettings.fftSource = TraceSource::Ch1;
    MathSettings.fftLengthMode = FftMode10k;
    MathSettings.fftSpanIndex = 1;
    MathSettings.fftHorizontalPosition = 0;
    transform.lengthMode = FftMode10k;
    // A roll record keeps the new-plan notice, which a whole record would take at once.
    AcqDisplayRecords[0].layoutCode = AcqLayout::Roll;
    AcqDisplayRecords[0].recordLength = Samples / 2;
    AcqZoomTimebase.position = 40;
    for (const bool zoomed : {false, true}) {
        AcqMainTimebase.displayMode = zoomed ? DisplayMode::Zoom : DisplayMode::Normal;
        Fft_InitSpan(FftSpanMainCopy, 1, 0, FftMode10k);
        FftSpanMain = FftSpanZoomCopy = FftSpanZoom = FftSpanMainCopy;
        FftSpanZoom.zoom = 4;  // the horizontal zoom window covers a quarter of the main one
        MathRequestWord.take();
        Math_Stage();
        EXPECT_EQ(MathRequestWord.test(MathReqFftReplan), zoomed) << zoomed;
        if (!zoomed) {
            EXPECT_EQ(FftSpanZoomCopy.zoom, FftSpanMainCopy.zoom) << "out of the zoom display the copy stays";
            continue;
        }
        EXPECT_EQ(FftSpanZoom.zoom, 4);
        // A quarter of the main view's bins on a point, at the main view's own span.
        EXPECT_FLOAT_EQ(FftSpanZoom.binsPerPoint, FftSpanMainCopy.halfK / 4 / FftSpanMainCopy.zoom);
        EXPECT_EQ(FftSpanZoom.position, FftSpanZoomCopy.position);
        EXPECT_EQ(FftSpanZoomCopy.zoom, FftSpanZoom.zoom);
        MathRequestWord.take();
        Math_Stage();
        EXPECT_FALSE(MathRequestWord.test(MathReqFftReplan)) << "nothing moved since";
    }
    AcqDisplayRecords[0] = savedRecord;
    FftSpanMain = saved[0];
    FftSpanZoom = saved[1];
    FftSpanMainCopy = saved[2];
    FftSpanZoomCopy = saved[3];
    FftMainObject = savedObject;
}

TEST_F(StaleDualMath, TheTraceOfAStaleSourceFollowsItsWindow) {
    AcqRecordReadyWord = 0;
    MathRequestWord.raise(MathReqRecompute);
    Math_Stage();
    ASSERT_TRUE(MathDataValid);
    ASSERT_TRUE(Swings());
    EXPECT_TRUE(MathRequestWord.test(MathReqTraceInterpolate));
    EXPECT_FALSE(MathRequestWord.test(MathReqRecompute)) << "nothing new to recompute";
    ASSERT_TRUE(MathRequestWord.test(MathReqTraceReady));
    // Ten points a sample, as the window's timebase puts them, although the display record still shows one.
    ASSERT_TRUE(Math_SourceInterpParams(TraceSource::Ch1, InterpSlot::Main));
    std::array<std::uint16_t, 1000> expected{};
    ASSERT_TRUE(Math_InterpolateTrace(std::span(cells).first(Samples), expected, &MathInterpParams[0]));
    EXPECT_EQ(MathTrace, expected);
}

// In the zoom display mode MathTrace holds the trace of the zoom window, which the first slot reads, and MathZoomTrace
// the main window's. Over sources without new data both follow a result that changed (another operator while
// stopped), each through its own window's timebase.
TEST_F(StaleDualMath, InTheZoomDisplayBothWindowsTracesFollowANewResult) {
    std::vector<Code> offset(Samples, 150);
    for (int ch : {0, 1}) {
        DisplayRecord& zoom = AcqZoomDisplayRecords[ch];
        zoom = AcqDisplayRecords[ch];
        zoom.samples = ch == 0 ? ch1 : offset;
    }
    AcqDisplayRecords[1].samples = offset;
    Fft_FillSourceTable();
    AcqRecordReadyWord = 0;
    AcqMainTimebase.displayMode = DisplayMode::Zoom;
    AcqMainTimebase.index = 11;  // two points a sample
    AcqZoomTimebase.index = 9;   // ten
    const auto interpolated = [&](std::span<const std::uint16_t> half, InterpSlot slot) {
        std::array<std::uint16_t, 1000> trace{};
        EXPECT_TRUE(Math_SourceInterpParams(TraceSource::Ch1, slot));
        EXPECT_TRUE(Math_InterpolateTrace(half.first(Samples), trace, &MathInterpParams[0]));
        return trace;
    };
    for (const MathOperation operation : {MathOperation::Plus, MathOperation::Minus}) {
        MathSettings.dualOperator = operation;
        MathRequestWord.raise(MathReqRecompute);
        Math_Stage();
        ASSERT_TRUE(MathDataValid);
        ASSERT_TRUE(MathRequestWord.test(MathReqTraceInterpolate | MathReqTraceReady));
        const std::span<const std::uint16_t> result(cells);
        EXPECT_EQ(MathTrace, interpolated(result.subspan(MathZoomHalf), InterpSlot::ShownWindow))
            << static_cast<int>(operation);
        EXPECT_EQ(MathZoomTrace, interpolated(result, InterpSlot::Main)) << static_cast<int>(operation);
        EXPECT_NE(MathTrace, MathZoomTrace);
        EXPECT_EQ(Math_TimeTrace(true).data(), MathTrace.data());
        EXPECT_EQ(Math_TimeTrace(false).data(), MathZoomTrace.data());
        MathRequestWord.take();
    }
    AcqMainTimebase.displayMode = DisplayMode::Normal;
    EXPECT_EQ(Math_TimeTrace(false).data(), MathTrace.data()) << "the main window's, outside the zoom display";
}

TEST_F(StaleDualMath, AFreshSourceIsDrawnAsItsRecordWasReadOut) {
    AcqDisplayRecords[0].expansion = 2.5f;
    MathRequestWord.raise(MathReqRecompute);
    Math_Stage();
    ASSERT_TRUE(MathDataValid);
    ASSERT_TRUE(Swings());
    EXPECT_FALSE(MathRequestWord.test(MathReqTraceInterpolate));
    ASSERT_TRUE(MathRequestWord.test(MathReqTraceReady));
    ASSERT_TRUE(Math_RecordInterpParams(TraceSource::Ch1, InterpSlot::Main));
    EXPECT_EQ(MathInterpParams[0].factor, 5);
    std::array<std::uint16_t, 1000> expected{};
    ASSERT_TRUE(Math_InterpolateTrace(std::span(cells).first(Samples), expected, &MathInterpParams[0]));
    EXPECT_EQ(MathTrace, expected);
}

// A result whose time base is a reference is drawn as the reference itself is drawn: at an expansion of 12.5 the
// reference stands at 12 points a sample, so the trace of its result does too, and not at the 25 points for 2
// samples that a channel's record of that expansion is read out at.
TEST_F(StaleDualMath, AResultOverAReferenceLiesOnTheReferencesPoints) {
    const auto savedHeaders = std::make_unique<std::array<WaveformRecord, MaxReferences>>(RefRecords);
    const auto savedShown = SaveRecallSettings.refShown;
    const auto savedMain = AcqDisplayRecords;
    std::vector<Code> refCodes[2] = {ch1, std::vector<Code>(Samples, 128)};
    for (int r : {0, 1}) {
        WaveformRecord& record = RefRecords[r];
        record.kind = WaveformKind::Ch1;
        record.memoryLength = Samples;
        std::ranges::copy(refCodes[r], record.samples.begin());
        SaveRecallSettings.refShown[r] = 1;
        DisplayRecord& shown = AcqDisplayRecords[4 + r];
        shown = {};
        shown.recordLength = Samples;
        shown.samples = refCodes[r];
        shown.wholeRatio = 0;
        shown.expansion = shown.firstExpansion = 12.5f;
        shown.scaleIndex = 5;
        shown.probeIndex = 9;  // 1x
    }
    MathSettings.dualSource1 = TraceSource::Ref1;
    MathSettings.dualSource2 = TraceSource::Ref2;
    MathSettings.dualScaleIndex = 0;
    while (Math_VoltsScale(MathSettings.dualScaleIndex) < Math_SourceVoltsPerDiv(TraceSource::Ref1))
        ++MathSettings.dualScaleIndex;
    Fft_FillSourceTable();
    MathRequestWord.raise(MathReqRecompute);
    Math_Stage();
    ASSERT_TRUE(MathDataValid) << MathErrorBits.load().bits();
    ASSERT_TRUE(Swings());
    ASSERT_TRUE(MathRequestWord.test(MathReqTraceReady));

    // The reference display of a record that holds the result.
    const auto result = std::make_unique<WaveformRecord>(RefRecords[0]);
    std::copy_n(cells.begin(), Samples, result->samples.begin());
    DisplayRecord drawn = AcqDisplayRecords[4];
    Ref_InterpolateWindow(AcqDisplayRecords[4], drawn, *result, 0, false);
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(MathTrace[i], std::clamp<int>(drawn.points[i], 0, MaxCode)) << i;

    const auto channelWay = Math_InterpParamsOf(AcqDisplayRecords[4], Samples);
    ASSERT_TRUE(channelWay);
    ASSERT_EQ(channelWay->factor, 25);
    std::array<std::uint16_t, 1000> spread{};
    ASSERT_TRUE(Math_InterpolateTrace(std::span(cells).first(Samples), spread, &*channelWay));
    EXPECT_NE(spread, MathTrace) << "the channel's ratio would put the trace off the reference";

    RefRecords = *savedHeaders;
    SaveRecallSettings.refShown = savedShown;
    AcqDisplayRecords = savedMain;
}

// A source that cannot take part ends the stage with its own error and an invalid result, and the result buffer keeps
// what it held: a channel that is off, a reference of another length, or one that holds a spectrum rather than a time
// record (a stored dual-math waveform is a time record only with its first operation).
TEST_F(StaleDualMath, ASourceThatCannotTakePartEndsTheStageWithItsError) {
    std::vector<Code> ref(Samples, 140);
    const WaveformHeader savedHeader = RefRecords[0];
    const DisplayRecord savedRef = AcqDisplayRecords[4];
    const auto savedShown = SaveRecallSettings.refShown;
    const struct {
        const char* what;
        bool ch2On;
        int refLength;
        WaveformKind kind;
        int operation;
        std::uint32_t error;  // 0: the stage runs
    } cases[] = {
        {"CH2 off", false, 0, WaveformKind::Ch1, 0, 0x02},
        {"REF1 of another length", true, 600, WaveformKind::Ch1, 0, 0x80},
        {"REF1 holding an FFT", true, Samples, WaveformKind::Fft, 0, 0x20},
        {"REF1 of a dual-math sum", true, Samples, WaveformKind::Math, 0, 0},
        {"REF1 of another stored operation", true, Samples, WaveformKind::Math, 2, 0x20},
        {"REF1 of a channel", true, Samples, WaveformKind::Ch2, 0, 0},
    };
    for (const auto& c : cases) {
        Channels[1].display = c.ch2On ? 1 : 0;
        MathSettings.dualSource2 = c.refLength ? TraceSource::Ref1 : TraceSource::Ch2;
        SaveRecallSettings.refShown[0] = c.refLength ? 1 : 0;
        RefRecords[0].kind = c.kind;
        RefRecords[0].mathOperation = static_cast<std::int8_t>(c.operation);
        AcqDisplayRecords[4].recordLength = c.refLength;
        AcqDisplayRecords[4].samples = ref;
        Fft_FillSourceTable();
        std::ranges::fill(cells, 77);
        MathDataValid = true;
        MathRequestWord.raise(MathReqRecompute);
        Math_Stage();
        EXPECT_EQ(MathErrorBits.load().bits(), c.error) << c.what;
        EXPECT_EQ(MathDataValid.load(), c.error == 0) << c.what;
        if (c.error) {
            EXPECT_EQ(cells[0], 77) << c.what << ": the result is kept";
        }
        MathRequestWord.take();
    }
    static_cast<WaveformHeader&>(RefRecords[0]) = savedHeader;
    AcqDisplayRecords[4] = savedRef;
    SaveRecallSettings.refShown = savedShown;
}

// The view that a test's trace unit shows.
FftView ShownView;
FftView ViewShown() { return ShownView; }

// The trace of a window that shows `view` of the spectrum `bins`, spread as the math stage spreads it.
std::vector<Code> Spread(std::span<const std::uint16_t> bins, FftView view) {
    ShownView = view;
    FftTraceUnit unit{.viewOf = ViewShown};
    EXPECT_TRUE(Math_FftInterpParams(unit));
    std::array<std::uint16_t, 1000> trace{};
    EXPECT_TRUE(Math_InterpolateTrace(bins, trace, &unit.params));
    return {trace.begin(), trace.end()};
}

// A span narrower than one bin a point: the points between bins are interpolated by sin(x)/x, as a channel's record
// is, so a smooth spectrum keeps its shape between its bins where a straight line between them would cut its crest.
TEST(FftTraces, PointsBetweenBinsFollowTheSpectrumsCurve) {
    const MathSettingsRecord saved = MathSettings;
    MathSettings.type = MathType::Fft;
    const auto curve = [&](double bin) { return 128 + 100 * std::sin(2 * std::numbers::pi * bin / 16); };
    std::vector<std::uint16_t> bins(2000);
    for (std::size_t k = 0; k < bins.size(); ++k)
        bins[k] = static_cast<std::uint16_t>(std::lround(curve(static_cast<double>(k))));
    struct Case {
        float binsPerPoint;
        int firstPoint;
    };
    // Two and four points a bin, and five points for two bins; from the start and from a point between bins.
    for (const Case c : {Case{0.5f, 40}, Case{0.25f, 81}, Case{0.4f, 53}}) {
        const std::vector<Code> points =
            Spread(bins, {.binsPerPoint = c.binsPerPoint, .firstPoint = c.firstPoint, .bins = 2000});
        for (std::size_t p = 0; p < points.size(); ++p) {
            const double at = (c.firstPoint + static_cast<double>(p)) * c.binsPerPoint;
            ASSERT_NEAR(points[p], curve(at), 1.5) << c.binsPerPoint << " point " << p << " at bin " << at;
        }
    }
    MathSettings = saved;
}

// The interpolation's overshoot stays on the screen's codes. A spectrum narrower than the window, which it reaches past
// at both ends, is still spread: the points beyond its bins take the FFT's zero code.
TEST(FftTraces, ANarrowSpectrumIsSpreadWithinTheScreensCodes) {
    const MathSettingsRecord saved = MathSettings;
    MathSettings.type = MathType::Fft;
    MathSettings.fftPosition = 7 - CentreCode;
    std::vector<std::uint16_t> bins(64, 0);
    for (std::size_t k = 30; k < 34; ++k) bins[k] = MaxCode;
    const std::vector<Code> points = Spread(bins, {.binsPerPoint = 0.5f, .firstPoint = 0, .bins = 64});
    EXPECT_TRUE(std::ranges::all_of(points, [](Code point) { return point >= 0 && point <= MaxCode; }));
    EXPECT_EQ(points[64], MaxCode) << "on bin 32";
    EXPECT_EQ(points[199], 7) << "beyond the last bin";
    MathSettings = saved;
}

// A bin or more a display point needs no trace: the bins are drawn as they stand, however many there are a point. A
// spread view maps a cell onto every `num`th point, from the first point of the window that lies on a cell.
TEST(FftTraces, TheUnitsMappingPutsTheCellsOnTheirPoints) {
    for (const float perPoint : {1.0f, 2.5f, 3e9f}) {
        ShownView = {.binsPerPoint = perPoint, .firstPoint = 0, .bins = 500};
        FftTraceUnit unit{.viewOf = ViewShown};
        EXPECT_FALSE(Math_FftInterpParams(unit)) << perPoint;
    }
    struct Case {
        float binsPerPoint;
        int firstPoint;
        InterpolationGrid mapping;
        int start;  // the first cell that the filter reads
    };
    for (const Case& c : {Case{0.25f, 0, {0, 4, 1}, -SinxLead}, Case{0.25f, 2, {2, 4, 1}, 1 - SinxLead},
                          Case{0.4f, 3, {4, 5, 2}, 2 - SinxLead}, Case{0.5f, -30, {0, 2, 1}, -SinxLead}}) {
        ShownView = {.binsPerPoint = c.binsPerPoint, .firstPoint = c.firstPoint, .bins = 500};
        FftTraceUnit unit{.viewOf = ViewShown};
        ASSERT_TRUE(Math_FftInterpParams(unit));
        EXPECT_EQ(unit.mapping.phase, c.mapping.phase) << c.binsPerPoint << " " << c.firstPoint;
        EXPECT_EQ(unit.mapping.num, c.mapping.num);
        EXPECT_EQ(unit.mapping.den, c.mapping.den);
        EXPECT_EQ(unit.params.factor, c.mapping.num);
        EXPECT_EQ(unit.params.divisor, c.mapping.den);
        EXPECT_EQ(unit.params.phase, c.mapping.phase);
        EXPECT_EQ(unit.params.start, c.start);
    }
}

}  // namespace
