// The autoset menu that the autoset key opens, and the autoranging menu.
#include "scope/acq/requests.h"
#include "scope/autoset/autoset.h"
#include "scope/core/system_settings.h"
#include "scope/display/redraw.h"
#include "scope/horizontal/horizontal_settings.h"
#include "scope/storage/system_info.h"
#include "scope/ui/menu.h"
#include "scope/ui/menu_form.h"
#include "scope/ui/message_box.h"
#include "scope/ui/message_ids.h"

namespace {

// Only the setting changes here; no run starts, so the new fit takes effect with a later run. The
// AUTORset:MODe command writes the same setting.
void Autoset_FitModeKey() {
    SystemSettings.fitModeSetting = SystemSettings.fitModeSetting == AutosetFitMode::FitScreen
                                        ? AutosetFitMode::AcPriority
                                        : AutosetFitMode::FitScreen;
}

// Both menus build their sixth key from this, so a mode changed in one also shows in the other.
MenuItemRecord FitModeKey() {
    return {.label = N_("Mode"),
            .choices = N_("Fit Screen|AC Priority"),
            .choice = ChoiceOf(SystemSettings.fitModeSetting),
            .press = Autoset_FitModeKey};
}

// The fine scales belong to a function module; without it the key is blank.
bool HasFineScaleKey() { return InstalledModules[FunctionModule::FineScaleKey]; }

// Without the module a press leaves the mode as it is. With it, 0 becomes 1 and any other value
// goes back to 0.
void Autoset_ScaleModeKey() {
    if (HasFineScaleKey()) SystemSettings.fineScaleMode = SystemSettings.fineScaleMode ? 0 : 1;
}

// The undo puts back the setup; the acquisition then starts again under it.
void Autoset_MenuUndoKey() {
    // The order matters: the acquisition has to start under the restored setup. The restart also
    // happens when there was nothing to undo.
    Autoset_Undo();
    Acq_RestartAndWait();
}

bool InSplitWindows() { return DisplayModeState == DisplayMode::Split; }

// The values are key positions in the autoranging menu, counted from 1, because ChooseAxes passes
// them on as key numbers. Undo is 7 since a blank fifth key and the fit mode key come before it.
enum class AutorangeKey { OnOff = 1, VerticalOnly, Both, HorizontalOnly, Undo = 7 };

// A new choice of axes restarts autoranging when it is on, and its key becomes the selected one; the same choice does
// nothing.
void ChooseAxes(AutorangeKey key, AutorangeAxes axes) {
    if (SystemSettings.autorangeSetting == axes) return;
    // Stored before the start below, so that autoranging begins with the new axes. The choice is
    // kept in split windows too, where only the message appears.
    SystemSettings.autorangeSetting = axes;
    if (AutorangeOn) {
        if (InSplitWindows()) {
            Msg_Show(Message::AutorangeNotInThisMode);
        } else {
            Autorange_Start();
        }
    }
    // Reached with autoranging off as well, and after the message: the selected key follows the
    // stored choice, not whether a start took place.
    Menu_SelectBottomKey(BottomMenu::Autorange, static_cast<int>(key));
}

void Autorange_MenuKey(AutorangeKey key) {
    switch (key) {
    case AutorangeKey::OnOff:
        // A press while autoranging is on ends here, with it switched off, in split windows too.
        // Only a press that found it off goes on to the start.
        if (!Autorange_ToggleOff()) return;
        if (InSplitWindows()) return Msg_Show(Message::AutorangeNotInThisMode);
        return Autorange_Start();
    case AutorangeKey::VerticalOnly: return ChooseAxes(key, AutorangeAxes::Vertical);
    case AutorangeKey::Both: return ChooseAxes(key, AutorangeAxes::Both);
    case AutorangeKey::HorizontalOnly: return ChooseAxes(key, AutorangeAxes::Horizontal);
    case AutorangeKey::Undo:
        // Autoranging goes off first; its steps in the UI loop could otherwise move the scales and
        // timebase that the undo has just put back.
        Autorange_Cancel(ManualChange::Any);
        Autoset_MenuUndoKey();
        return;
    }
}

}  // namespace

void Autoset_RegisterMenus() {
    // clang-format off
    Menu_Register(BottomMenuDef{.id = BottomMenu::Autoset, .keys = {{
        {.label = N_("Autoranging"), .press = [] { Menu_Open(BottomMenu::Autorange); }},
        {}, {}, {},
        {.label = N_("Scale"), .choices = N_("Coarse|Fine"), .choice = ChoiceOf(SystemSettings.fineScaleMode),
         .hidden = [] { return !HasFineScaleKey(); }, .press = Autoset_ScaleModeKey},
        FitModeKey(),
        {.label = N_("Undo Autoset"), .press = Autoset_MenuUndoKey},
    }}});
    // Keys count by place, so moving one means changing its AutorangeKey value; the empty entry
    // keeps the fifth place. For the first key, choice 0 is "ON", the first label.
    Menu_Register(BottomMenuDef{.id = BottomMenu::Autorange, .keys = {{
        {.label = N_("Autoranging"), .choices = N_("ON|OFF"), .choice = [] { return AutorangeOn ? 0 : 1; },
         .press = [] { Autorange_MenuKey(AutorangeKey::OnOff); }},
        {.label = N_("Vertical Only"), .chosen = WhenEquals(SystemSettings.autorangeSetting, AutorangeAxes::Vertical),
         .press = [] { Autorange_MenuKey(AutorangeKey::VerticalOnly); }},
        {.label = N_("Vertical and\nHorizontal"), .chosen = WhenEquals(SystemSettings.autorangeSetting, AutorangeAxes::Both),
         .press = [] { Autorange_MenuKey(AutorangeKey::Both); }},
        {.label = N_("Horizontal Only"), .chosen = WhenEquals(SystemSettings.autorangeSetting, AutorangeAxes::Horizontal),
         .press = [] { Autorange_MenuKey(AutorangeKey::HorizontalOnly); }},
        {},
        FitModeKey(),
        {.label = N_("Undo\nAutoranging"), .press = [] { Autorange_MenuKey(AutorangeKey::Undo); }},
    }}});
    // clang-format on
}
