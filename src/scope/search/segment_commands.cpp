// The remote commands of segmented memory.
#include <cmath>

#include "base/casts.h"
#include "base/number_format.h"
#include "scope/acq/segmented_state.h"
#include "scope/core/model.h"
#include "scope/horizontal/run_state.h"
#include "scope/remote/commands/shapes.h"
#include "scope/search/segment_save.h"
#include "scope/search/segment_settings.h"
#include "scope/search/segments.h"
#include "scope/storage/save_settings.h"

namespace {

enum class Preset { Max, Min };
const ScpiChoices PresetChoices{{"SETTOMAX", Preset::Max}, {"SETTOMIN", Preset::Min}};

// Counts are replied as "1.200E+01".
void ReplyCount(RemoteInterface& remote, int count) { Scpi_Reply(remote, Fmt_SiTextToExponent(std::to_string(count))); }

// Most commands need captured segments to look at.
ScpiError RefuseUnlessStopped(const RemoteInterface&) {
    return SegmentSettings.on && Hor_IsStopped() ? ScpiError::None : ScpiError::SettingsConflict;
}

ScpiError RefuseWhileCapturing(const RemoteInterface&) {
    return SegmentSettings.on && Hor_IsRunning() ? ScpiError::SettingsConflict : ScpiError::None;
}

// A number, cut toward zero, or one of the presets.
ScpiCommandDef CountCommand(ScpiCommandDef row, int (*get)(), void (*set)(int), int (*highest)()) {
    row.takes = {RealOrChoiceParam(PresetChoices)};
    row.set = [set, highest](RemoteInterface& remote) {
        if (Scpi_IsChoiceParam(remote)) {
            set(Scpi_GetChoiceParam<Preset>(remote) == Preset::Max ? highest() : 1);
        } else {
            set(SaturateCast<int>(std::trunc(std::clamp(Scpi_GetRealParam(remote), 1.0, double(highest())))));
        }
        ScpiCmd_Finish(remote);
    };
    row.query = [get](RemoteInterface& remote) { ReplyCount(remote, get()); };
    return row;
}

int Current() { return SegmentSettings.current; }
int Captured() { return std::max<int>(SegmentSettings.captured, 1); }

// A stored total of 0, or one beyond what the memory holds, is put right when it is asked for.
int Total() {
    if (SegmentSettings.total == 0 || SegmentSettings.total > Seg_MaxSegments())
        SegmentSettings.total = static_cast<std::uint16_t>(SegmentSettings.total == 0 ? 1 : Seg_MaxSegments());
    return SegmentSettings.total;
}

ScpiCommandDef SaveBoundCommand(ScpiCommandDef row, SaveBound bound) {
    row.takes = {RealOrChoiceParam(PresetChoices)};
    row.guard = RefuseUnlessStopped;
    row.set = [bound](RemoteInterface& remote) {
        Seg_SelectSaveBound(bound);
        if (Scpi_IsChoiceParam(remote)) {
            Seg_SetSaveBoundPreset(Scpi_GetChoiceParam<Preset>(remote) == Preset::Max);
        } else {
            Seg_SetSaveBound(bound, SaturateCast<int>(std::trunc(Scpi_GetRealParam(remote))));
        }
        ScpiCmd_Finish(remote);
    };
    row.query = [bound](RemoteInterface& remote) {
        ReplyCount(remote,
                   bound == SaveBound::Start ? SaveRecallSettings.segmentSaveStart : SaveRecallSettings.segmentSaveEnd);
    };
    return row;
}

ScpiError SetSaveSource(int channel) {
    if (channel >= Sys_AnalogChannelCount) return ScpiError::DeviceSpecific;
    SaveRecallSettings.segmentSaveSource = static_cast<std::uint8_t>(channel);
    return ScpiError::None;
}

}  // namespace

ScpiCommands Seg_Commands() {
    return {
        SwitchCommand(
            {.path = "SEGMents:STATe", .id = 411, .summary = "Segmented memory"},
            [] { return SegmentSettings.on != 0; }, Seg_SetSegmentedOn),
        CountCommand({.path = "SEGMents:CURRent",
                      .id = 412,
                      .summary = "The segment shown, from 1",
                      .guard = RefuseUnlessStopped},
                     Current, Seg_ShowSegment, Captured),
        CountCommand({.path = "SEGMents:TOTalnum",
                      .id = 413,
                      .summary = "The number of segments to capture",
                      .guard = RefuseWhileCapturing},
                     Total, Seg_SetTotal, Seg_MaxSegments),
        {.path = "SEGMents:TIMe",
         .id = 414,
         .summary = "The time of the segment shown after the first",
         .guard = RefuseUnlessStopped,
         .query =
             [](RemoteInterface& remote) {
                 const std::string stamp = Seg_FormatTimeStamp(AcqSegState, SegmentSettings.current - 1);
                 if (!stamp.empty()) Scpi_Reply(remote, Fmt_SiTextToExponent(stamp));
             }},
        SwitchCommand(
            {.path = "SEGMents:DISPALL", .id = 415, .summary = "All segments overlaid", .guard = RefuseUnlessStopped},
            [] { return SegmentSettings.displayAll != 0; }, Seg_SetDisplayAll),
        {.path = "SEGMents:SAVe",
         .id = 427,
         .summary = "Saves the chosen segments of the chosen channel in the current folder",
         .guard = RefuseUnlessStopped,
         .set = [](RemoteInterface&) { Save_SegmentsAction(); }},
        ChoiceCommand(
            {.path = "SEGMents:SAVe:SOURce",
             .id = 428,
             .summary = "The channel whose segments are saved",
             .guard = RefuseUnlessStopped},
            {{"CH1", 0}, {"CH2", 1}, {"CH3", 2}, {"CH4", 3}},
            [] { return static_cast<int>(SaveRecallSettings.segmentSaveSource); }, SetSaveSource),
        SaveBoundCommand({.path = "SEGMents:SAVe:SELect:STARt", .id = 429, .summary = "The first segment saved"},
                         SaveBound::Start),
        SaveBoundCommand({.path = "SEGMents:SAVe:SELect:END", .id = 430, .summary = "The last segment saved"},
                         SaveBound::End),
    };
}
