/*
 * Changes a channel's volts per division and answers questions about the scale of any trace. Knob
 * steps and direct settings both pass through ChangeScale, which notes the old scale, lets a
 * callback alter the record, then updates the hardware, position, trigger and search levels, math
 * and the menus that show them. The old scale travels as an index and fine count in arguments, but
 * its fine percent in the global PreviousFinePercent, so it must be noted before the record is
 * altered. The read functions choose between live channel settings, reference properties and
 * acquired display records.
 */
#include "scope/vertical/scale.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "base/casts.h"
#include "base/number_format.h"
#include "scope/acq/display_record.h"
#include "scope/acq/requests.h"
#include "scope/acq/status.h"
#include "scope/autoset/autoset.h"
#include "scope/calibration/calibration.h"
#include "scope/calibration/service_adjust.h"
#include "scope/calibration/temp_comp.h"
#include "scope/core/model.h"
#include "scope/cursor/cursor.h"
#include "scope/display/overlay/refresh.h"
#include "scope/display/redraw.h"
#include "scope/horizontal/run_state.h"
#include "scope/hw/front_end.h"
#include "scope/hw/volts_per_div.h"
#include "scope/search/search_settings.h"
#include "scope/trigger/search_level.h"
#include "scope/trigger/trigger_level.h"
#include "scope/trigger/trigger_menus.h"
#include "scope/trigger/trigger_slots.h"
#include "scope/ui/menu.h"
#include "scope/ui/menu_state.h"
#include "scope/ui/split_windows.h"
#include "scope/vertical/channel.h"
#include "scope/vertical/position.h"
#include "scope/vertical/reference_properties.h"
#include "scope/vertical/scale_arithmetic.h"

namespace {

// The range tests come first, so that an index outside the analog channels never reaches
// `Channels`.
bool IsAdjustable(int channel) { return channel >= 0 && channel < Sys_AnalogChannelCount && Channels[channel].display; }

template <class T, std::size_t N>
bool IsOneOf(T value, const std::array<T, N>& values) {
    return std::ranges::find(values, value) != values.end();
}

// The keys of other menus that show a channel's scale: the math scale, and the limits of the compensation and of the
// mask test.
void RedrawMathScaleKey() {
    constexpr int MathScaleKey = 5;
    constexpr std::array MathSideMenus{SideMenu::Math, SideMenu::Fft, SideMenu::MathOperator};
    if (MenuState.bottom == BottomMenu::Math && IsOneOf(MenuState.side, MathSideMenus))
        Menu_RequestSideItemRedraw(MathScaleKey);
}

void RedrawScaleSideKeys() {
    constexpr std::array<std::pair<SideMenu, int>, 3> ScaleKeys{
        {{SideMenu::TriggerCompensation, 1}, {SideMenu::MaskTolerance, 3}, {SideMenu::MaskVertex, 4}}};
    for (const auto& [menu, key] : ScaleKeys)
        if (MenuState.side == menu) Menu_RequestSideItemRedraw(key);
}

// The level texts of the trigger source, with the keys and the readout that show them.
void RedrawTriggerLevels(TriggerSource source) {
    constexpr int LevelBottomKey = 5, LevelSideKey = 1;
    constexpr std::array LevelMenus{BottomMenu::TriggerEdge, BottomMenu::TriggerDelay,    BottomMenu::TriggerPulseWidth,
                                    BottomMenu::TriggerRunt, BottomMenu::TriggerRiseFall, BottomMenu::TriggerTimeout};
    // The texts are formatted before the redraws are requested, so that the keys and the panel
    // find the new ones.
    Trig_FormatLevelText(source, LevelKind::Main);
    Trig_FormatLevelText(source, LevelKind::Low);
    if (IsOneOf(MenuState.bottom, LevelMenus)) Menu_RequestBottomItemRedraw(LevelBottomKey);
    // The level side menu counts only under the edge and timeout menus, whereas the threshold side
    // menu counts under any bottom menu.
    const bool levelSideMenu =
        MenuState.side == SideMenu::TriggerLevel &&
        (MenuState.bottom == BottomMenu::TriggerEdge || MenuState.bottom == BottomMenu::TriggerTimeout);
    if (MenuState.side == SideMenu::TriggerThreshold || levelSideMenu) Menu_RequestSideItemRedraw(LevelSideKey);
    PanelPaintFlags.raise(Panel::Trigger);
}

void RedrawFirstStageLevel(TriggerSource source) {
    Trig_FormatLevelText(source, LevelKind::FirstStage);
    PanelPaintFlags.raise(Panel::Trigger);
}

// Lets `change` alter the scale of the record, and carries out all that follows unless it answers false.
template <class Change>
bool ChangeScale(int channel, Change change) {
    // A channel that is off is refused before PreviousFinePercent is touched. A change that
    // answers false leaves PreviousFinePercent overwritten, but nothing is applied or redrawn.
    if (!IsAdjustable(channel)) return false;
    const int oldIndex = Channels[channel].scaleIndex;
    const int oldFineCount = Channels[channel].fineCount;
    PreviousFinePercent = Channels[channel].finePercent;
    if (!change(Channels[channel])) return false;

    // The volts per division go with the scale before it is applied: the pass that takes the new scale copies them
    // into its records, which would otherwise be measured and drawn with those of the old scale.
    Chan_UpdateVoltsPerDiv(channel);
    // The record already holds the new scale here, so the old index and fine count are the only
    // way for the levels and the position to learn the ratio.
    Chan_ApplyScaleChange(channel, oldIndex, oldFineCount);
    // The math scale is recomputed only while acquisition runs with no stop flag set; otherwise
    // the math trace and its key stay as they are.
    if (Hor_IsRunning() && !AcqStopFlags) {
        Chan_RescaleMath();
        RedrawMathScaleKey();
    }
    RedrawScaleSideKeys();
    PanelPaintFlags.raise(Panel::Channels);
    Cal_RequestAdjustRedraw();
    return true;
}

void StoreNearestScale(ChannelSettings& settings, double voltsPerDiv) {
    // The highest index depends on the channel's own settings, so the same request can end at a
    // different scale on another channel.
    const int highest = Chan_HighestScaleIndex(settings);
    int index = voltsPerDiv <= NominalVoltsPerDiv[0] ? 0 : highest;
    int fine = 0;
    // At or beyond either end the end scale is taken with a fine percent of 0. Only values
    // strictly between them are searched, and the fine percent is found after the index because it
    // is relative to it.
    if (voltsPerDiv > NominalVoltsPerDiv[0] && voltsPerDiv < NominalVoltsPerDiv[highest]) {
        index = Hw_FindScaleIndex(voltsPerDiv, 0, highest);
        fine = Hw_FindScaleFine(index, voltsPerDiv);
    }
    settings.scaleIndex = static_cast<std::int8_t>(index);
    settings.finePercent = static_cast<std::int8_t>(fine);
}

}  // namespace

