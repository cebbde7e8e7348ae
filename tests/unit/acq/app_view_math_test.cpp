// The math stage of the analysis views acts only while the view shows the math FFT: a math result that is gone is
// cleared there, and left alone in the spectrum view, whose traces are drawn apart.
#include <gtest/gtest.h>

#include <vector>

#include "scope/acq/applied.h"
#include "scope/acq/math_display.h"
#include "scope/acq/status.h"
#include "scope/math/fft_engine.h"
#include "scope/math/math_request.h"
#include "scope/math/math_settings.h"
#include "scope/math/spectrum_process.h"
#include "scope/math/spectrum_state.h"

namespace {

TEST(AppViewMath, OnlyTheMathFftViewClearsAVanishedResult) {
    const struct {
        const char* name;
        DisplayMode mode;
        std::uint32_t viewFlags;
        bool cleared;
    } cases[]{
        {"FFT view", DisplayMode::Fft, 1u << SpecFftDisplay, true},
        {"FFT view, screen service stopped", DisplayMode::Fft, SpecFftDisplayConfig, false},
        {"spectrum view", DisplayMode::Spectrum, 0, false},
    };
    Spec_InitLiveState();
    const std::uint32_t savedConfig = SpecLiveState->config;
    const DisplayMode savedMode = AcqMainTimebase.displayMode;
    const auto savedShown = MathSettings.shown;
    std::uint16_t* const savedBuffer = MathRecordBuffer;
    std::vector<std::uint16_t> cells(MathRecordCells, 0x1234);
    MathRecordBuffer = cells.data();
    MathSettings.shown = 1;
    MathDataValid = false;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        cells.front() = 0x1234;
        MathDisplayBlanked = false;
        AcqMainTimebase.displayMode = c.mode;
        SpecLiveState->config = (savedConfig & ~SpecFftDisplayConfig) | c.viewFlags;
        Acq_MathDisplayAppView();
        EXPECT_EQ(MathDisplayBlanked.load(), c.cleared);
        EXPECT_EQ(cells.front() != 0x1234, c.cleared);
    }
    MathRecordBuffer = savedBuffer;
    MathSettings.shown = savedShown;
    MathDisplayBlanked = false;
    AcqMainTimebase.displayMode = savedMode;
    SpecLiveState->config = savedConfig;
}

}  // namespace
