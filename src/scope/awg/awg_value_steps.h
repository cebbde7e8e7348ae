// The knob functions of the generator's side menus. One function serves each group of side menus and acts only on a
// current side menu of its own: a turn of the VARIABLE knob passes its count, and a remote command, which has stored
// the new value itself, makes the owning menu current and passes 0, so that the value is checked, applied and sent
// exactly as after a turn.
#pragma once

#include "scope/awg/awg_model.h"
#include "scope/ui/menu_ids.h"

// Set by the remote commands around their call: the step then applies a value that compares equal to the stored one,
// which the command has written already. Otherwise an unchanged value ends the step.
inline bool Awg_RemoteApply = false;

// Output setup (phase), the waveform menus and the frequency, amplitude, offset and pulse-width pages.
void Awg_BasicValueStep(int count);
// The modulation frequencies, deviation, hop and rate pages.
void Awg_ModulationValueStep(int count);
// The sweep's start, stop, time, span, centre and marker pages.
void Awg_SweepValueStep(int count);
// The burst's phase on the cycle and gated menus, and its cycle count, period and delay pages.
void Awg_BurstValueStep(int count);
// The frequency offset and ratio of the coupled outputs.
void Awg_CouplingValueStep(int count);

using AwgValueStep = void (*)(int count);
// The group function of a parameter's page; none for the arbitrary editor's pages, which step on their own.
AwgValueStep Awg_ValueStepOf(AwgParam param);

// What a remote command runs after storing a value: `step` with no count while `side` of `bottom` is the current menu
// and `knobKey` (not 0) has the knob there. The menus shown are left as they were.
void Awg_RemoteValueStep(BottomMenu bottom, SideMenu side, int knobKey, AwgValueStep step);
// The same with `listKey` taken for the key whose list is open, for the call only: a remote command opens no list.
void Awg_RemoteListStep(BottomMenu bottom, SideMenu side, int knobKey, int listKey, AwgValueStep step);
// The same for the page of a parameter of an output: its group's step, or, for a page of no group, the check, rounding
// and send of a committed value.
void Awg_RemoteParamStep(int output, AwgParam param, double old);
