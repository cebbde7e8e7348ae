#include "scope/display/overlay/top_markers.h"

#include <array>

#include "base/casts.h"
#include "scope/core/model.h"
#include "scope/display/layout.h"
#include "scope/display/overlay/geometry.h"
#include "scope/display/overlay/pen.h"
#include "scope/display/overlay/zoom_marker.h"
#include "scope/horizontal/run_state.h"
#include "scope/search/search_settings.h"

namespace {

constexpr GrColour TriggerColour = Rgb(255, 65, 0);
constexpr int TopRow = 1;
constexpr int TipRow = 7;
constexpr int HalfWidth = 6;

Footprint TopFootprint;

// At either end of the window the triangle keeps the half that fits and so points outwards.
void Ovl_PaintTopMarker(DrawableId window, int position, GrColour colour) {
    const int x = Ovl_PlaceTopMarker(position);
    const int left = Ovl_GetElementGeometry(OverlayElement::TopMarkerColumn, x - HalfWidth);
    const int right = Ovl_GetElementGeometry(OverlayElement::TopMarkerColumn, x + HalfWidth);
    const int tip = left == x ? right : right == x ? left : x;
    const std::array<GrXy, 3> corners{{{left, TopRow}, {tip, TipRow}, {right, TopRow}}};
    Pen(window, &TopFootprint).polygon(corners, colour, colour);
}

// One pixel outside the triangle, which fills it at position 0.
void PaintCentreMark(DrawableId window) {
    const int x = Ovl_PlaceTopMarker(0);
    Pen(window, &TopFootprint)
        .lines({{x - HalfWidth - 1, TopRow}, {x, TipRow + 1}, {x + HalfWidth + 1, TopRow}}, TriggerColour);
}

void PaintTriggerPosition(DrawableId window, int position) {
    Ovl_PaintTopMarker(window, position, TriggerColour);
    PaintCentreMark(window);
}

// The centre marks give way to the marks of the search.
void PaintZoomMarkers() {
    if (!SearchSettings.on) {
        PaintCentreMark(OverviewWindow);
        Ovl_PaintTopMarker(ZoomWaveWindow, 0, ZoomMarkerColour);
    }
    Ovl_PaintTopMarker(OverviewWindow, Ovl_QueryWaveArea().offset(), ZoomMarkerColour);
    Ovl_PaintTopMarker(OverviewWindow, MainTimebase.position, TriggerColour);
    Ovl_PaintTopMarker(ZoomWaveWindow, ZoomTimebase.position, TriggerColour);
}

void PaintTwoWindows() {
    for (std::size_t window = 0; window < DualWaveWindow.size(); ++window) {
        const TraceSource source = DisplaySettings.splitWindowSource[window];
        if (source == TraceSource::None) continue;
        PaintTriggerPosition(DualWaveWindow[window], ClampedAt(WindowTimebases, Index(source) % MaxChannels).position);
    }
}

void PaintFourWindows() {
    for (int channel = 0; channel < Sys_AnalogChannelCount; ++channel) {
        if (!ClampedAt(Channels, channel).display) continue;
        PaintTriggerPosition(ClampedAt(QuadWaveWindow, channel), ClampedAt(WindowTimebases, channel).position);
    }
}

}  // namespace

void Ovl_DrawTopMarkers() {
    if (Hor_IsRolling() || Disp_IsFullSpectrum()) return;
    if (DisplaySettings.layout == DisplayLayout::TwoWindows) return PaintTwoWindows();
    if (DisplaySettings.layout == DisplayLayout::FourWindows) return PaintFourWindows();
    if (DisplayModeState == DisplayMode::Zoom) return PaintZoomMarkers();
    PaintTriggerPosition(Ovl_HasOverview() ? OverviewWindow : MainWaveWindow, MainTimebase.position);
}

void Ovl_EraseTopMarkers() { TopFootprint.erase(); }
