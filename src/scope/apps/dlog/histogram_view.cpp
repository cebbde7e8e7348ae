/*
 * Draws the data log's histogram view, keeping no state of its own: the record set's settings
 * choose the item, bin count, display kind and bin cursor, and the log supplies samples and run
 * statistics. Dlog_DrawHistogram runs the full redraw: it counts samples into bins, draws bars and
 * marks, then calls the functions for axis, panel, values and item boxes. Several of these clear
 * their own area first, so their order matters where areas overlap. All draw through the shared
 * contexts Gui_GcDraw and Gui_GcAux, whose colour and background mode carry over from one step to
 * the next.
 */
#include "scope/apps/dlog/histogram_view.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "base/number_format.h"
#include "scope/apps/dlog/dlog_axes.h"
#include "scope/apps/dlog/dlog_run.h"
#include "scope/apps/dlog/gating.h"
#include "scope/apps/dlog/histogram.h"
#include "scope/apps/dlog/item_names.h"
#include "scope/apps/dlog/limit_zoom.h"
#include "scope/apps/dlog/plot_items.h"
#include "scope/apps/dlog/record_file.h"
#include "scope/apps/view/axis_strips.h"
#include "scope/core/view_code.h"
#include "scope/display/interface_colours.h"
#include "scope/storage/setup/dlog_settings.h"
#include "scope/ui/gui.h"
#include "scope/ui/gui_boxes.h"
#include "scope/ui/gui_text.h"