void Chan_ScaleKnob(int channel, int steps) {
    if (!IsAdjustable(channel)) return;
    if (Channels[channel].fineKnob) {
        // The sign turns because the knob counts negative toward more volts per division and the
        // percent counts positive: a knob step of -2 becomes +2 percent. This call restarts the
        // acquisition itself, so only the coarse branch does so here.
        Chan_StepScaleFinePercent(channel, -steps);
    } else if (Chan_StepScale(channel, steps)) {
        Acq_RestartAndWait();
    }
}

bool Chan_StepScale(int channel, int steps) {
    return ChangeScale(channel, [channel, steps](ChannelSettings& settings) mutable {
        // Either code moves the fine percent by PendingFineSteps, whose own sign gives the
        // direction. This happens inside the change, after the old scale was noted. The steps then
        // become 0, so that the step method applies the result without adding a step of its own. A
        // plain count of 25 or -25 cannot be passed, as it would be read as a code.
        if (steps == FinePercentStepCode || steps == -FinePercentStepCode) {
            Chan_StepFinePercent(channel, PendingFineSteps);
            steps = 0;
        }
        return ScaleStepMethods[settings.scaleMode == ScaleMode::Coarse ? 0 : 1](settings, steps);
    });
}

void Chan_StepScaleFinePercent(int channel, int percent) {
    // Must be set before the step, which reads it from the global. For -3 percent this holds -3
    // and the code is -25; for 0 percent the code is 0, and the stored scale is merely applied
    // again.
    PendingFineSteps = percent;
    const int code = percent < 0 ? -FinePercentStepCode : percent > 0 ? FinePercentStepCode : 0;
    if (Chan_StepScale(channel, code)) Acq_RestartAndWait();
}

