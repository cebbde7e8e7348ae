/*
 * Paints the three strips beside and under a sweep plot: value labels on the left and right,
 * frequency or horizontal values along the bottom. PaintSweepStrip is the single entry; it picks a
 * set of painters from the current view and calls the one for the requested strip. Each painter
 * derives its scale from the settings and results at the time of the call, fills the strip with
 * background, draws the labels and, where the view has cursors on that strip, lays the cursor tags
 * over them. The strips keep no state of their own, but they share the two graphics contexts, so a
 * colour is set before each group of drawing calls.
 */
#include "scope/apps/sweep/sweep_axes.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "base/number_format.h"
#include "platform/kit/kit.h"
#include "scope/apps/sweep/sweep_analysis.h"
#include "scope/apps/sweep/sweep_view.h"
#include "scope/apps/view/axis_map.h"
#include "scope/apps/view/axis_strips.h"
#include "scope/core/view_code.h"
#include "scope/display/interface_colours.h"
#include "scope/storage/setup/sweep_settings.h"
#include "scope/ui/gui.h"
#include "scope/ui/gui_text.h"

namespace {

constexpr int AxisDecadesShown = PlotDivisionsX;  // divisions across the plot
// The right strip is one pixel wider than the left, so a fill has to use the width of its own
// side.
constexpr int LeftWidth = ValueStripWidth, RightWidth = ValueStripWidth + 1;
constexpr GrColour TickColour = Colour::DarkGrey;
constexpr std::array<int, 3> TickRows{81, 161, 241};
constexpr int LeftTickX = 19, TickLength = 4;
constexpr int LeftLabelX = 5, RightLabelX = 15;
constexpr int UpwardAngle = -900, DownwardAngle = 900;
constexpr int StripBottom = 320;
constexpr int FrequencyLabelY = 5;
// Room that the frequency response's labels leave at the left for the first label; the labels
// between the first and the last get the same shift.
constexpr int FirstLabelX = 20;
// A frequency label that would start further right than this is dropped, and the row ends there.
constexpr int LastLabelX = 750;
constexpr int ValueDigits = 4;
// Divisor for the axis offsets, which are stored as whole hundredths of a division.
constexpr int Hundredths = 100;
// Decade texts of the Bode axis, from 100 mHz; blank past 100 MHz.
constexpr std::array<const char*, 10> BodeDecades{"100m", "1", "10", "100", "1k", "10k", "100k", "1M", "10M", "100M"};
// Decade texts of the impedance axis, from 100 mHz.
constexpr std::array<const char*, 19> ImpDecades{"100m", "1",    "10",   "100", "1k",  "10k",  "100k",
                                                 "1M",   "10M",  "100M", "1G",  "10G", "100G", "1T",
                                                 "10T",  "100T", "1P",   "10P", "100P"};

// Counts bytes at a fixed advance, so it gives the drawn width only for plain ASCII text in the
// fixed-width axis font. Centring and tag lengths rely on it.
int TextWidth(const std::string& text) { return static_cast<int>(text.size()) * AxisCharWidth; }

void Fill(DrawableId window, int width, int height) { Gui_FillBox(window, AxisStripBackground, {0, 0, width, height}); }

// Three labels, at the bottom, the middle and the top line, rotated to read along the strip, and the ticks of the
// divisions between them.
void PaintValueStrip(DrawableId window, bool left, const std::array<std::string, 3>& labels, GrColour colour) {
    const int width = left ? LeftWidth : RightWidth;
    Fill(window, width, ValueStripHeight);
    GrSetGCForeground(Gui_GcDraw, TickColour);
    const int tickX = left ? LeftTickX : 0;
    for (const int row : TickRows) GrLine(window, Gui_GcDraw, tickX, row, tickX + TickLength - 1, row);
    GrSetGCForeground(Gui_GcDraw, colour);
    // The order is bottom, middle, top; callers that hold their labels from the top down have to
    // reverse them.
    const auto& [bottom, middle, top] = labels;
    // Text on the left runs upward from its origin. The bottom label therefore starts at the last
    // row, the middle one half its width below the centre, and the top one a full width down, so
    // that it ends at row 0.
    if (left) {
        Gui_DrawTextRotated(window, Gui_GcDraw, bottom, LeftLabelX, StripBottom, UpwardAngle);
        Gui_DrawTextRotated(window, Gui_GcDraw, middle, LeftLabelX, StripBottom / 2 + TextWidth(middle) / 2,
                            UpwardAngle);
        Gui_DrawTextRotated(window, Gui_GcDraw, top, LeftLabelX, TextWidth(top), UpwardAngle);
    } else {
        // On the right the text runs downward, so the offsets are mirrored: the bottom label
        // starts a full width above the last row to end on it, and the top one starts at row 0.
        Gui_DrawTextRotated(window, Gui_GcDraw, bottom, RightLabelX, StripBottom - TextWidth(bottom), DownwardAngle);
        Gui_DrawTextRotated(window, Gui_GcDraw, middle, RightLabelX, StripBottom / 2 - TextWidth(middle) / 2,
                            DownwardAngle);
        Gui_DrawTextRotated(window, Gui_GcDraw, top, RightLabelX, 0, DownwardAngle);
    }
}

void PaintFrequencyStrip(DrawableId window, const std::array<FrequencyLabel, 11>& labels, int count, bool centred) {
    Fill(window, BottomStripWidth, BottomStripHeight);
    GrSetGCForeground(Gui_GcAux, AxisTickWhite);
    // Only the first `count` entries are filled; the rest of the array holds empty labels.
    for (int j = 0; j < count; ++j) {
        const FrequencyLabel& label = labels[static_cast<std::size_t>(j)];
        Gui_DrawTextAuxFontAligned(window, Gui_GcAux, label.text, label.x, FrequencyLabelY,
                                   centred ? TextMode::Centred : TextMode::Left);
    }
}

// Labels of lines 0, 4 and 8 of a linear axis whose middle line shows `middle`, `step` a division.
std::array<std::string, 3> LinearLabels(float middle, float step, int halfSpan) {
    const auto text = [](float value) { return Fmt_SiValue(value, "", ValueDigits); };
    return {text(middle - static_cast<float>(halfSpan) * step), text(middle),
            text(middle + static_cast<float>(halfSpan) * step)};
}

struct PlaneAxis {
    float middle, step;
};
// The middle value and step of a form's axis from its range pair, zoom and offset; a step of 0 takes the default.
PlaneAxis PlaneAxisOf(AxisScale range, float zoom, int offset, float defaultStep, int halfSpan) {
    // The default range starts 1 below the stored lowest value. With lowest 0, a default step of
    // 0.25 and a half span of 4, the middle becomes -1 + 4 * 0.25 = 0 and the axis runs from -1 to
    // 1.
    if (range.step == 0) range = {range.lowest - 1, defaultStep};
    // Uses the step before zooming, so the zoom acts about the middle line and an offset moves the
    // axis by the same value at any zoom. With lowest -1, step 0.25 and half span 4, an offset of
    // 100 gives a middle of -0.25; a zoom of 2 then only halves the step to 0.125.
    const float middle =
        range.lowest - range.step * static_cast<float>(offset) / Hundredths + static_cast<float>(halfSpan) * range.step;
    // The floor of 0.1 keeps a zoom of zero from dividing by zero and limits the step to ten times
    // that of the range.
    return {middle, range.step / std::max(zoom, 0.1f)};
}

constexpr GrColour SelectedTag = Rgb(0, 255, 0), OtherTag = Colour::DarkGreen, TagInk = Colour::Black;
constexpr int TagDepth = 13, TagHeight = 11, TagY = 6, TagPadding = 6;
constexpr int LeftTagX = 5, RightTagX = 2;
constexpr int PlotLeft = 23;  // the plot's first column on the bottom strip

std::string TagText(const PlotCursorMark& mark, float value) {
    // A cursor without a valid point still gets its tag, with a question mark in place of the
    // value.
    return mark.valid ? Fmt_SiValue(value, "", ValueDigits) : std::string("?");
}

// A tag is as long as its text, with a pixel between letters and a margin.
int TagLength(const std::string& text) {
    const int letters = static_cast<int>(text.size());
    return TextWidth(text) + (letters > 1 ? letters : 0) + TagPadding;
}

// The values of the points under the cursors on a value strip, centred on the points' rows.
void PaintValueTags(DrawableId window, bool left, const std::vector<PlotCursorMark>& marks) {
    for (const PlotCursorMark& mark : marks) {
        const std::string text = TagText(mark, mark.vertical);
        // Capping the length keeps the upper bound of the clamp below from going under zero, which
        // std::clamp does not allow.
        const int length = std::min(TagLength(text), StripBottom);
        // Near an end of the strip the tag stops at the edge instead of staying centred. For a
        // point at row 10 and a length of 40 the top would be -10 and becomes 0.
        const int top = std::clamp(static_cast<int>(std::lround(mark.y)) - length / 2, 0, StripBottom - length);
        Gui_FillBox(window, mark.selected ? SelectedTag : OtherTag,
                    {left ? LeftTagX : RightTagX, top, TagDepth, length});
        GrSetGCForeground(Gui_GcDraw, TagInk);
        // Taken from the clamped box, not from the point's row, so the text stays inside a tag
        // that was pushed back from the edge.
        const int middle = top + length / 2;
        if (left) {
            Gui_DrawTextRotated(window, Gui_GcDraw, text, LeftLabelX, middle + TextWidth(text) / 2, UpwardAngle);
        } else {
            Gui_DrawTextRotated(window, Gui_GcDraw, text, RightLabelX, middle - TextWidth(text) / 2, DownwardAngle);
        }
    }
}

// The frequencies (or the horizontal values) of the points under the cursors, on the bottom strip under them.
void PaintFrequencyTags(DrawableId window, const std::vector<PlotCursorMark>& marks) {
    for (const PlotCursorMark& mark : marks) {
        const std::string text = TagText(mark, mark.horizontal);
        const int length = TagLength(text);
        // Cursor positions count from the plot's first column, while the strip begins further
        // left, hence the added PlotLeft. A point at x 0 with a tag of 40 pixels gives 0 + 23 - 20
        // = 3.
        const int left =
            std::clamp(static_cast<int>(std::lround(mark.x)) + PlotLeft - length / 2, 0, BottomStripWidth - length);
        Gui_FillBox(window, mark.selected ? SelectedTag : OtherTag, {left, TagY, length, TagHeight});
        GrSetGCForeground(Gui_GcAux, TagInk);
        Gui_DrawTextAuxFontAligned(window, Gui_GcAux, text, left + length / 2, FrequencyLabelY, TextMode::Centred);
    }
}

}  // namespace

