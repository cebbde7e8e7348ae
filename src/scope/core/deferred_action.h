// Keeps a knob from lagging: its steps change the settings at once, and the costly follow-up runs half a second after
// the last step. Only the action that was scheduled last is carried out. UI thread only.
#pragma once

enum class DeferredAction {
    None,
    VerticalPosition,  // of LastPositionChannel
    HorizontalPosition,
    TriggerLevel,
    Math,
    Spectrum,
};

// The analog channel whose position knob turned last: the one that a deferred VerticalPosition applies again.
inline int LastPositionChannel = 0;

void Hor_DeferActionWhileRunning(DeferredAction kind);

// Schedules only with the 1M and 10M record lengths.
void Hor_DeferActionLongRecord(DeferredAction kind);

// While an action is pending, knob handlers skip their own settings pass.
DeferredAction Hor_GetDeferredAction();

// Called in every UI turn.
void Hor_RunDeferredAction();
