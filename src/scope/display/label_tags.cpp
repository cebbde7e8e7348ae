// The label tags. Each is a small window of its own, with a pixmap as background so that it survives being covered.
#include "scope/display/label_tags.h"

#include <algorithm>

#include "base/casts.h"
#include "scope/core/model.h"
#include "scope/display/display_settings.h"
#include "scope/display/label_names.h"
#include "scope/display/overlay/geometry.h"
#include "scope/display/panel_drawing.h"
#include "scope/horizontal/horizontal_settings.h"
#include "scope/math/math_settings.h"
#include "scope/storage/save_settings.h"
#include "scope/storage/setup/bus_settings.h"
#include "scope/storage/setup/la_settings.h"

namespace {

constexpr int TagX = 25;
constexpr int TagHeight = 13;
constexpr int TagBaseline = 11;  // the lowest at which the descenders stay inside the tag
constexpr int TagMargin = 3;
constexpr int MaxTagWidth = TagMargin + CellWidth * LabelRecord{}.characters.size();

struct Tag {
    DrawableId window = DrawableId::None;
    DrawableId pixmap = DrawableId::None;  // outlives the window
};

std::array<Tag, MaxChannels + MaxReferences + 1> TraceTags;  // by TraceSource
std::array<Tag, MaxDigitalChannels> DigitalTags;
std::array<Tag, AnalogViewCount> AnalogViewTags;
Tag BusTag;
GcId TagGc;

bool IsZoomed() { return !Disp_IsSplitLayout() && DisplayModeState == DisplayMode::Zoom; }

// `y` is the tag's top on the screen. The XY plot has no row that belongs to a trace.
void UpdateTag(Tag& tag, bool shown, const LabelRecord& label, int y) {
    if (!shown || label.empty() || DisplayModeState == DisplayMode::Xy) return Gui_DestroyWindow(tag.window);

    const GrBox box{TagX, y, TagMargin + CellWidth * GrTextCells(label.text()), TagHeight};
    if (tag.pixmap == DrawableId::None) tag.pixmap = GrNewPixmap(MaxTagWidth, TagHeight);
    Gui_FillBox(tag.pixmap, SeeThroughColour, {0, 0, MaxTagWidth, TagHeight});
    Gui_FillBox(tag.pixmap, Colour::Black, {TagMargin, 0, box.width - TagMargin, TagHeight});
    Gui_DrawText(tag.pixmap, TagGc, TagMargin, TagBaseline, label.text(), TextMode::Uncut);

    if (EnsureWindow(tag.window, DrawableId::Root, box)) GrSetBackgroundPixmap(tag.window, tag.pixmap);
    GrUnmapWindow(tag.window);
    GrMoveWindow(tag.window, box.x, box.y);
    GrResizeWindow(tag.window, box.width, box.height);
    GrMapWindow(tag.window);
}

// Whether the trace is drawn at its rows of the waveform area. The spectrum view draws spectra there, and the math FFT
// view the FFT of math; their waveform window above shows a channel at another scale, without tags.
bool TraceAtItsRows(TraceSource source) {
    if (DisplayModeState == DisplayMode::Spectrum) return false;
    return DisplayModeState != DisplayMode::Fft || source == TraceSource::Math;
}

void UpdateTraceTag(TraceSource source, bool shown) {
    UpdateTag(TraceTags[Index(source)], shown && TraceAtItsRows(source), AnalogLabelTable[LabelIndexOf(source)],
              Ovl_PositionRow(source) + (IsZoomed() ? 94 : 12));
}

bool IsLabelShown(TraceSource source) { return SaveRecallSettings.labelShown[Index(source)] == 1; }

}  // namespace

// White text over the tag's own fill; the cells behind the text are filled black before it is drawn.
void Label_NewTagGc() {
    TagGc = GrNewGC();
    GrSetGCForeground(TagGc, Colour::White);
    GrSetGCBackground(TagGc, SeeThroughColour);
    GrSetGCUseBackground(TagGc, false);
}

// The windows and pixmaps of a kit opened before are gone with it.
void Label_InitTags() {
    TraceTags = {};
    DigitalTags = {};
    AnalogViewTags = {};
    BusTag = {};
    Label_NewTagGc();
}

void Label_DrawChannelTags() {
    for (int channel = 0; channel < Sys_AnalogChannelCount; ++channel)
        UpdateTraceTag(ChannelSource(channel), Channels[channel].display && IsLabelShown(ChannelSource(channel)));
}

void Label_DrawRefTags() {
    for (int reference = 0; reference < MaxReferences; ++reference)
        UpdateTraceTag(ReferenceSource(reference), RefShown(reference) && IsLabelShown(ReferenceSource(reference)));
}

void Label_DrawMathTag() {
    UpdateTraceTag(TraceSource::Math, MathSettings.shown && SaveRecallSettings.mathLabelShown == 1);
}

// Beside the first bus, between its rows when it has two.
void Label_DrawBusTag() {
    const int row = BusDecodeSettings.rows[0].main + (BusDecodeSettings.protocol[0].rowCount == 2 ? 14 : 0);
    const int y = 7 + (DisplayModeState == DisplayMode::Zoom ? std::clamp(row, 107, 388) : std::clamp(row, 26, 387));
    UpdateTag(BusTag, Bus_IsOn(0) && LaSettingsBlock.busLabelShown == 1, DigitalLabelTable[BusLabel], y);
}

void Label_RefreshDigitalTags() {
    constexpr std::array MainOffsets{18, 23, 34};  // by row height
    constexpr std::array ZoomOffsets{99, 104, 114};
    const LaSettingsRecord& la = LaSettingsBlock;
    const int offset = ClampedAt(IsZoomed() ? ZoomOffsets : MainOffsets, Index(la.rowMode));
    for (int channel = 0; channel < MaxDigitalChannels; ++channel)
        UpdateTag(DigitalTags[channel], la.channels[channel].on == 1 && la.labelShown[channel] == 1,
                  DigitalLabelTable[channel], la.channels[channel].position + offset);
}

void Label_RefreshAnalogViewTags() {
    const LaSettingsRecord& la = LaSettingsBlock;
    for (int view = 0; view < AnalogViewCount; ++view) {
        const int position = la.viewPosition[view];
        const int y = IsZoomed() ? position * 8 / 5 + 95 : position * 2 + 13;
        UpdateTag(AnalogViewTags[view], la.viewOn[view] && la.viewLabelShown[view] == 1, AnalogViewLabelTable[view], y);
    }
}
