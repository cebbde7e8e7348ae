// The self-calibration menu and the service menus behind it.
#include "base/casts.h"
#include "base/text.h"
#include "scope/calibration/cal_output.h"
#include "scope/calibration/cal_tables.h"
#include "scope/calibration/cal_window.h"
#include "scope/calibration/calibration.h"
#include "scope/calibration/phase_cal.h"
#include "scope/calibration/service_adjust.h"
#include "scope/calibration/temp_comp.h"
#include "scope/calibration/trigger_cal.h"
#include "scope/calibration/vertical_cal.h"
#include "scope/core/key_state.h"
#include "scope/core/model.h"
#include "scope/display/display_settings.h"
#include "scope/seams/awg_hooks.h"
#include "scope/trigger/trigger_settings.h"
#include "scope/ui/menu.h"
#include "scope/ui/menu_form.h"
#include "scope/ui/menu_state.h"

namespace {

bool BelowService() { return CalServiceLevel < ServiceLevel; }

enum SelfCalKey { VerticalCalKey = 1, LevelsKey, InterpKey, AdjustKey, CalOutputKey };
constexpr int SaveKey = 4;  // of the trigger compensation and phase shift menus

// Keys 2-5 of the self-calibration menu, by service level. Key 4 makes the adjustment page's window, and its table
// entry then opens the page.
void Cal_ServiceMenuKey(SideMenu menu, int key) {
    if (menu != SideMenu::SelfCal) return;
    if (BelowService()) {
        if (key == LevelsKey) Awg_FgenCalibrateLevels();  // the function module's output
        return;
    }
    if (key == LevelsKey) TriggerCal(menu, key);
    if (key == InterpKey) Cal_SaveInterpOffset();
    if (key == AdjustKey && CalServiceLevel >= FactoryLevel) Cal_ShowCalWindow(CalWindowMode::Create);
    if (key == CalOutputKey) AutoCAL(menu, key);
}

void RegisterSelfCalMenu() {
    Menu_Register(SideMenuDef{
        .id = SideMenu::SelfCal,
        .title = N_("Self Cal"),
        .keys = {{
            {.label = N_("Vertical Cal"), .press = [] { Cal_VerticalCalibration(SideMenu::SelfCal, VerticalCalKey); }},
            // Below the service levels the key is the function module's output calibration. Greyed without the
            // module up to the service level, and at the factory level on the four-channel model (no EXT input).
            {.label = [] { return std::string(BelowService() ? N_("Func Gen") : N_("EXT Level")); },
             .greyed =
                 [] {
                     if (CalServiceLevel <= ServiceLevel) return !Awg_FgenIsFitted();
                     return Sys_AnalogChannelCount == 4;
                 },
             .press = [] { Cal_ServiceMenuKey(SideMenu::SelfCal, LevelsKey); }},
            {.label = N_("Interp. Offset"),
             .value = [] { return Format("%d", InterpOffset); },
             .hidden = BelowService,
             .press = [] { Cal_ServiceMenuKey(SideMenu::SelfCal, InterpKey); },
             .knob = Cal_InterpOffsetKnob},
            {.label = N_("Adjust"),
             .hidden = [] { return CalServiceLevel < FactoryLevel; },
             .press = [] { Cal_ServiceMenuKey(SideMenu::SelfCal, AdjustKey); },
             .opens = SideMenu::FactoryAdjust},
            {.label = N_("CAL Output"),
             .hidden = BelowService,
             .press = [] { Cal_ServiceMenuKey(SideMenu::SelfCal, CalOutputKey); }},
        }}});
}

void RegisterFactoryMenus() {
    Menu_Register(SideMenuDef{.id = SideMenu::SelfCalFactory,
                              .title = N_("Self Cal"),
                              .keys = {{
                                  {.label = N_("Trigger Comp."), .opens = SideMenu::TriggerCompensation},
                                  {.label = N_("Phase"),
                                   .press = [] { Cal_TcMenuKey(SideMenu::SelfCalFactory, 2); },
                                   .opens = SideMenu::DelayTime},
                                  {.label = N_("Temperature"),
                                   .press = [] { Cal_TcMenuKey(SideMenu::SelfCalFactory, 3); },
                                   .opens = SideMenu::TemperatureCal},
                                  {.label = N_("Phase Shift"), .opens = SideMenu::PhaseShift},
                                  GoBackKey(SideMenu::SystemPage2),
                              }}});
    Cal_RegisterPhaseMenu();
}

void RegisterTemperatureMenu() {
    const auto belowService = [] { return CalServiceLevel < ServiceLevel; };
    Menu_Register(SideMenuDef{
        .id = SideMenu::TemperatureCal,
        .title = N_("TC cal."),
        .keys = {{
            {.label = N_("Calibrate"),
             .hidden = belowService,
             .press = [] { Cal_TcMenuKey(SideMenu::TemperatureCal, 1); }},
            {.label = N_("Compensation"),
             .note = Cal_TcStatusText,
             .hidden = belowService,
             .press = [] { Cal_TcMenuKey(SideMenu::TemperatureCal, 2); }},
            {.note = Cal_TcStateText,
             .hidden = belowService,
             .press = [] { Cal_TcMenuKey(SideMenu::TemperatureCal, 3); }},
            {.label = "!! Delete !!",
             .note = "TCompensate.dat",
             .hidden = [] { return !CalExtendedService; },
             .press = [] { Cal_TcMenuKey(SideMenu::TemperatureCal, 4); }},
            [] {
                MenuItemRecord back = GoBackKey(SideMenu::SelfCalFactory);
                back.press = [] { Cal_TcMenuKey(SideMenu::TemperatureCal, 5); };
                return back;
            }(),
        }},
        .select = [] { Cal_StartTempCalibration(MenuState.side); },
    });
}

// The factor is one of the single window's channel trigger: for another source or in split windows the menu's page
// has neither the factor nor the knob that sets it.
enum class TrigCompPage { Channel, NoChannel };

TrigCompPage TrigCompPageOf() {
    const int source = Index(Trigger.source);
    const bool channel = source >= 0 && source < MaxChannels && !Disp_IsSplitLayout();
    return channel ? TrigCompPage::Channel : TrigCompPage::NoChannel;
}

SideMenuDef TrigCompMenu(TrigCompPage page) {
    MenuItemRecord factor{.label = N_("Factor")};
    if (page == TrigCompPage::Channel) {
        factor.value = [] { return Format("%.3f", Cal_TrigCompFactor(Index(Trigger.source))); };
        // A thousandth an event, however fast the knob turns.
        factor.knob = [](int count) { Cal_StepTrigComp(Key_LimitCount(count)); };
    }
    return {.id = SideMenu::TriggerCompensation,
            .title = N_("Self Cal"),
            .keys = {{
                factor,
                {},
                {},
                {.label = N_("Save"), .press = [] { Cal_SaveTrigComp(SideMenu::TriggerCompensation, SaveKey); }},
                GoBackKey(SideMenu::SelfCalFactory),
            }}};
}

void RegisterAdjustMenus() {
    Menu_RegisterPageVariants(SideMenu::TriggerCompensation,
                              {TrigCompMenu(TrigCompPage::Channel), TrigCompMenu(TrigCompPage::NoChannel)},
                              [] { return Index(TrigCompPageOf()); });
    Menu_Register(SideMenuDef{
        .id = SideMenu::PhaseShift,
        .title = N_("Self Cal"),
        .keys = {{
            {.label = N_("Steps"), .value = [] { return Format("%d", PhaseShiftCount); }, .knob = Cal_PhaseShiftKnob},
            {},
            {},
            {.label = N_("Save"), .press = [] { Cal_SavePhaseShift(SideMenu::PhaseShift, SaveKey); }},
            GoBackKey(SideMenu::SelfCalFactory),
        }}});
}

// The keys of the SPC menu only show the state of the run: the procedure itself takes the presses, and a press that
// reaches the menu does nothing.
MenuItemRecord StatusItem(int key) {
    return {.label =
                [key] {
                    switch (CalStatusItemStates[key]) {
                    case CalStatusItem::Start: return std::string(N_("Start"));
                    case CalStatusItem::Cancel: return std::string(N_("Cancel"));
                    case CalStatusItem::Running: return std::string(N_("Running"));
                    case CalStatusItem::None: break;
                    }
                    return std::string();
                },
            .press = [key] { Ovl_IgnoreSoftKey(Index(SideMenu::SignalPathCompensation), key); }};
}

void RegisterSpcMenu() {
    Menu_Register(SideMenuDef{.id = SideMenu::SignalPathCompensation,
                              .title = N_("SPC"),
                              .keys = {{StatusItem(0), StatusItem(1), StatusItem(2), StatusItem(3), StatusItem(4)}}});
}

}  // namespace

void Cal_RegisterMenus() {
    RegisterSelfCalMenu();
    RegisterSpcMenu();
    RegisterFactoryMenus();
    RegisterTemperatureMenu();
    RegisterAdjustMenus();
    Cal_RegisterAdjustMenu();
}

std::string Cal_SpcStatusText() {
    if (BelowService()) return {};
    return Format("%s(0x%X)", SpcActive ? "ON" : "OFF", SpcMask);
}
