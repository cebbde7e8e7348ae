/*
 * Runs the sorting for the cursors behind a progress box and notes in DlogPrepared that its result
 * can be reused. The two functions that choose by view or by kind skip what is already flagged, so
 * code that replaces the record must clear the flags, as Dlog_LoadRecordFile does.
 */
#include "scope/apps/dlog/prepared_views.h"

#include <chrono>
#include <functional>

#include "platform/clock.h"
#include "scope/apps/dlog/dlog_views.h"
#include "scope/apps/dlog/gating.h"
#include "scope/core/view_code.h"
#include "scope/storage/setup/dlog_settings.h"
#include "scope/ui/message_box.h"
#include "scope/ui/message_ids.h"

DlogPreparedViews DlogPrepared;

namespace {

constexpr int DlogXyKind = 1;
constexpr int DlogHistogramKind = 2;
constexpr int StartedPermille = 300;
constexpr int DonePermille = 1000;
// Each step of the bar stays long enough to be read.
constexpr std::chrono::milliseconds StepPause{200};

// The preparation runs synchronously between the two bar steps, so the caller is held for its
// duration plus 400 ms of pauses.
void BehindWaitBox(const std::function<void()>& prepare) {
    Msg_SetBoxText(Message::PleaseWait, BoxMode::Progress);
    Msg_DrawBox();
    Msg_ShowProgress(StartedPermille);
    platform::Sleep(StepPause);
    prepare();
    Msg_ShowProgress(DonePermille);
    platform::Sleep(StepPause);
    Msg_CloseBox();
}

}  // namespace

// Sorts again whatever the flag says; the flag is tested in the two choosing functions below.
void Dlog_PrepareXyWithProgress() {
    BehindWaitBox(Dlog_PrepareXyView);
    DlogPrepared.xy = true;
}

void Dlog_PrepareHistogramWithProgress() {
    BehindWaitBox(Dlog_PrepareHistogramBuffer);
    DlogPrepared.histogram = true;
}

void Dlog_PrepareFullScreenView() {
    if (ViewCode == View::DataLogXyFull && !DlogPrepared.xy) Dlog_PrepareXyWithProgress();
    if (ViewCode == View::HistogramFull && !DlogPrepared.histogram) Dlog_PrepareHistogramWithProgress();
}

void Dlog_PrepareViewKind(int kind) {
    if (kind == DlogXyKind && !DlogPrepared.xy) Dlog_PrepareXyWithProgress();
    if (kind == DlogHistogramKind && !DlogPrepared.histogram) Dlog_PrepareHistogramWithProgress();
}
