// The requests that stand for whole sets of panels raise fixed words, which other code also raises by value.
#include <gtest/gtest.h>

#include <cstdint>

#include "scope/display/redraw.h"
#include "scope/math/math_settings.h"
#include "unit/soft_tick.h"

namespace {

// One snapshot of the seven request sets. The zero defaults let a case name just the words it
// expects, and the comparison then demands that the others stayed empty.
struct Words {
    std::uint32_t paint = 0, erase = 0, appPaint = 0, appErase = 0;
    std::uint16_t recordBar = 0, waveArea = 0, layout = 0;
    bool operator==(const Words&) const = default;
};

void ClearAll() {
    PanelPaintFlags.clear();
    PanelEraseFlags.clear();
    AppPanelPaintFlags.clear();
    AppPanelEraseFlags.clear();
    RecordBarFlags.clear();
    WaveAreaRequestFlags.clear();
    LayoutRequestFlags.clear();
}

// The values fill Words by position, so their order here must follow its fields.
Words Raised() {
    return {PanelPaintFlags.load().bits(),    PanelEraseFlags.load().bits(), AppPanelPaintFlags.load().bits(),
            AppPanelEraseFlags.load().bits(), RecordBarFlags.load().bits(),  WaveAreaRequestFlags.load().bits(),
            LayoutRequestFlags.load().bits()};
}

// The request sets and MathSettings are globals, so they are put back after each test as well,
// lest a raised bit reach another one.
class RedrawRequests : public testing::Test {
protected:
    void SetUp() override { ClearAll(); }
    void TearDown() override {
        ClearAll();
        MathSettings = {};
    }
};

constexpr std::uint32_t EveryPanel = 0xdf608b5f;
constexpr std::uint32_t EveryAppPanel = 0xfffd;

TEST_F(RedrawRequests, WholeScreenRequestsRaiseTheirWords) {
    struct Case {
        const char* name;
        MathType math;
        void (*request)();
        Words words;
    };
    // An empty word list means that the request must raise nothing, as for math without FFT. The
    // pop-up bits 0x830000 lie outside EveryPanel, so a full repaint does not ask for their erase.
    for (const Case& c : {
             Case{"full repaint",
                  MathType::Dual,
                  Disp_RequestFullRepaint,
                  {EveryPanel, EveryPanel, EveryAppPanel, EveryAppPanel, 0x8008, 0xc, 0}},
             Case{"FFT math repaint",
                  MathType::Fft,
                  Disp_RequestRepaintIfMathShown,
                  {EveryPanel, EveryPanel, EveryAppPanel, EveryAppPanel, 0, 0xc, 0x4}},
             Case{"math repaint without FFT", MathType::Dual, Disp_RequestRepaintIfMathShown, {}},
             Case{"pop-ups hidden", MathType::Dual, Disp_RequestPopupsHide, {.erase = 0x830000}},
         }) {
        SCOPED_TRACE(c.name);
        ClearAll();
        MathSettings.type = c.math;
        c.request();
        EXPECT_EQ(Raised(), c.words);
    }
}

TEST_F(RedrawRequests, ThePanelsUnderAClosedViewArePaintedAgainAndOnlyTheMeasurementBarsErased) {
    Disp_RequestPanelsRepaint();
    EXPECT_EQ(PanelPaintFlags.load().bits(), 0xdc000958u);
    // This bit is also in the paint word above, so the panel that is erased is drawn again.
    EXPECT_EQ(PanelEraseFlags.load().bits(), 0x10u);
    EXPECT_EQ(WaveAreaRequestFlags.load().bits(), 0xcu);
    // The readouts of the applications, not their plot areas.
    EXPECT_EQ(AppPanelPaintFlags.load().bits(), 0x491u);
    EXPECT_FALSE(AppPanelEraseFlags.load().any());
}

TEST_F(RedrawRequests, TheClockIsRepaintedOnceASecond) {
    int repaints = 0;
    for (int tick = 0; tick < 3 * TicksPerSecond; ++tick) {
        Disp_TickDateTime();
        // Taking the bit also clears it, so a request counts once and not again on every later
        // tick. The timers move on after each check, and three seconds of ticks must give exactly
        // three requests.
        repaints += PanelPaintFlags.take(Panel::DateTime).any() ? 1 : 0;
        TickTimersOnce();
    }
    EXPECT_EQ(repaints, 3);
}

}  // namespace
