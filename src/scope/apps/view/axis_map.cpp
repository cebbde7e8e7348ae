/*
 * Turns the samples of the analysis views into pixel coordinates and works out the ranges and
 * scales behind them. The zoomed linear mappings widen an empty range first, then shift and zoom
 * it, and place each sample through one shared step. The recording, trend, logarithmic and Bode
 * mappings carry their own arithmetic. Apart from a table of time scale texts built on first use,
 * nothing is kept between calls.
 */
#include "scope/apps/view/axis_map.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

constexpr float TinestMagnitude = 1e-11f;
constexpr float TinestPad = 5e-12f;
constexpr int LowestDecade = -10;
constexpr int HighestDecade = 11;
constexpr float HugePad = 5e11f;
constexpr float RecordingDivisions = 6;  // the range fills the middle six of the eight divisions
constexpr float RecordingLowerY = PlotBottomY - PixelsPerDivisionY;
constexpr float PercentOfDivision = 100;

bool IsInvalid(const ValueSpans& spans, std::size_t i) { return spans.invalid[i] == SampleInvalid; }

float ValueOrZero(const ValueSpans& spans, std::size_t i) { return IsInvalid(spans, i) ? 0.0f : spans.values[i]; }

// Pixels per division of the axis, as the factor of a hundredth of a division.
float HorizontalGain(const LinearAxis& axis) {
    // Eight divisions mark the complex view's horizontal axis, which gets 40 pixels a division to
    // span 320; other axes get 75.
    return (axis.divisions == SquareDivisionsX ? PixelsPerDivisionY : PixelsPerDivisionX) / PercentOfDivision;
}

float Place(const LinearAxis& axis, float v, float bottom, float perDivision) {
    if (axis.vertical) return PlotBottomY - PixelsPerDivisionY * (v - bottom) / perDivision;
    return (v - bottom) * (PercentOfDivision / perDivision) * HorizontalGain(axis);
}

// The shown range after the offset, then zoomed about its centre.
AxisRange Zoomed(AxisRange range, int divisions, AxisZoom zoom) {
    // A positive offset lowers the bottom and so moves the curve up or right. The shifted centre
    // then stays fixed: {0, 1} over 8 divisions at scale 2 has centre 4 and becomes {2, 0.5}. The
    // scale must not be 0.
    range.bottom -= range.perDivision * zoom.offset / PercentOfDivision;
    const float half = static_cast<float>(divisions) / 2;
    const float centre = range.bottom + half * range.perDivision;
    const float perDivision = range.perDivision / zoom.scale;
    return {centre - half * perDivision, perDivision};
}

}  // namespace

float AppView_RangePadStep(float value) {
    const float magnitude = std::fabs(value);
    if (magnitude < TinestMagnitude) return TinestPad;
    for (int k = LowestDecade; k <= HighestDecade; ++k) {
        // Halves the first power of ten above the magnitude: 3 gives 5, and 10 gives 50 because
        // the comparison is strict. NaN fails each comparison and gets HugePad.
        if (magnitude < std::pow(10.0f, static_cast<float>(k))) return 0.5f * std::pow(10.0f, static_cast<float>(k));
    }
    return HugePad;
}

void AppView_MapTrendTime(std::span<const float> seconds, std::span<float> x, float origin, float secondsPerDivision) {
    const std::size_t count = std::min(seconds.size(), x.size());
    for (std::size_t i = 0; i < count; ++i) {
        x[i] =
            (seconds[i] - origin) * (PercentOfDivision / secondsPerDivision) * (PixelsPerDivisionX / PercentOfDivision);
    }
}

std::optional<AxisRange> AppView_MapRecordingValue(const ValueSpans& spans, float upper, float lower) {
    const std::size_t count = spans.values.size();
    if (upper == lower) {
        std::fill_n(spans.pixels.begin(), count, PlotCentreY);
        return std::nullopt;
    }
    // `upper` must lie above `lower`, as std::clamp needs ordered bounds. `lower` lands on row 280
    // and `upper` on row 40.
    const float perDivision = (upper - lower) / RecordingDivisions;
    const float top = lower + RecordingDivisions * perDivision;
    for (std::size_t i = 0; i < count; ++i) {
        const float v = IsInvalid(spans, i) ? 0.0f : spans.values[i];
        if (std::isnan(v)) continue;
        // A flagged sample's 0 is not clamped and may fall outside the six divisions, or off the
        // plot.
        const float shown = IsInvalid(spans, i) ? v : std::clamp(v, lower, top);
        spans.pixels[i] = RecordingLowerY - PixelsPerDivisionY * (shown - lower) / perDivision;
    }
    return AxisRange{lower, perDivision};
}

