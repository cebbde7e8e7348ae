/*
 * Places a band around one ranked value of the histogram item and draws it over the histogram,
 * with its limits and the share of valid samples inside. Dlog_PrepareHistogramBuffer copies the
 * published samples into the shared Sorted buffer, Dlog_GateCentre picks the centre from it, and
 * the band arithmetic turns that centre into limits and columns. Dlog_DrawGatingPanel composes the
 * result in one picture and copies it into three windows. The knob functions change DlogSettings
 * and ask for redraws instead of drawing. Dlog_ComputeGating reads Sorted as it was last filled,
 * so the buffer has to be prepared first.
 */
#include "scope/apps/dlog/gating.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <vector>

#include "base/number_format.h"
#include "scope/apps/dlog/dlog_axes.h"
#include "scope/apps/dlog/dlog_run.h"
#include "scope/apps/dlog/histogram.h"
#include "scope/apps/dlog/limit_zoom.h"
#include "scope/core/key_state.h"
#include "scope/core/view_code.h"
#include "scope/display/interface_colours.h"
#include "scope/display/overlay/refresh.h"
#include "scope/storage/setup/dlog_settings.h"
#include "scope/ui/gui.h"
#include "scope/ui/gui_boxes.h"
#include "scope/ui/gui_text.h"
#include "scope/ui/menu.h"
#include "scope/ui/menu_state.h"

namespace {

constexpr int PanelColumns = 600;  // the histogram's bars, which the band lies over
constexpr float PerMille = 1000;
constexpr std::int16_t MostPermille = 1000;
constexpr float MostValueSteps = 300;  // an absolute half width reaches 300 knob steps at most
constexpr int SiDigits = 4;
constexpr int MarkerInset = 2;  // the band and the marks start two columns into the panel
constexpr int WidthKey = 5;
constexpr int PositionKey = 4;

// The panel's windows, in the main window; the composed picture holds all three, one above the other.
constexpr GrBox BandBox{46, 73, 604, 104};
// On screen the marks sit directly above the band, rows 69 to 72 with the band from 73, although
// the picture holds them below it.
constexpr GrBox MarkerBox{46, 69, 604, 4};
constexpr GrBox TextBox{450, 23, 200, 34};
constexpr int MarkerRow = 105;  // in the picture
constexpr int TextRow = 109;
constexpr int PictureHeight = TextRow + 34;
// The width of 0 is a placeholder: the drawing code takes the band's own width. Height 100 from
// row 2 leaves two grey rows above and below in the 104 rows of BandBox.
constexpr GrBox BandInPicture{MarkerInset, 2, 0, 100};
constexpr GrColour BandBackground = Rgb(200, 200, 200);
constexpr GrColour MarkColour = Rgb(0, 255, 0);
constexpr GrColour TextColour = Colour::White;
constexpr int LowTextX = 13, HighTextX = 108, LimitTextY = 112;
constexpr int ShareTextX = 50, ShareTextY = 127, LabelX = 5;

constexpr GrBox LiveBox{139, 121, 75, 15};
constexpr GrColour LiveColour = Rgb(255, 207, 0);

// The three panel windows are created together, so the existence of BandWindow stands for all of
// them when drawing or showing.
DrawableId BandWindow = DrawableId::None;
DrawableId MarkerWindow = DrawableId::None;
DrawableId TextWindow = DrawableId::None;
DrawableId LiveWindow = DrawableId::None;

// The histogram item's values sorted, as the histogram and the gate see them.
struct HistogramBuffer {
    // Parallel to flags: entry i of both belongs to the same sample, so they must be reordered
    // together.
    std::vector<float> values;
    std::vector<std::int8_t> flags;
    // The unflagged entries of values, still ascending; a gate rank is an index into this one.
    std::vector<float> valid;
};
HistogramBuffer Sorted;

// Capped at the last item because the result indexes the per-item arrays of the record.
int HistItem() { return std::min<int>(DlogSettings.recordSet.histItem, DlogItemCount - 1); }

// Passes both stored widths along; byValue decides which one the arithmetic uses.
DlogGateWidth GateWidth() { return {DlogSettings.gateByValue != 0, DlogSettings.gatePermille, DlogSettings.gateValue}; }

bool RangeValid() { return Dlog_Record().run.hasValid[HistItem()] != 0; }

std::string UnitOf(int item) { return std::string(Dlog_UnitText(Dlog_Record().run.unitIndex[item])); }

std::string ValueText(float value) { return Fmt_SiValue(value, "", SiDigits).append(UnitOf(HistItem())); }

void Point(DrawableId drawable, int x, int y) { GrPoint(drawable, Gui_GcDraw, x, y); }

// band.marker already includes MarkerInset but band.left does not, so the two are offset
// differently here. The uprights stand just outside the band: left 100 and width 50 fill picture
// columns 102 to 151, with the uprights at 101 and 152.
void DrawMarks(DrawableId picture, const DlogGatePixels& band) {
    GrSetGCForeground(Gui_GcDraw, MarkColour);
    // The centre: a small triangle pointing down.
    for (int row = 0; row < 4; ++row)
        for (int x = band.marker - (3 - row); x <= band.marker + (3 - row); ++x) Point(picture, x, MarkerRow + row);
    // The band's edges: a foot that turns outwards.
    const int right = band.left + MarkerInset + band.width;
    for (int row = 0; row < 4; ++row) {
        Point(picture, band.left + 1, MarkerRow + row);
        Point(picture, right, MarkerRow + row);
    }
    const int foot = MarkerRow + 3;
    for (const int x : {band.left, band.left - 1, right + 1, right + 2}) Point(picture, x, foot);
    // Two corners in the text box, before the low and the high limit.
    constexpr int CornerRow = 120, CornerTop = 116;
    for (int x = 7; x <= 10; ++x) Point(picture, x, CornerRow);
    for (int x = 102; x <= 105; ++x) Point(picture, x, CornerRow);
    for (int y = CornerTop; y < CornerRow; ++y) {
        Point(picture, 10, y);
        Point(picture, 102, y);
    }
}

void MapPanel() {
    for (const DrawableId window : {BandWindow, TextWindow, MarkerWindow}) GrMapWindow(window);
}

void CreatePanel() {
    BandWindow = GrNewWindowEx(MainWindow, BandBox, BandBackground);
    MarkerWindow = GrNewWindowEx(MainWindow, MarkerBox, SeeThroughColour);
    TextWindow = GrNewWindowEx(MainWindow, TextBox, SeeThroughColour);
}

// Also true while no bottom menu is open but the limits menu is pending, so the panel is not drawn
// just before the limits appear.
bool LimitWindowCovers() {
    return DlogSettings.limits.shown != 0 ||
           (MenuState.bottom == BottomMenu::None && MenuState.pendingBottom == BottomMenu::DataLogLimits);
}

}  // namespace

