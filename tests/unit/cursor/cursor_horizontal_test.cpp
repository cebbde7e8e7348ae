// The readouts of the cursors where they are not plain times: the XY display and the spectrum view's traces.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>

#include "base/casts.h"
#include "scope/cursor/cursor.h"
#include "scope/cursor/cursor_readout.h"
#include "scope/display/display_settings.h"
#include "scope/display/xy_panel.h"
#include "scope/horizontal/horizontal_settings.h"
#include "scope/math/math_request.h"
#include "scope/math/math_settings.h"
#include "scope/math/spectrum_process.h"
#include "scope/math/spectrum_traces.h"
#include "scope/storage/waveform_record.h"
#include "scope/vertical/reference_properties.h"

namespace {

struct CursorHorizontal : testing::Test {
    void SetUp() override { Reset(); }
    void TearDown() override {
        Reset();
        SpecLiveState.reset();
    }
    static void Reset() {
        DisplaySettings = {};
        DisplayModeState = DisplayMode::Normal;
        Cursor_InitLines();
        Cursor_SelectActiveSet();
    }
};

// With both line pairs the XY display shows no times, and what the remote commands convert with stays as it was.
TEST_F(CursorHorizontal, TheXyDisplayWithBothPairsLeavesTheTimeScaleAlone) {
    DisplayModeState = DisplayMode::Xy;
    CursorSet& set = *ActiveCursorSet;
    set.timePosA = 400;
    set.timePosB = 600;
    const HorizontalScale kept{.step = 123, .origin = 45};
    for (const CursorMode mode : {CursorMode::TimeAndLevel, CursorMode::Time}) {
        set.mode = mode;
        Cursor_StoreHorizontalScale(kept.step, kept.origin);
        CursorHorizontalDelta = 7;
        XyValueTexts[0] = XyValueTexts[1] = XyValueTexts[2] = "old";
        Cursor_UpdateReadouts();
        const bool both = mode == CursorMode::TimeAndLevel;
        EXPECT_EQ(XyValueTexts[0].empty(), both);
        EXPECT_EQ(XyValueTexts[2].empty(), both);
        EXPECT_EQ(CursorHorizontalStep == kept.step && CursorHorizontalOrigin == kept.origin, both);
        EXPECT_EQ(CursorHorizontalDelta == 7, both);
    }
}

// The time cursors of an XY pair run along its X trace's time base: a channel's is the main one, a reference's its
// own. A source that no time base shows leaves the texts as they were.
TEST_F(CursorHorizontal, AnXyPairReadsTheTimeBaseOfItsXTrace) {
    DisplayModeState = DisplayMode::Xy;
    const WaveformRecord kept = RefRecords[0];
    RefRecords[0].timebaseIndex = 15;  // 100 us/div, where the main time base is at 10 us/div
    CursorSet& set = *ActiveCursorSet;
    set.mode = CursorMode::Time;
    set.timePosA = 400;
    set.timePosB = 600;
    struct Case {
        CursorSource source;
        const char* a;
        const char* b;
    };
    for (const Case c : {Case{CursorSource::XyCh1Ch2, "-10.0us", "10.0us"},
                         Case{CursorSource::XyRef1Ref2, "-100us", "100us"}, Case{CursorSource::XyNone, "old", "old"}}) {
        set.source = c.source;
        XyValueTexts[0] = XyValueTexts[1] = XyValueTexts[2] = "old";
        Cursor_UpdateReadouts();
        EXPECT_EQ(XyValueTexts[0], c.a) << Index(c.source);
        EXPECT_EQ(XyValueTexts[1], c.b) << Index(c.source);
    }
    RefRecords[0] = kept;
}

// A reference keeps its own time base and position in the two-window layout as in the single one: its window shows
// it there by them, and its time cursors read them.
TEST_F(CursorHorizontal, AReferenceInASplitWindowReadsItsOwnTimeBase) {
    const WaveformRecord kept = RefRecords[0];
    const ReferencePropertyRecord keptProperties = Chan_SourceProperties(TraceSource::Ref1);
    RefRecords[0].timebaseIndex = 15;  // 100 us/div, where the main time base is at 10 us/div
    RefRecords[0].horizontalBase = 100;
    RefRecords[0].horizontalAdjustment = 0;
    DisplaySettings.displayLayout = DisplayLayout::TwoWindows;
    DisplaySettings.splitWindowSource = {TraceSource::Ref1, TraceSource::Ch2};
    CursorSet& set = CursorSets.split[0];
    set.window = WindowKind::Dual;
    set.source = CursorSource::Ref1;
    set.mode = CursorMode::Time;
    set.horizontalUnit = CursorTimeUnit::Seconds;
    set.timePosA = 400;
    set.timePosB = 600;
    Cursor_UpdateAllReadouts();
    EXPECT_EQ(CursorTimeTextA[0], "0.00s");  // the reference's trigger, 100 points right of the centre
    EXPECT_EQ(CursorTimeTextB[0], "200us");
    EXPECT_EQ(CursorTimeTextDelta[0], "200us");
    RefRecords[0] = kept;
    Chan_SourceProperties(TraceSource::Ref1) = keptProperties;
}

// A trace of the spectrum view reads the frequency that it keeps for the point, where its detector found the level;
// a point that it does not hold reads the grid's, and so does a stopped trace mapped onto a grid no finer than its own.
TEST_F(CursorHorizontal, TheSpectrumViewReadsTheFrequenciesThatItsTraceKeeps) {
    SpecLiveState = Spec_CreateState(SpecAllTraces, 1e9f, 1000, 0);
    SpectrumState& state = *SpecLiveState;
    state.start = 1e6f;
    state.rbw = 1e3f;
    state.decimation = 2;  // 2 kHz a point
    state.selectedTrace = 0;
    SpectrumTrace& trace = *Spec_GetTrace(state, 0);
    trace.sweeps = 1;
    trace.capacity = trace.count = 1000;
    trace.first = 0;
    std::fill(trace.freq.begin(), trace.freq.end(), 0.0f);
    trace.freq[100] = 1.201e6f;  // the peak lay in the second bin of point 100
    trace.freq[300] = 1.6e6f;

    DisplayModeState = DisplayMode::Spectrum;
    CursorSet& set = *ActiveCursorSet;
    set.source = CursorSource::SpectrumNormal;
    set.mode = CursorMode::Time;
    set.timePosA = 100;
    set.timePosB = 1000;  // beyond the trace's last point
    const auto read = [] {
        Cursor_UpdateReadouts();
        return CursorTimeTextA[0] + " " + CursorTimeTextB[0];
    };
    EXPECT_EQ(read(), "1.2010MHz 3.0000MHz");
    EXPECT_DOUBLE_EQ(CursorHorizontalDelta, 3e6 - 1.201e6);

    set.timePosB = 300;
    state.remapped = 1;
    state.stoppedMapMode = SpecMapInside;
    EXPECT_EQ(read(), "1.2000MHz 1.6000MHz") << "mapped onto a coarser grid";
    state.stoppedMapMode = SpecMapInside | SpecMapFiner;
    EXPECT_EQ(read(), "1.2010MHz 1.6000MHz") << "mapped onto a finer grid";
}

// A spectrum read in frequencies leaves the time scale that the remote commands use for time sources as it was; they
// convert its frequencies with the spectrum's own axis. Ratio and phase keep their scale as for time.
TEST_F(CursorHorizontal, ASpectrumInFrequenciesKeepsNoScaleAndIsConvertedOnItsOwnAxis) {
    SpecLiveState = Spec_CreateState(SpecAllTraces, 1e9f, 1000, 0);
    SpectrumState& state = *SpecLiveState;
    state.start = 1e6f;
    state.rbw = 1e3f;
    state.decimation = 2;  // 2 kHz a point from 1 MHz at point 0
    DisplayModeState = DisplayMode::Spectrum;
    CursorSet& set = *ActiveCursorSet;
    set.source = CursorSource::SpectrumNormal;
    set.mode = CursorMode::Time;
    set.timePosA = 100;
    set.timePosB = 300;
    const HorizontalScale kept{.step = 123, .origin = 45};
    for (const CursorTimeUnit unit : {CursorTimeUnit::Seconds, CursorTimeUnit::Hertz}) {
        set.horizontalUnit = unit;
        Cursor_StoreHorizontalScale(kept.step, kept.origin);
        Cursor_UpdateReadouts();
        EXPECT_EQ(CursorHorizontalStep, kept.step);
        EXPECT_EQ(CursorHorizontalOrigin, kept.origin);
        const HorizontalScale axis = Cursor_GetConversionScale();
        EXPECT_TRUE(axis.spectrum);
        EXPECT_DOUBLE_EQ(axis.step, 2e3);
        EXPECT_DOUBLE_EQ(axis.atZero, 1e6);
    }
    set.horizontalUnit = CursorTimeUnit::Ratio;
    set.ratioRef0 = 100;
    set.ratioRef100 = 300;
    Cursor_StoreHorizontalScale(kept.step, kept.origin);
    Cursor_UpdateReadouts();
    EXPECT_EQ(CursorHorizontalOrigin, 100);
    EXPECT_DOUBLE_EQ(CursorHorizontalStep, 0.5);
    EXPECT_FALSE(Cursor_GetConversionScale().spectrum);
}

// A trace of the spectrum view reads its screen code under each cursor where it holds points; a trace not yet swept,
// or remapped from a stopped image that lies nowhere on the grid, reads nothing.
TEST_F(CursorHorizontal, TheSpectrumViewReadsItsTraceOnlyWhereItHoldsPoints) {
    SpecLiveState = Spec_CreateState(SpecAllTraces, 1e9f, 1000, 0);
    SpectrumState& state = *SpecLiveState;
    SpectrumTrace& trace = *Spec_GetTrace(state, 1);
    trace.capacity = 1000;
    trace.first = 200;
    trace.count = 400;  // points 200..599
    std::fill(trace.screen.begin(), trace.screen.end(), Code{0});
    trace.screen[200] = trace.screen[599] = 150;
    const bool shown = MathSettings.shown;
    MathSettings.shown = true;
    MathDataValid = true;
    DisplayModeState = DisplayMode::Spectrum;
    CursorSet& set = *ActiveCursorSet;
    set.source = CursorSource::SpectrumMaxHold;
    set.mode = CursorMode::Time;
    const auto reads = [&](int a, int b) {
        set.timePosA = a;
        set.timePosB = b;
        Cursor_UpdateReadouts();
        const CursorTexts& texts = CursorReadoutTexts[0];
        return std::pair{!texts.valueA.starts_with(NoReading), !texts.valueB.starts_with(NoReading)};
    };
    struct Case {
        std::int32_t sweeps;
        std::uint8_t remapped;
        std::uint32_t mapMode;
        int a, b;
        std::pair<bool, bool> read;
    };
    for (const Case& c : {
             Case{1, 0, 0, 200, 599, {true, true}},
             Case{1, 0, 0, 199, 600, {false, false}},  // beyond the trace's points
             Case{0, 0, 0, 200, 599, {false, false}},  // not swept yet
             Case{1, 1, 0, 200, 599, {false, false}},  // remapped, but onto no part of the grid
             Case{1, 1, SpecMapInside, 200, 599, {true, true}},
         }) {
        trace.sweeps = c.sweeps;
        state.remapped = c.remapped;
        state.stoppedMapMode = c.mapMode;
        EXPECT_EQ(reads(c.a, c.b), c.read) << c.sweeps << " " << int{c.remapped} << " " << c.a;
    }
    MathSettings.shown = shown;
    MathDataValid = false;
}

// A trace remapped from a stopped image has been resampled onto the current grid, where the painter draws it. A
// cursor reads the code drawn under it, not one at the stopped image's spacing or from its first point.
TEST_F(CursorHorizontal, ARemappedSpectrumTraceReadsTheCodeDrawnUnderTheCursor) {
    SpecLiveState = Spec_CreateState(SpecAllTraces, 1e9f, 1000, 0);
    SpectrumState& state = *SpecLiveState;
    SpectrumTrace& trace = *Spec_GetTrace(state, 0);
    trace.capacity = 1000;
    trace.first = 100;
    trace.count = 800;  // points 100..899
    trace.sweeps = 1;
    std::fill(trace.screen.begin(), trace.screen.end(), Code{40});
    trace.screen[300] = 160;  // under the cursor; the stopped image's spacing of 2.5 would read point 750
    const bool shown = MathSettings.shown;
    MathSettings.shown = true;
    MathDataValid = true;
    DisplayModeState = DisplayMode::Spectrum;
    CursorSet& set = *ActiveCursorSet;
    set.source = CursorSource::SpectrumNormal;
    set.mode = CursorMode::Time;
    set.timePosA = set.timePosB = 300;
    const auto level = [] {
        Cursor_UpdateReadouts();
        return CursorReadoutTexts[0].valueA;
    };
    const std::string live = level();
    trace.screen[300] = 40;
    ASSERT_NE(level(), live) << "the reading follows the code under the cursor";
    trace.screen[300] = 160;
    state.remapped = 1;
    state.stoppedMapMode = SpecMapInside;
    state.pixelRatio = 2.5f;
    EXPECT_EQ(level(), live);
    state.remapped = 0;
    state.stoppedMapMode = 0;
    state.pixelRatio = 0;
    MathSettings.shown = shown;
    MathDataValid = false;
}

}  // namespace
