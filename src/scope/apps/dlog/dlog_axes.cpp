/*
 * Paints the value and time strips beside the data log's trend and XY plots, and the small boxes
 * that show the distance between the two plot cursors. The registered painter picks a function by
 * view kind and strip; that function takes an item's recorded range, widens a flat one, applies
 * the zoom and hands label texts and cursor tags to the common strip painters. Trend cursors hold
 * sample numbers, while XY cursors hold ranks in X order that must be mapped to samples first. The
 * boxes are separate windows whose ids are kept between paints, so a repaint moves a box that
 * already exists.
 */
#include "scope/apps/dlog/dlog_axes.h"

#include <cmath>
#include <cstdio>
#include <optional>
#include <vector>

#include "base/number_format.h"
#include "scope/apps/dlog/dlog_run.h"
#include "scope/apps/dlog/dlog_views.h"
#include "scope/apps/dlog/histogram.h"
#include "scope/apps/dlog/limit_zoom.h"
#include "scope/apps/dlog/plot_items.h"
#include "scope/apps/view/axis_strips.h"
#include "scope/core/view_code.h"
#include "scope/display/glyph.h"
#include "scope/display/glyphs.h"
#include "scope/display/interface_colours.h"
#include "scope/storage/setup/dlog_settings.h"
#include "scope/ui/gui.h"
#include "scope/ui/gui_text.h"