DlogGateBand Dlog_GateBand(float centre, DlogGateWidth width) {
    if (width.byValue) return {centre - width.value, centre + width.value};
    // The magnitude keeps low below high for a negative centre: -2 at 100 permille has a half
    // width of 0.2 and gives -2.2 to -1.8. A centre of 0 has no relative width at all.
    const float half = std::fabs(centre) * (static_cast<float>(width.permille) / PerMille);
    return {centre - half, centre + half};
}

DlogGatePixels Dlog_GatePixels(float centre, float lower, float upper, DlogGateWidth width) {
    const float perPixel = (upper - lower) / static_cast<float>(PanelColumns);
    DlogGatePixels band;
    // Written as a negated comparison so that NaN is caught along with 0; the width then stays at
    // its default of one column.
    if (!(std::fabs(perPixel) > 0) || !std::isfinite(perPixel)) {
        band.left = PanelColumns / 2;
        band.marker = band.left + MarkerInset;
        return band;
    }
    // Limits the value before the cast, since converting a float beyond the range of int is
    // undefined. The bounds reach one panel width past either side, so the cuts below still see
    // that an edge lies outside.
    const auto column = [](float value) {
        return static_cast<int>(std::clamp(value, -static_cast<float>(PanelColumns), 2.0f * PanelColumns));
    };
    const int cx = column((centre - lower) / perPixel);
    band.marker = cx + MarkerInset;
    if (width.byValue) {
        band.left = column((centre - width.value - lower) / perPixel);
        band.width = column(2 * (width.value / perPixel));
    } else {
        // Over a range of 0 to 600 a column is 1 wide; a centre of 300 at 100 permille has a half
        // of 30 columns, hence left 270, width 60 and marker 302.
        const int half = column(std::fabs(centre) * (static_cast<float>(width.permille) / PerMille) / perPixel);
        band.left = cx - half;
        band.width = 2 * half;
    }
    // The width shrinks by the part cut off, which keeps the right edge in place: left -20 and
    // width 60 become 0 and 40.
    if (band.left < 0) {
        band.width += band.left;
        band.left = 0;
    }
    if (band.left + band.width > PanelColumns) band.width = PanelColumns - band.left;
    // Runs after both cuts, as they can leave nothing. A centre at the upper limit with no width
    // lands in column 600, which is picture column 602 and still within the 604 of BandBox.
    band.width = std::max(band.width, 1);
    return band;
}