// Nine texts from the top line down to the bottom line, so entry 0 is the highest value for a
// positive step and entry 4 the centre.
std::array<std::string, 9> Fra_FormatBodeAxisLabels(int trace) {
    const AxisScale axis = Fra_TraceAxis(trace);
    std::array<std::string, 9> labels;
    for (int line = 0; line < static_cast<int>(labels.size()); ++line) {
        const float value = axis.lowest + (4 - static_cast<float>(line)) * axis.step;
        std::array<char, 24> text{};
        const char* unit = line != 1 ? "" : trace == 0 ? "dB" : "\u00B0";
        std::snprintf(text.data(), text.size(), "%.2f%s", double{value}, unit);
        labels[static_cast<std::size_t>(line)] = text.data();
    }
    return labels;
}

// `firstDecade` indexes the decade texts, so 0 starts the axis at 100m and 4 at 1k. `count`
// returns how many labels were filled.
std::array<FrequencyLabel, 11> Fra_FrequencyAxisLabels(int firstDecade, int widthIndex, bool angular, int& count) {
    std::array<FrequencyLabel, 11> labels{};
    count = 0;
    // An index outside the table leaves `count` at 0, and the strip is then painted without
    // labels.
    if (widthIndex < 0 || widthIndex >= static_cast<int>(DivPerDecadeTable.size())) return labels;
    const float width = DivPerDecadeTable[static_cast<std::size_t>(widthIndex)];
    // Decades needed to cover the plot, rounded up: if it has ten divisions, a width of 3
    // divisions per decade gives 4.
    const int n = static_cast<int>(std::ceil(AxisDecadesShown / width));
    for (int j = 0; j <= n && j < static_cast<int>(labels.size()); ++j) {
        // The label that closes the last decade goes without the shift of the inner ones, which
        // leaves it room at the right end.
        const int x = j == 0  ? FirstLabelX
                      : j < n ? static_cast<int>(PixelsPerDivisionX * static_cast<float>(j) * width) + FirstLabelX
                              : static_cast<int>(PixelsPerDivisionX * static_cast<float>(n) * width);
        if (x > LastLabelX) break;
        const int decade = firstDecade + j;
        std::string text =
            decade < static_cast<int>(BodeDecades.size()) ? BodeDecades[static_cast<std::size_t>(decade)] : "";
        // Only the first label names the unit. The longer rad/s text is anchored at 0 instead of
        // 20.
        if (j == 0) text += angular ? "rad/s" : "Hz";
        labels[static_cast<std::size_t>(count++)] = {.x = j == 0 && angular ? x - FirstLabelX : x, .text = text};
    }
    return labels;
}

