#include "scope/display/overlay/position_markers.h"

#include <algorithm>
#include <array>
#include <ranges>
#include <vector>

#include "base/casts.h"
#include "scope/display/layout.h"
#include "scope/display/overlay/geometry.h"
#include "scope/display/overlay/overlay.h"
#include "scope/display/overlay/refresh.h"
#include "scope/display/overlay/source_tag.h"
#include "scope/display/overlay/xy_markers.h"
#include "scope/horizontal/horizontal_settings.h"
#include "scope/math/math_settings.h"
#include "scope/seams/la_hooks.h"
#include "scope/storage/save_settings.h"
#include "scope/storage/setup/bus_settings.h"
#include "scope/ui/gui.h"
#include "scope/vertical/draw_order.h"

namespace {

// The part of the pixmap that a strip window receives: `copied` columns and rows from `origin`. The kit clips a copy
// to its window, so the part may reach beyond the window's own rows.
struct Strip {
    DrawableId window;
    GrXy origin;
    GrXy copied;
    GcId context = MarkerGc;
};

bool IsQuad() { return DisplaySettings.displayLayout == DisplayLayout::FourWindows; }

DrawableId StripPixmap() { return IsQuad() ? Gui_Pixmap36x426 : Gui_Pixmap20x426; }

constexpr int StripWidth = 20;  // of every strip window but the quad layout's
constexpr int SingleStripRows = 481;
constexpr int OverviewStripRows = 105;
constexpr int LowerStripRows = 401;
constexpr int SplitStripRows = 241;

Strip SingleStrip() { return {SingleStripWindow, {}, {StripWidth, SingleStripRows}}; }
Strip OverviewStrip() {
    return {Disp_IsXyMode() ? XyOverviewStripWindow : OverviewStripWindow,
            {},
            {StripWidth, OverviewStripRows},
            OverviewMarkerGc};
}
Strip LowerStrip() {
    return {Disp_IsXyMode() ? XyStripWindow : ZoomStripWindow, {0, LowerStripRow}, {StripWidth, LowerStripRows}};
}

Strip SplitStrip(int window) {
    if (!IsQuad())
        return {ClampedAt(DualStripWindow, window), {0, window * SecondStripRow}, {StripWidth, SplitStripRows}};
    return {ClampedAt(QuadStripWindow, window),
            {window % 2 * QuadStripWidth, window / 2 * SecondStripRow},
            {QuadStripWidth, SplitStripRows}};
}

// What a recomposition clears: the whole pixmap, or the two columns of the quad layout's windows.
GrBox ComposedArea() {
    if (IsQuad()) return {0, 0, 2 * QuadStripWidth, SecondStripRow + SplitStripRows};
    const GrWindowInfo pixmap = GrGetWindowInfo(Gui_Pixmap20x426);
    return {0, 0, pixmap.width, pixmap.height};
}

void ClearStrip() {
    const GrBox area = ComposedArea();
    GrSetGCForeground(StripFillGc, MarkerStripBackground);
    GrFillRect(StripPixmap(), StripFillGc, area.x, area.y, area.width, area.height);
}

// The quad layout's strips are copied by column, the left windows first.
constexpr std::array QuadCopyOrder{0, 2, 1, 3};

std::vector<Strip> ShownStrips() {
    if (IsQuad()) {
        std::vector<Strip> strips;
        for (const int window : QuadCopyOrder) strips.push_back(SplitStrip(window));
        return strips;
    }
    if (Disp_IsSplitLayout()) return {SplitStrip(0), SplitStrip(1)};
    if (!Ovl_HasOverview()) return {SingleStrip()};
    if (DisplayModeState == DisplayMode::Spectrum) return {OverviewStrip()};  // the spectrum has a strip of its own
    return {LowerStrip(), OverviewStrip()};
}

// The rows at which a tag points at its trace. Beyond them it becomes an arrow, anchored at the strip's end.
struct TagRows {
    int first, last;
    int upAnchor, downAnchor;
    TagForm up = TagForm::Up, down = TagForm::Down;
};
constexpr TagRows SplitRows{7, 233, 6, 234};
constexpr TagRows OverviewRows{8, 75, 7, 76, TagForm::ZoomUp, TagForm::ZoomDown};
constexpr TagRows LowerRows{6, 313, 5, 314, TagForm::ZoomUp, TagForm::ZoomDown};
// A reference on the lower window's top row already counts as above it.
constexpr TagRows LowerReferenceRows{7, 313, 5, 314, TagForm::ZoomUp, TagForm::ZoomDown};

// The strip window that receives the marker is shown first: the marker may be painted before the layout has shown it.
void PaintTag(const Strip& strip, TraceSource source, TagForm form, int row) {
    GrMapWindow(strip.window);
    TagStyle style = Ovl_TagStyleOf(source, MarkerStripBackground);
    style.context = strip.context;
    Ovl_PaintTag(StripPixmap(), form, {strip.origin.x, strip.origin.y + row}, style);
}

// The marker of one source in one strip, of a channel, math or a reference alike: a tag at its row, or an arrow
// at the strip's edge that it lies beyond.
void PaintMarkerForm(const Strip& strip, TraceSource source, int row, const TagRows& rows) {
    if (row < rows.first) return PaintTag(strip, source, rows.up, rows.upAnchor);
    if (row > rows.last) return PaintTag(strip, source, rows.down, rows.downAnchor);
    PaintTag(strip, source, TagForm::Right, row);
}

// The overview shows a quarter of the lower window's rows. The marker row is kept to the overview's range, and a
// tag's anchor lies three rows below it.
int OverviewAnchor(int row) {
    constexpr int OverviewShrink = 4, TagBelowRow = 3;
    return Ovl_GetElementGeometry(OverlayElement::OverviewPositionRow, row / OverviewShrink) + TagBelowRow;
}

// The X sources of the XY display are marked on the plot's top edge instead.
bool IsInLowerWindow(TraceSource source) {
    if (source == TraceSource::Math)
        return DisplayModeState == DisplayMode::Zoom || DisplayModeState == DisplayMode::Fft;
    return DisplayModeState == DisplayMode::Zoom || (Disp_IsXyMode() && Index(source) % 2 == 1);
}

// Zoom, XY, the spectrum view over its time window and the split FFT view: an upper and a lower window, whatever the
// split layout holds.
bool IsTwoWindowState() { return DisplayModeState == DisplayMode::Xy || Disp_IsSplitView(); }

// The other states mark their sources in the strips of the split layout in force: a channel or math in every state
// but the spectrum and FFT views in their other forms, a reference only in the normal and the split windows.
bool HasLayoutStrips(TraceSource source) {
    if (IsReference(source)) return DisplayModeState == DisplayMode::Normal || DisplayModeState == DisplayMode::Split;
    return DisplayModeState != DisplayMode::Spectrum && DisplayModeState != DisplayMode::Fft;
}

// The markers of a channel, a reference or math at its clamped row, in the strips of the layout. The strip of the
// source's own window is the one that its geometry names; the layout places it in the pixmap.
void PaintInLayout(const TraceGeometry& geometry, TraceSource source, const TagRows& lowerRows) {
    const auto own = [&geometry](Strip strip) {
        strip.window = geometry.strip;
        return strip;
    };
    const int row = geometry.row;
    if (IsTwoWindowState()) {
        if (source != TraceSource::Math || DisplayModeState == DisplayMode::Zoom)
            PaintMarkerForm(OverviewStrip(), source, OverviewAnchor(row), OverviewRows);
        if (IsInLowerWindow(source)) PaintMarkerForm(own(LowerStrip()), source, row, lowerRows);
    } else if (!HasLayoutStrips(source)) {
        return;
    } else if (Disp_IsSplitLayout()) {
        if (const int window = Ovl_SplitWindowOf(source); window >= 0)
            PaintMarkerForm(own(SplitStrip(window)), source, row, SplitRows);
    } else {
        PaintMarkerForm(own(SingleStrip()), source, row, {.first = 7, .last = 392, .upAnchor = row, .downAnchor = row});
    }
}

bool HasTwoDecodeRows(std::size_t bus) {
    const auto both = [bus](const PerBus<OptionalBusLine>& first, const PerBus<OptionalBusLine>& second) {
        return first[bus] != OptionalBusLine::Off && second[bus] != OptionalBusLine::Off;
    };
    const BusType type = BusDecodeSettings.protocol[bus].type;
    return (type == BusType::Uart && both(BusUartParams.tx, BusUartParams.rx)) ||
           (type == BusType::Spi && both(BusSpiParams.mosi, BusSpiParams.miso));
}

// A bus cannot leave the window, so its tag never becomes an arrow. It stands at the middle of the decode rows: in the
// single window those of the decode display itself, in the zoom state the geometry's rows of the two windows.
void PaintBusMarker(const TraceGeometry& geometry, TraceSource source) {
    const bool second = source == TraceSource::Bus2;
    const bool twoRows = HasTwoDecodeRows(second);
    const auto paint = [source](const Strip& strip, int row, int first, int last) {
        PaintTag(strip, source, TagForm::Right, std::clamp(row, first, last));
    };
    const auto own = [&geometry](Strip strip) {
        strip.window = geometry.strip;
        return strip;
    };
    if (DisplayModeState == DisplayMode::Zoom) {
        paint(OverviewStrip(), geometry.overviewRow + (twoRows ? 11 : -2), 16, 71);
        paint(own(LowerStrip()), geometry.row + (!twoRows ? 15 : second ? 31 : 28), 13, 307);
    } else if (!Ovl_HasOverview()) {
        const int decodeRow = BusDecodeSettings.rows[second].main;
        paint(own(SingleStrip()), decodeRow + (!twoRows ? -5 : second ? 9 : 8), 13, 387);
    }
}

// A channel, math or a bus, by its geometry with the row already brought into the markers' range.
void Ovl_PaintSourceMarker(const TraceGeometry& geometry, TraceSource source) {
    if (IsBus(source)) return PaintBusMarker(geometry, source);
    PaintInLayout(geometry, source, LowerRows);
}

void Ovl_PaintRefMarker(const TraceGeometry& geometry, TraceSource source) {
    PaintInLayout(geometry, source, LowerReferenceRows);
}

void PaintBusMarkers() {
    if (Disp_IsSplitLayout()) return;
    const TraceSource top = DisplaySettings.selectedTrace == TraceSource::Bus2 ? TraceSource::Bus2 : TraceSource::Bus1;
    for (const TraceSource bus : {top == TraceSource::Bus1 ? TraceSource::Bus2 : TraceSource::Bus1, top})
        if (Ovl_IsSourceShown(bus)) Ovl_DrawSourceMarker(bus);
}

// The digital markers are painted beside the strips of the one-window layout. The strip windows of another layout
// do not exist, so showing one of them does nothing.
void ShowDigitalStrips() {
    if (Disp_IsSplitLayout()) return;
    if (DisplayModeState == DisplayMode::Zoom) {
        GrMapWindow(LowerStrip().window);
        GrMapWindow(OverviewStrip().window);
    } else {
        GrMapWindow(SingleStripWindow);
    }
}

// The digital channels' labels beside the strip are drawn again with it, also to take away those of channels that
// went off. The frequency views have no digital labels.
void PaintDigitalMarkers() {
    if (La_AnyDigitalChannelOn()) {
        ShowDigitalStrips();
        La_DrawPositionMarkers();
    }
    const bool frequencyView = DisplayModeState == DisplayMode::Spectrum || DisplayModeState == DisplayMode::Fft;
    if (!frequencyView) OverlayRefreshBits.raise(OverlayRefresh::DigitalLabels);
}

// The XY view has the channels and references only. One that is off refreshes the marker of its pair on the plot's
// top edge, which goes away with its X source.
void PaintXyMarkers() {
    for (const TraceSource source : std::views::reverse(TraceOrder)) {
        if (!IsChannel(source) && !IsReference(source)) continue;
        // A channel clears the skips of both channel pairs, a reference those of both reference pairs.
        const TraceSource first = IsChannel(source) ? TraceSource::Ch1 : TraceSource::Ref1;
        Ovl_XyMarkerEraseSkipOf(first) = Ovl_XyMarkerEraseSkipOf(Nth(first, 2)) = false;
        if (Ovl_IsSourceShown(source))
            Ovl_DrawSourceMarker(source);
        else
            Ovl_RefreshXyAxisMarker(Ovl_XyAxisMarkerOf(source));
    }
}

// From back to front. The buses and the analog views lie behind the traces unless they are being worked on. Math has
// no window of its own in the split layouts, and so no marker there.
void PaintWindowMarkers() {
    const bool busOnTop = Ovl_IsBusSelected();
    const bool viewsOnTop = Ovl_IsAnalogViewMenuActive();
    if (!busOnTop) PaintBusMarkers();
    if (!viewsOnTop) Ovl_DrawAnalogViewMarkers();
    for (const TraceSource source : std::views::reverse(TraceOrder)) {
        if (source == TraceSource::Digital)
            PaintDigitalMarkers();
        else if (Ovl_IsSourceShown(source) && !(source == TraceSource::Math && Disp_IsSplitLayout()))
            Ovl_DrawSourceMarker(source);
    }
    if (busOnTop) PaintBusMarkers();
    if (viewsOnTop) Ovl_DrawAnalogViewMarkers();
}

}  // namespace

