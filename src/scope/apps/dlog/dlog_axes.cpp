#include "scope/apps/dlog/dlog_axes.h"

#include <cmath>
#include <cstdio>

#include "base/number_format.h"
#include "scope/apps/dlog/dlog_run.h"
#include "scope/apps/dlog/dlog_views.h"
#include "scope/apps/dlog/limit_zoom.h"
#include "scope/apps/dlog/plot_items.h"
#include "scope/apps/view/axis_strips.h"
#include "scope/core/view_code.h"
#include "scope/storage/setup/dlog_settings.h"

namespace {

constexpr std::array<std::string_view, 10> UnitTexts{"V",  "A",      "Hz",      "%",       "s",
                                                     "Vs", "\u00b0", "\u00b0C", "\u00b0F", "ohm"};
constexpr int TrendHalfSpan = 3;  // the data's range fills six steps; one spare step below and above
constexpr int XyHalfSpan = 4;
constexpr int XyBottomHalfSpan = 5;
constexpr float FlatTrendStep = 1.0f / 3;
constexpr float FlatYStep = 0.25f;
constexpr float FlatXStep = 0.2f;
constexpr int TrendSteps = 6;
constexpr GrColour XyLeftColour = 0xffff680d;
constexpr GrColour XyRightColour = 0xff241ced;
constexpr double SecondsPerHour = 3600;
constexpr double SecondsPerMinute = 60;
constexpr double MsPerSecond = 1000;

const DlogItemSet& Record() { return DlogSettings.recordSet; }

std::string_view UnitOf(int item) { return item < 0 ? "" : Dlog_UnitText(Dlog_Record().run.unitIndex[item]); }

// The recorded range of an item as {bottom, step} over `steps` steps.
AxisRange RecordedRange(int item, int steps) {
    const float upper = Dlog_ItemRange(Dlog_Record(), item, 0);
    const float lower = Dlog_ItemRange(Dlog_Record(), item, 1);
    return {lower, (upper - lower) / static_cast<float>(steps)};
}

ValueStripLabels VerticalLabels(AxisRange shown, int topStep, int middleStep, int bottomStep, std::string_view unit) {
    const auto at = [&](int step) { return shown.bottom + static_cast<float>(step) * shown.perDivision; };
    return {.texts = {AppView_AxisLabel(at(bottomStep)), AppView_AxisLabel(at(middleStep)),
                      AppView_AxisLabel(at(topStep), unit)}};
}

void DrawXyValueAxis(DrawableId window, int pair) {
    const AxisStrip side = pair == 0 ? AxisStrip::Left : AxisStrip::Right;
    const int item = pair == 0 ? Dlog_FindY1Item() : Dlog_FindY2Item();
    if (item < 0) return AppView_PaintValueStrip(window, side, {});  // blank
    AxisRange range = RecordedRange(item, PlotDivisionsY);
    if (range.perDivision == 0) range = {range.bottom - 1, FlatYStep};
    const DlogItemSet& items = Record();
    const AxisRange shown = AppView_ZoomedAxisRange(range, items.xyYOffset[pair], items.xyYScale[pair], XyHalfSpan);
    ValueStripLabels labels = VerticalLabels(shown, 2 * XyHalfSpan, XyHalfSpan, 0, UnitOf(item));
    labels.label = labels.tick = pair == 0 ? XyLeftColour : XyRightColour;
    AppView_PaintValueStrip(window, side, labels);
}

void PaintDataLogStrip(DrawableId window, AxisStrip strip) {
    switch (DlogSettings.viewKind) {
    case 0:
        if (strip == AxisStrip::Left) Dlog_DrawTrendValueAxis(window);
        if (strip == AxisStrip::Bottom) Dlog_DrawTrendTimeAxis(window);
        break;
    case 1:
        if (strip == AxisStrip::Left) Dlog_DrawXyLeftAxis(window);
        if (strip == AxisStrip::Right) Dlog_DrawXyRightAxis(window);
        if (strip == AxisStrip::Bottom) Dlog_DrawXyBottomAxis(window);
        break;
    default: break;  // the histogram has its own bin axis
    }
}

}  // namespace

std::string_view Dlog_UnitText(std::uint8_t unitIndex) {
    return unitIndex < UnitTexts.size() ? UnitTexts[unitIndex] : "";
}

