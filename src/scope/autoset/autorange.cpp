// Autoranging: one autoset run, then, every turn of the UI loop, a timebase that follows the trigger frequency and
// vertical scales that keep each channel's signal in its band.
#include <algorithm>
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
#include "scope/display/display_settings.h"
#include "scope/display/overlay/refresh.h"
#include "scope/display/redraw.h"
#include "scope/horizontal/horizontal_settings.h"
#include "scope/horizontal/run_control.h"
#include "scope/horizontal/scale.h"
#include "scope/measure/measure.h"
#include "scope/trigger/trigger.h"
#include "scope/trigger/trigger_level.h"
#include "scope/trigger/trigger_settings.h"
#include "scope/trigger/trigger_slots.h"
#include "scope/ui/menu.h"
#include "scope/ui/menu_state.h"
#include "scope/ui/split_windows.h"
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

bool InSplitWindows() { return DisplayModeState == DisplayMode::Split; }

// The shown windows of the split layouts that trigger on the channel, as a mask of their channels.
unsigned WindowsTriggeredBy(int channel) {
    unsigned windows = 0;
    for (int window = 0; window < Sys_AnalogChannelCount; ++window) {
        const bool shown = Channels[static_cast<std::size_t>(window)].display &&
                           (DisplaySettings.displayLayout == DisplayLayout::FourWindows ||
                            std::ranges::count(DisplaySettings.splitWindowSource, ChannelSource(window)) > 0);
        if (shown &&
            TriggerChannelRecords[static_cast<std::size_t>(window)].source == static_cast<TriggerSource>(channel))
            windows |= 1u << window;
    }
    return windows;
}

// Steps the timebase of the split layouts' window of `channel` as the time/div knob would while that window is the
// picked one; the picked window stays what it was.
bool StepWindowScale(int channel, int steps) {
    const TraceSource trace = DisplaySettings.selectedTrace;
    const std::uint8_t ofTwo = DisplaySettings.selectedWaveWindow[OfTwoWindows];
    const std::uint8_t ofFour = DisplaySettings.selectedWaveWindow[OfFourWindows];
    DisplaySettings.selectedTrace = ChannelSource(channel);
    DisplaySettings.selectedWaveWindow[OfFourWindows] = static_cast<std::uint8_t>(channel);
    DisplaySettings.selectedWaveWindow[OfTwoWindows] =
        DisplaySettings.splitWindowSource[1] == ChannelSource(channel) ? 1 : 0;
    const bool stepped = Hor_StepScale(steps);
    DisplaySettings.selectedTrace = trace;
    DisplaySettings.selectedWaveWindow[OfTwoWindows] = ofTwo;
    DisplaySettings.selectedWaveWindow[OfFourWindows] = ofFour;
    return stepped;
}

// In the split layouts every window that triggers on the channel follows the channel's frequency. True when one
// changed.
bool FollowWithWindowTimebases(int channel, unsigned windows) {
    const float hertz = Meas_GetSourceFrequencyHz(channel).value_or(9);
    const int index = Autoset_TimebaseForFrequency(TrackedPeriods, hertz, true);
    bool changed = false;
    for (int window = 0; window < Sys_AnalogChannelCount; ++window) {
        const int now = WindowTimebases[static_cast<std::size_t>(window)].index;
        if ((windows >> window & 1u) && index != now) changed = StepWindowScale(window, index - now) || changed;
    }
    return changed;
}

// A window of the split layouts writes the level of its trigger with its own trigger settings.
void WriteWindowLevels(int window) {
    const TriggerSettings live = Trigger;
    Trigger = TriggerChannelRecords[static_cast<std::size_t>(window)];
    Trig_WriteBothLevels(Trig_LevelSlot(Trigger.source));
    Trigger = live;
}

// A trigger's channel keeps its level inside the signal, which its level set holds; in the split layouts `windows`
// are those that trigger on it. True when the level moved.
bool FollowWithTriggerLevel(int channel, unsigned windows) {
    const auto source = static_cast<TriggerSource>(channel);
    const int level = Autoset_TriggerLevelFor(channel);
    if (std::abs(static_cast<float>(level) - TriggerLevelTable[static_cast<std::size_t>(channel)]) <= 1) return false;
    Trig_StoreLevel(source, LevelKind::Main, static_cast<float>(level));
    if (!InSplitWindows()) {
        Trig_LevelKnob(0);
        return true;
    }
    for (int window = 0; window < Sys_AnalogChannelCount; ++window)
        if (windows >> window & 1u) WriteWindowLevels(window);
    return true;
}

}  // namespace

