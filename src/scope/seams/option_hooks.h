// What the base instrument calls of the meter options, which fill in the bodies, and the keys of the Option menu.
#pragma once

#include "platform/board/panel.h"
#include "scope/ui/menu_ids.h"

// The keys of the Option menu, from the left, and who fills each.
namespace OptionKey {
inline constexpr int LogicAnalyzer = 1;      // the logic analyzer
inline constexpr int Generator = 2;          // the built-in generator
inline constexpr int SpectrumAnalyzer = 3;   // this menu's own
inline constexpr int Multimeter = 4;         // the meter
inline constexpr int PowerSupply = 5;        // the supply
inline constexpr int ExternalGenerator = 6;  // greyed here; the generator's companion link fills it
inline constexpr int FunctionGenerator = 7;  // the generator's function module
}  // namespace OptionKey

// Reads the supply's calibration file; before the settings are restored.
void Psu_LoadCalibration();
void Opt_Start();         // before the threads: the meter's calibration and state
bool Opt_StartThreads();  // false when a thread could not be started
// The meters' services of a UI turn, in their order there.
// Serves the meter's close request: leaves the calibration screen, or removes the window.
void Dmm_RedrawOnRequest();
// The voltmeter's 200 ms refresh, and the change between its window and its badge.
void Dvm_Service();
// The meter's verification and calibration steps, its calibration window and its readout.
void Dmm_ServiceReadouts();
void Opt_SwitchMetersOff();
bool Dmm_IsOn();            // the meter's readout is on
bool Dmm_IsReadoutShown();  // it is on, and shows as a strip in the badge stack: the cursors are on, or XY
bool Dmm_IsCalibrating();
// The utility menu opens on one of the meter's calibration pages: their screen shows again, first drawn when it was
// gone in the meantime.
void Dmm_ReshowCalScreen();
void Dmm_ResetState();  // once the straps say that the meter is fitted
// True when the key belongs to the meter's calibration run, which takes it.
bool Dmm_RefuseKeyDuringCalibration(Key key);
// The demo menu's info window: asked for while the menu is shown, taken down once it is not.
void Comp_DemoInfoVisibility();
void Comp_DemoShowInfoOnRequest();
void Comp_DemoHideInfoOnRequest();
void Opt_RegisterMeterMenus();  // the meter's and the supply's, when fitted
void Psu_Poll();                // the over-current poll, every turn
void Psu_OutputsOff();          // a set-up is loaded: both outputs off
bool Psu_IsAnyOutputOn();       // an output is on or has tripped: the badge is listed
void Psu_DrawBadge();
void Psu_DestroyBadge();
bool Dvm_IsShown();        // the voltmeter is on
bool Dvm_IsBadgeListed();  // it is on, and shows as a badge: the cursors are on, or the display is XY
void Dvm_PaintReadout();
void Dvm_CloseService();
void Comp_LoadVendorIds();  // the companions' id lists, once
void Comp_LoadProductIds();
void Comp_TickPoll();       // a second has passed
void Comp_PollGenerator();  // a UI turn: every 2 s the companion generator is looked for
void Dmm_PaintReadout();
void Dmm_DestroyReadout();
void Dmm_Close();  // the meter's display off, where it is on
void Dvm_Off();
void Opt_RequestWindowRebuild();  // the layout has changed: the readouts are drawn anew

void Opt_RegisterMenus();
// Opens a page of the option menu's family; the option key reopens it, and the generator's Go Back no longer leads
// anywhere but the option menu.
void Opt_OpenOptionPage(BottomMenu menu);