namespace {

constexpr int BarsLeft = 24;
// 600 divides evenly by 30, 60 and 120 bins, giving bars 20, 10 and 5 pixels wide. A remainder
// would put the bars out of step with the sigma marks, which are scaled over the full 600 pixels.
constexpr int BarsWidth = 600;
constexpr int Baseline = 158;
constexpr int TallestBar = 100;
constexpr int CountAxisX = 637;
constexpr int CountAxisTop = 55;
constexpr int CountAxisBottom = 160;
// The rows of a full, a half and an empty bar: the highest bar tops out at Baseline - TallestBar =
// 58, half of it at 108. They must move along with those two constants.
constexpr std::array<int, 3> CountTicks{58, 108, 157};
constexpr int TickHalf = 3;
constexpr int SigmaLineTop = 53;
constexpr int SigmaLineBottom = 160;
// The labels end on row 50, as 8-row labels from row 43 do; the panel font's lines are 12 rows high.
constexpr int SigmaLabelBottom = 43 + 8;
constexpr int TextLineHeight = 12;
constexpr int SigmaLabelTextTop = SigmaLabelBottom - TextLineHeight;
constexpr int BandTextY = 100;
// In pixels. The bars' 600 pixels span the item's range, so a band gets its percentage once one
// deviation is about a fifteenth of that range.
constexpr int NarrowestLabelledBand = 40;
constexpr int LastLabelX = 625;
constexpr float Percent = 100;
constexpr GrColour OutsideColour = Rgb(130, 130, 0);
constexpr GrColour ThreeSigmaColour = Rgb(96, 96, 255);
constexpr GrColour TwoSigmaColour = Rgb(38, 44, 240);
constexpr GrColour OneSigmaColour = Rgb(6, 9, 96);
constexpr GrColour OutlineColour = Rgb(100, 100, 0);
constexpr GrColour CursorColour = Rgb(51, 102, 204);
constexpr GrColour SigmaLineColour = Rgb(255, 65, 0);
constexpr GrColour CurveColour = Rgb(0, 255, 0);
constexpr GrColour LabelGrey = Colour::Grey;
constexpr GrColour TitleColour = Rgb(255, 65, 0);
constexpr std::uint8_t SigmaDisplay = 1;
constexpr std::uint8_t CumulativeDisplay = 2;
constexpr int DoubleOutlineBins = 30;
constexpr int StatDigits = 4;
constexpr int PercentDigits = 3;
// The bin axis strip and the statistics panel, in the plot window.
constexpr GrBox BinAxisStrip{1, 160, 749, 20};
constexpr int AxisSections = 30;
// AxisSections times SectionWidth must equal BarsWidth, 30 * 20 = 600, for the axis to line up
// with the bars above it.
constexpr int SectionWidth = 20;
constexpr int AxisFirstTick = 33;
constexpr GrBox Panel{30, 186, 700, 130};
constexpr GrBox Title{30, 5, 180, 20};
constexpr int ItemStripTop = 257;  // the boxes of the items' mini histograms
constexpr int ItemRowY = ItemStripTop + 46;
constexpr GrColour MiniBarColour = Rgb(0, 128, 0);
constexpr int MostStatsItems = 4;
constexpr int ItemNameLength = 18;

const DlogItemSet& Record() { return DlogSettings.recordSet; }
// A stored item number past the last item falls back to the last one, so the result stays below
// the end of the per-item arrays.
int HistItem() { return std::min<int>(Record().histItem, DlogItemCount - 1); }

// The values pass through C varargs, so each one must match its conversion in the format. Text
// beyond 127 characters is cut.
std::string Printed(const char* format, auto... values) {
    std::array<char, 128> text{};
    std::snprintf(text.data(), text.size(), format, values...);
    return text.data();
}

void Text(DrawableId window, GrColour colour, int x, int y, std::string_view text) {
    GrSetGCForeground(Gui_GcDraw, colour);
    Gui_DrawText(window, Gui_GcDraw, x, y, text, TextMode::Left);
}

// The unit comes from Dlog_Record(), whichever log the caller is drawing from.
std::string_view UnitOf(int item) { return Dlog_UnitText(Dlog_Record().run.unitIndex[item]); }

// The formatter gets an empty unit and the item's own unit is appended afterwards. An invalid
// value becomes a bare "?" without a unit.
std::string ValueText(float value, bool invalid, int item) {
    if (invalid) return "?";
    return Fmt_SiValue(value, "", StatDigits).append(UnitOf(item));
}

// The range the bars span: the item's recorded extremes, none while it has no valid sample.
struct BinRange {
    float lower = 0, upper = 0;
    bool valid = false;
};
BinRange RangeOf(const DlogLog& log, int item) {
    // Selector 1 of Dlog_ItemRange gives the lower end and selector 0 the upper one.
    return {Dlog_ItemRange(log, item, 1), Dlog_ItemRange(log, item, 0), log.run.hasValid[item] != 0};
}

struct Marks {
    std::array<int, 7> offsets{};  // -3, -2, -1, 0, +1, +2, +3 sigma, pixels from the left edge of the bars
    bool shown = false;
};

// Turns mean and deviation into pixel offsets on the bars' scale. For a range of 0 to 600, mean
// 300 and deviation 50, a pixel is worth 1 and the offsets are 150, 200, 250, 300, 350, 400 and
// 450. Offsets may be negative or exceed BarsWidth when a mark lies outside the recorded range, so
// the drawing code has to test them.
Marks SigmaMarks(const DlogLog& log, int item, BinRange range) {
    Marks marks;
    // A range of no width would make perPixel zero and the division below meaningless, so the
    // marks stay hidden.
    if (!range.valid || range.upper == range.lower) return marks;
    const float perPixel = (range.upper - range.lower) / static_cast<float>(BarsWidth);
    const float m = log.run.statMean[item];
    const float d = log.run.statStdDev[item];
    for (int k = -3; k <= 3; ++k) {
        marks.offsets[static_cast<std::size_t>(k + 3)] =
            static_cast<int>((m + static_cast<float>(k) * d - range.lower) / perPixel);
    }
    marks.shown = true;
    return marks;
}

// x counts from the left edge of the bars, as the offsets do. The mean's mark p[3] is not tested,
// since both bands beside it share one colour. With marks at 150, 200, 250, 300, 350, 400 and 450,
// columns 150 to 200 get the three sigma colour, 201 to 250 the two sigma colour and 251 to 350
// the one sigma colour.
GrColour ColumnColour(int x, const Marks& marks) {
    const auto& p = marks.offsets;
    if (x < p[0]) return OutsideColour;
    if (x <= p[1]) return ThreeSigmaColour;
    if (x <= p[2]) return TwoSigmaColour;
    if (x <= p[4]) return OneSigmaColour;
    if (x <= p[5]) return TwoSigmaColour;
    if (x <= p[6]) return ThreeSigmaColour;
    return OutsideColour;
}

// Rows of a bin's bar: none for an empty bin, at least one for a bin that holds a sample.
int BarHeight(std::uint32_t count, float scale) {
    // The scale is rows per sample. With a highest bin of 1000 it is 0.1, so a bin of 3 samples
    // comes to 0.3 rows, is truncated to 0 and then raised to 1 to stay visible.
    return count == 0 ? 0 : std::max(1, static_cast<int>(static_cast<float>(count) * scale));
}

void Outline(DrawableId window, GrColour colour, int x, int top, int width, int height, bool twice) {
    GrSetGCForeground(Gui_GcDraw, colour);
    GrRect(window, Gui_GcDraw, x, top, width, height);
    // The second outline lies one pixel inside the first. The size test keeps its width and height
    // positive on bars only one or two rows high.
    if (twice && width > 2 && height > 2) GrRect(window, Gui_GcDraw, x + 1, top + 1, width - 2, height - 2);
}

void DrawBandTexts(DrawableId window, const Marks& marks, const SigmaBandPercent& bands) {
    // Background painting puts each percentage on a filled patch, readable over the bars. It is
    // switched off again at the end because the texts drawn later through Gui_GcDraw expect none.
    GrSetGCUseBackground(Gui_GcDraw, true);
    GrSetGCBackground(Gui_GcDraw, SigmaLineColour);
    for (int band = 0; band < HistSigmaBands; ++band) {
        const int a = marks.offsets[static_cast<std::size_t>(band)];
        const int b = marks.offsets[static_cast<std::size_t>(band + 1)];
        if (b - a < NarrowestLabelledBand) continue;
        // The band's centre is at BarsLeft + (a + b) / 2 in the window; taking BarsLeft off again
        // starts the text 24 pixels left of it, which roughly centres it. For a band from 250 to
        // 300 the centre is 299 and the text starts at 275.
        const int x = BarsLeft + (a + b) / 2 - BarsLeft;
        if (x <= BarsLeft || x > LastLabelX) continue;
        Text(window, Colour::White, x, BandTextY,
             Fmt_SiValue(bands[static_cast<std::size_t>(band)], "%", PercentDigits));
    }
    GrSetGCUseBackground(Gui_GcDraw, false);
}

// The label of each mark, white on the plot, and how far left of its line it starts: the mean's label is the
// narrowest, the minus side's the widest.
struct SigmaLabel {
    const char* text;
    int left;
};
constexpr std::array<SigmaLabel, 7> SigmaLabels{
    {{"-3\u03c3", 9}, {"-2\u03c3", 9}, {"-1\u03c3", 9}, {"\u03bc", 3}, {"1\u03c3", 7}, {"2\u03c3", 7}, {"3\u03c3", 7}}};

void DrawSigmaLines(DrawableId window, const Marks& marks) {
    // The labels stand above the plot without a background patch.
    GrSetGCUseBackground(Gui_GcAux, false);
    GrSetGCForeground(Gui_GcAux, Colour::White);
    for (std::size_t k = 0; k < marks.offsets.size(); ++k) {
        const int x = BarsLeft + marks.offsets[k];
        // Marks on or left of the bars' left edge, or past the right end, get neither line nor
        // label; they belong to deviations reaching beyond the recorded range.
        if (x <= BarsLeft || x > LastLabelX) continue;
        GrSetGCForeground(Gui_GcDraw, SigmaLineColour);
        GrLine(window, Gui_GcDraw, x, SigmaLineTop, x, SigmaLineBottom);
        Gui_DrawTextAuxFont(window, Gui_GcAux, SigmaLabels[k].text, x - SigmaLabels[k].left, SigmaLabelTextTop);
    }
    GrSetGCUseBackground(Gui_GcAux, true);  // as the axis labels drawn after it have it
}

void DrawCountAxis(DrawableId window, std::uint32_t highest) {
    GrSetGCForeground(Gui_GcDraw, Colour::White);
    GrLine(window, Gui_GcDraw, CountAxisX, CountAxisTop, CountAxisX, CountAxisBottom);
    for (const int y : CountTicks) GrLine(window, Gui_GcDraw, CountAxisX - TickHalf, y, CountAxisX + TickHalf, y);
    // Only the top tick is labelled. The highest bin is scaled to exactly that row, so its count
    // is the value there.
    Text(window, Colour::White, CountAxisX + 5, 52, Printed("%u", highest));
}

// Draws the running share of the valid samples as one line segment per bin, starting from the
// baseline.
void DrawCumulative(DrawableId window, std::span<const std::uint32_t> counts, std::uint32_t valid, int width) {
    if (valid == 0) return;
    GrSetGCForeground(Gui_GcDraw, CurveColour);
    std::uint32_t sum = 0;
    int row = Baseline;
    for (std::size_t k = 0; k < counts.size(); ++k) {
        sum += counts[k];
        // The percentage serves directly as a height in rows, because the tallest bar is also 100
        // rows. With 4 valid samples and counts of 1 and 3, the curve goes from row 158 to 133 and
        // then to 58.
        const int next = Baseline - static_cast<int>(static_cast<float>(sum) / static_cast<float>(valid) * Percent);
        const int x = BarsLeft + width * static_cast<int>(k);
        GrLine(window, Gui_GcDraw, x, row, x + width, next);
        row = next;
    }
    Text(window, CurveColour, 636, 40, "100%");
}

}  // namespace