std::array<FrequencyLabel, 11> Imp_FrequencyAxisLabels(int firstDecade, int widthIndex, bool angular, int& count) {
    std::array<FrequencyLabel, 11> labels{};
    count = 0;
    // Here a decade is a whole number of divisions, one more than the index. The index must not be
    // negative, because z divides in the next line.
    const int z = widthIndex + 1;
    // Integer division rounded up: ten divisions at 3 per decade give (10 + 2) / 3 = 4.
    const int n = (AxisDecadesShown + z - 1) / z;
    for (int j = 0; j <= n && j < static_cast<int>(labels.size()); ++j) {
        // These labels are drawn left-aligned from x. The inner ones move 10 pixels to the right;
        // the first and the last stay on their line.
        const int x = z * j * static_cast<int>(PixelsPerDivisionX) + (j > 0 && j < n ? 10 : 0);
        if (x > LastLabelX) break;
        // Past the end of the table the last text repeats, where the Bode axis goes blank.
        const int decade = std::clamp(firstDecade + j, 0, static_cast<int>(ImpDecades.size()) - 1);
        std::string text = ImpDecades[static_cast<std::size_t>(decade)];
        // Hz follows each label, while the longer rad/s appears on the first one only.
        text += angular ? (j == 0 ? " rad/s" : "") : "Hz";
        labels[static_cast<std::size_t>(count++)] = {.x = x, .text = text};
    }
    return labels;
}

