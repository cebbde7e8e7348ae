// Places the values of the analysis views on their 751 x 321 plots: linear axes, recording and zoomed, the
// logarithmic frequency axes and the Bode value rows. Spans in, pixels out; the callers keep the ranges.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

inline constexpr int PlotWidth = 751;
inline constexpr int PlotHeight = 321;
inline constexpr int PlotDivisionsX = 10;
inline constexpr int PlotDivisionsY = 8;
inline constexpr int SquareDivisionsX = 8;  // the complex view's horizontal axis, so that its plot is square
inline constexpr float PixelsPerDivisionX = 75;
inline constexpr float PixelsPerDivisionY = 40;
inline constexpr float PlotBottomY = PlotDivisionsY * PixelsPerDivisionY;  // 320
inline constexpr float PlotCentreY = PlotBottomY / 2;                      // 160
inline constexpr float OffPlotX = -1;                                      // a frequency outside the axis

// A value flagged so is drawn as 0 and counts for nothing.
inline constexpr std::int8_t SampleInvalid = 1;
inline constexpr std::int8_t SampleValid = 0;

// The value at the lower edge of the shown range and the value that one division holds.
struct AxisRange {
    float bottom = 0;
    float perDivision = 0;
};

// The user's zoom of an axis: the scale factor (1 = none) and the offset in hundredths of a division.
struct AxisZoom {
    float scale = 1;
    float offset = 0;
};

// Which way an axis runs on the plot, and how many divisions it spans.
struct LinearAxis {
    AxisRange range;
    int divisions = PlotDivisionsX;
    bool vertical = false;
};

struct ValueSpans {
    std::span<const float> values;
    std::span<const std::int8_t> invalid;  // SampleInvalid places the value as 0
    std::span<float> pixels;               // as long as values
};

// The margin by which an empty range is widened on each side: half a unit of the value's decade.
float AppView_RangePadStep(float value);

// Trend time axis: seconds to x, with `origin` at the left edge. No clamping.
void AppView_MapTrendTime(std::span<const float> seconds, std::span<float> x, float origin, float secondsPerDivision);

// While recording, the range [lower, upper] fills the six middle divisions and values beyond it lie on its ends.
// Equal ends put every point on the centre line and give no range. A value that is not a number keeps its pixel.
std::optional<AxisRange> AppView_MapRecordingValue(const ValueSpans& spans, float upper, float lower);

// When stopped, the same range with a division of margin below and above, shifted and zoomed about its centre.
// Equal ends are widened by the pad step first. Returns the unzoomed range record {lower, span / 6}.
AxisRange AppView_MapZoomedValue(const ValueSpans& spans, float upper, float lower, AxisZoom zoom);

// An axis whose range is stored as {bottom, per division}; a per-division of 0 shows two units around the bottom.
LinearAxis AppView_SubstituteEmptyRange(LinearAxis axis);
void AppView_MapLinearClamped(const ValueSpans& spans, LinearAxis axis);
void AppView_MapLinearZoomed(const ValueSpans& spans, LinearAxis axis, AxisZoom zoom);

// The extremes of an XY plot's two quantities; an invalid value counts as 0.
struct XyExtremes {
    float xMax = 0, xMin = 0, yMax = 0, yMin = 0;
};
XyExtremes AppView_XyExtremes(std::span<const float> x, std::span<const std::int8_t> xInvalid, std::span<const float> y,
                              std::span<const std::int8_t> yInvalid);
// The axes of an XY plot from its extremes: 10 divisions across and 8 up from the minima, or for the complex plane a
// square of 8 by 8 divisions symmetric about 0 that holds the largest magnitude.
enum class XyPlotShape : std::uint8_t { Plain, Square };
struct XyAxes {
    AxisRange x, y;
};
XyAxes AppView_AutoRangeXy(const XyExtremes& extremes, XyPlotShape shape);

// A frequency axis of whole decades from a power of ten.
struct LogAxis {
    double start = 10;             // Hz, a power of ten
    float divisionsPerDecade = 2;  // the axis spans 10 / this decades
    bool angular = false;          // place 2 pi f
};
inline constexpr float AngularFactor = 6.28f;
double AppView_LogAxisEnd(const LogAxis& axis);
// An axis without divisions maps nothing: the pixels keep what they hold.
void AppView_MapLogFrequency(std::span<const float> frequencies, std::span<float> x, const LogAxis& axis);

// A Bode row: `perDivision` dB or degrees a division, 0 on the centre line shifted by `offset` hundredths.
void AppView_MapBodeValue(const ValueSpans& spans, float perDivision, float offset);

// The data log's time per division, by its index.
inline constexpr int TimeScaleCount = 41;
std::string_view AppView_TimeScaleText(int index);  // "1ms" .. "100ks"
double AppView_TimeScaleSeconds(int index);

inline constexpr std::array<double, 9> StartFrequencyTable{0.1, 1, 10, 100, 1e3, 1e4, 1e5, 1e6, 1e7};
inline constexpr std::array<float, 16> DivPerDecadeTable{1.0f, 1.25f, 1.5f, 1.75f, 2.0f, 2.25f, 2.5f, 2.75f,
                                                         3.0f, 4.0f,  5.0f, 6.0f,  7.0f, 8.0f,  9.0f, 10.0f};
// The Bode axis's divisions a decade by its index; 0, an axis that maps nothing, past the end of the table.
float AppView_BodeDivisionsPerDecade(int index);
inline constexpr std::array<float, 4> BodeGainPerDivision{20, 15, 10, 5};    // dB
inline constexpr std::array<float, 4> BodePhasePerDivision{60, 45, 30, 15};  // degrees
