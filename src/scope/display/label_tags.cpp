// The label tags. Each is a small window of its own, with a pixmap as background so that it survives being covered.
#include "scope/display/label_tags.h"

#include <algorithm>
#include <array>
#include <optional>

#include "base/casts.h"
#include "scope/core/model.h"
#include "scope/core/physical_memory.h"
#include "scope/display/display_settings.h"
#include "scope/display/label_names.h"
#include "scope/display/overlay/geometry.h"
#include "scope/display/overlay/refresh.h"
#include "scope/display/panel_drawing.h"
#include "scope/horizontal/horizontal_settings.h"
#include "scope/math/math_settings.h"
#include "scope/storage/save_settings.h"
#include "scope/storage/setup/bus_settings.h"
#include "scope/storage/setup/la_settings.h"

namespace {

constexpr int TagX = 25;
constexpr int TagHeight = 13;
constexpr int TagBaseline = 12;
constexpr int TagMargin = 3;
constexpr int TagPixmapWidth = 120;  // a longer label is cut at its right edge
constexpr int TagCount = MaxChannels + MaxReferences + 1 + MaxDigitalChannels + 1 + AnalogViewCount;
constexpr std::size_t TagSlotPixels = std::size_t{TagPixmapWidth} * TagHeight;

struct Tag {
    DrawableId window = DrawableId::None;
    DrawableId pixmap = DrawableId::None;  // outlives the window
};

// The pixel memory of every tag's pixmap, slot by slot, for the whole run.
GrPixel* LabelTagBlock = nullptr;

// Slots: the channels and the references by TraceSource, then the digital channels, the bus, the analog views and
// math.
std::array<Tag, TagCount> Tags;
constexpr std::size_t DigitalSlot = MaxChannels + MaxReferences;
constexpr std::size_t BusSlot = DigitalSlot + MaxDigitalChannels;
constexpr std::size_t AnalogViewSlot = BusSlot + 1;
constexpr std::size_t MathSlot = AnalogViewSlot + AnalogViewCount;
static_assert(MathSlot + 1 == TagCount);

GcId LabelTagGc;

std::size_t TraceSlot(TraceSource source) { return source == TraceSource::Math ? MathSlot : Index(source); }

bool IsZoomed() { return !Disp_IsSplitLayout() && DisplayModeState == DisplayMode::Zoom; }
bool IsXy() { return DisplayModeState == DisplayMode::Xy; }

int TagWidth(const LabelRecord& label) {
    return std::min(TagMargin + CellWidth * GrTextCells(label.text()), TagPixmapWidth);
}

// Creates the slot's window and pixmap when missing, then moves the window to `top` (unless there is none), sizes it
// for the label and maps it.
void PlaceTag(std::size_t slot, const LabelRecord& label, int x, std::optional<int> top) {
    Tag& tag = Tags[slot];
    if (EnsureWindow(tag.window, DrawableId::Root, {0, 0, TagPixmapWidth, TagHeight})) {
        if (tag.pixmap == DrawableId::None)
            tag.pixmap = GrNewPixmap(TagPixmapWidth, TagHeight, {LabelTagBlock + slot * TagSlotPixels, TagSlotPixels});
        GrSetBackgroundPixmap(tag.window, tag.pixmap);
        GrSetGCForeground(LabelTagGc, Colour::White);
    }
    if (top) GrMoveWindow(tag.window, TagX + x, *top);
    GrResizeWindow(tag.window, TagWidth(label), TagHeight);
    GrMapWindow(tag.window);
}

// The label's text, white on black behind a margin of the overlay key colour, into the pixmap and onto the window.
void PaintTag(std::size_t slot, const LabelRecord& label) {
    const Tag& tag = Tags[slot];
    Gui_FillBox(tag.pixmap, SeeThroughColour, {0, 0, TagPixmapWidth, TagHeight});
    Gui_FillBox(tag.pixmap, Colour::Black, {TagMargin, 0, TagWidth(label) - TagMargin, TagHeight});
    GrSetGCForeground(LabelTagGc, Colour::White);
    Gui_DrawText(tag.pixmap, LabelTagGc, TagMargin, TagBaseline, label.text(), TextMode::Left);
    GrCopyArea(tag.window, LabelTagGc, 0, 0, TagPixmapWidth, TagHeight, tag.pixmap, 0, 0);
}

void UnmapTag(std::size_t slot) {
    if (Tags[slot].window != DrawableId::None) GrUnmapWindow(Tags[slot].window);
}

bool IsLabelShown(int label) { return LabelShownFlags(label) == 1; }
bool IsLabelShown(TraceSource source) { return IsLabelShown(ShownLabel::OfTrace(source)); }

const LabelRecord& TraceLabel(TraceSource source) { return AnalogLabelTable[LabelIndexOf(source)]; }

int TraceTagOffset() { return IsZoomed() ? 94 : 12; }

void PlaceTraceTag(TraceSource source, int x, int y) {
    PlaceTag(TraceSlot(source), TraceLabel(source), x, y + TraceTagOffset());
}

// A tag that is shown is placed and painted, one that is not loses its window.
template <class Place>
void ShowOrDestroy(std::size_t slot, bool shown, const LabelRecord& label, Place place) {
    if (!shown || label.empty()) return Gui_DestroyWindow(Tags[slot].window);
    place();
    PaintTag(slot, label);
}

void DrawTraceTag(TraceSource source, bool shown, void (*place)(int n, int x, int y), int n) {
    ShowOrDestroy(TraceSlot(source), shown, TraceLabel(source), [&] { place(n, 0, Ovl_PositionRow(source)); });
}

int BusTagRow() {
    const int row = BusDecodeSettings.rows[0].main + (BusDecodeSettings.protocol[0].rowCount == 2 ? 14 : 0);
    return DisplayModeState == DisplayMode::Zoom ? std::clamp(row, 107, 388) : std::clamp(row, 26, 387);
}

}  // namespace