// The nearest scale is stored inside the change, after the old scale was noted: stored before it, the position and
// the trigger levels would follow the scale by a ratio of one and lose their voltage.
void Chan_SetScaleValue(int channel, double voltsPerDiv) {
    const auto store = [voltsPerDiv](ChannelSettings& settings) {
        // The request is at the probe tip and the stored scale at the input: with a probe factor
        // of 10, 1 V per division is stored as 0.1 V.
        StoreNearestScale(settings, voltsPerDiv / ProbeFactor[settings.probeIndex]);
        return true;
    };
    if (ChangeScale(channel, store)) {
        Acq_RestartAndWait();
    } else {  // switched off: the front end is ready for when it comes on
        // `store` never refuses, so this branch is reached only when the channel was not
        // adjustable. Its index must still be valid, as the record is read here. The old values
        // are again noted before the store, for the trigger levels.
        const int oldIndex = Channels[channel].scaleIndex;
        const int oldFineCount = Channels[channel].fineCount;
        PreviousFinePercent = Channels[channel].finePercent;
        store(Channels[channel]);
        Chan_UpdateVoltsPerDiv(channel);
        Chan_ApplyScale(channel);
        Trig_RescaleChannelLevels(channel, oldIndex, oldFineCount);
        Trig_WriteChannelLevels(channel);
    }
}

void Chan_ApplyScale(int channel) {
    ChannelSettings& settings = Channels[channel];
    // The record must already hold the new scale, since the limit is taken from it. The position
    // is clamped before the channel's front end is requested: with a limit of 200, a position of
    // -250 becomes -200.
    const int limit = Chan_PositionLimit(settings);
    Hw_SetInputAttenuator(channel, settings.scaleIndex);
    Hw_RequestFrontEndCommon();
    Hw_SetInputGainCode(channel, settings.scaleIndex);
    settings.position = std::clamp(settings.position, -limit, limit);
    Hw_RequestChannelFrontEnd(channel);
    Acq_PlainPassAndWait();
    AcqSettleDelay = 0;
    Autorange_Cancel(ManualChange::Vertical);
}

void Chan_ApplyFineScale(int channel) {
    // Attenuator, position and autorange are left alone, so this suits only a change of gain
    // within the same scale index.
    Hw_SetInputGainCode(channel, Channels[channel].scaleIndex);
    Acq_PlainPassAndWait();
}

void Chan_ApplyScaleChange(int channel, int oldIndex, int oldFineCount) {
    // Kept because Chan_ApplyScale may clamp the position, and a clamped one would be rescaled
    // from the wrong place.
    const int oldPosition = Channels[channel].position;
    Chan_ApplyScale(channel);
    if (Channels[channel].expandCenter) {
        Channels[channel].position = oldPosition;  // its limit is that of the new scale only once it is rescaled
        Chan_FollowScale(channel, oldIndex);
    } else {
        // Here the position keeps its pixels, apart from the clamp, so the voltage it stands for
        // has changed and the offset text and cursors must follow.
        Chan_FormatOffsetText(channel);
        Cursor_RefreshForSource(ChannelSource(channel));
    }
    Ovl_RequestChannelMarker(channel);

    // The levels are rescaled first, then written to the hardware, then stored in the menu's slot
    // and shown as text; an earlier store or redraw would use the old levels.
    Trig_RescaleChannelLevels(channel, oldIndex, oldFineCount);
    Trig_WriteChannelLevels(channel);
    Menu_StoreModeSlotSettings(MenuState.bottom);
    const TriggerSource source = TriggerSourceOf(channel);
    if (Trigger.source == source) RedrawTriggerLevels(source);
    if (Trigger.type == TriggerType::Delay && TriggerFirstStage.source == source) RedrawFirstStageLevel(source);
    // Channel 0 maps to SearchSource::Ch1, and the next channels to the sources after it.
    if (SearchSettings.on) Search_RescaleChannelLevels(Nth(SearchSource::Ch1, channel), oldIndex, oldFineCount);
}

void Chan_UpdateVoltsPerDiv(int channel) { Channels[channel].voltsPerDiv = Chan_InputVoltsPerDiv(Channels[channel]); }

float Chan_InputVoltsPerDiv(const ChannelSettings& channel) {
    return Hw_VoltsPerDivFine(channel.scaleIndex, channel.finePercent);
}