// The comparison is strict, so a column worth exactly 1 gives a step of 0.1, not 1. A range of no
// width falls through the loop and gives a step of 0.
float Dlog_GateStepFor(float perPixel) {
    constexpr int Largest = 9;
    for (int exponent = Largest; exponent >= -Largest; --exponent) {
        const auto step = static_cast<float>(std::pow(10.0, exponent));
        if (perPixel > step) return step;
    }
    return perPixel;
}

float Dlog_GateValueStep() {
    const DlogLog& log = Dlog_Record();
    // Index 0 is the upper end of the item's range and index 1 the lower.
    const float upper = Dlog_ItemRange(log, HistItem(), 0);
    const float lower = Dlog_ItemRange(log, HistItem(), 1);
    return Dlog_GateStepFor(std::fabs((upper - lower) / static_cast<float>(PanelColumns)));
}

std::int16_t Dlog_StepGatePermille(std::int16_t permille, int count) {
    const int step = Key_CurveStep(KnobCurve::Steep750, -count);  // a turn to the left widens the band
    // The sum is limited as an int before it is narrowed, so a large knob step cannot wrap the
    // 16-bit setting.
    return static_cast<std::int16_t>(std::clamp(permille + step, 0, static_cast<int>(MostPermille)));
}

void Dlog_PrepareHistogramBuffer() {
    const DlogLog& log = Dlog_Record();
    const int item = HistItem();
    // Limits the count to the capacity of an item's arrays before the spans are cut.
    const std::uint32_t n = std::min(Dlog_PublishedCount(), DlogMostSamples);
    const auto values = Dlog_ItemValues(log, item).first(n);
    const auto flags = Dlog_ItemFlags(log, item).first(n);
    // Works on copies, so the record keeps its samples in the order they were taken.
    Sorted.values.assign(values.begin(), values.end());
    Sorted.flags.assign(flags.begin(), flags.end());
    Dlog_SortByValue(Sorted.values, Sorted.flags);
    Sorted.valid.clear();
    // Flagged entries sort as 0 whatever number they hold; leaving them out keeps the remaining
    // values ascending.
    for (std::size_t i = 0; i < Sorted.values.size(); ++i)
        if (Sorted.flags[i] != DlogInvalid) Sorted.valid.push_back(Sorted.values[i]);
}

// Counts from the start of the whole sorted buffer, flagged entries included, so the result is not
// a gate rank.
int Dlog_FirstValidHistogramIndex() {
    const auto at = std::ranges::find_if(Sorted.flags, [](std::int8_t flag) { return flag != DlogInvalid; });
    return at == Sorted.flags.end() ? -1 : static_cast<int>(at - Sorted.flags.begin());
}

std::span<const float> Dlog_SortedValidValues() { return Sorted.valid; }

std::optional<float> Dlog_GateCentre(std::span<const float> sortedValid, std::int32_t gateIndex) {
    // Must come first: with no values the upper bound of the clamp below would be -1, under its
    // lower bound.
    if (sortedValid.empty()) return std::nullopt;
    // A stored rank beyond the current number of values picks the largest one: rank 50 among 10
    // values reads index 9.
    return sortedValid[static_cast<std::size_t>(std::clamp<std::int64_t>(gateIndex, 0, std::ssize(sortedValid) - 1))];
}

DlogGatingTexts Dlog_ComputeGating() {
    DlogGatingTexts texts;
    const std::optional<float> centre = Dlog_GateCentre(Sorted.valid, DlogSettings.gateIndex);
    // Leaves all three texts at their default question marks. Past this point there is at least
    // one valid value, so the share never divides by zero.
    if (!RangeValid() || !centre) return texts;
    const DlogGateBand band = Dlog_GateBand(*centre, GateWidth());
    // Both limits count as inside, so equal values enter together: with a half width of 0 and 3 of
    // 200 valid samples equal to the centre, the share is 1.500%.
    const auto inside = std::ranges::count_if(Sorted.valid, [&](float v) { return band.low <= v && v <= band.high; });
    std::array<char, 32> share{};
    std::snprintf(share.data(), share.size(), "%.3f%%",
                  static_cast<double>(inside) / static_cast<double>(Sorted.valid.size()) * 100);
    texts.low = ValueText(band.low);
    texts.high = ValueText(band.high);
    texts.inside = share.data();
    return texts;
}