namespace {

// The position is the unit index stored with each recorded item, so the order must stay as it is.
// An index past the end gives no unit.
constexpr std::array<std::string_view, 10> UnitTexts{"V",  "A",      "Hz",      "%",       "s",
                                                     "Vs", "\u00b0", "\u00b0C", "\u00b0F", "ohm"};
constexpr int TrendHalfSpan = 3;  // the data's range fills six steps; one spare step below and above
constexpr int XyHalfSpan = 4;
constexpr int XyBottomHalfSpan = 5;
// A constant item has no range to divide, so its axis starts one below the value and takes these
// steps. They put the value at the centre: 3 steps of 1/3, 4 of 0.25 and 5 of 0.2 each make 1,
// matching the three half spans above.
constexpr float FlatTrendStep = 1.0f / 3;
constexpr float FlatYStep = 0.25f;
constexpr float FlatXStep = 0.2f;
constexpr int TrendSteps = 6;
constexpr GrColour XyLeftColour = Rgb(13, 104, 255);
constexpr GrColour XyRightColour = Rgb(237, 28, 36);
constexpr double SecondsPerHour = 3600;
constexpr double SecondsPerMinute = 60;
constexpr double MsPerSecond = 1000;

const DlogItemSet& Record() { return DlogSettings.recordSet; }

std::string_view UnitOf(int item) { return item < 0 ? "" : Dlog_UnitText(Dlog_Record().run.unitIndex[item]); }

// The recorded range of an item as {bottom, step} over `steps` steps.
AxisRange RecordedRange(int item, int steps) {
    // Selector 0 asks for the upper end and 1 for the lower. An item recorded from 2 to 8 over 6
    // steps gives {2, 1}. A constant item gives a step of exactly 0, which the callers test for
    // before they zoom.
    const float upper = Dlog_ItemRange(Dlog_Record(), item, 0);
    const float lower = Dlog_ItemRange(Dlog_Record(), item, 1);
    return {lower, (upper - lower) / static_cast<float>(steps)};
}

// The texts go in from bottom to top, and only the top one carries the unit. Steps count from the
// range's bottom and may be negative: the trend asks for -1, 3 and 7, so an unzoomed range {0, 1}
// is labelled -1, 3 and 7.
ValueStripLabels VerticalLabels(AxisRange shown, int topStep, int middleStep, int bottomStep, std::string_view unit) {
    const auto at = [&](int step) { return shown.bottom + static_cast<float>(step) * shown.perDivision; };
    return {.texts = {AppView_AxisLabel(at(bottomStep)), AppView_AxisLabel(at(middleStep)),
                      AppView_AxisLabel(at(topStep), unit)}};
}

// ---- The plot cursors' tags, in the full-screen views while the cursors are on and the limit window is closed

bool TagsShown(View view) { return DlogSettings.cursors.on && !DlogSettings.limits.shown && ViewCode == view; }

// Gives "?" for a missing item, a sample not yet published or an invalid one, so a cursor keeps
// its tag even where there is no value to show.
std::string ValueTag(int item, std::uint32_t sample) {
    const DlogLog& log = Dlog_Record();
    if (item < 0 || sample >= Dlog_PublishedCount()) return "?";
    // The samples lie item after item, each item taking DlogMostSamples places however few are
    // recorded.
    const auto at = static_cast<std::size_t>(item) * DlogMostSamples + sample;
    return log.samples.flags[at] == DlogInvalid ? "?" : AppView_AxisLabel(log.samples.values[at]);
}

// Each cursor's tag: `text` of the sample it sits on, at its row or column.
template <class Text>
std::vector<CursorTag> TagsOf(bool column, Text text) {
    const PlotCursors& cursors = DlogSettings.cursors;
    std::vector<CursorTag> tags;
    for (std::size_t c = 0; c < 2; ++c) {
        // A negative cursor position counts as the first sample; cast unchanged to unsigned it
        // would become a huge index.
        const std::int32_t sample = std::max(cursors.sample[c], 0);
        tags.push_back({.at = column ? cursors.x[c] : cursors.y[c],
                        .text = text(static_cast<std::uint32_t>(sample)),
                        .selected = (cursors.selected == 2 ? 1u : 0u) == c});
    }
    return tags;
}

// The XY cursors walk the samples in the order of their X values.
std::uint32_t XySample(std::uint32_t sorted) {
    const int xItem = Dlog_FindXItem();
    const std::uint32_t n = Dlog_PublishedCount();
    // Without an X item, or with a rank past the published samples, the number comes back
    // unchanged. The range checks in ValueTag and SampleValue then turn a rank that is too high
    // into "?".
    if (xItem < 0 || sorted >= n) return sorted;
    const DlogLog& log = Dlog_Record();
    // Only the published part of the X values and flags is sorted. The result is indexed by rank
    // and gives the sample's place in the log, which is also the place of its Y values.
    return Dlog_SortXyBuffers(Dlog_ItemValues(log, xItem).first(n), Dlog_ItemFlags(log, xItem).first(n))[sorted];
}

std::vector<CursorTag> XyTags(int item, bool column) {
    if (!TagsShown(View::DataLogXyFull)) return {};
    return TagsOf(column, [item](std::uint32_t sample) { return ValueTag(item, XySample(sample)); });
}

// ---- The cursor-delta boxes beside the strips: how far apart the two cursors' values or times are

enum class DeltaBox : std::uint8_t { Left, Right, Bottom };
// The windows of the boxes by DeltaBox value, kept from one paint to the next; None stands for a
// box that has not been made.
std::array<DrawableId, 3> DeltaBoxes{DrawableId::None, DrawableId::None, DrawableId::None};
constexpr GrColour DeltaBoxFill = Colour::Grey;
constexpr GrColour DeltaTextColour = Rgb(0, 255, 0);
constexpr int DeltaBoxThickness = 13;
constexpr std::array<int, 2> DeltaBoxX{36, 751};  // left, right
constexpr int DeltaBoxTopmost = 18;
constexpr int DeltaBoxLowest = 337;
constexpr int DeltaBoxRowShift = 17;  // plot rows to screen rows, less the box's half
constexpr int BottomDeltaY = 315;
constexpr int BottomDeltaHeight = 11;
constexpr int TimeDeltaWidth = 85;
constexpr int TimeDeltaShift = 17;
constexpr int TimeDeltaFirstX = 25;
constexpr int TimeDeltaLastX = 689;
constexpr int XyDeltaShift = 25;
constexpr int XyDeltaLastEnd = 774;

// The delta sign, upright for the bottom box and turned a quarter with the text of the value boxes.
constexpr Glyph DeltaSign(R"(
    ....#....
    ....#....
    ...#.#...
    ...#.#...
    ..#...#..
    ..#...#..
    .#.....#.
    .#.....#.
    #########)");
constexpr Glyph DeltaSignUpwards(R"(
    ........#
    ......###
    ....##..#
    ..##....#
    ##......#
    ..##....#
    ....##..#
    ......###
    ........#)");
constexpr Glyph DeltaSignDownwards(R"(
    #........
    ###......
    #..##....
    #....##..
    #......##
    #....##..
    #..##....
    ###......
    #........)");

DrawableId& BoxOf(DeltaBox box) { return DeltaBoxes[static_cast<std::size_t>(box)]; }

void DestroyDeltaBox(DeltaBox box) { Gui_DestroyWindow(BoxOf(box)); }

// Created where it is missing, otherwise moved and resized there; cleared to its grey.
DrawableId PlaceDeltaBox(DeltaBox which, GrBox box) {
    // A reference into DeltaBoxes, so that the id of a newly made window is remembered for the
    // next paint.
    DrawableId& window = BoxOf(which);
    if (!Gui_WindowExists(window)) {
        window = GrNewWindowEx(MainWindow, box, DeltaBoxFill);
    } else {
        GrResizeWindow(window, box.width, box.height);
        GrMoveWindow(window, box.x, box.y);
    }
    // Clearing comes before the caller draws, because a box that is reused still has to lose its
    // former text.
    Gui_FillBox(window, DeltaBoxFill, {0, 0, box.width, box.height});
    GrMapWindow(window);
    return window;
}

// The same checks as ValueTag, but the number is kept so that two samples can be subtracted before
// anything is rounded to text.
std::optional<float> SampleValue(int item, std::uint32_t sample) {
    const DlogLog& log = Dlog_Record();
    if (item < 0 || sample >= Dlog_PublishedCount()) return std::nullopt;
    const auto at = static_cast<std::size_t>(item) * DlogMostSamples + sample;
    if (log.samples.flags[at] == DlogInvalid) return std::nullopt;
    return log.samples.values[at];
}

std::uint32_t CursorSample(std::size_t c) {
    return static_cast<std::uint32_t>(std::max(DlogSettings.cursors.sample[c], 0));
}

// |value 1 - value 2|, "?" when either is invalid; `map` takes a cursor's sample to the logged one.
template <class Map>
std::string ValueDelta(int item, Map map) {
    // Both cursors go through `map`: XY passes XySample to turn ranks into samples, the trend
    // passes the number through as it is.
    const auto first = SampleValue(item, map(CursorSample(0)));
    const auto second = SampleValue(item, map(CursorSample(1)));
    if (!first || !second) return "?";
    return Fmt_SiValue(std::fabs(*first - *second), "", 4);
}

void ShowValueDelta(DeltaBox which, const std::string& text) {
    const PlotCursors& cursors = DlogSettings.cursors;
    const int length = static_cast<int>(text.size());
    // The length along the strip is the text's plus 16 pixels for the delta sign. Prefix letters
    // get 3 pixels more each, and a single character such as "?" gets a fixed 10.
    const int h = length == 1 ? 10 + 16 : AxisCharWidth * length + 3 * AppView_CountPrefixLetters(text) + 16;
    // The box is centred between the two cursors and then held inside the plot. Rows 100 and 200
    // with h = 26 give 150 + 17 - 13 = 154. The inner max keeps the upper bound from falling below
    // the lower one when h exceeds 319, since std::clamp requires ordered bounds.
    const int y = std::clamp((cursors.y[0] + cursors.y[1]) / 2 + DeltaBoxRowShift - h / 2, DeltaBoxTopmost,
                             std::max(DeltaBoxTopmost, DeltaBoxLowest - h));
    const bool left = which == DeltaBox::Left;
    const DrawableId window = PlaceDeltaBox(which, {DeltaBoxX[left ? 0 : 1], y, DeltaBoxThickness, h});
    GrSetGCForeground(Gui_GcDraw, DeltaTextColour);
    // The left text runs upwards from the sign at the box's lower end, the right text downwards
    // from the sign at its upper end. The offsets 16 and 15 leave the room that the sign needs.
    if (left) {
        Gui_DrawTextRotated(window, Gui_GcDraw, text, 0, h - 16, -900);
        Disp_DrawGlyph(window, DeltaSignUpwards, 1, h - 13, DeltaTextColour);
    } else {
        Gui_DrawTextRotated(window, Gui_GcDraw, text, 13, 15, 900);
        Disp_DrawGlyph(window, DeltaSignDownwards, 2, 4, DeltaTextColour);
    }
}

void ShowBottomDelta(const std::string& text, bool time) {
    const PlotCursors& cursors = DlogSettings.cursors;
    // The halfway column of the cursors places the box. A time box has a fixed width and starts 17
    // pixels left of it, so 400 gives 383. A value box fits its text and is centred 25 pixels to
    // the right, so a width of 60 gives 395. Both end at column 774 at the latest, as 689 + 85 is
    // 774 too.
    const int middle = (cursors.x[0] + cursors.x[1]) / 2;
    GrBox box{0, BottomDeltaY, TimeDeltaWidth, BottomDeltaHeight};
    int textX = 16;
    if (time) {
        box.x = std::clamp(middle - TimeDeltaShift, TimeDeltaFirstX, TimeDeltaLastX);
    } else {
        box.width = AxisCharWidth * static_cast<int>(text.size()) + 20;
        box.x = std::clamp(middle + XyDeltaShift - box.width / 2, TimeDeltaFirstX,
                           std::max(TimeDeltaFirstX, XyDeltaLastEnd - box.width));
        textX = 18;
    }
    const DrawableId window = PlaceDeltaBox(DeltaBox::Bottom, box);
    GrSetGCForeground(Gui_GcAux, DeltaTextColour);
    Gui_DrawTextAuxFont(window, Gui_GcAux, text, textX, -1);
    // The context is put back to white after the green text, so that later drawing with it does
    // not inherit the green. The glyph gets its colour as an argument.
    GrSetGCForeground(Gui_GcAux, AxisTickWhite);
    Disp_DrawGlyph(window, DeltaSign, 4, 1, DeltaTextColour);
}

void DrawXyValueAxis(DrawableId window, int pair) {
    const AxisStrip side = pair == 0 ? AxisStrip::Left : AxisStrip::Right;
    const int item = pair == 0 ? Dlog_FindY1Item() : Dlog_FindY2Item();
    if (item < 0) return AppView_PaintValueStrip(window, side, {});  // blank
    AxisRange range = RecordedRange(item, PlotDivisionsY);
    // This must come before the zoom, which would otherwise work on a step of zero.
    if (range.perDivision == 0) range = {range.bottom - 1, FlatYStep};
    const DlogItemSet& items = Record();
    const AxisRange shown = AppView_ZoomedAxisRange(range, items.xyYOffset[pair], items.xyYScale[pair], XyHalfSpan);
    ValueStripLabels labels = VerticalLabels(shown, 2 * XyHalfSpan, XyHalfSpan, 0, UnitOf(item));
    labels.label = labels.tick = pair == 0 ? XyLeftColour : XyRightColour;
    // The cursors belong to one Y pair at a time. Only the strip of the selected pair shows tags
    // and a delta box; the other strip still gets its labels, and its box is removed.
    const bool ownPair = items.xyPair % 2 == pair;
    AppView_PaintValueStrip(window, side, labels, ownPair ? XyTags(item, false) : std::vector<CursorTag>{});
    const DeltaBox box = pair == 0 ? DeltaBox::Left : DeltaBox::Right;
    if (ownPair && TagsShown(View::DataLogXyFull)) {
        ShowValueDelta(box, ValueDelta(item, XySample));
    } else {
        DestroyDeltaBox(box);
    }
}

void PaintDataLogStrip(DrawableId window, AxisStrip strip) {
    // View kind 0 is the trend, which has no right strip, and 1 is the XY plot, which uses all
    // three.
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
    // While a recording runs, the axis shows the whole recorded range; the stored offset and scale
    // apply again once it has stopped.
    if (Dlog_IsRunning()) return range;
    const DlogItemSet& items = Record();
    return AppView_ZoomedAxisRange(range, items.offset[item], items.scale[item], TrendHalfSpan);
}

std::string Dlog_ClockText(double seconds) {
    // Every part is cut, not rounded: 62.5 gives 0 hours, 1 minute, 2 seconds and 62500 % 1000 =
    // 500 milliseconds. Hours do not wrap at 24 and simply grow wider past 99.
    const auto hours = static_cast<int>(seconds / SecondsPerHour);
    const auto minutes = static_cast<int>((seconds - SecondsPerHour * hours) / SecondsPerMinute);
    const auto whole = static_cast<int>(seconds - SecondsPerHour * hours - SecondsPerMinute * minutes);
    const auto millis = static_cast<int>(static_cast<long long>(seconds * MsPerSecond) % 1000);
    std::array<char, 48> text{};
    std::snprintf(text.data(), text.size(), "%02d:%02d:%02d.%03d", hours, minutes, whole, millis);
    return text.data();
}

void Dlog_DrawTrendValueAxis(DrawableId window) {
    // A stored item number past the last item is brought down to the last one, as it indexes the
    // ranges and colours below.
    const int item = std::min<int>(Record().trendItem, DlogItemCount - 1);
    const AxisRange shown = Dlog_TrendAxisRange(item);
    // Labels at the plot's bottom edge, its centre and its top edge.
    ValueStripLabels labels = VerticalLabels(shown, 2 * TrendHalfSpan + 1, TrendHalfSpan, -1, UnitOf(item));
    labels.label = DlogItemColours[static_cast<std::size_t>(item)];
    std::vector<CursorTag> tags;
    if (TagsShown(View::TrendFull))
        tags = TagsOf(false, [item](std::uint32_t sample) { return ValueTag(item, sample); });
    AppView_PaintValueStrip(window, AxisStrip::Left, labels, tags);
    // TagsOf gives two tags whenever it is called, so an empty list means that the cursors are not
    // shown here. The right box is then removed too, since the XY view may have left one.
    if (tags.empty()) {
        DestroyDeltaBox(DeltaBox::Left);
        DestroyDeltaBox(DeltaBox::Right);
    } else {
        ShowValueDelta(DeltaBox::Left, ValueDelta(item, [](std::uint32_t sample) { return sample; }));
    }
}

void Dlog_DrawTrendTimeAxis(DrawableId window) {
    // Labels stand at every second division, which is why the loop takes 2 * n. With 2 s a
    // division and a start of 10 s they read 10, 14, 18 and so on.
    const double perDivision = AppView_TimeScaleSeconds(DlogSettings.timeDivIndex);
    const double start = Dlog_TimeOffset();
    std::array<std::string, BottomLabelCount> labels;
    for (int n = 0; n < BottomLabelCount; ++n) {
        // In single precision, as the labels always were.
        const auto t = static_cast<float>(2 * n * perDivision + start);
        labels[static_cast<std::size_t>(n)] = Dlog_ClockText(t);
    }
    labels.back() += "s";
    std::vector<CursorTag> tags;
    if (TagsShown(View::TrendFull)) {
        tags = TagsOf(true, [](std::uint32_t sample) {
            const DlogLog& log = Dlog_Record();
            return sample < Dlog_PublishedCount() ? Dlog_MsClockText(log.samples.times[sample]) : std::string("?");
        });
    }
    AppView_PaintBottomStrip(window, labels, BottomLabelPlacement::Fixed, tags);
    if (tags.empty()) return DestroyDeltaBox(DeltaBox::Bottom);
    const std::uint32_t n = Dlog_PublishedCount();
    const std::uint32_t first = CursorSample(0), second = CursorSample(1);
    // The times are read only after both cursors are known to lie within the published samples.
    if (first >= n || second >= n) return ShowBottomDelta("?", true);
    const std::uint32_t a = Dlog_Record().samples.times[first], b = Dlog_Record().samples.times[second];
    // The times are unsigned milliseconds, so the smaller is taken from the larger: 1500 and 4000
    // give 2500 in either order, where a plain difference could wrap around.
    ShowBottomDelta(Dlog_MsClockText(a > b ? a - b : b - a), true);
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
    // Each Y pair keeps its own X zoom, so the bottom labels follow the selected pair.
    const int pair = items.xyPair % 2;
    const AxisRange shown =
        AppView_ZoomedAxisRange(range, items.xyXOffset[pair], items.xyXScale[pair], XyBottomHalfSpan);
    for (int n = 0; n < BottomLabelCount; ++n) {
        const float value = shown.bottom + static_cast<float>(2 * n) * shown.perDivision;
        labels[static_cast<std::size_t>(n)] = AppView_AxisLabel(value, n == BottomLabelCount - 1 ? UnitOf(item) : "");
    }
    AppView_PaintBottomStrip(window, labels, BottomLabelPlacement::Centred, XyTags(item, true));
    if (TagsShown(View::DataLogXyFull)) {
        ShowBottomDelta(ValueDelta(item, XySample), false);
    } else {
        DestroyDeltaBox(DeltaBox::Bottom);
    }
}

void Dlog_DestroyDeltaBoxes() {
    for (const DeltaBox box : {DeltaBox::Left, DeltaBox::Right, DeltaBox::Bottom}) DestroyDeltaBox(box);
}

// The first argument decides for which views the engine uses the painter, the second paints one
// strip at a time.
void Dlog_RegisterAxisPainters() { AppView_RegisterAxisPainter(AppView_IsDataLogView, PaintDataLogStrip); }

std::string Dlog_TimebaseText() { return std::string(AppView_TimeScaleText(DlogSettings.timeDivIndex)); }

// The trend's start time with two decimals, as the menus and the timebase panel show it.
std::string Dlog_PositionText() {
    constexpr int ShownDecimals = 2;
    return Fmt_SiNumberExt(Dlog_TimeOffset(), ShownDecimals) + "s";
}