void Label_InvalidateOverlay() { OverlayRefreshBits.raise(OverlayRefresh::AllLabels); }

// White text over the tag's own fill; the cells behind the text are filled black before it is drawn.
void Label_NewTagGc() {
    LabelTagGc = GrNewGC();
    GrSetGCForeground(LabelTagGc, Colour::White);
    GrSetGCBackground(LabelTagGc, SeeThroughColour);
    GrSetGCUseBackground(LabelTagGc, false);
}

// The windows and pixmaps of a kit opened before are gone with it; the pixel memory stays.
void Label_InitTags() {
    if (!LabelTagBlock)
        LabelTagBlock = static_cast<GrPixel*>(Sys_AlignedAlloc(TagCount * TagSlotPixels * sizeof(GrPixel)));
    Tags = {};
    Label_NewTagGc();
    GrSetGCForeground(LabelTagGc, SeeThroughColour);
}

void Label_PlaceChannelTag(int channel, int x, int y) { PlaceTraceTag(ChannelSource(channel), x, y); }
void Label_PlaceRefTag(int reference, int x, int y) { PlaceTraceTag(ReferenceSource(reference), x, y); }
void Label_PlaceMathTag(int x, int y) { PlaceTraceTag(TraceSource::Math, x, y); }

// A row height that the table does not know leaves the window where it is.
void Label_PlaceDigitalTag(int channel, int x, int y) {
    constexpr std::array MainOffsets{18, 23, 34};  // by row height
    constexpr std::array ZoomOffsets{99, 104, 114};
    const auto size = static_cast<std::size_t>(LaSettingsBlock.rowMode);
    const LabelRecord& label = DigitalLabelTable[channel];
    const std::size_t slot = DigitalSlot + static_cast<std::size_t>(channel);
    if (size >= MainOffsets.size()) return PlaceTag(slot, label, x, std::nullopt);
    PlaceTag(slot, label, x, y + (IsZoomed() ? ZoomOffsets : MainOffsets)[size]);
}

void Label_PlaceBusTag(int x, int y) { PlaceTag(BusSlot, DigitalLabelTable[BusLabel], x, y + 7); }

// `position` is the view's vertical position, 0..199.
void Label_PlaceAnalogViewTag(int view, int x, int position) {
    const int top = IsZoomed() ? static_cast<int>(position * 1.6) + 95 : 2 * position + 13;
    PlaceTag(AnalogViewSlot + static_cast<std::size_t>(view), AnalogViewLabelTable[view], x, top);
}

void Label_DrawChannelTags() {
    for (int channel = 0; channel < Sys_AnalogChannelCount; ++channel) UnmapTag(TraceSlot(ChannelSource(channel)));
    if (IsXy()) return;
    for (int channel = 0; channel < Sys_AnalogChannelCount; ++channel) {
        const TraceSource source = ChannelSource(channel);
        DrawTraceTag(source, Channels[channel].display && IsLabelShown(source), Label_PlaceChannelTag, channel);
    }
}

void Label_DrawRefTags() {
    for (int reference = 0; reference < MaxReferences; ++reference) UnmapTag(TraceSlot(ReferenceSource(reference)));
    if (IsXy()) return;
    for (int reference = 0; reference < MaxReferences; ++reference) {
        const TraceSource source = ReferenceSource(reference);
        DrawTraceTag(source, RefShown(reference) && IsLabelShown(source), Label_PlaceRefTag, reference);
    }
}

void Label_DrawMathTag() {
    UnmapTag(TraceSlot(TraceSource::Math));
    if (IsXy()) return;
    ShowOrDestroy(TraceSlot(TraceSource::Math), MathSettings.shown && IsLabelShown(TraceSource::Math),
                  TraceLabel(TraceSource::Math), [] { Label_PlaceMathTag(0, Ovl_PositionRow(TraceSource::Math)); });
}

// Beside the first bus, between its rows when it has two.
void Label_DrawBusTag() {
    UnmapTag(BusSlot);
    if (IsXy()) return;
    ShowOrDestroy(BusSlot, Bus_IsOn(0) && IsLabelShown(ShownLabel::Bus), DigitalLabelTable[BusLabel],
                  [] { Label_PlaceBusTag(0, BusTagRow()); });
}

void Label_DrawDigitalTags() {
    const LaSettingsRecord& la = LaSettingsBlock;
    for (int channel = 0; channel < MaxDigitalChannels; ++channel) {
        ShowOrDestroy(DigitalSlot + static_cast<std::size_t>(channel),
                      la.channels[channel].on == 1 && IsLabelShown(ShownLabel::FirstDigital + channel),
                      DigitalLabelTable[channel],
                      [&] { Label_PlaceDigitalTag(channel, 0, la.channels[channel].position); });
    }
}

void Label_DrawAnalogViewTags() {
    const LaSettingsRecord& la = LaSettingsBlock;
    for (int view = 0; view < AnalogViewCount; ++view) {
        ShowOrDestroy(AnalogViewSlot + static_cast<std::size_t>(view),
                      la.viewOn[view] && IsLabelShown(ShownLabel::FirstAnalogView + view), AnalogViewLabelTable[view],
                      [&] { Label_PlaceAnalogViewTag(view, 0, la.viewPosition[view]); });
    }
}

// The XY plot has no row of a digital channel or of an analog view: their tags are left as they are there.
void Label_RefreshDigitalTags() {
    if (!IsXy()) Label_DrawDigitalTags();
}

void Label_RefreshAnalogViewTags() {
    if (!IsXy()) Label_DrawAnalogViewTags();
}
