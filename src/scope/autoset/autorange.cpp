// Autoranging: one autoset run, then, every turn of the UI loop, a timebase that follows the trigger frequency and
// vertical scales that keep each channel's signal in its band.
#include <cmath>
#include <cstdlib>

#include "scope/acq/requests.h"
#include "scope/autoset/autoset.h"
#include "scope/autoset/autoset_rules.h"
#include "scope/autoset/autoset_state.h"
#include "scope/core/frequency_counter.h"
#include "scope/core/model.h"
#include "scope/core/panel_reader.h"
#include "scope/core/system_settings.h"
#include "scope/display/redraw.h"
#include "scope/horizontal/horizontal_settings.h"
#include "scope/horizontal/run_control.h"
#include "scope/horizontal/scale.h"
#include "scope/measure/measure.h"
#include "scope/trigger/trigger.h"
#include "scope/trigger/trigger_level.h"
#include "scope/ui/menu.h"
#include "scope/ui/menu_state.h"
#include "scope/vertical/channel_settings.h"
#include "scope/vertical/scale.h"

namespace {

constexpr double TrackedPeriods = 1.95;
constexpr int SlowestVerticalOnly = 21;  // 10 ms/div

float SmoothedFrequency = -1;

bool Axes(AutorangeAxes axes) { return SystemSettings.autorangeSetting == axes; }

// The rows of a channel's band, in codes from the centre.
struct BandRows {
    int top, bottom;
};

BandRows BandOf(int channel) {
    constexpr int SplitEdge = 97;
    constexpr int Slack = 20;
    if (DisplayModeState == DisplayMode::Split) return {SplitEdge, -SplitEdge};
    int bands = 0;
    int slot = 0;
    for (int ch = 0; ch < Sys_AnalogChannelCount; ++ch) {
        if (!Channels[static_cast<std::size_t>(ch)].display) continue;
        if (ch < channel) ++slot;
        ++bands;
    }
    const AutosetBand band = Autoset_Band(bands, slot);
    const int height = band.span + Slack;
    const int top = band.centre + height / 2;
    return {top, top - height};
}

// A level inside the channel's signal, in codes from 0 V at its present scale. Its extremes were measured at `scale`.
int LevelInside(int channel, ChannelExtremes extremes, int scale, int position) {
    const float ratio = Autoset_VoltsPerDiv(scale) / Autoset_VoltsPerDiv(Channels[channel].scaleIndex);
    const auto side = [&](bool clipped, int code) {
        return clipped ? std::nullopt : std::optional(static_cast<int>(static_cast<float>(code - position) * ratio));
    };
    return Autoset_TriggerLevel(side(extremes.maxClipped(), extremes.max), side(extremes.minClipped(), extremes.min));
}

// The trigger's channel keeps its level inside the signal. True when the level moved.
bool FollowWithTriggerLevel(int channel, ChannelExtremes levels, int scale, int position) {
    const auto source = static_cast<TriggerSource>(channel);
    if (Trigger.source != source) return false;
    const int level = LevelInside(channel, levels, scale, position);
    if (std::abs(static_cast<float>(level) - TriggerLevelTable[static_cast<std::size_t>(channel)]) <= 1) return false;
    Trig_StoreLevel(source, LevelKind::Main, static_cast<float>(level));
    Trig_LevelKnob(0);
    return true;
}

}  // namespace

void Autorange_Start() {
    Hor_SetAutorangeLed(true);
    AutorangeOn = false;
    Flags<AutosetOption> options;
    if (!Axes(AutorangeAxes::Vertical)) options.raise(AutosetOption::Horizontal);
    if (!Axes(AutorangeAxes::Horizontal)) options.raise(AutosetOption::Vertical);
    Autoset_Run(AllChannelsMask, options);
    for (auto& fresh : AutorangeFresh) fresh = 0;
    SmoothedFrequency = -1;
    AutorangeOn = true;
    Key_FlushEvents();
    PanelPaintFlags.raise(PanelsAfterAutoset);
}

