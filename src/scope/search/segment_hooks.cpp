// The segmented-memory side of run control, the timebase keys and the acquisition's run state.
#include "scope/search/segment_hooks.h"

#include <algorithm>
#include <atomic>

#include "scope/acq/raisers.h"
#include "scope/acq/rate_tables.h"
#include "scope/acq/requests.h"
#include "scope/display/redraw.h"
#include "scope/horizontal/horizontal_settings.h"
#include "scope/horizontal/run_state.h"
#include "scope/horizontal/scale.h"
#include "scope/hw/acq_images.h"
#include "scope/search/segment_settings.h"
#include "scope/search/segment_views.h"
#include "scope/ui/menu.h"
#include "scope/ui/menu_state.h"
#include "scope/vertical/filter.h"

namespace {

std::atomic<bool> FiltersHeld{false};

// The keys of the segment menu that change with the run state: Capture, Select, Analyze and Save.
constexpr int FirstRunKey = 2;
constexpr int LastRunKey = 5;
constexpr int SelectSegmentsKeys = 5;

void FilterPass() {
    Chan_UpdateFilterActiveFlag();
    Hw_RequestFilterUpdate();
    Acq_PlainPassAndWait();
}

int FastestSegmentTimebase() { return std::max(Acq_FirstTimebaseFor(AcqCtrlImages.plannedColumn), 0); }

}  // namespace

bool Seg_FiltersHeldBack() { return FiltersHeld && SegmentStatSettings.on; }

void Seg_DropFiltersForSegments() {
    if (!SegmentStatSettings.on) return;
    FiltersHeld = true;
    if (Chan_GetFilterEnableMask() != 0) FilterPass();
}

void Seg_ReapplyFilters() {
    if (!FiltersHeld.exchange(false)) return;
    if (Chan_GetFilterEnableMask() != 0) FilterPass();
}

int Seg_LimitTimebase() {
    if (!SegmentStatSettings.on) return 0;
    const int steps = FastestSegmentTimebase() - MainTimebase.index;
    if (steps <= 0 || !Hor_StepScale(steps)) return 0;
    return steps;
}

bool Seg_TimebaseStepAllowed() { return !SegmentStatSettings.on || MainTimebase.index > FastestSegmentTimebase(); }

void Seg_SetRunState(bool stopped) {
    SegmentStatSettings.capturing = !stopped;
    PanelPaintFlags.raise(Panel::SegmentInfo);
}

void Seg_RefreshSegmentKeys() {
    if (!SegmentStatSettings.on) return;
    // A single capture that ended by itself shows its segments filtered, as a stopped one does.
    if (!SegmentStatSettings.capturing) Seg_ReapplyFilters();
    PanelPaintFlags.raise(Panel::SegmentCounter);
    if (MenuState.bottom != BottomMenu::Segments) return;
    for (int key = FirstRunKey; key <= LastRunKey; ++key) Menu_RequestBottomItemRedraw(key);
    if (MenuState.side == SideMenu::SelectSegments) {
        for (int key = 1; key <= SelectSegmentsKeys; ++key) Menu_RequestSideItemRedraw(key);
    }
    Seg_RequestInfoRedraw();
}
