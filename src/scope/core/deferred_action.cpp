/*
 * Holds back one costly follow-up of a settings change until half a second has passed, then runs
 * it from Hor_RunDeferredAction, which has to be called repeatedly. The two defer functions differ
 * only in their condition: a running acquisition or a long record.
 */
#include "scope/core/deferred_action.h"

#include "base/casts.h"
#include "base/soft_timer.h"
#include "scope/acq/requests.h"
#include "scope/acq/source.h"
#include "scope/core/panel_reader.h"
#include "scope/horizontal/acquire_settings.h"
#include "scope/horizontal/run_state.h"
#include "scope/math/spectrum_menus.h"
#include "scope/math/spectrum_state.h"

namespace {

constexpr int DelayTicks = TicksPerSecond / 2;

DeferredAction DeferredActionKind = DeferredAction::None;
SoftTimer DeferredActionTimer;

// There is one slot: a new request replaces the waiting one and restarts the delay. With requests
// at 0 and 0.3 s, only the second runs, at about 0.8 s.
void Schedule(DeferredAction kind) {
    DeferredActionKind = kind;
    DeferredActionTimer.count = DelayTicks;
}

}  // namespace

void Hor_DeferActionWhileRunning(DeferredAction kind) {
    if (Hor_IsRunning()) Schedule(kind);
}

void Hor_DeferActionLongRecord(DeferredAction kind) {
    // Relies on RecordLength being ordered by size; 1M itself counts as long.
    if (Acquire.recordLength >= RecordLength::Points1M) Schedule(kind);
}

DeferredAction Hor_GetDeferredAction() { return DeferredActionKind; }

void Hor_RunDeferredAction() {
    if (!Timer_Expired(DeferredActionTimer) || DeferredActionKind == DeferredAction::None) return;
    switch (DeferredActionKind) {
    case DeferredAction::None: break;
    case DeferredAction::VerticalPosition:
        // A turn of no steps applies the position again, and this time waits for the pass.
        if (LastPositionChannel >= 0 && LastPositionChannel < MaxChannels) {
            Hor_InjectKeyEvent(Nth(Key::Ch1PositionKnob, LastPositionChannel));
        }
        break;
    case DeferredAction::HorizontalPosition:
        Acq_PlainPassAndWait();
        Acq_RestartAndWait();
        break;
    case DeferredAction::TriggerLevel: Acq_RestartAndWait(); break;
    case DeferredAction::Math: Acq_PlainPassAndWait(AcqJob::MathSettings); break;
    case DeferredAction::Spectrum: Spec_ApplySettings(SpecPlanAgain); break;
    }
    // Cleared only after the action, so Hor_GetDeferredAction still reports the kind while it
    // runs.
    DeferredActionKind = DeferredAction::None;
}
