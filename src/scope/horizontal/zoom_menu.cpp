#include "scope/horizontal/zoom_menu.h"

#include "base/time_format.h"
#include "scope/acq/requests.h"
#include "scope/core/key_actions.h"
#include "scope/core/key_state.h"
#include "scope/horizontal/position.h"
#include "scope/horizontal/position_text.h"
#include "scope/ui/menu.h"
#include "scope/ui/menu_form.h"

namespace {

constexpr int PositionKey = 1;
constexpr int ScaleKey = 2;
constexpr int StepModeKey = 3;
constexpr int ResetKey = 4;

// Keys 1 and 2 choose what the VARIABLE knob moves in the main window: its position or its time per division. Both
// keys show which one it is.
void Hor_ZoomKnobTargetKey(BottomMenu menu, int key) {
    if (menu != BottomMenu::Zoom) return;
    Menu_SelectBottomKey(menu, key);
    MenuKeyState[menu].knobKey = key;
    Menu_RequestBottomItemRedraw(PositionKey);
    Menu_RequestBottomItemRedraw(ScaleKey);
}

void Hor_ZoomStepModeKey(BottomMenu menu, int key) {
    ZoomTimebase.fineZoomSteps = !ZoomTimebase.fineZoomSteps;
    Menu_SelectBottomKey(menu, key);
}

bool KnobSetsScale() { return MenuKeyState[BottomMenu::Zoom].knobKey == ScaleKey; }

// The knob moves the main window's position unless the time per division has it; each key of the menu that is drawn
// gives it back to the position from any other key.
void Hor_KeepZoomKnobKey() {
    if (!KnobSetsScale()) MenuKeyState[BottomMenu::Zoom].knobKey = PositionKey;
}
void KeepKnobWhileDrawn(const MenuCanvas&) { Hor_KeepZoomKnobKey(); }

void TurnKnob(int count) {
    if (KnobSetsScale()) {
        Key_TimebaseKnob(-Key_LimitCount(count));
    } else {
        Hor_StepPosition(Key_CurveStep(KnobCurve::Position650, count));
    }
    Acq_RestartAndWait();
}

std::string MainPositionText() { return Hor_FormatPositionTime(false, MainTimebase).value_or(""); }

std::string MainScaleText() { return "M " + Hor_TimebaseText(MainTimebase.index); }

}  // namespace

void Hor_RegisterMenus() {
    // clang-format off
    Menu_Register(BottomMenuDef{.id = BottomMenu::Zoom, .keys = {{
        {.label = N_("H Position"), .value = MainPositionText, .draw = KeepKnobWhileDrawn, .press = [] { Hor_ZoomKnobTargetKey(BottomMenu::Zoom, PositionKey); }, .marked = true},
        {.label = N_("H Time/Div"), .value = MainScaleText, .draw = KeepKnobWhileDrawn, .press = [] { Hor_ZoomKnobTargetKey(BottomMenu::Zoom, ScaleKey); }, .marked = true},
        {.label = N_("Zoom Position"), .choices = N_("Fine|Coarse"), .choice = [] { return ZoomTimebase.fineZoomSteps ? 0 : 1; },
         .draw = KeepKnobWhileDrawn, .press = [] { Hor_ZoomStepModeKey(BottomMenu::Zoom, StepModeKey); }},
        {.label = N_("Reset Zoom &\nH POS to 0s"), .draw = KeepKnobWhileDrawn, .press = [] { Hor_ResetPosition(BottomMenu::Zoom, ResetKey); }},
    }},
    .knob = TurnKnob,
    .opened = Hor_KeepZoomKnobKey,
    .helpTopic = "ZOOM"});
    // clang-format on
}
