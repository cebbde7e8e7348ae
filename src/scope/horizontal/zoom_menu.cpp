#include "scope/horizontal/zoom_menu.h"

#include "base/time_format.h"
#include "scope/acq/requests.h"
#include "scope/core/key_actions.h"
#include "scope/core/key_state.h"
#include "scope/horizontal/position.h"
#include "scope/horizontal/position_text.h"
#include "scope/horizontal/run_state.h"
#include "scope/ui/menu.h"
#include "scope/ui/menu_form.h"

namespace {

constexpr int PositionKey = 1;
constexpr int ScaleKey = 2;
constexpr int StepModeKey = 3;
constexpr int ResetKey = 4;

// Keys 1 and 2 choose what the VARIABLE knob moves in the main window: its position or its time per division.
void Hor_ZoomKnobTargetKey(int key) {
    Menu_SelectBottomKey(BottomMenu::Zoom, key);
    MenuKeyState[BottomMenu::Zoom].knobKey = key;
}

void Hor_ZoomStepModeKey() {
    ZoomTimebase.fineZoomSteps = !ZoomTimebase.fineZoomSteps;
    Menu_SelectBottomKey(BottomMenu::Zoom, StepModeKey);
}

bool KnobSetsScale() { return MenuKeyState[BottomMenu::Zoom].knobKey == ScaleKey; }

void TurnKnob(int count) {
    if (KnobSetsScale()) {
        Key_TimebaseKnob(-Key_LimitCount(count));
    } else {
        Hor_StepPosition(Key_CurveStep(KnobCurve::Position650, count));
    }
    Acq_RestartAndWait();
}

// A rolling trace has no position to reset.
void ResetBothPositions() {
    if (Hor_IsRolling()) return;
    Menu_SelectBottomKey(BottomMenu::Zoom, ResetKey);
    MenuRequests.raise(MenuRequest::FlashKey);
    Hor_MoveMainKeepZoom(0);
    Hor_ResetPosition();
}

std::string MainPositionText() { return Hor_FormatPositionTime(false, MainTimebase).value_or(""); }

std::string MainScaleText() { return "M " + Hor_TimebaseText(MainTimebase.index); }

}  // namespace

void Hor_RegisterMenus() {
    // clang-format off
    Menu_Register(BottomMenuDef{.id = BottomMenu::Zoom, .keys = {{
        {.label = N_("H Position"), .value = MainPositionText, .press = [] { Hor_ZoomKnobTargetKey(PositionKey); }, .marked = true},
        {.label = N_("H Time/Div"), .value = MainScaleText, .press = [] { Hor_ZoomKnobTargetKey(ScaleKey); }, .marked = true},
        {.label = N_("Zoom Position"), .choices = N_("Fine|Coarse"), .choice = [] { return ZoomTimebase.fineZoomSteps ? 0 : 1; },
         .press = Hor_ZoomStepModeKey},
        {.label = N_("Reset Zoom &\nH POS to 0s"), .press = ResetBothPositions},
    }},
    .knob = TurnKnob,
    .opened = [] { if (!KnobSetsScale()) MenuKeyState[BottomMenu::Zoom].knobKey = PositionKey; },
    .helpTopic = "ZOOM"});
    // clang-format on
}
