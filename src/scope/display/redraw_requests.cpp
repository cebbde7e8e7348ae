// The requests that stand for whole sets of panels.
#include <algorithm>

#include "scope/core/view_code.h"
#include "scope/display/badge_row.h"
#include "scope/display/display_settings.h"
#include "scope/display/redraw.h"
#include "scope/horizontal/horizontal_settings.h"
#include "scope/math/math_menus.h"
#include "scope/math/math_settings.h"
#include "scope/measure/measure_settings.h"
#include "scope/seams/awg_hooks.h"
#include "scope/seams/limit_hooks.h"
#include "scope/seams/option_hooks.h"
#include "scope/seams/script_hooks.h"
#include "scope/search/search_results.h"
#include "scope/search/search_settings.h"
#include "scope/search/segment_settings.h"
#include "scope/storage/save_settings.h"
#include "scope/ui/help_viewer.h"
#include "scope/ui/menu.h"
#include "scope/ui/menu_state.h"

namespace {

// Those of `candidates` whose feature is switched on.
Flags<Panel> SwitchedOn(Flags<Panel> candidates) {
    Flags<Panel> on;
    on.set(Panel::References, Ref_AnyShown());
    on.set(Panel::Math, MathSettings.shown);
    on.set(Panel::Counter, CounterBoxFlag);
    on.set(Panel::Voltmeter, Dvm_IsShown());
    on.set(Panel::Generator, Awg_IsAnyOutputOn());
    on.set(Panel::SegmentCounter, SegmentStatSettings.on);
    on.set(Panel::SearchResult, SearchSettings.on);
    // All switches are read first, then cut down to what was asked for: Counter and References as
    // candidates, with the counter and the math trace on, give Counter alone. A candidate that has
    // no switch above, such as InfoStrip, never comes back, so passing AllPanels yields only the
    // optional panels that are on.
    return on & candidates;
}

// The measurement lists that the layout in force shows in bars.
Flags<MeasBar> ListsOfLayout() {
    switch (DisplaySettings.displayLayout) {
    case DisplayLayout::Single: return MeasBar::Main;
    case DisplayLayout::TwoWindows: return MeasBar::FirstWindow | MeasBar::SecondWindow;
    case DisplayLayout::FourWindows:
        return MeasBar::QuadWindow1 | MeasBar::QuadWindow2 | MeasBar::QuadWindow3 | MeasBar::QuadWindow4;
    }
    // A layout value outside the three cases has no lists.
    return {};
}

// Turns the bits that only stand for others into those of real panels. It raises erase bits too,
// so it has to run before the erase pass of the same turn.
void ExpandInSingleLayout() {
    if (PanelPaintFlags.take(Panel::ShownPanels)) {
        // While a script runs, this bit means its message box, which is left standing.
        if (!App_IsScriptRunning()) Disp_RebuildPanels(Panel::MeasBars);
        const Flags<Panel> shown = SwitchedOn(AllPanels);
        // For a limit template only the paint bit is withdrawn again below. The erase bit stays
        // up, so reference boxes still on the screen go and are not drawn anew.
        Disp_RebuildPanels(shown);
        // A limit template is held in the references but is no reference to the user.
        if (shown.test(Panel::References) && GoNoGo_IsTemplateShown()) PanelPaintFlags.clear(Panel::References);
        if (Psu_IsAnyOutputOn()) Disp_RebuildPanels(AppPanel::PowerSupply);
        if (DisplayModeState == DisplayMode::Spectrum) Disp_RebuildPanels(AppPanel::SpectrumInfo);
    }
    // The take stands first in the condition, so the request is used up even when the scope view
    // is shown or a bottom menu is pending; it does not wait for a later turn.
    if (AppPanelPaintFlags.take(AppPanel::StripCheck) && ViewCode != View::Scope &&
        MenuState.pendingBottom == BottomMenu::None)
        PanelEraseFlags.raise(Panel::InfoStrip);
}

}  // namespace

void Disp_RebuildPanels(Flags<Panel> panels) {
    PanelEraseFlags.raise(panels);
    PanelPaintFlags.raise(panels);
}

void Disp_RebuildPanels(Flags<AppPanel> panels) {
    AppPanelEraseFlags.raise(panels);
    AppPanelPaintFlags.raise(panels);
}

void Disp_RequestAllPanelsPaint() {
    PanelPaintFlags.raise(AllPanels);
    AppPanelPaintFlags.raise(AllAppPanels);
}

void Disp_RequestAllPanelsErase() {
    PanelEraseFlags.raise(AllPanels);
    AppPanelEraseFlags.raise(AllAppPanels);
}

void Disp_RebuildAllPanels() {
    Disp_RequestAllPanelsErase();
    Disp_RequestAllPanelsPaint();
}

void Disp_RequestGridRepaint() {
    LayoutRequestFlags.raise(LayoutRequest::Grids);
    WaveAreaRequestFlags.raise(RebuildAllCursorBars);
    Disp_RebuildAllPanels();
}

