// The erase pass and the paint pass of the redraw dispatch: which request calls which panel, in which order.
#include <span>

#include "scope/acq/status.h"
#include "scope/core/system_settings.h"
#include "scope/core/view_code.h"
#include "scope/display/acq_badges.h"
#include "scope/display/badge_row.h"
#include "scope/display/fft_labels.h"
#include "scope/display/grid_band.h"
#include "scope/display/info_strip.h"
#include "scope/display/overlay/overlay.h"
#include "scope/display/record_bar.h"
#include "scope/display/redraw.h"
#include "scope/display/top_row.h"
#include "scope/horizontal/run_state.h"
#include "scope/math/math_menus.h"
#include "scope/math/spectrum_menus.h"
#include "scope/math/spectrum_screen.h"
#include "scope/measure/measure.h"
#include "scope/seams/awg_hooks.h"
#include "scope/seams/course_hooks.h"
#include "scope/seams/dlog_hooks.h"
#include "scope/seams/option_hooks.h"
#include "scope/seams/script_hooks.h"
#include "scope/seams/sweep_hooks.h"
#include "scope/search/segment_settings.h"
#include "scope/search/segment_views.h"
#include "scope/storage/system_info.h"
#include "scope/ui/gui_text.h"
#include "scope/ui/menu.h"
#include "scope/ui/menu_state.h"
#include "scope/ui/message_box.h"
#include "scope/ui/split_windows.h"

namespace {

// One step of a pass. It runs when its bit is raised, or in every pass when it has none and looks for its own work.
struct Step {
    constexpr Step(Panel bit, void (*action)()) : panel(bit), run(action) {}
    constexpr Step(AppPanel bit, void (*action)()) : appPanel(bit), run(action) {}
    constexpr Step(void (*action)()) : run(action) {}

