// The timebase: scale and position of the main and the zoom window, and the view.
#include <cmath>

#include "scope/acq/requests.h"
#include "scope/display/display_settings.h"
#include "scope/horizontal/horizontal_record.h"
#include "scope/horizontal/position.h"
#include "scope/horizontal/run_state.h"
#include "scope/horizontal/scale.h"
#include "scope/remote/commands/families.h"
#include "scope/ui/menu.h"
#include "scope/ui/menu_state.h"
#include "scope/ui/split_windows.h"
#include "scope/ui/views.h"

namespace {

double SecondsPerDivision(int index) { return static_cast<double>(NanosecondsPerDivision(index)) * 1e-9; }

// The index of the 1-2-5 series nearest to `seconds`, on a logarithmic scale.
int NearestTimebase(double seconds) {
    int best = 0;
    for (int index = 1; index < TimebaseCount; ++index) {
        if (std::abs(std::log(SecondsPerDivision(index) / seconds)) <
            std::abs(std::log(SecondsPerDivision(best) / seconds)))
            best = index;
    }
    return best;
}

bool IsZoomed() { return DisplayModeState == DisplayMode::Zoom; }

using ScaleStepper = bool (*)(int steps);

// As the knob turns: in one go, or where the instrument's limits refuse that, as far as they allow.
void StepScaleTo(int target, const HorizontalSettings& window, ScaleStepper step) {
    if (target == window.index || step(target - window.index)) return;
    const int direction = target > window.index ? 1 : -1;
    while (target != window.index && step(direction)) {
    }
}

// While zoomed the time/div knob works on the zoom window, or on both windows together, so the main window's scale
// on its own is no setting of this view.
ScpiError SetMainScale(double seconds) {
    if (IsZoomed() || Disp_IsSplitLayout()) return ScpiError::SettingsConflict;
    StepScaleTo(NearestTimebase(seconds), MainTimebase, Hor_StepScale);
    return ScpiError::None;
}

// The zoom window is set only while it is shown.
ScpiError RefuseZoomWindowUnshown(const RemoteInterface& remote) {
    return !IsZoomed() && !Scpi_IsQuery(remote) ? ScpiError::SettingsConflict : ScpiError::None;
}

// The zoom window alone, even after the VARIABLE knob gave the main window the focus.
ScpiError SetZoomScale(double seconds) {
    StepScaleTo(NearestTimebase(seconds), ZoomTimebase, Hor_StepZoomWindowScale);
    return ScpiError::None;
}

double PositionSeconds(const HorizontalSettings& window) {
    return window.position * SecondsPerDivision(window.index) / PointsPerDivision;
}

std::int64_t PointsOf(double seconds, const HorizontalSettings& window) {
    return std::llround(std::clamp(seconds / SecondsPerDivision(window.index) * PointsPerDivision, -1e15, 1e15));
}

// The position knob moves the window that has its focus: the main one, or while zoomed the zoom window.
ScpiError SetMainPosition(double seconds) {
    if (IsZoomed() || Disp_IsSplitLayout()) return ScpiError::SettingsConflict;
    if (Hor_IsRolling()) return ScpiError::SettingsConflict;
    const std::int64_t delta = PointsOf(seconds, MainTimebase) - MainTimebase.position;
    Hor_StepPosition(static_cast<int>(std::clamp<std::int64_t>(delta, INT32_MIN, INT32_MAX)));
    return ScpiError::None;
}

ScpiError SetZoomPosition(double seconds) {
    Hor_ClampZoomPosition(PointsOf(seconds, ZoomTimebase));
    Hor_StepPosition(0);
    return ScpiError::None;
}

enum class View { Main = 0, Window = 2, Xy = 4, Split = 5 };

// The FFT's full view is the main window with math's spectrum on it: the menus leave it for the normal view, and the
// command names it MAIN.
View CurrentView() {
    if (Disp_IsSplitLayout()) return View::Split;
    if (DisplayModeState == DisplayMode::Fft) return View::Main;
    return static_cast<View>(DisplayModeState);
}

// Back to the single main window, by the keys that the user would press. The zoom and split keys leave their view
// only under their own menu, so that is made the current one first.
void LeaveView() {
    switch (CurrentView()) {
    case View::Window:
        MenuState.bottom = BottomMenu::Zoom;
        Menu_ZoomKey();
        break;
    case View::Xy: Menu_LeaveXYView(SideMenu::XY, XyOffKey); break;
    case View::Split:
        MenuState.bottom = BottomMenu::SplitWindows;
        Menu_ToggleSplitWindows();
        break;
    case View::Main: break;
    default:
        // The spectrum view gives back the settings that it took over; it may return to the FFT view.
        if (DisplayModeState == DisplayMode::Spectrum) Menu_LeaveSpectrumView();
        if (CurrentView() != View::Main) Menu_SetNormalView();
        break;
    }
}

ScpiError SetView(View view) {
    LeaveView();
    if (view == View::Window) Menu_ZoomKey();
    if (view == View::Xy) Menu_EnterXYView(SideMenu::XY, XyOnKey);
    if (view == View::Split) Menu_ToggleSplitWindows();
    Acq_PlainPassAndWait();
    return CurrentView() == view ? ScpiError::None : ScpiError::SettingsConflict;
}

// The split windows are left by the Full Screen key of their own menu, which the panel reaches no other way: the
// menus are closed before the split, so that the menu it opens stays, with its message. Every other view closes
// them after the change, as a set does.
void SetViewKeepingSplitMenu(RemoteInterface& remote) {
    const auto view = Scpi_GetChoiceParam<View>(remote);
    if (view == CurrentView()) return;
    if (view != View::Split) return ScpiCmd_Finish(remote, SetView(view));
    Menu_CloseAll();
    if (const ScpiError error = SetView(view); error != ScpiError::None) Scpi_SetError(remote, error);
}

ScpiCommandDef ViewCommand() {
    ScpiCommandDef row =
        ChoiceCommand({.path = "TIMebase:MODe", .summary = "The view: main window, zoom window, XY or split windows"},
                      {{"MAIN", View::Main}, {"WINDow", View::Window}, {"XY", View::Xy}, {"SPLit", View::Split}},
                      CurrentView, SetView);
    row.set = SetViewKeepingSplitMenu;
    return row;
}

}  // namespace

ScpiCommands ScpiCmd_TimebaseCommands() {
    constexpr ScpiRange Seconds{1e-12, 1e6, OutOfRange::Clamp};
    return {
        RealCommand(
            {.path = "TIMebase:SCALe", .summary = "Seconds per division of the main window"}, Seconds,
            [] { return SecondsPerDivision(MainTimebase.index); }, SetMainScale),
        RealCommand(
            {.path = "TIMebase:POSition", .summary = "Time from the trigger to the screen centre"}, AnyNumber,
            [] { return PositionSeconds(MainTimebase); }, SetMainPosition),
        // The view before the zoom window's settings, which need the window shown: a learn string restores both.
        ViewCommand(),
        RealCommand(
            {.path = "TIMebase:WINDow:SCALe",
             .summary = "Seconds per division of the zoom window, while it is shown",
             .guard = RefuseZoomWindowUnshown},
            Seconds, [] { return SecondsPerDivision(ZoomTimebase.index); }, SetZoomScale),
        RealCommand(
            {.path = "TIMebase:WINDow:POSition",
             .summary = "Position of the zoom window, while it is shown",
             .guard = RefuseZoomWindowUnshown},
            AnyNumber, [] { return PositionSeconds(ZoomTimebase); }, SetZoomPosition),
    };
}