void Dlog_DrawTickCross(DrawableId drawable, int x, int y) {
    GrLine(drawable, Gui_GcDraw, x, y - 3, x, y + 3);
    GrLine(drawable, Gui_GcDraw, x - 1, y, x + 1, y);
}

// Needs n to be no larger than the number of samples held for the item, since first(n) does not
// check it. Nothing is drawn or cleared when the item keeps no statistics.
void Dlog_DrawHistogram(DrawableId window, const DlogLog& log, std::uint32_t n) {
    const int item = HistItem();
    if (!Record().statsEnabled[item]) return;
    Gui_FillBox(window, Colour::Black, {0, 0, PlotWidth, BinAxisStrip.y + 1});
    const BinRange range = RangeOf(log, item);
    const int bins = Dlog_HistogramBinCount(Record());
    const int width = BarsWidth / bins;
    const std::span values = Dlog_ItemValues(log, item).first(n);
    const std::span flags = Dlog_ItemFlags(log, item).first(n);
    // Stays all zero when the item has no valid sample. The highest count is then 0, which skips
    // the bars but still draws axes, panel and item boxes.
    std::vector<std::uint32_t> counts(static_cast<std::size_t>(bins));
    if (range.valid) counts = Dlog_BinCounts(values, flags, range.lower, range.upper, bins);
    const std::uint32_t highest = counts.empty() ? 0 : *std::ranges::max_element(counts);
    const std::uint8_t display = Record().histDisplay;
    const Marks marks = display == SigmaDisplay ? SigmaMarks(log, item, range) : Marks{};
    const bool twice = bins == DoubleOutlineBins;
    // The setting counts bins from 1, the array from 0. Clamping first keeps a cursor left over
    // from a finer division in range: 100 with 60 bins becomes index 59.
    const int cursor = std::clamp<int>(Record().histBinCursor, 1, bins) - 1;
    if (highest != 0) {
        const float scale = static_cast<float>(TallestBar) / static_cast<float>(highest);
        for (int k = 0; k < bins; ++k) {
            const std::uint32_t count = counts[static_cast<std::size_t>(k)];
            if (count == 0) continue;
            const int height = BarHeight(count, scale);
            const int x = BarsLeft + width * k;
            const int top = Baseline - height;
            if (marks.shown) {
                // A sigma mark can fall inside a bar, so the bar is coloured one pixel column at a
                // time.
                for (int j = 0; j < width; ++j) {
                    GrSetGCForeground(Gui_GcDraw, ColumnColour(width * k + j, marks));
                    GrFillRect(window, Gui_GcDraw, x + j, top, 1, height);
                }
            } else {
                Gui_FillBox(window, OutsideColour, {x, top, width, height});
            }
            Outline(window, OutlineColour, x, top, width, height, twice);
        }
        // The cursor's bar is outlined after the loop, so that the outline of its right neighbour
        // cannot cover it. An empty bin shows no cursor.
        const std::uint32_t count = counts[static_cast<std::size_t>(cursor)];
        const int height = BarHeight(count, scale);
        if (height > 0)
            Outline(window, CursorColour, BarsLeft + width * cursor, Baseline - height, width, height, twice);
    }
    if (marks.shown) {
        DrawSigmaLines(window, marks);
        DrawBandTexts(window, marks,
                      Dlog_ComputeSigmaBands(values, flags, log.run.statMean[item], log.run.statStdDev[item]));
    }
    DrawCountAxis(window, highest);
    if (display == CumulativeDisplay) DrawCumulative(window, counts, log.run.validCount[item], width);
    Dlog_DrawHistBinAxis(window, log);
    // The panel clears rows 186 to 315, which include the item boxes from row 257 on. The values,
    // the boxes and the item names therefore have to follow it.
    Dlog_DrawHistStatsPanel(window);
    Dlog_DrawHistStatValues(window, log, n, highest == 0 ? 0 : counts[static_cast<std::size_t>(cursor)]);
    Dlog_DrawStatisticsStrip(window, log, n);
    Dlog_DrawHistItemRow(window);
}

