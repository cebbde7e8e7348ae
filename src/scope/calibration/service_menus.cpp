// The self-calibration menu and the service menus behind it.
#include "base/text.h"
#include "scope/calibration/cal_output.h"
#include "scope/calibration/cal_tables.h"
#include "scope/calibration/calibration.h"
#include "scope/calibration/vertical_cal.h"
#include "scope/ui/menu.h"
#include "scope/ui/menu_form.h"
#include "scope/ui/menu_state.h"

namespace {

bool BelowService() { return CalServiceLevel < ServiceLevel; }

void RegisterSelfCalMenu() {
    Menu_Register(SideMenuDef{.id = SideMenu::SelfCal,
                              .title = N_("Self Cal"),
                              .keys = {{
                                  {.label = N_("Vertical Cal"), .press = [] { Cal_VerticalCalibration(); }},
                                  {},
                                  {},
                                  {},
                                  {.label = N_("CAL Output"), .hidden = BelowService, .press = [] { AutoCAL(); }},
                              }}});
}

void RegisterSpcMenu() {
    Menu_Register(SideMenuDef{.id = SideMenu::SignalPathCompensation,
                              .title = N_("SPC"),
                              .keys = {{
                                  {.label = [] { return SpcRunning ? N_("Running") : N_("Start"); }},
                                  {},
                                  {},
                                  {},
                                  {.label = N_("Cancel")},
                              }}});
}

}  // namespace

void Cal_RegisterMenus() {
    RegisterSelfCalMenu();
    RegisterSpcMenu();
}

std::string Cal_SpcStatusText() {
    if (BelowService()) return {};
    return Format("%s(0x%X)", SpcActive ? "ON" : "OFF", SpcMask);
}

void Cal_RequestAdjustRedraw() {
    if (CalServiceLevel > NormalLevel && MenuState.side == SideMenu::FactoryAdjust) Menu_RequestSideItemRedraw(0);
}
