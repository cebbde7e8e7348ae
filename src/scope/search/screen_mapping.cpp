#include "scope/search/screen_mapping.h"

#include "scope/cursor/cursor_geometry.h"
#include "scope/horizontal/horizontal_settings.h"
#include "scope/horizontal/run_state.h"
#include "scope/seams/bus_hooks.h"

namespace {

constexpr double Thousandths = WindowPoints;

// The expansion at the last capture, against which a stopped record's scale is measured.
double CapturedExpansion = 1;

SearchPassMapping MappingOf(bool zoom) {
    const std::optional<BusScreenMap> map = Bus_ShownRecordMap(zoom);
    if (!map || map->view.samplesPerPoint <= 0 || map->toRecord <= 0) return {};
    const double perPoint = map->view.samplesPerPoint;
    const double expansion = map->toRecord / (Thousandths * perPoint);
    return {
        .valid = true,
        .expansion = expansion,
        .shift = HalfWindowPoints + map->view.start / perPoint - map->view.firstPoint - HalfWindowPoints * expansion};
}

// The zoom window from the main pass: a main point x from the centre lies (x + P) x R - Z zoom points from the zoom
// window's centre, with the positions P and Z of the two windows (display points from the trigger) and R the main
// window's time a division over the zoom window's. The zoom window's own samples need not be those of the record.
SearchPassMapping ZoomOfMain(const SearchPassMapping& main) {
    if (!main.valid) return {};
    const double ratio = Cursor_GetZoomRatio(false);
    return {.valid = true,
            .expansion = main.expansion * ratio,
            .shift = (main.shift - MainTimebase.position) * ratio + ZoomTimebase.position};
}

}  // namespace

void Search_UpdateScreenMapping() {
    Bus_UpdateTraceSpans(BusSourceKind::Analog);
    Bus_UpdateTraceSpans(BusSourceKind::Digital);
    SearchScreenPasses[0] = MappingOf(false);
    SearchScreenPasses[1] = DisplayModeState == DisplayMode::Zoom ? ZoomOfMain(SearchScreenPasses[0]) : MappingOf(true);
    const double expansion = SearchScreenPasses[0].expansion;
    if (!Hor_IsStopped()) CapturedExpansion = expansion;
    Search_DisplayExpansion = expansion;
    Search_PositionScale = Hor_IsStopped() && CapturedExpansion > 0 ? expansion / CapturedExpansion : 1.0;
}

double Search_PointOf(int pass, double sample, int recordLength) {
    const SearchPassMapping& m = SearchScreenPasses[static_cast<std::size_t>(pass & 1)];
    if (recordLength <= 0) return 0;
    return (sample * Thousandths / recordLength - HalfWindowPoints) * m.expansion - m.shift;
}

double Search_ZoomPointOf(double mainPoint, const ZoomWindowPlace& place) {
    return (mainPoint + place.mainPosition) * place.magnification - place.zoomPosition;
}

double Search_MainPointOf(double zoomPoint, const ZoomWindowPlace& place) {
    if (place.magnification <= 0) return zoomPoint - place.mainPosition;
    return (zoomPoint + place.zoomPosition) / place.magnification - place.mainPosition;
}

ZoomedEntries Search_PlaceInZoomWindow(std::span<const float> mainPositions, const ZoomWindowPlace& place) {
    ZoomedEntries zoomed;
    for (std::size_t i = 0; i < mainPositions.size(); ++i) {
        const double point = Search_ZoomPointOf(mainPositions[i], place);
        if (point < -HalfWindowPoints || point > HalfWindowPoints) continue;
        zoomed.positions.push_back(static_cast<float>(point));
        zoomed.entries.push_back(static_cast<int>(i));
    }
    return zoomed;
}