AxisRange Dlog_TrendAxisRange(int item) {
    AxisRange range = RecordedRange(item, TrendSteps);
    if (range.perDivision == 0) range = {range.bottom - 1, FlatTrendStep};
    if (Dlog_IsRunning()) return range;
    const DlogItemSet& items = Record();
    return AppView_ZoomedAxisRange(range, items.offset[item], items.scale[item], TrendHalfSpan);
}

std::string Dlog_ClockText(double seconds) {
    const auto hours = static_cast<int>(seconds / SecondsPerHour);
    const auto minutes = static_cast<int>((seconds - SecondsPerHour * hours) / SecondsPerMinute);
    const auto whole = static_cast<int>(seconds - SecondsPerHour * hours - SecondsPerMinute * minutes);
    const auto millis = static_cast<int>(static_cast<long long>(seconds * MsPerSecond) % 1000);
    std::array<char, 48> text{};
    std::snprintf(text.data(), text.size(), "%02d:%02d:%02d.%03d", hours, minutes, whole, millis);
    return text.data();
}

void Dlog_DrawTrendValueAxis(DrawableId window) {
    const int item = std::min<int>(Record().trendItem, DlogItemCount - 1);
    const AxisRange shown = Dlog_TrendAxisRange(item);
    // Labels at the plot's bottom edge, its centre and its top edge.
    ValueStripLabels labels = VerticalLabels(shown, 2 * TrendHalfSpan + 1, TrendHalfSpan, -1, UnitOf(item));
    labels.label = DlogItemColours[static_cast<std::size_t>(item)];
    AppView_PaintValueStrip(window, AxisStrip::Left, labels);
}

void Dlog_DrawTrendTimeAxis(DrawableId window) {
    const double perDivision = AppView_TimeScaleSeconds(DlogSettings.timeDivIndex);
    const double start = Dlog_TimeOffset();
    std::array<std::string, BottomLabelCount> labels;
    for (int n = 0; n < BottomLabelCount; ++n) {
        // In single precision, as the labels always were.
        const auto t = static_cast<float>(2 * n * perDivision + start);
        labels[static_cast<std::size_t>(n)] = Dlog_ClockText(t);
    }
    labels.back() += "s";
    AppView_PaintBottomStrip(window, labels, BottomLabelPlacement::Fixed);
}

void Dlog_DrawXyLeftAxis(DrawableId window) { DrawXyValueAxis(window, 0); }

void Dlog_DrawXyRightAxis(DrawableId window) { DrawXyValueAxis(window, 1); }

void Dlog_DrawXyBottomAxis(DrawableId window) {
    const int item = Dlog_FindXItem();
    std::array<std::string, BottomLabelCount> labels;
    if (item < 0) return AppView_PaintBottomStrip(window, labels, BottomLabelPlacement::Centred);
    AxisRange range = RecordedRange(item, PlotDivisionsX);
    if (range.perDivision == 0) range = {range.bottom - 1, FlatXStep};
    const DlogItemSet& items = Record();
    const int pair = items.xyPair % 2;
    const AxisRange shown =
        AppView_ZoomedAxisRange(range, items.xyXOffset[pair], items.xyXScale[pair], XyBottomHalfSpan);
    for (int n = 0; n < BottomLabelCount; ++n) {
        const float value = shown.bottom + static_cast<float>(2 * n) * shown.perDivision;
        labels[static_cast<std::size_t>(n)] = AppView_AxisLabel(value, n == BottomLabelCount - 1 ? UnitOf(item) : "");
    }
    AppView_PaintBottomStrip(window, labels, BottomLabelPlacement::Centred);
}

void Dlog_RegisterAxisPainters() { AppView_RegisterAxisPainter(AppView_IsDataLogView, PaintDataLogStrip); }

std::string Dlog_TimebaseText() { return std::string(AppView_TimeScaleText(DlogSettings.timeDivIndex)); }

// The trend's start time with two decimals, as the menus and the timebase panel show it.
std::string Dlog_PositionText() {
    constexpr int ShownDecimals = 2;
    return Fmt_SiNumberExt(Dlog_TimeOffset(), ShownDecimals) + "s";
}