AxisRange AppView_MapZoomedValue(const ValueSpans& spans, float upper, float lower, AxisZoom zoom) {
    if (upper == lower) {
        const float pad = AppView_RangePadStep(lower);
        lower -= pad;
        upper += pad;
    }
    const float perDivision = (upper - lower) / RecordingDivisions;
    // The margin division below leaves another above: 0..6 is shown as -1..7 before zooming.
    // Samples are not clamped and can leave the plot.
    const AxisRange shown = Zoomed({lower - perDivision, perDivision}, PlotDivisionsY, zoom);
    const LinearAxis axis{.range = shown, .divisions = PlotDivisionsY, .vertical = true};
    for (std::size_t i = 0; i < spans.values.size(); ++i) {
        spans.pixels[i] = Place(axis, ValueOrZero(spans, i), shown.bottom, shown.perDivision);
    }
    return {lower, perDivision};
}

LinearAxis AppView_SubstituteEmptyRange(LinearAxis axis) {
    if (axis.range.perDivision != 0) return axis;
    // Bottom 5 over 8 divisions becomes {4, 0.25}, so 4..6, and the later division by the step is
    // defined.
    axis.range = {axis.range.bottom - 1, 2.0f / static_cast<float>(axis.divisions)};
    return axis;
}

void AppView_MapLinearClamped(const ValueSpans& spans, LinearAxis axis) {
    axis = AppView_SubstituteEmptyRange(axis);
    const AxisRange r = axis.range;
    const float top = r.bottom + static_cast<float>(axis.divisions) * r.perDivision;
    for (std::size_t i = 0; i < spans.values.size(); ++i) {
        if (IsInvalid(spans, i)) {
            spans.pixels[i] = Place(axis, 0, r.bottom, r.perDivision);
            continue;
        }
        const float v = spans.values[i];
        // std::clamp would let NaN through into the coordinate.
        if (std::isnan(v)) continue;
        spans.pixels[i] = Place(axis, std::clamp(v, r.bottom, top), r.bottom, r.perDivision);
    }
}

void AppView_MapLinearZoomed(const ValueSpans& spans, LinearAxis axis, AxisZoom zoom) {
    axis = AppView_SubstituteEmptyRange(axis);
    const AxisRange shown = Zoomed(axis.range, axis.divisions, zoom);
    for (std::size_t i = 0; i < spans.values.size(); ++i) {
        spans.pixels[i] = Place(axis, ValueOrZero(spans, i), shown.bottom, shown.perDivision);
    }
}

double AppView_LogAxisEnd(const LogAxis& axis) {
    return axis.start * std::pow(10.0, PlotDivisionsX / static_cast<double>(axis.divisionsPerDecade));
}

void AppView_MapLogFrequency(std::span<const float> frequencies, std::span<float> x, const LogAxis& axis) {
    if (!(axis.divisionsPerDecade > 0)) return;
    const double end = AppView_LogAxisEnd(axis);
    // Rounded, since log10 may miss the whole number by a hair; the start must be a power of ten.
    const int startDecade = static_cast<int>(std::lround(std::log10(axis.start)));
    const std::size_t count = std::min(frequencies.size(), x.size());
    for (std::size_t i = 0; i < count; ++i) {
        double f = frequencies[i];
        if (axis.angular) f *= AngularFactor;
        // An angular axis has its start and end compared with 2 pi f as well. The negated test
        // also sends NaN to OffPlotX before a logarithm is taken.
        if (!(f >= axis.start && f <= end)) {
            x[i] = OffPlotX;
            continue;
        }
        // Whole decades and the mantissa apart, so that a decade lands exactly on its division.
        int decade = static_cast<int>(std::floor(std::log10(f)));
        double mantissa = f / std::pow(10.0, decade);
        // Rounding can leave the decade one off near a power of ten; this brings the mantissa back
        // to at least 1 and below 10. With start 10 and 2 divisions a decade, 1000 is two decades
        // in and lands at 75 * 2 * 2 = 300.
        if (mantissa >= 10) mantissa /= 10, ++decade;
        if (mantissa < 1) mantissa *= 10, --decade;
        const double decades = (decade - startDecade) + std::log10(mantissa);
        x[i] = static_cast<float>(PixelsPerDivisionX * axis.divisionsPerDecade * decades);
    }
}

