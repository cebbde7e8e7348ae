// The time readout of the cursors where it is not a plain time: the XY display and the spectrum view's traces.
#include <gtest/gtest.h>

#include "scope/cursor/cursor.h"
#include "scope/display/display_settings.h"
#include "scope/display/xy_panel.h"
#include "scope/horizontal/horizontal_settings.h"
#include "scope/math/spectrum_process.h"
#include "scope/math/spectrum_traces.h"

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
        CursorHorizontalScale = kept;
        CursorHorizontalDelta = 7;
        XyValueTexts[0] = XyValueTexts[1] = XyValueTexts[2] = "old";
        Cursor_UpdateReadouts();
        const bool both = mode == CursorMode::TimeAndLevel;
        EXPECT_EQ(XyValueTexts[0].empty(), both);
        EXPECT_EQ(XyValueTexts[2].empty(), both);
        EXPECT_EQ(CursorHorizontalScale.step == kept.step && CursorHorizontalScale.origin == kept.origin, both);
        EXPECT_EQ(CursorHorizontalDelta == 7, both);
    }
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
        const CursorTexts& texts = CursorReadoutTexts[0];
        return texts.timeA + " " + texts.timeB;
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

}  // namespace