void Autorange_Cancel(ManualChange change) {
    if (AutorangeStepActive || !AutorangeOn) return;
    if (change != ManualChange::Any &&
        (static_cast<int>(change) & static_cast<int>(SystemSettings.autorangeSetting)) != 0) {
        return;
    }
    AutorangeOn = false;
    Hor_SetAutorangeLed(false);
    SmoothedFrequency = -1;
}

bool Autorange_ToggleOff() {
    if (!AutorangeOn) return true;
    if (MenuState.bottom == BottomMenu::Autorange) Autorange_Cancel(ManualChange::Any);
    return false;
}

void Autorange_CheckTimebaseLimit() {
    if (!AutorangeOn || AutorangeStepActive || !Axes(AutorangeAxes::Vertical)) return;
    if (MainTimebase.index > SlowestVerticalOnly) Autorange_Cancel(ManualChange::Any);
}

void Autorange_TrackTimebase() {
    if (Axes(AutorangeAxes::Vertical) || DisplayModeState == DisplayMode::Split) return;
    constexpr float JumpPercent = 9;
    constexpr float Percent = 100;
    const float f = TrigFrequency;
    if (SmoothedFrequency <= 0 || std::abs((f - SmoothedFrequency) * Percent / SmoothedFrequency) > JumpPercent) {
        SmoothedFrequency = f;
    } else {
        SmoothedFrequency = (3 * SmoothedFrequency + f) / 4;
    }
    const int index = Autoset_TimebaseForFrequency(TrackedPeriods, SmoothedFrequency, 0, Autoset_MaxTimebase());
    if (index != MainTimebase.index && Hor_StepScale(index - MainTimebase.index)) Acq_RestartAndWait();
}

void Autorange_TrackVertical() {
    bool changed = false;
    for (int ch = 0; ch < Sys_AnalogChannelCount; ++ch) {
        ChannelSettings& settings = Channels[static_cast<std::size_t>(ch)];
        std::atomic<int>& fresh = AutorangeFresh[static_cast<std::size_t>(ch)];
        if (!settings.display || fresh < AutorangeFreshNeeded || settings.coupling == Coupling::Ground) continue;
        fresh = 0;
        const AutosetLevelPair& measured = AutosetMinMax[static_cast<std::size_t>(ch)];
        const ChannelExtremes levels{measured.max, measured.min};
        const int measuredScale = settings.scaleIndex;
        if (!Axes(AutorangeAxes::Horizontal)) {
            const BandRows band = BandOf(ch);
            const int scale = Autorange_VerticalStep(
                settings.scaleIndex, settings.position, levels, band.top, band.bottom,
                {.lowest = Autoset_MinSearchScale(), .highest = Chan_GetMaxScaleIndex(settings)});
            if (scale != settings.scaleIndex) {
                settings.scaleIndex = static_cast<std::int8_t>(scale);
                Chan_ApplyScale(ch);
                if (Trigger.source == static_cast<TriggerSource>(ch)) Trig_RescaleChannelLevels(ch);
                PanelPaintFlags.raise(Panel::Channels | Panel::Trigger);
                changed = true;
                // A channel that follows is the trigger's: the timebase follows its frequency too.
                if (Trigger.source == static_cast<TriggerSource>(ch) && !Axes(AutorangeAxes::Vertical)) {
                    const float hertz = Meas_ChannelFrequency(ch).value_or(9);
                    const int index = Autoset_TimebaseForFrequency(TrackedPeriods, hertz, 0, Autoset_MaxTimebase());
                    if (index != MainTimebase.index) Hor_StepScale(index - MainTimebase.index);
                }
            }
        }
        if (FollowWithTriggerLevel(ch, levels, measuredScale, settings.position)) {
            PanelPaintFlags.raise(Panel::Trigger);
            changed = true;
        }
    }
    if (changed) Acq_RestartAndWait();
}
