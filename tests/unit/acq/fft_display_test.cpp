// Where the math FFT falls on the main and the zoom window, and where the zoom window's cursor readout says it falls.
#include <gtest/gtest.h>

#include <cmath>
#include <tuple>
#include <vector>

#include "scope/acq/math_display.h"
#include "scope/horizontal/horizontal_settings.h"
#include "scope/math/fft_engine.h"
#include "scope/math/fft_span.h"
#include "scope/math/fft_zoom.h"
#include "scope/math/math_settings.h"
#include "scope/math/math_stage.h"

namespace {

int TimebaseOf(std::int64_t nanoseconds) {
    for (int index = 0; index < TimebaseCount; ++index)
        if (NanosecondsPerDivision(index) == nanoseconds) return index;
    return -1;
}

// A 10000-point FFT (5000 bins) at a span index and position, with the zoom window at its scale and position.
void Show(int spanIndex, int position, std::int64_t zoomNanoseconds, int zoomPosition, int mainPosition = 0) {
    FftZoomActive = false;
    MathSettings.fftLengthMode = FftMode10k;
    MathSettings.fftSpanIndex = static_cast<std::int8_t>(spanIndex);
    MathSettings.fftHorizontalPosition = position;
    Fft_InitSpan(FftSpanMain, static_cast<std::uint32_t>(spanIndex), position, FftMode10k);
    FftSpanMainCopy = FftSpanMain;
    MathPointCount = 5000;
    MainTimebase.index = static_cast<std::uint8_t>(TimebaseOf(10'000));
    MainTimebase.position = mainPosition;
    ZoomTimebase.index = static_cast<std::uint8_t>(TimebaseOf(zoomNanoseconds));
    ZoomTimebase.position = zoomPosition;
}

TEST(FftDisplay, TheZoomWindowMagnifiesTheMainViewUnderItsBox) {
    // Zoomed twice on the centre of a whole spectrum: main points 250 .. 750 fill the zoom window at half a bin a
    // point.
    Show(0, 0, 5'000, 0);
    const FftView main = Acq_FftMainView();
    EXPECT_EQ(main.firstPoint, 0);
    EXPECT_FLOAT_EQ(main.binsPerPoint, 5);
    const FftView zoom = Acq_FftZoomView();
    EXPECT_FLOAT_EQ(zoom.binsPerPoint, 2.5f);
    EXPECT_EQ(zoom.firstPoint, 499) << "main point 249.5 at twice the spacing";
    EXPECT_FLOAT_EQ(Acq_GetZoomFftStart(2), 250);

    // A narrower span moved on, and a zoom window moved right by 100 of its points (50 of the main window's).
    Show(2, 300, 5'000, 100);
    EXPECT_EQ(Acq_FftMainView().firstPoint, 2500 + 300 - 500);
    EXPECT_EQ(Acq_FftZoomView().firstPoint, (2300 + 300 - 1) * 2 + 1);
}

// The readout counts the zoom window's points from 0 Hz as the window draws them, whatever the zoom and positions.
TEST(FftDisplay, TheZoomReadoutCountsThePointsThatTheZoomWindowDraws) {
    struct Case {
        int spanIndex, position;
        std::int64_t zoomNanoseconds;
        int zoomPosition, mainPosition;
    };
    for (const Case& c : {Case{0, 0, 5'000, 0, 0}, Case{1, -200, 2'000, 300, 0}, Case{2, 400, 1'000, -700, 20},
                          Case{2, 0, 500, 2500, -40}}) {
        Show(c.spanIndex, c.position, c.zoomNanoseconds, c.zoomPosition, c.mainPosition);
        const float z = static_cast<float>(10'000.0 / static_cast<double>(c.zoomNanoseconds));
        const float start = Acq_GetZoomFftStart(z);
        const FftView zoom = Acq_FftZoomView();
        for (int point : {1, 250, 500, 1000}) {
            const auto read = static_cast<int>(start * z + (static_cast<float>(point) - z));
            EXPECT_EQ(read, zoom.firstPoint + point - 1) << "span " << c.spanIndex << ", zoom " << z
                                                         << ", zoom position " << c.zoomPosition << ", point " << point;
        }
    }
}

// A zoom transform of fewer points than the window has lies at one side of it, by the sign of the FFT's position: 600
// points take the right 450 columns, or the left 450.
TEST(FftDisplay, AShortZoomTransformLiesAtTheSideThatItsPositionNames) {
    const bool savedZoom = FftZoomActive;
    const int savedPosition = MathSettings.fftHorizontalPosition;
    const int savedCount = MathPointCount;
    FftZoomActive = true;
    MathPointCount = 600;
    for (const auto& [position, firstPixel, lastPixel] : {std::tuple{-10, 300, 749}, std::tuple{10, 0, 449}}) {
        MathSettings.fftHorizontalPosition = position;
        const WindowGeometry geometry = Acq_PlanFftDisplayMapping(Acq_FftMainView());
        EXPECT_EQ(geometry.firstSample, 0) << position;
        EXPECT_EQ(geometry.lastSample, 599) << position;
        EXPECT_EQ(geometry.firstPixel, firstPixel) << position;
        EXPECT_EQ(geometry.lastPixel, lastPixel) << position;
    }
    FftZoomActive = savedZoom;
    MathSettings.fftHorizontalPosition = savedPosition;
    MathPointCount = savedCount;
}

}  // namespace