// The Bode traces' values are labelled inside the plot, under their title boxes: the strips beside it keep their
// ticks only.
void Fra_DrawGainAxisStrip(DrawableId window) { PaintValueStrip(window, true, {}, SweepOrange); }

void Fra_DrawPhaseAxisStrip(DrawableId window) { PaintValueStrip(window, false, {}, SweepBlue); }

void Fra_DrawFrequencyAxisStrip(DrawableId window) {
    int count = 0;
    const auto labels = Fra_FrequencyAxisLabels(FraSettings.firstDecade, FraSettings.decadeWidthIndex,
                                                FraSettings.angularFrequency != 0, count);
    PaintFrequencyStrip(window, labels, count, true);
}

void Fra_DrawComplexVerticalAxis(DrawableId window) {
    const auto& view = FraSettings.complexPlane;
    const PlaneAxis axis = PlaneAxisOf(FraResults.block.complexVertical, view.verticalZoom, view.verticalOffset, 0.25f,
                                       PlotDivisionsY / 2);
    PaintValueStrip(window, true, LinearLabels(axis.middle, axis.step, PlotDivisionsY / 2), SweepOrange);
    PaintValueTags(window, true, Fra_PlaneCursorMarks());
}

void Fra_DrawComplexHorizontalAxis(DrawableId window) {
    const auto& view = FraSettings.complexPlane;
    const PlaneAxis axis = PlaneAxisOf(FraResults.block.complexHorizontal, view.horizontalZoom, view.horizontalOffset,
                                       0.25f, SquareDivisionsX / 2);
    Fill(window, BottomStripWidth, BottomStripHeight);
    GrSetGCForeground(Gui_GcAux, SweepBlue);
    // Labels the left edge, the middle and the right edge of the square plot.
    for (int line = 0; line <= SquareDivisionsX; line += SquareDivisionsX / 2) {
        const float value = axis.middle + static_cast<float>(line - SquareDivisionsX / 2) * axis.step;
        const std::string text = Fmt_SiValue(value, "", ValueDigits);
        // Uses the vertical pixel pitch, because the divisions of the complex plane are square.
        // The max keeps the leftmost text from starting before the strip.
        const int x = std::max(0, 24 + line * static_cast<int>(PixelsPerDivisionY) - TextWidth(text) / 2);
        Gui_DrawTextAuxFont(window, Gui_GcAux, text, x, FrequencyLabelY);
    }
    // Painted last so that a tag covers the axis label under it.
    PaintFrequencyTags(window, Fra_PlaneCursorMarks());
}

void Fra_DrawGainPhaseVerticalAxis(DrawableId window) {
    // The gain scale of the Bode view.
    const auto labels = Fra_FormatBodeAxisLabels(0);
    // The strip takes its labels from the bottom up, the reverse of the array's order.
    PaintValueStrip(window, true, {labels[8], labels[4], labels[0]}, SweepOrange);
    PaintValueTags(window, true, Fra_PlaneCursorMarks());
}

