// Service settings that the factory adjusts by hand, in files of their own: the trigger compensation factors, the
// interpolation offset and the clock phase shift; and the heartbeat on the pass/fail output at the factory level.
#pragma once

#include <array>

#include "scope/ui/menu_ids.h"
#include "scope/vertical/channel_settings.h"

// The factors of one coupling, by channel, then scale index.
using TrigCompFactors = std::array<std::array<float, ScaleIndexCount>, MaxChannels>;
// The trigger compensation: the DC table serves DC and ground coupling, the AC table AC coupling.
struct TrigCompTable {
    TrigCompFactors dc, ac;
};
extern TrigCompTable TrigComp;

// The gain of a channel's trigger comparator path against its samples, at its coupling and scale: the channel's trigger
// levels are multiplied by it before they become comparator codes.
float Cal_TrigCompFactor(int channel);

inline int InterpOffset = 0;     // -500..500
inline int PhaseShiftCount = 0;  // -16..16 steps

// At UI start: the trigger level calibration of the factory (TRIGFACT), which a missing or short file leaves as it was,
// and the trigger compensation, of which a short file replaces the factors that it holds.
void Cal_LoadTriggerFactory();
void Cal_LoadTrigComp();
// The save keys of the trigger compensation and phase shift menus, called with the menu and the key.
void Cal_SaveTrigComp(SideMenu menu, int key);
void Cal_StepTrigComp(int steps);
// The knobs of the service menus: the side key whose text changed, or `steps` when they did nothing.
int Cal_InterpOffsetKnob(int steps);
void Cal_SaveInterpOffset();
int Cal_PhaseShiftKnob(int steps);
void Cal_ApplyPhaseShift();
void Cal_SavePhaseShift(SideMenu menu, int key);
// Once a second: at the factory level, the pass/fail output goes high and low in turn. Returns the new level.
int Cal_PassFailHeartbeat();