void Dlog_DrawHistBinAxis(DrawableId window, const DlogLog& log) {
    const int item = HistItem();
    Gui_FillBox(window, Colour::Black, BinAxisStrip);
    GrSetGCForeground(Gui_GcDraw, Colour::White);
    const int y = BinAxisStrip.y + 4;
    GrLine(window, Gui_GcDraw, AxisFirstTick + BinAxisStrip.x, y, 613 + BinAxisStrip.x, y);
    const BinRange range = RangeOf(log, item);
    // The axis has 30 sections whatever the bin count, so w is the width of a section and not of a
    // bin.
    const float w = (range.upper - range.lower) / static_cast<float>(AxisSections);
    GrSetGCForeground(Gui_GcAux, Colour::White);
    for (int i = 0; i < AxisSections; ++i) {
        // Ticks only sections 0, 4, 9, 14, 19, 24 and 29, which leaves room for the labels.
        if (i != 0 && (i + 1) % 5 != 0) continue;
        const int x = BinAxisStrip.x + SectionWidth * i + AxisFirstTick;
        Dlog_DrawTickCross(window, x, y);
        // With a range of no width only the first tick has a value to show, the one recorded; the
        // others get "?". Without a valid sample they all do.
        const bool unknown = !range.valid || (range.upper == range.lower && i != 0);
        const std::string label =
            unknown ? std::string("?").append(UnitOf(item))
                    : AppView_AxisLabel(range.lower + w / 2 + static_cast<float>(i) * w, UnitOf(item));
        Gui_DrawTextAuxFont(window, Gui_GcAux, label, x - 9, BinAxisStrip.y + 6);
    }
}