bool Ovl_IsSourceShown(TraceSource source) {
    if (IsChannel(source)) return ClampedAt(Channels, ChannelOf(source)).display != 0;
    if (IsReference(source)) return RefShown(ReferenceOf(source));
    if (source == TraceSource::Math) return MathSettings.shown != 0;
    return IsBus(source) && Bus_IsOn(source == TraceSource::Bus2);
}

// In the XY view the X source of a pair takes its marker on the plot's top edge along before its row is kept.
void Ovl_DrawSourceMarker(TraceSource source) {
    TraceGeometry geometry = Ovl_GetTraceGeometry(source);
    geometry.row = Ovl_GetElementGeometry(OverlayElement::PositionRow, geometry.row);
    if (IsReference(source))
        Ovl_PaintRefMarker(geometry, source);
    else
        Ovl_PaintSourceMarker(geometry, source);
    if (Disp_IsXyMode() && (IsChannel(source) || IsReference(source)) && Index(source) % 2 == 0)
        Ovl_RefreshXyAxisMarker(Ovl_XyAxisMarkerOf(source));
    ClampedAt(PositionMarkerY, Index(source)) = geometry.row;
}

void Ovl_DrawPositionMarkers() {
    if (Disp_IsFullSpectrum()) return;
    ClearStrip();
    if (Disp_IsXyMode())
        PaintXyMarkers();
    else
        PaintWindowMarkers();
    for (const Strip& strip : ShownStrips()) {
        GrMapWindow(strip.window);
        GrCopyArea(strip.window, StripCopyGc, 0, 0, strip.copied.x, strip.copied.y, StripPixmap(), strip.origin.x,
                   strip.origin.y);
    }
}
