// The autoset menu that the autoset key opens, and the autoranging menu.
#include "scope/acq/requests.h"
#include "scope/autoset/autoset.h"
#include "scope/core/system_settings.h"
#include "scope/display/redraw.h"
#include "scope/horizontal/horizontal_settings.h"
#include "scope/ui/menu.h"
#include "scope/ui/menu_form.h"
#include "scope/ui/message_box.h"
#include "scope/ui/message_ids.h"

namespace {

void ToggleFitMode() {
    SystemSettings.fitModeSetting = SystemSettings.fitModeSetting == AutosetFitMode::FitScreen
                                        ? AutosetFitMode::AcPriority
                                        : AutosetFitMode::FitScreen;
}

MenuKey FitModeKey() {
    return {.label = N_("Mode"),
            .choices = N_("Fit Screen|AC Priority"),
            .choice = ChoiceOf(SystemSettings.fitModeSetting),
            .press = ToggleFitMode};
}

bool InSplitWindows() { return DisplayModeState == DisplayMode::Split; }

void ToggleAutorange() {
    if (AutorangeOn) return Autorange_Cancel(ManualChange::Any);
    if (InSplitWindows()) return Msg_Show(Message::AutorangeNotInThisMode);
    Autorange_Start();
}

// A new choice of axes restarts autoranging when it is on; the same choice does nothing.
void ChooseAxes(AutorangeAxes axes) {
    if (SystemSettings.autorangeSetting == axes) return;
    SystemSettings.autorangeSetting = axes;
    if (!AutorangeOn) return;
    if (InSplitWindows()) return Msg_Show(Message::AutorangeNotInThisMode);
    Autorange_Start();
}

}  // namespace

void Autoset_RegisterMenus() {
    // clang-format off
    Menu_Register(BottomMenuDef{.id = BottomMenu::Autoset, .keys = {{
        {.label = N_("Autoranging"), .press = [] { Menu_Open(BottomMenu::Autorange); }},
        {}, {}, {}, {},
        FitModeKey(),
        {.label = N_("Undo Autoset"), .press = Autoset_Undo},
    }}});
    Menu_Register(BottomMenuDef{.id = BottomMenu::Autorange, .keys = {{
        {.label = N_("Autoranging"), .choices = N_("ON|OFF"), .choice = [] { return AutorangeOn ? 0 : 1; },
         .press = ToggleAutorange},
        {.label = N_("Vertical Only"), .chosen = WhenEquals(SystemSettings.autorangeSetting, AutorangeAxes::Vertical),
         .press = [] { ChooseAxes(AutorangeAxes::Vertical); }},
        {.label = N_("Vertical and\nHorizontal"), .chosen = WhenEquals(SystemSettings.autorangeSetting, AutorangeAxes::Both),
         .press = [] { ChooseAxes(AutorangeAxes::Both); }},
        {.label = N_("Horizontal Only"), .chosen = WhenEquals(SystemSettings.autorangeSetting, AutorangeAxes::Horizontal),
         .press = [] { ChooseAxes(AutorangeAxes::Horizontal); }},
        {},
        FitModeKey(),
        {.label = N_("Undo\nAutoranging"), .press = [] { Autorange_Cancel(ManualChange::Any); Autoset_Undo(); }},
    }}});
    // clang-format on
}