void Dlog_DrawHistTitle(DrawableId window) {
    // Clears the old name first, as a shorter one would leave part of it standing.
    Gui_FillBox(window, Colour::Black, Title);
    Text(window, TitleColour, Title.x, Title.y + 15, "Hist Plot:");
    const int item = HistItem();
    if (Record().statsEnabled[item]) Text(window, Colour::White, Title.x + 85, Title.y + 15, Dlog_ItemName(item));
}

namespace {

// Where the row of the items that keep statistics begins in the plot window, for n items.
int ItemRowLeft(int n) { return 726 - 100 * n; }

}  // namespace

void Dlog_DrawHistItemRow(DrawableId window) {
    const int n = std::min(Dlog_CountStatisticsItems(Record()), MostStatsItems);
    const int left = ItemRowLeft(n);
    for (int k = 0; k < n; ++k) {
        // Dlog_StatisticsItemAt counts the items from 1, the columns here count from 0.
        const int item = Dlog_StatisticsItemAt(k + 1, Record());
        std::string text = Printed("Item_%d ", item);
        text.append(Dlog_ItemName(item));
        // The limit covers the "Item_" prefix too; a longer text ends up 17 characters long,
        // including its two dots.
        Dlog_ShortenText(text, ItemNameLength);
        GrSetGCForeground(Gui_GcAux, item == HistItem() ? Colour::White : LabelGrey);
        Gui_DrawTextAuxFontAligned(window, Gui_GcAux, text, left + 106 * k, ItemRowY, TextMode::Left);
    }
}