void Autorange_Start() {
    Hor_SetAutorangeLed(true);
    AutorangeOn = false;
    AutosetOptions = AutosetChannelBits;
    if (!Axes(AutorangeAxes::Vertical)) AutosetOptions.raise(AutosetOption::Horizontal);
    if (!Axes(AutorangeAxes::Horizontal)) AutosetOptions.raise(AutosetOption::Vertical);
    AutosetState.fitMode = Autoset_FitModeOfSetting();
    AutosetState.overlayLayout = InSplitWindows() ? OverlayLayout::WholeHeight : OverlayLayout::Bands;
    Autoset_Run();
    for (auto& fresh : AutorangeFresh) fresh = 0;
    SmoothedFrequency = -1;
    AutorangeOn = true;
    Key_FlushEvents();
    // As after the autoset key: the panels, and the trigger level's marker with its line.
    PanelPaintFlags.raise(PanelsAfterAutoset);
    Ovl_ShowTriggerLevel();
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
    constexpr int AutorangeSwitchKey = 1;  // shows whether autoranging is on
    if (MenuState.bottom == BottomMenu::Autorange) Menu_RequestBottomItemRedraw(AutorangeSwitchKey);
}

bool Autorange_ToggleOff() {
    if (!AutorangeOn) return true;
    if (MenuState.bottom == BottomMenu::Autorange) Autorange_Cancel(ManualChange::Any);
    return false;
}

// In the split layouts the timebase is that of the picked window.
void Autorange_CheckTimebaseLimit() {
    if (!AutorangeOn || AutorangeStepActive || !Axes(AutorangeAxes::Vertical)) return;
    const int picked = InSplitWindows() ? Menu_GetModeChannel() : -1;
    const int index = picked >= 0 ? WindowTimebases[static_cast<std::size_t>(picked)].index : MainTimebase.index;
    if (index > SlowestVerticalOnly) Autorange_Cancel(ManualChange::Any);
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
    const int index = Autoset_TimebaseForFrequency(TrackedPeriods, SmoothedFrequency, true);
    if (index != MainTimebase.index && Hor_StepScale(index - MainTimebase.index)) Acq_RestartAndWait();
}

bool Autorange_VerticalStep(int channel) {
    constexpr int BothClippedStep = 2;  // less sensitive
    ChannelSettings& settings = Channels[static_cast<std::size_t>(channel)];
    const FastLevelPair& measured = MeasFastLevels[static_cast<std::size_t>(channel)];
    const ChannelExtremes levels{measured.top, measured.bottom};
    Autoset_NoteRangedLevels(channel, levels, settings.scaleIndex, settings.position);
    if (Axes(AutorangeAxes::Horizontal)) return false;
    const BandRows band = BandOf(channel);
    const int scale = levels.maxClipped() && levels.minClipped()
                          ? Autoset_OffsetScaleIndex(channel, BothClippedStep)
                          : Autorange_ScaleForBand(
                                settings.scaleIndex, settings.position, levels, band.top, band.bottom,
                                {.lowest = AutosetState.minSearchScale, .highest = Chan_GetMaxScaleIndex(channel)});
    if (scale == settings.scaleIndex) return false;
    PreviousFinePercent = settings.finePercent;
    settings.scaleIndex = static_cast<std::int8_t>(scale);
    Chan_ApplyScale(channel);
    return true;
}

void Autorange_TrackVertical() {
    bool changed = false;
    for (int ch = 0; ch < Sys_AnalogChannelCount; ++ch) {
        ChannelSettings& settings = Channels[static_cast<std::size_t>(ch)];
        std::atomic<int>& fresh = AutorangeFresh[static_cast<std::size_t>(ch)];
        if (!settings.display || fresh < AutorangeFreshNeeded || settings.coupling == Coupling::Ground) continue;
        fresh = 0;
        const int measuredScale = settings.scaleIndex;
        if (Autorange_VerticalStep(ch)) {
            // The comparator takes the level in the codes of the scale: the rescaled level is written for the new one.
            // The windows of the split layouts write theirs below.
            if (!InSplitWindows() && Trigger.source == static_cast<TriggerSource>(ch)) {
                Trig_RescaleChannelLevels(ch, measuredScale, settings.fineCount);
                Trig_WriteChannelLevels(ch);
            }
            PanelPaintFlags.raise(Panel::Channels | Panel::Trigger);
            changed = true;
        }
        const unsigned windows = InSplitWindows() ? WindowsTriggeredBy(ch) : 0;
        if (windows != 0 && !Axes(AutorangeAxes::Vertical) && FollowWithWindowTimebases(ch, windows)) changed = true;
        const bool triggers = InSplitWindows() ? windows != 0 : Trigger.source == static_cast<TriggerSource>(ch);
        if (triggers && FollowWithTriggerLevel(ch, windows)) {
            PanelPaintFlags.raise(Panel::Trigger);
            changed = true;
        }
    }
    if (changed) Acq_RestartAndWait();
    // The level follows the signal quietly, without the pop-up of a level knob.
    PanelPaintFlags.clear(Panel::TriggerLevelPopup);
}
