// Autoset finds the signals on the channels and sets scales, positions, timebase and trigger to show them;
// autoranging keeps doing so while the signals change. Both run on the UI thread.
#pragma once

#include <atomic>
#include <cstdint>

#include "base/flags.h"
#include "scope/autoset/autoset_feed.h"
#include "scope/autoset/autoset_rules.h"
#include "scope/horizontal/run_state.h"
#include "scope/remote/commands/shapes.h"

// What a run may change: the channels that it may adjust (none of them: all four), and how.
enum class AutosetOption : std::uint16_t {
    Ch1 = 0x1,
    Ch2 = 0x2,
    Ch3 = 0x4,
    Ch4 = 0x8,
    Vertical = 0x200,    // scales, positions and coupling
    Horizontal = 0x400,  // the timebase, from the measured frequency
    Full = 0x800,        // the trigger source too: the channel of the best frequency
    Messages = 0x1000,   // "Autoset processing..." before and the result after
};

enum class AutosetResult : std::int8_t { Completed = 1, NoSignal = -2 };

inline constexpr Flags<AutosetOption> AutosetChannelBits =
    AutosetOption::Ch1 | AutosetOption::Ch2 | AutosetOption::Ch3 | AutosetOption::Ch4;

// What the next run may change. Its caller sets it, with the fit and the layout of AutosetState, before each run.
inline Flags<AutosetOption> AutosetOptions;

// A run with AutosetOptions.
AutosetResult Autoset_Run();

// The autoset key's run: everything, with messages.
void Autoset_Start();

// The setup as it is now, with the run state and the open bottom menu, for an undo. Every run takes one first.
void Autoset_SaveUndo();
// The run state that an undo brings back, where the caller started the acquisition before the run took its snapshot:
// an autoset started while stopped is undone to a stopped instrument.
void Autoset_KeepUndoRunState(RunMode state, std::uint8_t channelRunBits);
// Puts back the setup from before the last run. Does nothing before the first one, nor after a drop. The caller then
// restarts the acquisition under it.
void Autoset_Undo();
void Autoset_CloseSysInfo();

// Autoranging's look at a channel: the level set of its coupling takes the extremes measured at `scale` and
// `position`, a side beyond the screen marked as such.
void Autoset_NoteRangedLevels(int channel, ChannelExtremes extremes, int scale, int position);
// A trigger level in codes from 0 V at the channel's present scale, inside the levels of its coupling.
int Autoset_TriggerLevelFor(int channel);

// One look at a channel's last extremes while the search runs: the levels it notes for its coupling, its judgement,
// and, with the vertical adjustment, the scale (and for DC the position) that it sets.
VerdictWord Autoset_EvaluateAc(int ch);
VerdictWord Autoset_EvaluateDc(int ch);

// What a setting that the user changed by hand conflicts with.
enum class ManualChange { Horizontal = 1, Vertical = 2, Any = 3 };

// Set while the UI loop's own autoranging steps change settings, so that they do not switch autoranging off.
inline std::atomic<bool> AutorangeStepActive{false};

void Autorange_Start();
// Switches autoranging off when a manual change of that kind conflicts with it.
void Autorange_Cancel(ManualChange change);
// The autoranging key: true when autoranging was off (nothing done), else it is switched off.
bool Autorange_ToggleOff();
// After a timebase change: in vertical-only autoranging, a timebase slower than 10 ms/div ends it.
void Autorange_CheckTimebaseLimit();
// The two steps of the UI loop while autoranging is on.
void Autorange_TrackTimebase();
void Autorange_TrackVertical();
// Notes the channel's last extremes in the level set of its coupling, then, unless only the timebase is ranged, moves
// its scale where the signal stays inside its band. True when the scale changed.
bool Autorange_VerticalStep(int channel);
// The channel's scale index moved by `steps`, which may be negative, within the scales its input has.
int Autoset_OffsetScaleIndex(int ch, int steps);

void Autoset_RegisterMenus();
ScpiCommands Autoset_Commands();