// Position counts the boxes from 0 and must match the one Dlog_DrawStatisticsStrip drew for the
// item, as both work out the left edge from the same count and spacing. The 30 bars of 3 pixels
// fill 90 of the box's 100 pixels, 5 in from each side.
void Dlog_DrawMiniHistogram(DrawableId window, const DlogLog& log, std::uint32_t n, int item, int position) {
    constexpr int Bins = 30;
    constexpr int BarWidth = 3;
    constexpr int Tallest = 30;
    constexpr int BarBase = 40;
    if (log.run.validCount[item] == 0) return;
    const BinRange range = RangeOf(log, item);
    const std::vector<std::uint32_t> counts = Dlog_BinCounts(
        Dlog_ItemValues(log, item).first(n), Dlog_ItemFlags(log, item).first(n), range.lower, range.upper, Bins);
    const std::uint32_t largest = *std::ranges::max_element(counts);
    if (largest == 0) return;
    const bool selected = item == HistItem();
    GrSetGCForeground(Gui_GcDraw, selected ? OutsideColour : MiniBarColour);
    const int left = ItemRowLeft(std::min(Dlog_CountStatisticsItems(Record()), MostStatsItems)) + 105 * position;
    for (int j = 0; j < Bins; ++j) {
        // Integer arithmetic, without the one-row minimum of the large bars: with a largest bin of
        // 100, a count of 50 gives 15 rows and a count of 3 gives none.
        const int h = static_cast<int>(counts[static_cast<std::size_t>(j)] * Tallest / largest);
        if (h > 0) GrFillRect(window, Gui_GcDraw, left + BarWidth * j + 5, ItemStripTop + BarBase - h, BarWidth, h);
    }
}

void Dlog_DrawMiniHistograms(DrawableId window, const DlogLog& log, std::uint32_t n, int count) {
    for (int k = 1; k <= std::min(count, MostStatsItems); ++k)
        Dlog_DrawMiniHistogram(window, log, n, Dlog_StatisticsItemAt(k, Record()), k - 1);
}

void Dlog_DrawStatisticsStrip(DrawableId window, const DlogLog& log, std::uint32_t n) {
    const int count = std::min(Dlog_CountStatisticsItems(Record()), MostStatsItems);
    const int left = ItemRowLeft(count);
    // The boxes are 100 wide at a spacing of 105, so four of them end at 3 * 105 + 100 = 415, just
    // the 100 * 4 + 15 cleared here.
    Gui_FillBox(window, Colour::Black, {left, ItemStripTop, 100 * count + 15, 45});
    for (int p = 0; p < count; ++p) {
        const int x = left + 105 * p;
        if (Dlog_StatisticsItemAt(p + 1, Record()) == HistItem()) {
            Gui_DrawStyleBox(window, BoxStyle::BlackYellowEdge, x, ItemStripTop, 100, 45);
            // A second frame one pixel further in makes the selected item's edge two pixels thick.
            Gui_DrawStyleBox(window, BoxStyle::BlackYellowEdge, x + 1, ItemStripTop + 1, 98, 43);
        } else {
            Gui_DrawStyleBox(window, BoxStyle::BlackGreyEdge, x, ItemStripTop, 100, 45);
        }
    }
    // The bars come after the boxes, which would otherwise be painted over them.
    Dlog_DrawMiniHistograms(window, log, n, count);
}