float AppView_BodeDivisionsPerDecade(int index) {
    if (index < 0 || index >= static_cast<int>(DivPerDecadeTable.size())) return 0;
    return DivPerDecadeTable[static_cast<std::size_t>(index)];
}

void AppView_MapBodeValue(const ValueSpans& spans, float perDivision, float offset) {
    // A positive offset moves the zero line down, the other way from Zoomed: 100 puts it on row
    // 200 instead of 160.
    const float zeroY = PixelsPerDivisionY * (PlotDivisionsY / 2 + offset / PercentOfDivision);
    for (std::size_t i = 0; i < spans.values.size(); ++i) {
        spans.pixels[i] = zeroY - PixelsPerDivisionY * ValueOrZero(spans, i) / perDivision;
    }
}

namespace {

constexpr std::array<int, 5> TimeScaleSteps{1, 2, 4, 6, 8};
constexpr int TimeScaleDecades = 8;  // 1 ms .. 80 ks
constexpr std::array<std::string_view, 3> TimeUnits{"ms", "s", "ks"};
constexpr double FirstUnitSeconds = 1e-3;

std::array<std::string, TimeScaleCount> BuildTimeScaleTexts() {
    std::array<std::string, TimeScaleCount> texts;
    int index = 0;
    for (int decade = 0; decade < TimeScaleDecades; ++decade) {
        const int multiplier = decade % 3 == 0 ? 1 : decade % 3 == 1 ? 10 : 100;
        for (const int step : TimeScaleSteps) {
            texts[index++] = std::to_string(step * multiplier) + std::string(TimeUnits[decade / 3]);
        }
    }
    texts[index] = "100ks";
    return texts;
}

}  // namespace

std::string_view AppView_TimeScaleText(int index) {
    // The returned views point into these strings, so they live as long as the program.
    static const std::array<std::string, TimeScaleCount> texts = BuildTimeScaleTexts();
    return texts[std::clamp(index, 0, TimeScaleCount - 1)];
}

double AppView_TimeScaleSeconds(int index) {
    index = std::clamp(index, 0, TimeScaleCount - 1);
    if (index == TimeScaleCount - 1) return 1e5;
    const int decade = index / static_cast<int>(TimeScaleSteps.size());
    // Index 23 is step 6 of decade 4: 6 * 0.001 * 10000 = 60 s, matching its text.
    return TimeScaleSteps[index % TimeScaleSteps.size()] * FirstUnitSeconds * std::pow(10.0, decade);
}

XyExtremes AppView_XyExtremes(std::span<const float> x, std::span<const std::int8_t> xInvalid, std::span<const float> y,
                              std::span<const std::int8_t> yInvalid) {
    const auto valueAt = [](std::span<const float> values, std::span<const std::int8_t> invalid, std::size_t i) {
        return i < invalid.size() && invalid[i] == SampleInvalid ? 0.0f : values[i];
    };
    XyExtremes e;
    const std::size_t n = std::min(x.size(), y.size());
    for (std::size_t i = 0; i < n; ++i) {
        const float vx = valueAt(x, xInvalid, i), vy = valueAt(y, yInvalid, i);
        if (i == 0) {
            // Seeding from the first pair keeps the default 0 out of data that never reaches it;
            // without samples the extremes stay 0.
            e = {vx, vx, vy, vy};
            continue;
        }
        e.xMax = std::max(e.xMax, vx);
        e.xMin = std::min(e.xMin, vx);
        e.yMax = std::max(e.yMax, vy);
        e.yMin = std::min(e.yMin, vy);
    }
    return e;
}

XyAxes AppView_AutoRangeXy(const XyExtremes& e, XyPlotShape shape) {
    if (shape == XyPlotShape::Square) {
        const float t = std::max({std::fabs(e.xMax), std::fabs(e.xMin), std::fabs(e.yMin), std::fabs(e.yMax)});
        // The largest magnitude lies three divisions from the centre: 6 gives {-8, 2}, so -8..8.
        const AxisRange both{-4 * t / 3, t / 3};
        return {both, both};
    }
    // Equal extremes give a step of 0, the case AppView_SubstituteEmptyRange handles.
    return {{e.xMin, (e.xMax - e.xMin) / PlotDivisionsX}, {e.yMin, (e.yMax - e.yMin) / PlotDivisionsY}};
}
