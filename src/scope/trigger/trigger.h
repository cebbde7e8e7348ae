// Applying the trigger settings, and changing the trigger's type, source and modes.
// A `slot` is 0, or the channel under alternate triggering and in the split layouts.
#pragma once

#include <cstdint>

#include "scope/horizontal/horizontal_settings.h"
#include "scope/trigger/trigger_settings.h"

// The row of the list of other types that was chosen last; NoTypeListPos until one is.
inline constexpr int NoTypeListPos = -1;
inline int TriggerTypeListPos = NoTypeListPos;

// The row of the type in force in the list of other types, NoTypeListPos for a type that the list does not hold.
int Trig_TypeListPosOf(TriggerType type);

// Loads the type's bitstream and writes all of its registers. The next settings pass sends them.
void Trig_ApplyType(int slot, const TriggerSettings& record);

// After a recall or a calibration: rebuilds what is derived, applies everything and waits.
void Trig_ApplyAll();

// Rebuilds the level tables, the counts and the texts from the records.
void Trig_RebuildDerived();

// The short apply of an edge set-up that calibration uses; waits.
void Trig_ApplyEdgeSetup(int slot, const TriggerSettings& record);

// Writes the sweep to the hardware, after deciding again whether the trace rolls.
void Trig_SetSweepMode(Sweep sweep);

// When the source is EXT, sets that input's coupling and filter and returns true.
bool Trig_ApplyExternalInput(int slot, const TriggerSettings& record);

// Sends the relay and switch word to the I/O FPGA. False when the device refuses.
bool Trig_SendIoCtrl(std::uint32_t word);

// Complete changes, as the menus make them: they store, apply, wait and redraw, with or without a menu on the screen.
bool Trig_SetType(TriggerType type);  // false when delay is asked for from another type than edge
// The alternative command sets' change of type: stored, its source fixed, applied and waited for, from any type, with
// none of the menu's side effects (the autoranging, the alternate trigger and the bottom menu are left as they are).
void Trig_SetTypeAsCommanded(TriggerType type);
// Brings the type in force to the hardware again, as a change to it would, with its level line.
void Trig_ReapplyType();
// Leaves any type for the edge trigger, the delay for its first stage, without a change of bottom menu.
void Trig_ResetToEdge();
void Trig_SetSource(TriggerSource source);
// The source knob's choice of a digital channel (D0..D15). It has no level, skew or coupling on the analog side: the
// logic module is given its trigger and the settings pass its trigger update, the coupling is DC, and the threshold
// menus follow the source's pod.
void Trig_SetDigitalSource(TriggerSource source);
// The coupling menu's keys: 1-4 DC, AC, HF reject and LF reject, where the source takes them; 5 noise rejection on or
// off.
inline constexpr int NoiseRejectKey = 5;
void Trig_CouplingMenuKey(int key);
void Trig_SetSlope(Slope slope);           // of edge, delay or rise/fall, whichever is in force
void Trig_SetPolarity(Polarity polarity);  // of pulse width, video or runt
// The mode menus' keys: 1 auto, 2 normal.
void Trig_ModeMenuKey(int key);
void Trig_SetAlternate(bool on);
void Trig_SetExtProbeType(ProbeType type);
// The external input has one probe and one level, whichever record uses it.
void Trig_CopyExternalInput(const TriggerSettings& from, TriggerSettings& to);
void Trig_SetExtProbeIndex(int probeIndex);

// After Trigger has taken type `type`: replaces its source (`source`, the one it has) when that type cannot use it,
// and its coupling when the timeout type cannot use that.
void Trig_FixSourceForType(TriggerType type, TriggerSource source);

// The display set-up that goes with switching alternate triggering on, and off in favour of display mode `next`.
void Trig_EnterAlternateMode();
void Trig_LeaveAlternateMode(DisplayMode next);

bool Trig_ExtInputPresent();

// What the source list and the list of other types offer now.
bool Trig_SourceEntryAvailable(TriggerSource source);
bool Trig_TypeEntryAvailable(TriggerType type);
// The source's position as the trigger record stores it (`sourceListPos`): the code, less the places of the inputs
// that the model or the type lacks. CH1 for a position past the last source.
int Trig_SourceToListPos(TriggerSource source);
TriggerSource Trig_ListPosToSource(int position);

// Whether the type and source in force can use this coupling.
bool Trig_IsCouplingAvailable(TriggerCoupling coupling);
