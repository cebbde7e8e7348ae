// The remote commands of the spectrum view: its state, frequency grid, resolution bandwidth, unit, traces and
// detectors. They work through the same setters as the view's menus.
#include <algorithm>

#include "base/casts.h"
#include "scope/horizontal/horizontal_settings.h"
#include "scope/math/spectrum_menus.h"
#include "scope/math/spectrum_settings.h"
#include "scope/math/spectrum_state.h"
#include "scope/remote/commands/families.h"
#include "scope/seams/option_hooks.h"
#include "scope/ui/menu.h"
#include "scope/ui/menu_ids.h"
#include "scope/ui/views.h"

namespace {

bool InSpectrumView() { return DisplayModeState == DisplayMode::Spectrum; }

void SetState(bool on) {
    if (on == InSpectrumView()) return;
    if (on) return Menu_BottomKeyAction(BottomMenu::Options, OptionKey::SpectrumAnalyzer);
    Menu_LeaveSpectrumView();
}

// The RBW is at most a thousandth of the span, so a wider one is refused rather than cut down to that.
ScpiError SetRbw(double hertz) {
    const SpecRange rbws = Spec_RbwRange();
    if (hertz < rbws.min || hertz > SpectrumSettings.span / WindowPoints) return ScpiError::DataOutOfRange;
    Spec_SetManualRbw(static_cast<float>(hertz));
    return ScpiError::None;
}

std::size_t At(int trace) { return static_cast<std::size_t>(trace); }

// The view centres on the asked frequency as it centres on a picked peak, once the frequency is cut to the view's
// reach. A peak lies above 0 Hz, so a centre of 0 Hz is set as it stands.
void SetCentre(double hertz) {
    const SpecRange centres = Spec_CenterRange();
    const float centre = std::clamp(static_cast<float>(hertz), centres.min, centres.max);
    if (!(centre > 0)) {
        Spec_SetCenterFrequency(SpectrumSettings, centre);
        Spec_ApplySettings(SpecPlanAgain);
        return;
    }
    SpecMarkerFrequency = centre;
    Spec_CenterOnFrequency();
}

// Switching a trace on selects it as its key does; pressing the key of the trace already selected and shown would
// hide it, so that one is left as it is.
void ShowTrace(int trace, bool on) {
    if (!on) return Spec_ShowTrace(trace, false);
    const bool shown = SpectrumSettings.traceShown[At(trace)] != 0;
    if (shown && Index(SpectrumSettings.selectedTrace) == trace) return;
    Spec_SelectTrace(trace + 1);
}

}  // namespace

ScpiCommands ScpiCmd_SpectrumCommands() {
    const ScpiRange frequencies{0, 1e12, OutOfRange::Clamp};
    return {
        SwitchCommand({.path = "SA:STATe", .summary = "Shows the spectrum view"}, InSpectrumView, SetState),
        RealCommand(
            {.path = "SA:FREQuency:CENTer", .summary = "The centre frequency, in hertz"}, frequencies,
            [] { return SpectrumSettings.centre; }, SetCentre),
        RealCommand(
            {.path = "SA:FREQuency:SPAN", .summary = "The span, in hertz"}, frequencies,
            [] { return SpectrumSettings.span; },
            [](double hertz) {
                Spec_SetSpan(SpectrumSettings, static_cast<float>(hertz));
                Spec_ApplySettings(SpecPlanAgain);
            }),
        RealCommand(
            {.path = "SA:RBW", .summary = "The resolution bandwidth, in hertz; setting it makes it manual"},
            frequencies, [] { return SpectrumSettings.rbw; }, SetRbw),
        ChoiceCommand(
            {.path = "SA:RBW:MODe", .summary = "The resolution bandwidth set by hand or from the span"},
            {{"AUTO", 0}, {"MANual", 1}}, [] { return int{SpectrumSettings.rbwManual}; },
            [](int manual) {
                Spec_SetRbwMode(SpectrumSettings, manual != 0);
                Spec_ApplySettings(SpecPlanAgain);
            }),
        ChoiceCommand(
            {.path = "SA:UNIT", .summary = "The vertical unit"},
            {{"DBV", SpectrumUnit::DbV}, {"VRMS", SpectrumUnit::VoltsRms}, {"DBM", SpectrumUnit::DbM}},
            [] { return SpectrumSettings.unit; }, [](SpectrumUnit unit) { Spec_SetUnit(Index(unit)); }),
        SwitchCommand(
            {.path = "SA:SPECTRUMTrace<1-4>", .summary = "Shows a trace: normal, max hold, min hold, average"},
            [](int trace) { return SpectrumSettings.traceShown[At(trace)] != 0; }, ShowTrace),
        {.path = "SA:SPECTRUMTrace",
         .summary = "RESET starts the max hold, min hold and average traces again",
         .takes = {ChoiceParam({{"RESET", 0}})},
         .set =
             [](RemoteInterface& remote) {
                 Spec_ResetTraces();
                 ScpiCmd_Finish(remote);
             }},
        ChoiceCommand(
            {.path = "SA:DETector<1-4>", .summary = "The detector of a trace; setting it makes detection manual"},
            {{"SAMPle", SpectrumDetector::Sample},
             {"PLUSpeak", SpectrumDetector::PositivePeak},
             {"MINUSpeak", SpectrumDetector::NegativePeak},
             {"AVErage", SpectrumDetector::Average}},
            [](int trace) { return SpectrumSettings.detector[At(trace)]; },
            [](int trace, SpectrumDetector detector) { Spec_SetDetector(trace, Index(detector)); }),
    };
}
