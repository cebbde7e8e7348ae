#include "scope/display/overlay/refresh.h"

#include <array>
#include <utility>

#include "scope/display/display_settings.h"
#include "scope/display/label_tags.h"
#include "scope/display/layout.h"
#include "scope/display/overlay/event_marks.h"
#include "scope/display/overlay/level_markers.h"
#include "scope/display/overlay/overlay.h"
#include "scope/display/overlay/spectrum_marker.h"
#include "scope/horizontal/run_state.h"
#include "scope/seams/app_view_hooks.h"
#include "scope/seams/script_hooks.h"
#include "scope/ui/screen_redraw.h"

namespace {

using enum OverlayRefresh;

// A tag that moves uncovers whatever lay under it.
template <void (*DrawTags)()>
void RedrawLabels() {
    LuaDso_DrawMessageLine();
    DrawTags();
    Gui_RequestScreenRedraw(ScreenRedraw::WithoutDialogs);
}

// A redraw from the pass, which composes the strip of search marks anew under what it draws.
template <MarkerFlag Pass, void (*Refresh)()>
void OnNewTopStrip() {
    MarkerFlags.raise(Pass);
    Refresh();
    MarkerFlags.clear(Pass);
}

struct RefreshStep {
    Flags<OverlayRefresh> requests;
    void (*serve)();
    Flags<OverlayRefresh> follows = {};  // steps further down that this one makes necessary
    Flags<OverlayRefresh> covers = {};   // requests that this step serves as well
};

constexpr auto Steps = std::to_array<RefreshStep>({
    {EdgeMarkers, Ovl_RefreshAllEdgeMarkers},
    {TriggerLevel, OnNewTopStrip<MarkerFlag::TopStripPass, Ovl_RefreshTriggerLevelMarker>, {}, SearchMarks},
    {SearchLevels, Ovl_RefreshSearchLevelLines},
    {SearchMarks, OnNewTopStrip<MarkerFlag::SearchMarksPass, Ovl_RefreshSearchMarks>},
    {SearchSwitched, Ovl_RefreshTopStrip, TriggerPosition},
    {TriggerPosition, OnNewTopStrip<MarkerFlag::TopStripPass, Ovl_RefreshTriggerPositionMarker>, {}, SearchMarks},
    {RefsHorizontal, Ovl_RefreshTriggerPositionMarker},
    {PositionMarkers, Ovl_DrawPositionMarkers},
    {DigitalLabels, RedrawLabels<Label_RefreshDigitalTags>},
    {BusLabel, RedrawLabels<Label_DrawBusTag>},
    {RefLabels, RedrawLabels<Label_DrawRefTags>},
    {ChannelLabels, RedrawLabels<Label_DrawChannelTags>},
    {AnalogViewLabels, RedrawLabels<Label_RefreshAnalogViewTags>},
    {MathLabel, RedrawLabels<Label_DrawMathTag>},
    {AppPlot, AppView_Replot, AppLayer0 | AppLayer1},
    {AppLayer0, [] { AppView_DrawLayer(0); }},
    {AppLayer1, [] { AppView_DrawLayer(1); }},
    {AppCursors, AppView_RedrawCursors},
    {SpectrumLevel, Ovl_DrawSpectrumLevelStrip},
});

}  // namespace

void Ovl_FollowRollMode() {
    static bool wasRolling = false;
    const bool rolling = Hor_IsRolling();
    if (std::exchange(wasRolling, rolling) == rolling) return;
    if (rolling) MarkerFlags.raise(MarkerFlag::RollErase);
    OverlayRefreshBits.raise(TriggerLevel | TriggerPosition);
}

// A step's bits are cleared after its call: a request that the redraw raises for itself is already served by it.
void Ovl_ServiceDisplayRefresh() {
    if (!OverlayRefreshBits.any()) return;
    for (const RefreshStep& step : Steps) {
        if (!OverlayRefreshBits.test(step.requests)) continue;
        step.serve();
        OverlayRefreshBits.clear(step.requests | step.covers);
        OverlayRefreshBits.raise(step.follows);
    }
}