// A stored record keeps the probe with which it was taken.
int Chan_GetSourceProbeIndex(TraceSource source) {
    // A channel found in AcqWorkBufferMask is answered from its display record, as are all sources
    // that are not channels.
    const bool live = IsChannel(source) && !HasChannel(AcqWorkBufferMask, ChannelOf(source));
    return live ? Channels[ChannelOf(source)].probeIndex : ClampedAt(AcqDisplayRecords, Index(source)).probeIndex;
}

int Chan_GetSourceScaleIndex(TraceSource source) {
    if (IsChannel(source)) return Channels[ChannelOf(source)].scaleIndex;
    // The -1 survives for a source that is neither channel nor reference, and makes
    // Chan_GetVoltsPerDiv answer 0.
    std::int32_t index = -1;
    Chan_GetSourceProperty(source, Index(ReferenceProperty::ScaleIndex), index);
    return index;
}

int Chan_GetSourceFinePercent(TraceSource source) {
    if (IsChannel(source)) return Channels[ChannelOf(source)].finePercent;
    std::int32_t percent = 0;
    Chan_GetSourceProperty(source, Index(ReferenceProperty::FinePercent), percent);
    return percent;
}

float Chan_GetVoltsPerDiv(TraceSource source) {
    const int probe = Chan_GetSourceProbeIndex(source);
    const int scale = Chan_GetSourceScaleIndex(source);
    // Checked before ProbeFactor is indexed, so callers must take 0 as "no scale" and not divide
    // by it.
    if (probe < 0 || probe >= ProbeIndexCount || scale < 0 || scale >= ScaleIndexCount) return 0;
    return ProbeFactor[probe] * Hw_VoltsPerDivFine(scale, Chan_GetSourceFinePercent(source));
}

std::optional<VertInputParam> Chan_GetVertInputParam(TraceSource source) {
    // Both indices come from the display record, so they belong to the acquired data even after
    // the channel's settings have moved on.
    const DisplayRecord& record = ClampedAt(AcqDisplayRecords, Index(source));
    return Chan_LookupVertInputParam(record.scaleIndex, record.probeIndex);
}

std::string Chan_FormatScaleValue(TraceSource source) {
    constexpr std::array Prefixes{"a", "f", "p", "n", "u", "m", "", "k", "M", "G", "T", "P"};
    constexpr int NoPrefix = 6;
    // The factor keeps a product such as 0.1 x 0.01 from falling just short of its decade.
    const float voltsPerDiv = Chan_GetVoltsPerDiv(source) * 1.000001f;
    // The mantissa starts from as many thousands as the value lies below 1: its index then counts from that prefix.
    const int steps = Fmt_SiStepCount(voltsPerDiv);
    const SiMantissa number = Fmt_SiMantissa(voltsPerDiv, steps);
    // With one step below 1 and a mantissa index of 0, this gives 0 - 1 + 6 = 5, which is "m". The
    // clamp keeps extreme values on the first or last prefix.
    const int prefix = std::clamp(number.prefix - steps + NoPrefix, 0, static_cast<int>(Prefixes.size()) - 1);
    return Chan_TrimNumberText(number.text) + Prefixes[static_cast<std::size_t>(prefix)];
}

std::string Chan_FormatScaleText(TraceSource source) {
    const bool current = IsChannel(source) ? Channels[ChannelOf(source)].probeType != ProbeType::Voltage
                                           : ClampedAt(AcqDisplayRecords, Index(source)).unitIndex != 0;
    return Chan_FormatScaleValue(source) + (current ? "A" : "V");
}

float Chan_PixelsToValue(const ChannelSettings& channel, float pixels) {
    // The result counts in the unit of ScaleSeries at this index, not always in volts. Half a
    // division at a series value of 100, a fine factor of 1 and a probe factor of 10 gives 500.
    const float scale = ScaleSeries[channel.scaleIndex] / Chan_FineScaleFactor(channel.scaleIndex, channel.finePercent);
    return pixels * scale / PixelsPerDivision * ProbeFactor[channel.probeIndex];
}

std::string Chan_FormatPixels(const ChannelSettings& channel, float pixels, bool trimZeros) {
    // The class must come from the same scale index as the value, or the prefix would not match
    // its unit.
    return Chan_FormatProbeValue(Chan_PixelsToValue(channel, pixels), Chan_GetScaleFormatClass(channel.scaleIndex),
                                 channel.probeType, trimZeros);
}