void Fra_DrawGainPhaseHorizontalAxis(DrawableId window) {
    const auto& view = FraSettings.gainOverPhase;
    const int half = PlotDivisionsX / 2;
    const PlaneAxis axis =
        PlaneAxisOf(FraResults.block.gainPhaseHorizontal, view.horizontalZoom, view.horizontalOffset, 0.2f, half);
    Fill(window, BottomStripWidth, BottomStripHeight);
    GrSetGCForeground(Gui_GcAux, SweepBlue);
    // Labels every second line, as there is not enough call for one on each division; the middle
    // value belongs to line `half`.
    for (int line = 0; line <= PlotDivisionsX; line += 2) {
        const float value = axis.middle + static_cast<float>(line - half) * axis.step;
        const std::string text = Fmt_SiValue(value, "", ValueDigits);
        // Centres the text on its line, then pulls the outer labels back inside the strip.
        const int x = std::clamp(24 + line * static_cast<int>(PixelsPerDivisionX) - TextWidth(text) / 2, 0,
                                 BottomStripWidth - 1 - TextWidth(text));
        Gui_DrawTextAuxFont(window, Gui_GcAux, text, x, FrequencyLabelY);
    }
    PaintFrequencyTags(window, Fra_PlaneCursorMarks());
}

namespace {

void PaintQuantityStrip(DrawableId window, bool left) {
    const ImpAxisSetup& setup = Imp_PageSetup();
    const AxisScale axis = Imp_QuantityAxis(left ? setup.y1Quantity : setup.y2Quantity);
    // The axis range starts at the bottom line, so half the divisions are added to reach the
    // middle value that LinearLabels expects.
    const float middle = axis.lowest + axis.step * PlotDivisionsY / 2.0f;
    PaintValueStrip(window, left, LinearLabels(middle, axis.step, PlotDivisionsY / 2), left ? SweepOrange : SweepBlue);
    // Cursor values belong to the active quantity, so just one strip gets tags: the left one for
    // axis 0, the right one for any other value.
    if ((setup.activeAxis == 0) == left) PaintValueTags(window, left, Imp_CursorMarks());
}

}  // namespace

void Imp_DrawY1AxisStrip(DrawableId window) { PaintQuantityStrip(window, true); }
void Imp_DrawY2AxisStrip(DrawableId window) { PaintQuantityStrip(window, false); }

void Imp_DrawFrequencyAxisStrip(DrawableId window) {
    int count = 0;
    const auto labels = Imp_FrequencyAxisLabels(ImpSettings.firstDecade, ImpSettings.decadeWidthIndex,
                                                ImpSettings.angularFrequency != 0, count);
    PaintFrequencyStrip(window, labels, count, false);
    PaintFrequencyTags(window, Imp_CursorMarks());
}

namespace {

bool OwnsSweepView() { return AppView_IsFraView() || AppView_IsImpedanceView(); }

void PaintSweepStrip(DrawableId window, AxisStrip strip) {
    using Painter = void (*)(DrawableId);
    // A null painter marks a strip that the view does not label.
    struct Layers {
        Painter left, right, bottom;
    };
    static constexpr Layers Bode{Fra_DrawGainAxisStrip, Fra_DrawPhaseAxisStrip, Fra_DrawFrequencyAxisStrip};
    static constexpr Layers Complex{Fra_DrawComplexVerticalAxis, nullptr, Fra_DrawComplexHorizontalAxis};
    static constexpr Layers GainPhase{Fra_DrawGainPhaseVerticalAxis, nullptr, Fra_DrawGainPhaseHorizontalAxis};
    static constexpr Layers Impedance{Imp_DrawY1AxisStrip, Imp_DrawY2AxisStrip, Imp_DrawFrequencyAxisStrip};
    // The impedance view is tested first, so ViewCode matters only in the frequency-response view,
    // where any code not listed falls back to the Bode set.
    const Layers& layers = AppView_IsImpedanceView()                                         ? Impedance
                           : ViewCode == View::NyquistStrip || ViewCode == View::NyquistFull ? Complex
                           : ViewCode == View::NicholsStrip || ViewCode == View::NicholsFull ? GainPhase
                                                                                             : Bode;
    const Painter paint = strip == AxisStrip::Left    ? layers.left
                          : strip == AxisStrip::Right ? layers.right
                                                      : layers.bottom;
    if (paint) {
        paint(window);
    } else {
        // Only the right strip of the two plane views gets here. It is cleared so that labels from
        // an earlier view do not stay on it.
        Fill(window, RightWidth, ValueStripHeight);
    }
}

}  // namespace

// Hands over the test for the sweep views together with their painter; both read the current view
// when called, so one registration covers all four plot forms.
void Sweep_RegisterAxisPainters() { AppView_RegisterAxisPainter(OwnsSweepView, PaintSweepStrip); }
