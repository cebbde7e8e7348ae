/*
 * Changes the video trigger's standard, field and lines. Each setter stores its value in Trigger
 * as it stands and leaves the rest to ApplyVideo, which pulls the whole group into range before
 * writing it to each slot.
 */
#include "scope/trigger/video_trigger.h"

#include <algorithm>

#include "base/casts.h"
#include "scope/hw/trigger_registers.h"
#include "scope/trigger/trigger_slots.h"

namespace {

struct FieldLines {
    int odd;
    int even;
};

// By VideoStandard.
constexpr std::array<FieldLines, 8> VideoLines{
    {{263, 262}, {313, 312}, {313, 312}, {525, 0}, {625, 0}, {750, 0}, {562, 563}, {1125, 0}}};

void ApplyVideo() {
    Trig_ClampVideoLines(Trigger);
    Trig_FinishChange([](int slot) {
        Trig_WriteVideoStandard(slot, Trigger);
        Trig_WriteVideoField(slot, Trigger);
        Trig_WriteVideoLine(slot, Trigger);
    });
}

}  // namespace

int Trig_VideoLineCount(VideoStandard standard, VideoField field) {
    const FieldLines& lines = ClampedAt(VideoLines, Index(standard));
    return field == VideoField::Even ? lines.even : lines.odd;
}

void Trig_ClampVideoLines(TriggerSettings& record) {
    const int evenLines = Trig_VideoLineCount(record.videoStandard, VideoField::Even);
    record.videoLine1 = std::clamp(record.videoLine1, 1, Trig_VideoLineCount(record.videoStandard, VideoField::Odd));
    // With no even field the upper bound is raised to 1, as std::clamp needs bounds in order; the
    // even line then rests at 1.
    record.videoLine2 = std::clamp(record.videoLine2, 1, std::max(evenLines, 1));
    if (evenLines == 0 && record.videoField == VideoField::Even) record.videoField = VideoField::Odd;
}

void Trig_SetVideoStandard(VideoStandard standard) {
    Trigger.videoStandard = standard;
    ApplyVideo();
}

void Trig_SetVideoField(VideoField field) {
    if (Trig_VideoLineCount(Trigger.videoStandard, field) == 0) return;
    Trigger.videoField = field;
    ApplyVideo();
}

void Trig_SetVideoLine(VideoField field, int line) {
    (field == VideoField::Even ? Trigger.videoLine2 : Trigger.videoLine1) = line;
    ApplyVideo();
}
