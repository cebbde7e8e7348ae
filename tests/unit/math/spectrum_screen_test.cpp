#include "scope/math/spectrum_screen.h"

#include <gtest/gtest.h>

#include "scope/display/trace_render.h"
#include "scope/math/spectrum_process.h"

namespace {

// The order is that of the edited state, which a trace key changes at once; the live state only follows at the
// acquisition's next settings pass.
TEST(SpectrumScreen, TheSelectedTraceIsPaintedLast) {
    SpecEditState = Spec_CreateState(SpecAllTraces, 1e9f, 1000, 0);
    SpecLiveState = Spec_CreateState(SpecAllTraces, 1e9f, 1000, 0);
    Spec_SetTraceShownMask(*SpecLiveState, 2, true);
    SpecLiveState->selectedTrace = 2;
    for (std::uint32_t trace : {0u, 1u, 3u}) Spec_SetTraceShownMask(*SpecEditState, trace, true);
    std::array<std::uint8_t, SpectrumTraceCount> order{};
    SpecEditState->selectedTrace = 0;
    ASSERT_EQ(Spec_PaintOrder(order), 3);
    EXPECT_EQ(order, (std::array<std::uint8_t, 4>{3, 1, 0, 0}));
    SpecEditState->selectedTrace = 2;  // hidden: the order stays ascending
    ASSERT_EQ(Spec_PaintOrder(order), 3);
    EXPECT_EQ(order, (std::array<std::uint8_t, 4>{0, 1, 3, 0}));
    for (std::uint32_t trace = 0; trace < 4; ++trace) Spec_SetTraceShownMask(*SpecEditState, trace, false);
    EXPECT_EQ(Spec_PaintOrder(order), 0);
    SpecEditState.reset();
    EXPECT_EQ(Spec_PaintOrder(order), 0) << "no edited state, nothing to paint";
    SpecLiveState.reset();
}

TEST(SpectrumScreen, TheHoldsShareTheirColour) {
    EXPECT_EQ(Spec_SetTraceColors(4), 2);
    EXPECT_EQ(SpecTracePalette[1], 0xff78fcf0u);
    EXPECT_EQ(SpecTracePalette[2], 0xff78fcf0u);
    const GrColour normal = SpecTracePalette[0];
    Spec_SetPaletteEntry(0, 0xff000000u);
    Spec_SetPaletteEntry(3, 0xff000000u);
    EXPECT_EQ(SpecTracePalette[0], normal) << "only the two holds can be given a colour";
    Spec_SetTraceColors(0);
    EXPECT_EQ(SpecTracePalette[1], 0xff00afffu);
}

// A band that starts below 0 Hz has no values for its first points: they are left out, not drawn from older codes.
TEST(SpectrumScreen, PointsBelowTheFirstEvaluatedOneAreNotDrawn) {
    constexpr int Columns = 750, Rows = 401;
    const std::vector<std::int16_t> codes(1000, 128);
    for (const auto& [first, firstColumn] : {std::pair{0u, 0}, std::pair{200u, 150}, std::pair{999u, 749}}) {
        std::vector<GrPixel> pixels(Columns * Rows, 0);
        RasteriseTrace(pixels, RenderTarget::Full, codes, Spec_TraceGeometry(first), 0, 1);
        int leftmost = Columns;
        for (int row = 0; row < Rows; ++row)
            for (int column = 0; column < Columns; ++column)
                if (pixels[static_cast<std::size_t>(row * Columns + column)] != 0)
                    leftmost = std::min(leftmost, column);
        EXPECT_EQ(leftmost, first == 999u ? Columns : firstColumn) << first;
    }
}

}  // namespace