void Dlog_DrawGatingPanel() {
    if (LimitWindowCovers()) return;
    // Has to precede the centre and the texts below, which both read Sorted.
    Dlog_PrepareHistogramBuffer();
    const DlogLog& log = Dlog_Record();
    const float lower = Dlog_ItemRange(log, HistItem(), 1);
    const float upper = Dlog_ItemRange(log, HistItem(), 0);
    // Without a valid value the band falls back to the lower end of the range, while the texts
    // show question marks.
    const float centre = Dlog_GateCentre(Sorted.valid, DlogSettings.gateIndex).value_or(lower);
    const DlogGatePixels band = Dlog_GatePixels(centre, lower, upper, GateWidth());
    const DlogGatingTexts texts = Dlog_ComputeGating();
    if (!Gui_WindowExists(BandWindow)) CreatePanel();
    MapPanel();

    const DrawableId picture = GrNewPixmap(BandBox.width, PictureHeight);
    Gui_FillBox(picture, BandBackground, {0, 0, BandBox.width, MarkerRow - 1});
    Gui_FillBox(picture, SeeThroughColour, {0, MarkerRow, BandBox.width, MarkerBox.height});
    Gui_DrawStyleBox(picture, BoxStyle::ClearWhiteEdge, 0, TextRow, TextBox.width, TextBox.height);
    // Cuts the gate out of the grey, so only the columns outside it keep BandBackground.
    Gui_FillBox(picture, SeeThroughColour,
                {band.left + BandInPicture.x, BandInPicture.y, band.width, BandInPicture.height});
    // Follows the fills of the marker rows and the text box, which would otherwise paint over the
    // marks and corners.
    DrawMarks(picture, band);
    GrSetGCForeground(Gui_GcAux, TextColour);
    Gui_DrawTextAuxFont(picture, Gui_GcAux, texts.low, LowTextX, LimitTextY);
    Gui_DrawTextAuxFont(picture, Gui_GcAux, texts.high, HighTextX, LimitTextY);
    Gui_DrawTextAuxFont(picture, Gui_GcAux, texts.inside, ShareTextX, ShareTextY);
    Gui_DrawTextAuxFont(picture, Gui_GcAux, "Gating :", LabelX, ShareTextY);
    GrCopyArea(BandWindow, Gui_GcDraw, 0, 0, BandBox.width, BandBox.height, picture, 0, 0);
    GrCopyArea(MarkerWindow, Gui_GcDraw, 0, 0, MarkerBox.width, MarkerBox.height, picture, 0, MarkerRow);
    GrCopyArea(TextWindow, Gui_GcDraw, 0, 0, TextBox.width, TextBox.height, picture, 0, TextRow);
    // The picture lives for this one call; the windows already have their copies.
    GrDestroyWindow(picture);
}

void Dlog_DestroyGatingPanel() {
    Gui_DestroyWindow(BandWindow);
    Gui_DestroyWindow(TextWindow);
    Gui_DestroyWindow(MarkerWindow);
}

// Maps windows that already exist and creates none; a destroyed panel comes back only through
// Dlog_DrawGatingPanel.
void Dlog_ShowGatingPanel() {
    if (Gui_WindowExists(BandWindow)) MapPanel();
}

void Dlog_HideGatingPanel() {
    for (const DrawableId window : {BandWindow, TextWindow, MarkerWindow})
        if (Gui_WindowExists(window)) GrUnmapWindow(window);
}

void Dlog_RefreshGatingPanel() {
    if (ViewCode == View::HistogramFull && DlogSettings.cursors.on) return Dlog_DrawGatingPanel();
    Dlog_DestroyGatingPanel();
}