void Disp_RequestFullRepaint() {
    // Close is not one of the repaint bits, so Refresh goes with it to bring the bar back.
    RecordBarFlags.raise(RecordBar::Close | RecordBar::Refresh);
    WaveAreaRequestFlags.raise(RebuildAllCursorBars);
    Disp_RebuildAllPanels();
    // Done at once and not as a request: the math panel raised above is painted later and then
    // finds the new text.
    Math_UpdateScaleText();
    // Has to follow Disp_RebuildAllPanels, which has just raised this bit in both words. Clearing
    // it also drops a request for the bars that was pending before this call.
    if (App_IsScriptRunning()) {
        PanelPaintFlags.clear(Panel::MeasBars);
        PanelEraseFlags.clear(Panel::MeasBars);
    }
}

void Disp_RequestRepaintIfMathShown() {
    if (MathSettings.type == MathType::Fft) Disp_RequestGridRepaint();
}

void Disp_RequestPanelsRepaint() {
    if (SearchSettings.on) SearchRefreshFlags.raise(SearchRefresh::ResultPanel);
    WaveAreaRequestFlags.raise(RebuildAllCursorBars);
    // Only the erase bit depends on the script. The paint bit below goes up either way, as it
    // repaints the message box while a script runs.
    if (!App_IsScriptRunning()) PanelEraseFlags.raise(Panel::MeasBars);
    PanelPaintFlags.raise(BadgeRowReadouts | Panel::References | Panel::MeasBars | Panel::Math | Panel::AcqStateAll |
                          Panel::SearchResult | Panel::SegmentCounter | Panel::DlogPoints);
    AppPanelPaintFlags.raise(AppReadouts);
}

void Disp_RequestInfoBoxesRepaint() {
    // ShownPanels is no panel itself: the next Disp_ExpandShownPanelsRequest replaces it with the
    // panels that are switched on in the layout then in force.
    if (MeasListFlags.test(ListsOfLayout())) PanelPaintFlags.raise(Panel::MeasBars | Panel::ShownPanels);
    if (!Disp_IsSplitLayout()) PanelPaintFlags.raise(InfoBoxes | Panel::InfoStrip);
}

void Disp_RequestShownPanelsRepaint(bool redrawSideMenu) {
    // With the help open the request is dropped, not put off.
    if (Help_IsOpen()) return;
    const auto askForSideMenu = [redrawSideMenu] {
        if (redrawSideMenu) MenuRequests.raise(MenuRequest::OpenSide);
    };

    if (!Disp_IsSplitLayout()) {
        // Without a main measurement list nothing is raised here, not even the side menu.
        if (!MeasListFlags.test(MeasBar::Main)) return;
        PanelPaintFlags.raise(SwitchedOn(BadgeRowReadouts | Panel::References));
        askForSideMenu();
        return;
    }

    // Only the bar of the upper right window lies under the side menu.
    const bool twoWindows = DisplaySettings.displayLayout == DisplayLayout::TwoWindows;
    const bool hasBar = MeasListFlags.test(twoWindows ? MeasBar::FirstWindow : MeasBar::QuadWindow2);
    // In four windows only the counter is taken from the badge row readouts; the voltmeter and the
    // generator are left out.
    const Flags<Panel> shown = SwitchedOn((twoWindows ? BadgeRowReadouts : Panel::Counter) | Panel::References);
    if (hasBar) Disp_RebuildPanels(Panel::MeasBars);
    PanelPaintFlags.raise(shown);
    // The side menu is asked for only when something here may be drawn over it. In four windows
    // with references shown, no bar and the counter off, `shown` holds References alone: the bars
    // are not rebuilt, but the side menu is opened again.
    if (hasBar || shown) askForSideMenu();
    Disp_RebuildPanels(Panel::AcqStateAll);
}

void Disp_RequestPopupsHide() { PanelEraseFlags.raise(TransientPopups); }

void Disp_RequestWaveWindowRedraw() {
    const int window = SelectedWaveWindow();
    // The selection may lie outside the layout in force. Window 2 raises CursorReadout3 in four
    // windows and nothing in two.
    if (window >= 0 && window < Disp_WaveWindowCount()) WaveAreaRequestFlags.raise(CursorReadoutOf(window));
}

// Runs ahead of Disp_ErasePanels and Disp_PaintPanels, so that the bits raised here are served in
// the same turn.
void Disp_ExpandShownPanelsRequest() {
    if (Disp_WidePanelRedraw.take(WidePanel::UnderWideList)) PanelPaintFlags.raise(Panel::MeasBars);
    if (!Disp_IsSplitLayout()) {
        ExpandInSingleLayout();
    } else if (PanelPaintFlags.take(Panel::ShownPanels)) {
        if (!App_IsScriptRunning()) PanelEraseFlags.raise(Panel::MeasBars);
        Disp_RebuildPanels(SwitchedOn(Panel::Counter | Panel::References));
    }
}
