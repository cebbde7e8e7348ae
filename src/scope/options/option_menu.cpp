
#include "scope/bus/bus_decode.h"
#include "scope/seams/bus_hooks.h"
#include "scope/seams/la_hooks.h"
#include "scope/seams/option_hooks.h"
#include "scope/search/search.h"
#include "scope/search/search_settings.h"
#include "scope/search/segment_settings.h"
#include "scope/search/segments.h"
#include "scope/storage/reference/reference.h"
#include "scope/ui/menu.h"
#include "scope/ui/menu_form.h"
#include "scope/ui/views.h"

namespace {

// The analyzer has the screen to itself, and marks its peaks with the search.
void StartSpectrumAnalyzer() {
    MenuState.generatorReturnMenu = BottomMenu::None;
    MenuState.optionKeyMenu = BottomMenu::Spectrum;
    if (MenuState.bottom != BottomMenu::Spectrum) Menu_OpenAppMenu(BottomMenu::Spectrum);
    Menu_EnterSpectrumView();
    MenuKeyState[BottomMenu::Math] = {};
    MenuKeyState[BottomMenu::SaveRecall] = {};
    Ref_HideAll();
    for (int bus = 0; bus < BusCount; ++bus) Bus_TurnOff(bus);
    La_AllDigitalOff();
    Opt_SwitchMetersOff();
    if (SegmentStatSettings.on) Seg_LeaveSegmentedMode();
    if (!SearchSettings.on) Search_SetOn(true);
}

}  // namespace

void Opt_OpenOptionPage(BottomMenu menu) {
    MenuState.optionKeyMenu = menu;
    MenuState.generatorReturnMenu = BottomMenu::None;
    Menu_OpenAppMenu(menu);
}

void Opt_RegisterMenus() {
    Menu_Register(BottomMenuDef{.id = BottomMenu::Options,
                                .keys = {{
                                    {},
                                    {},
                                    {.label = N_("Spectrum Analyzer"),
                                     .greyed = [] { return !Menu_IsRegistered(BottomMenu::Spectrum); },
                                     .press = StartSpectrumAnalyzer},
                                    {},
                                    {},
                                    {.label = N_("External Generator"), .greyed = true},
                                }},
                                .helpTopic = "OPTI"});
    Opt_RegisterMeterMenus();
}