    Flags<Panel> panel;
    Flags<AppPanel> appPanel;
    void (*run)();
};

// A bit is taken before its step runs, so that a request that another thread raises meanwhile is not lost. A step that
// `waits` leaves its bit for the next pass.
void RunPass(std::span<const Step> steps, FlagWord<Panel>& panels, FlagWord<AppPanel>& appPanels,
             bool (*waits)(const Step&) = nullptr) {
    for (const Step& step : steps) {
        if (waits && waits(step)) continue;
        const bool requested =
            step.panel ? panels.take(step.panel).any() : !step.appPanel || appPanels.take(step.appPanel);
        if (requested) step.run();
    }
}

// ---- Erasing

void EraseAcqStateBadges() {
    if (PanelEraseFlags.take(Panel::AcqStateAll) || AcqStopBadgeRequest.testAll(AllStopMarks))
        Panel_DestroyAcqStateBadges();
}

void EraseRecordBar() {
    if (RecordBarFlags.take(RecordBar::Close)) Panel_DestroyRecordBar();
}

constexpr Step EraseSteps[] = {
    {Panel::InfoStrip, Panel_DestroyInfoStrips},
    {Panel::MeasBars, Panel_DestroyMeasBars},
    {Panel::References, Panel_DestroyRefBoxes},
    {Panel::Math, Panel_DestroyMathBox},
    {Panel::Counter, Panel_DestroyCounterBox},
    {Panel::Voltmeter, Dvm_CloseService},
    {AppPanel::Multimeter, Dmm_DestroyReadout},
    {Panel::Generator, Awg_CloseStatusBadge},
    {Panel::DlogPoints, Dlog_DestroyBadgeWindows},
    {AppPanel::DlogReadout, Dlog_DestroyLegendWindows},
    {AppPanel::DlogStats, Dlog_DestroyTrendStats},
    {AppPanel::DlogPlot, Dlog_DestroyLimitWindow},
    {AppPanel::FraAxisLabels, Fra_CloseAxisTitleTags},
    {AppPanel::FraReadouts, Fra_CloseBodeReadout},
    {AppPanel::FraPlotArea, Fra_CloseComplexReadout},
    {AppPanel::ImpAxisLabels, Imp_CloseAxisTitleTags},
    {AppPanel::ImpReadouts, Imp_CloseReadout},
    {AppPanel::ImpPlot, Imp_ZoomWindowClose},
    {AppPanel::SpectrumInfo, Spec_CloseInfoBar},
    {AppPanel::PowerSupply, Psu_DestroyBadge},
    {Panel::AcqMode, Panel_DestroyUnusedAcqModeBoxes},
    {Panel::AcqModeAll, Panel_DestroyAcqModeBoxes},
    {Panel::AcqState, Panel_DestroyUnusedAcqStateBadges},
    {EraseAcqStateBadges},
    {Panel::Logo, Disp_DestroyLogo},
    {EraseRecordBar},
    {Panel::DateTime, Disp_DestroyDateTime},
    {Panel::SearchResult, Disp_DestroySearchPanel},
    {Panel::SegmentCounter, Disp_DestroySegmentPanel},
    {AppPanel::SampleRate, Disp_DestroySampleRate},
    {AppPanel::RecordLength, Disp_DestroyRecordLength},
};

// Every bit that the erase pass serves.
constexpr Flags<Panel> ErasedPanels = [] {
    Flags<Panel> bits = Panel::AcqStateAll;
    for (const Step& step : EraseSteps) bits |= step.panel;
    return bits;
}();
constexpr Flags<AppPanel> ErasedAppPanels = [] {
    Flags<AppPanel> bits;
    for (const Step& step : EraseSteps) bits |= step.appPanel;
    return bits;
}();

// ---- Painting

// A panel whose rebuild was asked for after this turn's erase pass is painted in the next turn, after its erase:
// painted now, it would be taken down by that erase with no paint left to bring it back.
bool ErasePending(Flags<Panel> panel) { return PanelEraseFlags.test(panel & ErasedPanels); }

bool WaitsForErase(const Step& step) {
    return ErasePending(step.panel) || AppPanelEraseFlags.test(step.appPanel & ErasedAppPanels);
}

void PaintChannels() {
    Panel_PaintChannelBoxes();
    Spec_DrawChannelLabel();
}

// The request waits while another view is shown, and while a script holds the screen and has no message for it.
void PaintMeasBars() {
    if (ViewCode != View::Scope || !PanelPaintFlags.test(Panel::MeasBars) || ErasePending(Panel::MeasBars)) return;
    if (!App_HoldsScreen()) {
        PanelPaintFlags.clear(Panel::MeasBars);
        Panel_PlaceMeasBars();
        Panel_PaintMeasBars();
    } else if (const auto message = LuaDso_TakeMessage()) {
        PanelPaintFlags.clear(Panel::MeasBars);
        Msg_CloseBox();
        LuaDso_PushMessage(*message);
    }
}

// The maker's logo is shown by an instrument of its own brand only; the request is served either way.
void PaintLogo() {
    if (SystemInfoRecord.manufacturer == OwnBrand) Disp_PaintLogo();
}

void PaintMath() {
    Panel_PaintFftScaleLabels();
    Panel_PaintMathBox();
    Fft_RefreshHorizontalItem();
}

// The record lengths that the side menu offers depend on whether the acquisition runs.
void RedrawRecordLengthChoices() {
    constexpr int FirstChoice = 1, LastChoice = 5;
    for (int key = FirstChoice; key <= LastChoice; ++key) Menu_RequestSideItemRedraw(key);
}

void RefreshAcqStateBadges() {
    const bool stoppedByItself = AcqStopBadgeRequest.any();
    if (ErasePending(Panel::AcqStateAll) || (!PanelPaintFlags.take(Panel::AcqStateAll) && !stoppedByItself)) return;
    if (stoppedByItself && Hor_IsStopped()) {
        if (MenuState.side == SideMenu::RecordLength) RedrawRecordLengthChoices();
        if (SegmentStatSettings.on) Seg_CaptureInfoTexts();
    }
    Panel_RefreshAcqStateBadges();
}

void PaintRecordBar() {
    if (RecordBarFlags.test(RecordBarRepaint)) Panel_PaintRecordBar();
}

void RepairUnderInfoStrip() {
    if (!LayoutRefreshFlag) return;
    Disp_RedrawGridBand();
    Disp_RedrawAreaFrame();
    Ovl_DrawTriggerLevelMarker();
    Ovl_RedrawAll();
    Disp_DrawStripSeparators();
    LayoutRefreshFlag = false;
}

// The meter's figures are drawn in the same fixed font in every language.
void PaintMultimeter() { Gui_WithFirstLanguageFont(Dmm_PaintReadout); }

constexpr Step PaintSteps[] = {
    {Panel::InfoStrip, Panel_ShowInfoStrips},
    {Panel::Channels, PaintChannels},
    {Panel::Timebase, Panel_PaintTimebaseBox},
    {Panel::Trigger, Panel_PaintTriggerBoxes},
    {PaintMeasBars},
    {Panel::References, Panel_PaintRefBoxes},
    {Panel::Math, PaintMath},
    {Panel::SearchResult, Disp_PaintSearchPanel},
    {Panel::SegmentCounter, Disp_PaintSegmentPanel},
    {Panel::Voltmeter, Dvm_PaintReadout},
    {AppPanel::Multimeter, PaintMultimeter},
    {Panel::Generator, Awg_DrawStatusBadge},
    {Panel::DlogPoints, Dlog_DrawStatusBadge},
    {AppPanel::DlogReadout, Dlog_DrawLegend},
    {AppPanel::DlogStats, Dlog_DrawTrendStats},
    {AppPanel::DlogPlot, Dlog_DrawLimitWindow},
    {AppPanel::FraAxisLabels, Fra_DrawAxisTitleTags},
    {AppPanel::FraReadouts, Fra_DrawBodeReadout},
    {AppPanel::FraPlotArea, Fra_DrawComplexReadout},
    {AppPanel::ImpAxisLabels, Imp_DrawAxisTitleTags},
    {AppPanel::ImpReadouts, Imp_DrawReadout},
    {AppPanel::ImpPlot, Imp_ZoomWindowService},
    {AppPanel::SpectrumInfo, Spec_DrawInfoBar},
    {AppPanel::PowerSupply, Psu_DrawBadge},
    {Panel_UpdateCounterShown},
    {Panel::Counter, Panel_PaintCounterBox},
    {Panel::AcqMode, Panel_PaintAcqModeBox},
    {Panel::AcqModeAll, Panel_PaintAcqModeBox},
    {Panel::AcqState, Panel_PaintAcqStateBadges},
    {RefreshAcqStateBadges},
    {Panel::Logo, PaintLogo},
    {PaintRecordBar},
    {Panel::DateTime, Disp_PaintDateTime},
    {Panel::SegmentCounter, Disp_PaintSegmentPanel},  // again: the steps above may have asked for it
    {AppPanel::SampleRate, Disp_PaintSampleRate},
    {AppPanel::RecordLength, Disp_PaintRecordLength},
    {AppPanel::DlogRunIndicator, Dlog_DrawRunMark},
    {RepairUnderInfoStrip},
};

}  // namespace

void Disp_ErasePanels() { RunPass(EraseSteps, PanelEraseFlags, AppPanelEraseFlags); }

void Disp_PaintPanels() {
    if (Course_IsOpen()) return;
    RunPass(PaintSteps, PanelPaintFlags, AppPanelPaintFlags, WaitsForErase);
}
