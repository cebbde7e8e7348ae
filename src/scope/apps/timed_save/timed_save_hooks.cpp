// What the base asks of timed saving: the time clamp and split of the remote, recall and start-up paths, the
// front-panel hold of a run, the remote gate and the acquisition thread's notice.
#include "scope/seams/timed_save_hooks.h"

#include "scope/apps/dlog/dlog_run.h"
#include "scope/apps/timed_save/timed_save.h"
#include "scope/storage/setup/dlog_settings.h"

// The shortest interval follows what is saved, which a recalled or restored setup may have changed.
void Dlog_ClampTimeSettings() {
    TimedSave_UpdateShortMinimum();
    const IntervalAndDuration clamped = TimedSave_ClampTimes(
        {TimedSaveSettings.intervalSec, TimedSaveSettings.durationSec}, !TimedSave_AllowsShortInterval());
    TimedSaveSettings.intervalSec = clamped.interval;
    TimedSaveSettings.durationSec = clamped.duration;
}

void Dlog_SplitTimeSettings() {
    TimedSaveTimes.interval = TimedSave_SplitSeconds(TimedSaveSettings.intervalSec);
    TimedSaveTimes.duration = TimedSave_SplitSeconds(TimedSaveSettings.durationSec);
    TimedSaveSettings.intervalSec = TimedSave_ClockSeconds(TimedSaveTimes.interval);
    TimedSaveSettings.durationSec = TimedSave_ClockSeconds(TimedSaveTimes.duration);
}

bool Dlog_IsTimedSaveBusy() { return TimedSave_IsBusy(); }

bool Dlog_HoldsRemoteControl() { return TimedSaveSettings.active != 0; }

void Dlog_NoteAcquisition() {
    TimedSave_NoteAcquisition();
    Dlog_NoteRecordForSampling();
}