void Dlog_DrawHistLiveValue() {
    // Once recording has stopped, a call to draw removes the window instead.
    if (!Dlog_IsRunning()) return Dlog_DestroyHistLiveValue();
    if (!Gui_WindowExists(LiveWindow)) LiveWindow = GrNewWindowEx(MainWindow, LiveBox, SeeThroughColour);
    GrMapWindow(LiveWindow);
    const DlogLog& log = Dlog_Record();
    const std::uint32_t n = Dlog_PublishedCount();
    // Samples lie item after item, DlogMostSamples apart, so this is the item's newest one. With
    // nothing published it reads the first slot, because n - 1 would wrap around in unsigned
    // arithmetic.
    const auto at = static_cast<std::size_t>(HistItem()) * DlogMostSamples + (n == 0 ? 0 : n - 1);
    const std::string text =
        log.samples.flags[at] == DlogInvalid ? std::string("?") : ValueText(log.samples.values[at]);
    const DrawableId picture = GrNewPixmap(LiveBox.width, LiveBox.height);
    Gui_FillBox(picture, SeeThroughColour, {0, 0, LiveBox.width, LiveBox.height});
    GrSetGCForeground(Gui_GcDraw, LiveColour);
    Gui_DrawText(picture, Gui_GcDraw, 0, LiveBox.height, text, TextMode::Left);
    GrCopyArea(LiveWindow, Gui_GcDraw, 0, 0, LiveBox.width, LiveBox.height, picture, 0, 0);
    GrDestroyWindow(picture);
}

void Dlog_DestroyHistLiveValue() { Gui_DestroyWindow(LiveWindow); }

void Dlog_StepGatePosition(int count) {
    if (!RangeValid()) return;
    if (Dlog_PublishedCount() == 0) {
        DlogSettings.gateIndex = 0;
    } else {
        const auto valid = static_cast<std::int32_t>(Dlog_Record().run.validCount[HistItem()]);
        // Moves one rank a call however fast the turn: from rank 4 a count of 3 leads to rank 3.
        // The inner maximum keeps the upper bound at 0 or more when no value is valid.
        DlogSettings.gateIndex =
            std::clamp(DlogSettings.gateIndex + std::clamp(-count, -1, 1), 0, std::max<std::int32_t>(valid - 1, 0));
    }
    // Both widths start again from nothing at the new centre, which is why the width key is
    // redrawn as well.
    DlogSettings.gatePermille = 0;
    DlogSettings.gateValue = 0;
    Menu_RequestSideItemRedraw(PositionKey);
    Menu_RequestSideItemRedraw(WidthKey);
    OverlayRefreshBits.raise(OverlayRefresh::AppPlot);
}

void Dlog_StepGateWidth(int count) {
    if (!RangeValid()) return;
    if (DlogSettings.gateByValue != 0) {
        const float step = Dlog_GateValueStep();
        // The limit follows the item's range: 0 to 30 is 0.05 a column, so the step is 0.01 and
        // the half width ends at 3. If the step is 0, the half width drops to 0.
        DlogSettings.gateValue =
            std::clamp(DlogSettings.gateValue + static_cast<float>(count) * step, 0.0f, MostValueSteps * step);
    } else {
        DlogSettings.gatePermille = Dlog_StepGatePermille(DlogSettings.gatePermille, count);
    }
    Menu_RequestSideItemRedraw(WidthKey);
    OverlayRefreshBits.raise(OverlayRefresh::AppPlot);
}

void Dlog_GateWidthKey() {
    // The first press only gives the knob to this key. Each form of width has its own setting, so
    // switching leaves the other one as it was.
    if (Menu_KnobKey() == WidthKey) {
        DlogSettings.gateByValue = DlogSettings.gateByValue ? 0 : 1;
        OverlayRefreshBits.raise(OverlayRefresh::AppPlot);
        Menu_RequestSideItemRedraw(WidthKey);
    } else {
        Menu_SetKnobKey(WidthKey);
    }
    Menu_RequestListClose();
}

std::string Dlog_GateCentreText() {
    // Fills the buffer itself, so the menu text does not depend on the panel having been drawn.
    Dlog_PrepareHistogramBuffer();
    const std::optional<float> centre = Dlog_GateCentre(Sorted.valid, DlogSettings.gateIndex);
    if (!RangeValid() || !centre) return "?";
    return ValueText(*centre);
}

std::string Dlog_GateWidthText() {
    if (DlogSettings.gateByValue != 0) return "\u00B1" + ValueText(DlogSettings.gateValue);
    std::array<char, 16> text{};
    // The setting is in tenths of a percent: 25 reads as 2.5%.
    std::snprintf(text.data(), text.size(), "\u00B1%.1f%%", DlogSettings.gatePermille / 10.0);
    return text.data();
}

// The gating windows are only unmapped, so Dlog_ShowGatingPanel can bring them back; the delta
// boxes are destroyed.
void AppView_HideOverlayWindows() {
    Dlog_HideGatingPanel();
    Dlog_DestroyDeltaBoxes();
}

void AppView_DestroyWindows() {
    Dlog_DestroyGatingPanel();
    Dlog_DestroyDeltaBoxes();
}