void Dlog_DrawHistStatsPanel(DrawableId window) {
    // With no item keeping statistics the old contents of the panel area are left alone, title and
    // item row included.
    if (Dlog_CountStatisticsItems(Record()) == 0) return;
    Gui_FillBox(window, Colour::Black, Panel);
    const int x = Panel.x, y = Panel.y;
    Text(window, LabelGrey, x, y + 16, "Overall Statistics:");
    Text(window, LabelGrey, x, y + 32, "Max:");
    Text(window, LabelGrey, x, y + 48, "Min:");
    Text(window, LabelGrey, x, y + 64, "Mean(\u03bc):");
    Text(window, LabelGrey, x, y + 80, "Std Dev(\u03c3):");
    Text(window, LabelGrey, x + 200, y + 32, "Bin Statistics:");
    Text(window, LabelGrey, x + 200, y + 48, "Bin Range:");
    Text(window, LabelGrey, x + 200, y + 64, "Bin Percent:");
    Text(window, LabelGrey, x + 525, y + 32, "Bin Count:");
    Text(window, LabelGrey, x + 525, y + 48, "Measured:");
    Text(window, LabelGrey, x + 525, y + 64, "Unmeasured:");
    Dlog_DrawHistTitle(window);
    Dlog_DrawHistItemRow(window);
}

void Dlog_DrawHistStatValues(DrawableId window, const DlogLog& log, std::uint32_t n, std::uint32_t binCount) {
    const int item = HistItem();
    // Without samples or statistics the labels stay without values.
    if (n == 0 || !Record().statsEnabled[item]) return;
    const DlogRunData& run = log.run;
    const bool none = run.hasValid[item] == 0;
    // Each value on the row of its label.
    const auto value = [window](int x, int y, std::string_view text) {
        // Shifts a label's text-line offset to its drawing row: the maximum goes to y + 16 + 15 =
        // y + 31, beside its label at y + 32.
        constexpr int Baseline = 15;
        Text(window, Colour::White, Panel.x + x, Panel.y + y + Baseline, text);
    };
    value(50, 16, ValueText(run.statMax[item], none, item));
    value(50, 32, ValueText(run.statMin[item], none, item));
    value(70, 48, ValueText(run.statMean[item], none, item));
    value(94, 64, ValueText(run.statStdDev[item], none, item));
    const int bins = Dlog_HistogramBinCount(Record());
    const int k = std::clamp<int>(Record().histBinCursor, 1, bins);
    value(330, 16, Printed("%d of %d", k, bins));
    const BinRange range = RangeOf(log, item);
    std::string binRange = "?";
    std::string binPercent = "?";
    if (range.valid && run.validCount[item] != 0) {
        // Computed in double, so that the edges of narrow bins far from zero keep their digits.
        const double width = (static_cast<double>(range.upper) - range.lower) / bins;
        // k counts from 1, so the first bin starts at the lower end. For a range of 0 to 60 in 60
        // bins, k = 11 gives 10 to 11.
        const double start = range.lower + (k - 1) * width;
        binRange = Fmt_SiValue(start, "", StatDigits).append(UnitOf(item)).append(" ~ ");
        binRange.append(Fmt_SiValue(start + width, "", StatDigits)).append(UnitOf(item));
        // The share is of the valid samples, not of all n: 5 samples in the bin out of 200 valid
        // ones make 2.5 %.
        binPercent = Fmt_SiValue(static_cast<float>(binCount) / static_cast<float>(run.validCount[item]) * Percent, "%",
                                 StatDigits);
    }
    value(310, 32, binRange);
    value(310, 48, binPercent);
    value(626, 16, Printed("%u", binCount));
    value(625, 32, Printed("%u", run.validCount[item]));
    // Unsigned, so validCount must not exceed n; the caller has to pass the n that the run's
    // counts belong to.
    value(625, 48, Printed("%u", n - run.validCount[item]));
    if (ViewCode == View::HistogramStrip) Dlog_DrawHistLiveValue();
}
