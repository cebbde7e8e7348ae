#include "scope/autoset/autoset.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <optional>

#include "base/byte_order.h"
#include "base/casts.h"
#include "platform/clock.h"
#include "scope/acq/acquire_menu.h"
#include "scope/acq/display_mode.h"
#include "scope/acq/display_record.h"
#include "scope/acq/rate_tables.h"
#include "scope/acq/requests.h"
#include "scope/autoset/autoset_rules.h"
#include "scope/autoset/autoset_state.h"
#include "scope/core/frequency_counter.h"
#include "scope/core/key_actions.h"
#include "scope/core/key_state.h"
#include "scope/core/leds.h"
#include "scope/core/model.h"
#include "scope/core/reapply.h"
#include "scope/core/system_settings.h"
#include "scope/display/acq_badges.h"
#include "scope/display/display_settings.h"
#include "scope/display/overlay/refresh.h"
#include "scope/display/redraw.h"
#include "scope/display/value_popup.h"
#include "scope/horizontal/acquire_settings.h"
#include "scope/horizontal/horizontal_record.h"
#include "scope/horizontal/horizontal_settings.h"
#include "scope/horizontal/position.h"
#include "scope/horizontal/run_control.h"
#include "scope/horizontal/run_state.h"
#include "scope/horizontal/scale.h"
#include "scope/hw/acq_images.h"
#include "scope/hw/channel_counters.h"
#include "scope/hw/display_images.h"
#include "scope/hw/front_end.h"
#include "scope/hw/trigger_registers.h"
#include "scope/hw/volts_per_div.h"
#include "scope/math/math_menus.h"
#include "scope/math/math_settings.h"
#include "scope/seams/la_hooks.h"
#include "scope/storage/files/system_window.h"
#include "scope/storage/save_settings.h"
#include "scope/storage/setup_image.h"
#include "scope/storage/system_info.h"
#include "scope/trigger/trigger.h"
#include "scope/trigger/trigger_level.h"
#include "scope/trigger/trigger_menus.h"
#include "scope/trigger/trigger_slots.h"
#include "scope/trigger/trigger_time.h"
#include "scope/ui/menu.h"
#include "scope/ui/menu_state.h"
#include "scope/ui/message_box.h"
#include "scope/ui/message_ids.h"
#include "scope/ui/split_windows.h"
#include "scope/ui/view_steps.h"
#include "scope/ui/views.h"
#include "scope/vertical/channel.h"
#include "scope/vertical/position.h"
#include "scope/vertical/scale.h"

using namespace std::chrono_literals;

namespace {

constexpr int SearchTimebase = 21;  // 10 ms/div: long enough for the slowest signal, peak detect catches fast ones
constexpr int MaxCycles = 20;
constexpr int StartScale = 7;  // 100 mV/div
constexpr double CycleSpan = 1.0526316;
constexpr auto SearchSettle = 50ms;     // after the acquisition stops, and before each look
constexpr auto CouplingSettle = 100ms;  // after a change of coupling
// Periods that ten divisions must hold: in the final picture, and in each window of a split screen.
constexpr double ShownPeriods = 2.1;
constexpr double WindowPeriods = 2;

// The setup from before the last run, with what a setup does not hold: the run state of the single window and of
// each split window, and the bottom menu that was open. The image is laid out as a setup image: a header of zeros but
// for the run-state bit, then every setup block in the order of registration.
struct AutosetUndoSnapshot {
    SetupImage undoImage{};
    RunMode runState = RunMode::Running;
    std::uint8_t channelRunBits = 0;
    BottomMenu bottomMenu = BottomMenu::None;
};
AutosetUndoSnapshot UndoSnapshot;
constexpr std::size_t UndoRunStateOffset = 8;  // a 16-bit word of the header
constexpr std::uint16_t UndoStoppedBit = 1;
// Before the first run there is nothing to put back. Afterwards the snapshot stays until the next run, whatever is
// changed by hand in between: Undo goes back to the setup of before the run, and may be pressed again.
bool UndoTaken = false;

// What the search keeps of each channel.
enum class Settle : std::int8_t { New = -1, Changed, Settled, FrequencyKnown };

// How a level of a set was found: the screen's edge while the signal went beyond it, or measured. A measured level
// stays when a later look finds that side beyond the edge.
enum class LevelState : std::uint8_t { None, Edge, Measured };

// The levels of a channel's signal in volts from 0 V that the search found at one coupling, with the scale and the
// position of the look that found them. Autoranging marks a side beyond the screen with ClippedLevel.
struct AutosetLevelSet {
    float low = 0;
    float high = 0;
    int scale = 0;
    int position = 0;
    LevelState highState = LevelState::None;
    LevelState lowState = LevelState::None;
};
constexpr float ClippedLevel = 30000;

void MeasureLevel(float& level, LevelState& state, float volts) {
    level = volts;
    state = LevelState::Measured;
}
void ClipLevel(float& level, LevelState& state, float edge) {
    if (state == LevelState::Measured) return;
    level = edge;
    state = LevelState::Edge;
}

struct AutosetChannelResult {
    AutosetLevelSet ac, dc;
    float frequency = -1;
    AutosetVerdict acVerdict = AutosetVerdict::NotSearched;
    AutosetVerdict dcVerdict = AutosetVerdict::NotSearched;
    Settle settle = Settle::New;
    // The channel's coupling and display as the run found them.
    Coupling savedCoupling = Coupling::Dc;
    bool savedDisplay = false;
    VerdictWord verdictWord = NotEvaluated;  // of the last evaluation
    LevelJudgement judgement() const { return Autoset_JudgementOf(verdictWord); }
    bool changed() const { return Autoset_ChangedSetting(verdictWord); }
};
std::array<AutosetChannelResult, MaxChannels> ChannelResults;

ScaleLimits LimitsOf(int channel) {
    return {.lowest = AutosetState.minSearchScale, .highest = Chan_GetMaxScaleIndex(channel)};
}

void Autoset_AwaitSettingsPass() { Acq_PlainPassAndWait(); }

using RecordNumbers = std::array<std::uint32_t, MaxChannels>;

// The number of the newest record taken of each channel.
RecordNumbers TakenRecords() {
    RecordNumbers numbers{};
    for (int ch = 0; ch < MaxChannels; ++ch) numbers[static_cast<std::size_t>(ch)] = AcqTakenRecords[ch];
    return numbers;
}

// Whether every channel of `mask` has the levels of a record taken after those of `before`.
bool HasLevelsAfter(unsigned mask, const RecordNumbers& before) {
    for (int ch = 0; ch < MaxChannels; ++ch) {
        const auto slot = static_cast<std::size_t>(ch);
        if (HasChannel(mask, ch) && !IsLaterAcquisition(MeasFastLevels[slot].acquisition, before[slot])) return false;
    }
    return true;
}

// Starts the acquisition until every channel of `mask` has a new acquisition, or about 5 s have passed. Only a record
// taken after the start counts: the measurement thread may still be passing on older ones, such as the last record
// before the stop drawn again for a new scale, which would show the signal under the settings of before. Returns the
// polls it made.
int Autoset_AcquireFresh(unsigned mask) {
    constexpr auto Poll = 2ms;
    constexpr int Polls = 2501;
    Hor_StartAndWait();
    const RecordNumbers started = TakenRecords();
    int polls = 0;
    for (; polls < Polls && !HasLevelsAfter(mask, started); ++polls) platform::Sleep(Poll);
    Hor_HaltAndWait();
    return polls;
}

ChannelExtremes ExtremesOf(int channel) {
    const FastLevelPair& pair = MeasFastLevels[static_cast<std::size_t>(channel)];
    return {pair.top, pair.bottom};
}

float VoltsPerCode(int channel) {
    return Chan_InputVoltsPerDiv(Channels[static_cast<std::size_t>(channel)]) / PixelsPerDivision;
}

// In volts from 0 V: a code of the last acquisition, or the screen's edge.
float VoltsOf(int channel, int code) {
    return static_cast<float>(code - Channels[static_cast<std::size_t>(channel)].position) * VoltsPerCode(channel);
}

// The look's scale and position go with the levels it found.
void NoteLook(AutosetLevelSet& set, int channel) {
    const ChannelSettings& settings = Channels[static_cast<std::size_t>(channel)];
    set.scale = settings.scaleIndex;
    set.position = settings.position;
}

// With AC coupling a side beyond the screen counts as its edge.
void NoteAcLevels(int channel) {
    const ChannelExtremes e = ExtremesOf(channel);
    AutosetLevelSet& set = ChannelResults[static_cast<std::size_t>(channel)].ac;
    if (e.maxClipped()) {
        ClipLevel(set.high, set.highState, VoltsOf(channel, FastLevelRange));
    } else {
        MeasureLevel(set.high, set.highState, VoltsOf(channel, e.max));
    }
    if (e.minClipped()) {
        ClipLevel(set.low, set.lowState, VoltsOf(channel, -FastLevelRange));
    } else {
        MeasureLevel(set.low, set.lowState, VoltsOf(channel, e.min));
    }
    NoteLook(set, channel);
}

// With DC coupling a side counts as the edge only when it went beyond that edge and the other side did not as well:
// a signal wholly above or below the screen tells nothing of the far side.
void NoteDcLevels(int channel) {
    const ChannelExtremes e = ExtremesOf(channel);
    AutosetLevelSet& set = ChannelResults[static_cast<std::size_t>(channel)].dc;
    if (!e.maxClipped()) {
        MeasureLevel(set.high, set.highState, VoltsOf(channel, e.max));
    } else if (e.max == OverRangeMark && e.min != OverRangeMark) {
        ClipLevel(set.high, set.highState, VoltsOf(channel, FastLevelRange));
    }
    if (!e.minClipped()) {
        MeasureLevel(set.low, set.lowState, VoltsOf(channel, e.min));
    } else if (e.min == UnderRangeMark && e.max != UnderRangeMark) {
        ClipLevel(set.low, set.lowState, VoltsOf(channel, -FastLevelRange));
    }
    NoteLook(set, channel);
}

AutosetLevelSet& LevelsOf(int channel) {
    AutosetChannelResult& result = ChannelResults[static_cast<std::size_t>(channel)];
    return Channels[static_cast<std::size_t>(channel)].coupling == Coupling::Ac ? result.ac : result.dc;
}

void SetScale(int channel, int scale) {
    ChannelSettings& settings = Channels[static_cast<std::size_t>(channel)];
    if (settings.scaleIndex == scale) return;
    settings.scaleIndex = static_cast<std::int8_t>(scale);
    settings.finePercent = 0;
    Chan_ApplyScale(channel);
}

void SetPosition(int channel, int position) {
    ChannelSettings& settings = Channels[static_cast<std::size_t>(channel)];
    if (settings.position == position) return;
    settings.position = position;
    Chan_RefreshFrontEnd(channel);
}

// An edge trigger on `source` that runs freely, with no hold-off beyond the shortest: in `record` and in the own
// record of a channel source. The working record's holdoff count and text follow.
void Autoset_SetEdgeTriggerDefaults(TriggerSource source, TriggerSettings& record) {
    record.type = TriggerType::Edge;
    record.coupling = TriggerCoupling::Dc;
    record.sweep = Sweep::Auto;
    record.holdoff = MinTriggerTime;
    if (IsChannel(source)) TriggerChannelRecords[static_cast<std::size_t>(ChannelOf(source))].holdoff = MinTriggerTime;
    Trig_UpdateHoldoffText(0);
}

// The level goes into the working record, where the knob would put it, and is kept within what the scale shows.
void StoreNormalisedLevel(TriggerSource source, int level) {
    Trig_StoreLevel(source, LevelKind::Main, static_cast<float>(level));
    Trig_StepLevel(0, source);
}

void Autoset_TriggerOnChannel(int channel, int level) {
    const auto source = static_cast<TriggerSource>(channel);
    if (!Disp_IsSplitLayout()) {
        Trigger.source = source;
        Autoset_SetEdgeTriggerDefaults(source, Trigger);
        StoreNormalisedLevel(source, level);
        Trig_ApplyType(SharedTriggerSlot, Trigger);
    } else {
        // Each window of a split screen triggers by its own record and slot; the working record follows it.
        TriggerSettings& own = TriggerChannelRecords[static_cast<std::size_t>(channel)];
        Autoset_SetEdgeTriggerDefaults(source, own);
        own.source = source;
        Trigger = own;
        StoreNormalisedLevel(source, level);
        Trig_RebuildDerived();
        own = Trigger;  // with the level just stored
        Trig_ApplyType(channel, own);
    }
    Autoset_AwaitSettingsPass();
}

// A fit-screen fine scale is placed by the volts per code that the arrangement chose, which the channel's stored fine
// scale only comes near.
float TriggerVoltsPerCode(int channel) {
    const float fine = AutosetState.fineVoltsPerCode[static_cast<std::size_t>(channel)];
    const bool fineFit = SystemSettings.fineScaleMode != 0 && AutosetState.fitMode == FitMode::FitScreen && fine != 0;
    return fineFit ? fine : VoltsPerCode(channel);
}

}  // namespace

// In codes from 0 V at the channel's present scale, between the levels of its coupling. A side that autoranging marked
// as beyond the screen gives a level inside the other one.
int Autoset_TriggerLevelFor(int channel) {
    const AutosetLevelSet& set = LevelsOf(channel);
    const float perCode = TriggerVoltsPerCode(channel);
    const auto code = [perCode](float volts) -> std::optional<int> {
        if (std::abs(volts) == ClippedLevel) return std::nullopt;
        return int{SaturateCast<std::int16_t>(volts / perCode)};
    };
    return Autoset_TriggerLevel(code(set.high), code(set.low));
}

int Autoset_OffsetScaleIndex(int ch, int steps) {
    const ChannelSettings& settings = Channels[static_cast<std::size_t>(ch)];
    return std::clamp(settings.scaleIndex + steps, 0, Chan_GetMaxScaleIndex(ch));
}

void Autoset_NoteRangedLevels(int channel, ChannelExtremes extremes, int scale, int position) {
    AutosetLevelSet& set = LevelsOf(channel);
    const ChannelSettings& settings = Channels[static_cast<std::size_t>(channel)];
    const float perCode = Hw_VoltsPerDivFine(scale, settings.finePercent) / PixelsPerDivision;
    const auto volts = [&](bool clipped, int code) {
        return clipped ? ClippedLevel : static_cast<float>(code - position) * perCode;
    };
    set.scale = scale;
    set.position = position;
    set.high = volts(extremes.maxClipped(), extremes.max);
    set.low = volts(extremes.minClipped(), extremes.min);
}

namespace {

// A reading of the period counter. Without the wide search, whose trigger ignores the noise, a second one too, and
// the lower of the two: a trigger on noise counts too fast.
float CountFrequency() {
    constexpr auto Settle = 50ms;
    platform::Sleep(Settle);
    const float first = Hor_ReadFrequencyCounter(CounterRead::Fast);
    if (InstalledModules[FunctionModule::WideAutoset]) return first;
    platform::Sleep(Settle);
    return std::min(first, Hor_ReadFrequencyCounter(CounterRead::Fast));
}

// The timebase of the search, set without the knob's follow-ups.
void Autoset_SetTimebase(int index) {
    if (index == MainTimebase.index) return;
    Hor_SetScale(DisplayModeState, MainTimebase, MainHorizontal, index);
    Hor_ApplyPosition(DisplayMode::Normal);
    Acq_RequestTimebase(TimebaseChange::Scale);
    Autoset_AwaitSettingsPass();
}

// The final timebase, stepped as the time/div knob steps it.
void StepToTimebase(int index) {
    if (index != MainTimebase.index) Hor_StepScale(index - MainTimebase.index);
}

// The trigger point to the centre of the screen, of the zoom window too, with no position kept for another timebase.
void CentreTrigger() {
    Hor_ClearSavedPositions(MainHorizontal);
    Hor_SetPosition(MainTimebase, MainHorizontal, 0);
    if (DisplayModeState == DisplayMode::Zoom) {
        Hor_ClearSavedPositions(ZoomHorizontal);
        Hor_SetZoomPosition(ZoomTimebase, ZoomHorizontal, 0);
    }
    LastKeyCode = Key::HorizontalPositionKnob;
    Hor_StepPosition(0);
}

unsigned ChannelsOn() {
    unsigned mask = 0;
    for (int channel = 0; channel < Sys_AnalogChannelCount; ++channel) {
        if (Channels[static_cast<std::size_t>(channel)].display) mask |= ChannelBit(channel);
    }
    return mask;
}

// The channels that the run may adjust: those of the options, or all of them when the options name none.
unsigned AdjustedChannels() {
    const unsigned mask = (AutosetOptions & AutosetChannelBits).bits();
    return mask == 0 ? AllChannelsMask : mask;
}

// Switches the adjusted channels on, gives them a neutral start, and the instrument a searching timebase and trigger.
// With no channel on at all, every channel is adjusted, and the options say so from here on. Returns the channels that
// need a search with DC coupling.
unsigned Autoset_Prepare() {
    const Flags<AutosetOption> options = AutosetOptions;
    unsigned mask = AdjustedChannels();
    // The wide search reaches one scale more sensitive and one timebase slower.
    constexpr int UsualMinScale = 2, WideMinScale = 1;          // 2 mV/div, 1 mV/div
    constexpr int UsualMaxTimebase = 22, WideMaxTimebase = 23;  // 20 ms/div, 50 ms/div
    const bool wide = InstalledModules[FunctionModule::WideAutoset];
    AutosetState.minSearchScale = wide ? WideMinScale : UsualMinScale;
    AutosetState.maxTimebaseIndex = wide ? WideMaxTimebase : UsualMaxTimebase;
    // The search starts anew, from the coupling and display that each channel has now.
    for (int channel = 0; channel < MaxChannels; ++channel) {
        const ChannelSettings& settings = Channels[static_cast<std::size_t>(channel)];
        ChannelResults[static_cast<std::size_t>(channel)] = {.savedCoupling = settings.coupling,
                                                             .savedDisplay = settings.display != 0};
    }
    // Channels named on purpose are switched on; with none on at all, every channel is.
    for (int channel = 0; channel < Sys_AnalogChannelCount; ++channel) {
        if (mask != AllChannelsMask && HasChannel(mask, channel))
            Channels[static_cast<std::size_t>(channel)].display = 1;
    }
    if (ChannelsOn() == 0) {
        mask = AllChannelsMask;
        AutosetOptions.raise(AutosetChannelBits);
        for (int channel = 0; channel < Sys_AnalogChannelCount; ++channel) {
            Channels[static_cast<std::size_t>(channel)].display = 1;
        }
    }
    unsigned dcMask = 0;
    for (int channel = 0; channel < Sys_AnalogChannelCount; ++channel) {
        ChannelSettings& settings = Channels[static_cast<std::size_t>(channel)];
        AutosetChannelResult& result = ChannelResults[static_cast<std::size_t>(channel)];
        if (!HasChannel(mask, channel) || !settings.display) continue;
        // A channel that was not AC-coupled at its high impedance is searched at DC coupling too.
        if (result.savedCoupling != Coupling::Ac || settings.impedance != Impedance::OneMegohm)
            dcMask |= ChannelBit(channel);
        if (options.test(AutosetOption::Vertical)) {
            if (settings.impedance != Impedance::Ohm50) settings.coupling = Coupling::Ac;
            settings.scaleIndex = StartScale;
            settings.position = 0;
            // No fine scale of any kind: neither a percentage nor counted fine steps, which would move every scale
            // that the search tries.
            settings.scaleMode = ScaleMode::Coarse;
            settings.fineCount = 0;
            settings.finePercent = 0;
            settings.fineKnob = 0;
            settings.invert = 0;
            settings.bandwidthLimit = 0;
            settings.expandCenter = 0;
        }
        result.acVerdict = AutosetVerdict::Searching;
        result.dcVerdict = AutosetVerdict::Searching;
    }
    Sys_ReapplyChannels();
    Autoset_AwaitSettingsPass();

    AutosetState.savedTimebase = MainTimebase.index;
    Autoset_SetTimebase(SearchTimebase);
    Hw_SetRollMode(false);
    Sys_ReapplyHorizontal();
    CentreTrigger();
    AutosetState.savedTriggerSource = Trigger.source;
    AutosetState.savedNoiseReject = Trigger.noiseReject;
    // The wide search counts small signals too, which the noise rejection would hide.
    Trigger.noiseReject = InstalledModules[FunctionModule::WideAutoset] ? 0 : 1;
    // A free-running rising edge on CH1 at 0 V. The record's other choices that the search depends on go back to their
    // defaults, alternate triggering too.
    Trigger.source = TriggerSource::Ch1;
    Autoset_SetEdgeTriggerDefaults(Trigger.source, Trigger);
    Trigger.slope = Slope::Rising;
    const TriggerSettings defaults{};
    Trigger.levelPreset = defaults.levelPreset;
    Trigger.reject = defaults.reject;
    Trigger.videoPolarity = defaults.videoPolarity;
    Trigger.videoField = defaults.videoField;
    Trigger.alternate = defaults.alternate;
    Trig_StoreLevel(TriggerSource::Ch1, LevelKind::Main, 0);
    // No holdoff: rebuilding the derived values in the apply raises it to the shortest that the trigger takes.
    Trigger.holdoff = 0;
    Trig_ApplyAll();
    // A short record in peak detect: each look is quick, and a fast signal still shows its extremes.
    AutosetState.savedAcqMode = Acquire.mode;
    AutosetState.savedAverage = Acquire.averageIndex;
    AutosetState.savedInterpolation = Acquire.interpolation;
    AutosetState.savedRecordLength = Acquire.recordLength;
    Acquire.recordLength = RecordLength::Points10k;
    Hor_StepScale(0);
    Acquire.mode = AcquireMode::PeakDetect;
    Acquire.averageIndex = 0;
    Acquire.interpolation = Interpolation::Sinc;
    Sys_ReapplyDisplayMode();
    // A stopped acquisition is started the ordinary way first, which gives up a single shot and its sweep.
    if (Hor_IsStopped()) Hor_RunStop(RunRequest::Run);
    Hor_HaltAndWait();
    platform::Sleep(SearchSettle);
    AutosetState.hfRejectNeeded.fill(false);
    return dcMask;
}

bool FineScales() { return SystemSettings.fineScaleMode != 0; }

void SetFineScale(int channel, FineScale fine) {
    ChannelSettings& settings = Channels[static_cast<std::size_t>(channel)];
    settings.scaleIndex = static_cast<std::int8_t>(fine.scale);
    const bool fineChanged =
        std::exchange(settings.finePercent, static_cast<std::int8_t>(fine.percent)) != fine.percent;
    settings.fineKnob = 1;
    if (fineChanged) Chan_ApplyFineScale(channel);
    Chan_ApplyScale(channel);
}

// With fine scales and AC priority a signal that spans the screen is made seven divisions high. True when that changed
// its scale.
bool FitFineAc(int ch, const ChannelExtremes& extremes) {
    constexpr float SevenDivisions = 7 * PixelsPerDivision;
    bool& done = AutosetState.fineDone[static_cast<std::size_t>(ch)];
    if (done) return false;
    done = true;
    const ChannelSettings& settings = Channels[static_cast<std::size_t>(ch)];
    const float target =
        static_cast<float>(extremes.max - extremes.min) * Autoset_VoltsPerDiv(settings.scaleIndex) / SevenDivisions;
    const FineScale fine = Autoset_FineScaleFor(target);
    if (fine.scale == settings.scaleIndex && fine.percent == settings.finePercent) return false;
    SetFineScale(ch, fine);
    return true;
}

constexpr float SlowSignal = 70'000;  // Hz
constexpr int SmallScales = 5;        // 20 mV/div and more sensitive

// The record length's fastest timebase, then slower ones while the counter finds too few periods in the record.
struct CounterTimebases {
    std::optional<float> target;  // Sa/s
    // The timebase for the next count after a failed one; none when there is no slower one to try.
    std::optional<int> next() {
        constexpr int FastestFallbackFrom = 14;  // 2 us/div and faster
        constexpr float FirstFallback = 500'000, SecondFallback = 50'000;
        if (MainTimebase.index <= FastestFallbackFrom) {
            target = FirstFallback;
        } else if (target == FirstFallback) {
            target = SecondFallback;
        } else {
            return std::nullopt;
        }
        float rate = *target;
        return Acq_SnapToTableValue(rate, AutosetState.timebaseRateList, RateTable);
    }
};

// With the wide search, a small signal's frequency comes from the channel's own counter, in its narrow bandwidth: up
// to five counts while they find 10 kHz or more, of which the lowest stands, 0 when none was made. The search's
// timebase comes back afterwards, since the looks that follow take the signal's extremes from records of that length:
// left at the counting timebase, a slow signal on another channel would be judged by a fraction of its period and
// given a scale that clips it. The channel's own bandwidth comes back too.
float Autoset_CounterFrequency(int ch, unsigned start) {
    constexpr int Counts = 5;
    constexpr float SlowEnough = 10'000;
    constexpr int NarrowBandwidth = 1;
    const int searching = MainTimebase.index;
    Hw_SetBandwidthLimitCode(ch, NarrowBandwidth);
    Hor_StartAndWait();
    StepToTimebase(std::max(Acq_FirstTimebaseFor(AcqCtrlImages.plannedColumn), 0));
    Hor_HaltAndWait();
    std::array<float, Counts> counted{};
    int made = 0;
    CounterTimebases timebases;
    while (made < Counts) {
        Hw_CounterSetEnable(start);
        Hw_CounterSetFlags(CounterFlag::Start);
        Autoset_AcquireFresh(start);
        CounterResult result;
        if (Hw_CounterReadChannel(ch, result) == CounterStatus::Counted) {
            counted[static_cast<std::size_t>(made++)] = result.hertz;
            if (result.hertz < SlowEnough) break;
            continue;
        }
        const std::optional<int> slower = timebases.next();
        if (!slower) break;
        StepToTimebase(*slower);
    }
    Hw_CounterSetEnable(0);
    Hw_CounterSetFlags(CounterFlag::Start);
    Hw_SetBandwidthLimitCode(ch, Channels[static_cast<std::size_t>(ch)].bandwidthLimit);
    Autoset_SetTimebase(searching);
    return made == 0 ? 0 : *std::ranges::min_element(std::span(counted).first(static_cast<std::size_t>(made)));
}

// A slow signal on a sensitive scale: with the wide search it is sampled rather than peak-detected and triggered with
// HF reject at the end; without it, it is counted again through HF reject.
void CountSlowSignal(int ch) {
    const auto channel = static_cast<std::size_t>(ch);
    AutosetChannelResult& search = ChannelResults[channel];
    const int scale = Channels[static_cast<std::size_t>(ch)].scaleIndex;
    const bool slow = search.frequency < SlowSignal;
    if (InstalledModules[FunctionModule::WideAutoset]) {
        const bool sampled = slow && scale <= SmallScales;
        if (sampled && Trigger.coupling != TriggerCoupling::HfReject) AutosetState.hfRejectNeeded[channel] = true;
        Acquire.mode = sampled ? AcquireMode::Sample : AcquireMode::PeakDetect;
        Sys_ReapplyDisplayMode();
        return;
    }
    if (!slow || scale != AutosetState.minSearchScale || Trigger.coupling == TriggerCoupling::HfReject) return;
    constexpr auto CountSettle = 150ms;
    AutosetState.hfRejectNeeded[channel] = true;
    Trigger.noiseReject = 0;
    Trigger.coupling = TriggerCoupling::HfReject;
    Trig_WriteCoupling(SharedTriggerSlot, Trigger);
    Autoset_AwaitSettingsPass();
    platform::Sleep(CountSettle);
    search.frequency = Hor_ReadFrequencyCounter(CounterRead::Fast);
    Trigger.noiseReject = 1;
    Trigger.coupling = TriggerCoupling::Dc;
    Trig_WriteCoupling(SharedTriggerSlot, Trigger);
    Autoset_AwaitSettingsPass();
}

// The run in progress may change the scales but not the timebase.
bool VerticalOnly() {
    return AutosetOptions.test(AutosetOption::Vertical) && !AutosetOptions.test(AutosetOption::Horizontal);
}

// The screen was split before the run.
bool RunFromSplitWindows() { return AutosetState.savedDisplayState == DisplayMode::Split; }

}  // namespace

// One look at an AC-coupled channel's last acquisition, and the scale it asks for. Without the vertical adjustment
// only the levels are noted: the channel is not judged, and counts as fitting.
VerdictWord Autoset_EvaluateAc(int ch) {
    const int scale = Channels[static_cast<std::size_t>(ch)].scaleIndex;
    NoteAcLevels(ch);
    if (!AutosetOptions.test(AutosetOption::Vertical)) return NotJudged;
    const AcStep step = Autoset_JudgeAcLevels(scale, ExtremesOf(ch), LimitsOf(ch));
    const auto word = [&step](EvaluationChange change) {
        return Autoset_VerdictWord(step.judgement, ChangeBits(change));
    };
    if (step.judgement == LevelJudgement::Spans && FineScales() && AutosetState.fitMode == FitMode::AcPriority) {
        // Once a run; afterwards the fine scale stays.
        return word(FitFineAc(ch, ExtremesOf(ch)) ? EvaluationChange::Scale : EvaluationChange::None);
    }
    if (step.scale == scale) return word(EvaluationChange::None);
    SetScale(ch, step.scale);
    return word(EvaluationChange::Scale);
}

namespace {

using Evaluation = VerdictWord (*)(int ch);

// Vertical only: the timebase stays the user's, and each channel is looked at with the trigger on itself, in its own
// window's timebase where the screen was split.
void SearchEachChannelInTurn(unsigned start, Evaluation evaluate, AutosetVerdict AutosetChannelResult::*verdict) {
    if (!RunFromSplitWindows()) Autoset_SetTimebase(AutosetState.savedTimebase);
    unsigned mask = start;
    for (int cycle = 0; cycle < MaxCycles && mask; ++cycle) {
        for (int c = 0; c < MaxChannels; ++c) {
            if (!HasChannel(mask, c)) continue;
            if (RunFromSplitWindows()) Autoset_SetTimebase(WindowTimebases[static_cast<std::size_t>(c)].index);
            Autoset_TriggerOnChannel(c, Autoset_TriggerLevelFor(c));
            platform::Sleep(SearchSettle);
            Autoset_AcquireFresh(start);
            for (int j = 0; j < MaxChannels; ++j) {
                if (!HasChannel(mask, j)) continue;
                AutosetChannelResult& search = ChannelResults[static_cast<std::size_t>(j)];
                search.verdictWord = evaluate(j);
                if (!search.changed()) search.*verdict = Autoset_VerdictState(search.judgement());
                if (search.*verdict != AutosetVerdict::Searching) mask &= ~ChannelBit(j);
            }
        }
    }
}

// Scales the AC-coupled channels until their signals fill the screen, and counts their frequencies. 1 for no channel
// to search, else 0.
int Autoset_AcSearch(unsigned start) {
    if (start == 0) return 1;
    Acq_CopyRateIndexes(AutosetState.timebaseRateList, AcqCtrlImages.plannedColumn);
    if (VerticalOnly()) {
        SearchEachChannelInTurn(start, Autoset_EvaluateAc, &AutosetChannelResult::acVerdict);
        return 0;
    }
    unsigned mask = start;
    for (int cycle = 0; cycle < MaxCycles && mask; ++cycle) {
        float lastFrequency = -1;
        bool needFresh = false;
        for (int ch = 0; ch < MaxChannels; ++ch) {
            if (HasChannel(mask, ch) && ChannelResults[static_cast<std::size_t>(ch)].settle <= Settle::Changed)
                needFresh = true;
        }
        if (needFresh) Autoset_AcquireFresh(start);
        for (int ch = 0; ch < MaxChannels; ++ch) {
            if (!HasChannel(mask, ch)) continue;
            AutosetChannelResult& search = ChannelResults[static_cast<std::size_t>(ch)];
            // At the centre of the AC-coupled signal; a little above it on the most sensitive scale, where noise
            // would trigger too.
            constexpr int AboveNoise = 12;
            const bool sensitive = !InstalledModules[FunctionModule::WideAutoset] &&
                                   Channels[static_cast<std::size_t>(ch)].scaleIndex == AutosetState.minSearchScale;
            Autoset_TriggerOnChannel(ch, sensitive ? AboveNoise : 0);
            if (search.settle == Settle::Settled) {
                const bool byCounter = InstalledModules[FunctionModule::WideAutoset] &&
                                       Channels[static_cast<std::size_t>(ch)].scaleIndex <= SmallScales;
                search.frequency = byCounter ? Autoset_CounterFrequency(ch, start) : CountFrequency();
                CountSlowSignal(ch);
            }
            lastFrequency = search.frequency;
        }
        // The timebase that would show the signal: ten divisions that hold too many periods do not count them.
        const int shown = Autoset_TimebaseToShow(CycleSpan, lastFrequency, false);
        for (int ch = 0; ch < MaxChannels; ++ch) {
            if (!HasChannel(mask, ch)) continue;
            AutosetChannelResult& search = ChannelResults[static_cast<std::size_t>(ch)];
            if (search.changed()) search.verdictWord = Autoset_EvaluateAc(ch);
            if (search.changed()) {
                search.settle = Settle::Changed;
            } else if (search.settle > Settle::Changed) {
                if (Autoset_PeriodsOnScreen(shown, search.frequency) != 0) search.settle = Settle::FrequencyKnown;
                if (search.settle == Settle::FrequencyKnown) {
                    search.acVerdict = Autoset_VerdictState(search.judgement());
                } else {
                    search.settle = static_cast<Settle>(static_cast<int>(search.settle) + 1);
                }
            } else if (search.judgement() == LevelJudgement::Narrow) {
                search.frequency = 0;
                search.settle = Settle::FrequencyKnown;
            } else {
                search.settle = Settle::Settled;
            }
            if (search.acVerdict != AutosetVerdict::Searching) mask &= ~ChannelBit(ch);
        }
    }
    return 0;
}

// Every channel of `start` to DC coupling, its search begun again.
void CoupleForDcSearch(unsigned start) {
    for (int ch = 0; ch < MaxChannels; ++ch) {
        if (!HasChannel(start, ch)) continue;
        ChannelSettings& settings = Channels[static_cast<std::size_t>(ch)];
        if (settings.coupling != Coupling::Dc) {
            settings.coupling = Coupling::Dc;
            Chan_ApplyCoupling(ch);
            platform::Sleep(CouplingSettle);
        }
        ChannelResults[static_cast<std::size_t>(ch)].verdictWord = NotEvaluated;
        ChannelResults[static_cast<std::size_t>(ch)].settle = Settle::New;
    }
}

// The channel's position at scale `index` that keeps its voltage at the centre; none beyond that scale's limit.
std::optional<int> Autoset_PositionForScale(int ch, int index) {
    const ChannelSettings& settings = Channels[static_cast<std::size_t>(ch)];
    const float position =
        static_cast<float>(settings.position) * Autoset_VoltsPerDiv(settings.scaleIndex) / Autoset_VoltsPerDiv(index);
    ChannelSettings trial = settings;
    trial.scaleIndex = static_cast<std::int8_t>(index);
    if (std::abs(position) > static_cast<float>(Chan_PositionLimit(trial))) return std::nullopt;
    return static_cast<int>(position);
}

// The channel's position moved by `shift` codes, within the limit of its present scale.
int Autoset_ShiftPosition(int ch, int shift) {
    const ChannelSettings& settings = Channels[static_cast<std::size_t>(ch)];
    const int limit = Chan_PositionLimit(settings);
    return std::clamp(settings.position + shift, -limit, limit);
}

// A more sensitive scale by up to `steps`, keeping the voltage at the centre where the position allows it. Returns
// what changed.
unsigned StepScaleKeepingCentre(int ch, int steps) {
    const ChannelSettings& settings = Channels[static_cast<std::size_t>(ch)];
    const int now = settings.scaleIndex;
    int scale = Autoset_OffsetScaleIndex(ch, steps);
    while (scale < now && !Autoset_PositionForScale(ch, scale)) ++scale;
    if (scale == now) return ChangeBits(EvaluationChange::None);
    const int position = *Autoset_PositionForScale(ch, scale);
    const bool moved = position != settings.position;
    SetScale(ch, scale);
    SetPosition(ch, position);
    return ChangeBits(EvaluationChange::Scale) | (moved ? ChangeBits(EvaluationChange::Position) : 0u);
}

// Moves the channel as the step asks. Returns what changed: the scale, the position, or both.
unsigned ApplyDcStep(int ch, const DcStep& step) {
    const ChannelSettings& settings = Channels[static_cast<std::size_t>(ch)];
    const int position = step.laterSteps != 0 ? Autoset_ShiftPosition(ch, step.centreShift) : step.position;
    unsigned changes = ChangeBits(EvaluationChange::None);
    if (step.scale != settings.scaleIndex) {
        SetScale(ch, step.scale);
        changes |= ChangeBits(EvaluationChange::Scale);
    }
    if (position != settings.position && (changes != 0 || std::abs(position - settings.position) > 1)) {
        SetPosition(ch, position);
        changes |= ChangeBits(EvaluationChange::Position);
    }
    if (step.laterSteps != 0) changes |= StepScaleKeepingCentre(ch, step.laterSteps);
    return changes;
}

}  // namespace

// One look at a DC-coupled channel's last acquisition, and the scale and position it asks for, so that the whole
// signal and its DC level are in view. Without the vertical adjustment only the levels are noted, as for AC.
VerdictWord Autoset_EvaluateDc(int ch) {
    const ChannelSettings& settings = Channels[static_cast<std::size_t>(ch)];
    NoteDcLevels(ch);
    if (!AutosetOptions.test(AutosetOption::Vertical)) return NotJudged;
    const ScaleLimits limits = LimitsOf(ch);
    const DcStep step = Autoset_JudgeDcLevels(settings.scaleIndex, settings.position, ExtremesOf(ch), limits,
                                              Chan_PositionLimit(settings));
    return Autoset_VerdictWord(step.judgement, ApplyDcStep(ch, step));
}

namespace {

bool IsTerminated(int ch) { return Channels[static_cast<std::size_t>(ch)].impedance == Impedance::Ohm50; }

// The channel that a DC cycle triggers on: the first terminated one, whose frequency the AC search could not count,
// else the first one.
int DcTriggerChannel(unsigned mask) {
    for (int ch = 0; ch < MaxChannels; ++ch) {
        if (HasChannel(mask, ch) && IsTerminated(ch)) return ch;
    }
    return std::countr_zero(mask);
}

// A terminated channel is judged only in the cycles that trigger on it, once its frequency is counted there. A small
// signal on it is still a signal on the less sensitive scales, where its input divides it down less.
void JudgeTerminated(AutosetChannelResult& search, int ch, int timebase) {
    constexpr int SmallestDividedScale = 2;
    if (search.settle <= Settle::Changed) {
        search.settle = Settle::Settled;
        return;
    }
    if (Autoset_PeriodsOnScreen(timebase, search.frequency) != 0) search.settle = Settle::FrequencyKnown;
    if (search.settle < Settle::FrequencyKnown) {
        search.settle = static_cast<Settle>(static_cast<int>(search.settle) + 1);
        return;
    }
    search.dcVerdict = Autoset_VerdictState(search.judgement());
    if (search.dcVerdict == AutosetVerdict::TooSmall &&
        Channels[static_cast<std::size_t>(ch)].scaleIndex > SmallestDividedScale)
        search.dcVerdict = AutosetVerdict::Fits;
}

// A signal too small to count at the slowest timebase is too small to use.
void JudgeOther(AutosetChannelResult& search, int timebase) {
    if (Autoset_PeriodsOnScreen(timebase, search.frequency) != 0) search.settle = Settle::FrequencyKnown;
    if (search.judgement() == LevelJudgement::Narrow && timebase == AutosetState.maxTimebaseIndex) {
        search.settle = Settle::FrequencyKnown;
        search.dcVerdict = AutosetVerdict::TooSmall;
    } else if (search.settle > Settle::Settled) {
        search.dcVerdict = Autoset_VerdictState(search.judgement());
    }
}

// With DC coupling again: scale and position so that the whole signal and its DC level are in view.
// -1 for no channel to search, else 0.
int Autoset_DcSearch(unsigned start) {
    if (start == 0) return -1;
    CoupleForDcSearch(start);
    if (VerticalOnly()) {
        SearchEachChannelInTurn(start, Autoset_EvaluateDc, &AutosetChannelResult::dcVerdict);
        return 0;
    }
    unsigned mask = start;
    for (int cycle = 0; cycle < MaxCycles && mask; ++cycle) {
        const int k = DcTriggerChannel(mask);
        AutosetChannelResult& triggered = ChannelResults[static_cast<std::size_t>(k)];
        Autoset_TriggerOnChannel(k, Autoset_TriggerLevelFor(k));
        const int timebase = Autoset_TimebaseToShow(CycleSpan, triggered.frequency, false);
        platform::Sleep(SearchSettle);
        Autoset_AcquireFresh(start);
        if (IsTerminated(k)) {
            platform::Sleep(SearchSettle);
            triggered.frequency = Hor_ReadFrequencyCounter(CounterRead::Fast);
        }
        for (int ch = 0; ch < MaxChannels; ++ch) {
            if (!HasChannel(mask, ch)) continue;
            AutosetChannelResult& search = ChannelResults[static_cast<std::size_t>(ch)];
            if (search.changed()) search.verdictWord = Autoset_EvaluateDc(ch);
            if (search.changed()) {
                search.settle = Settle::Changed;
                continue;
            }
            if (!IsTerminated(ch)) {
                JudgeOther(search, timebase);
            } else if (ch == k) {
                JudgeTerminated(search, ch, timebase);
            }
            if (search.dcVerdict != AutosetVerdict::Searching) mask &= ~ChannelBit(ch);
        }
    }
    return 0;
}

// The position limit of a scale for the channel's input: a 50 ohm input has limits of its own.
int PositionLimitAt(const ChannelSettings& channel, int scale) {
    ChannelSettings trial;
    trial.impedance = channel.impedance;
    trial.scaleIndex = static_cast<std::int8_t>(scale);
    return Chan_PositionLimit(trial);
}

// Fit screen with fine scales: half the span becomes 87.5 codes, with less room when the band centre lies outside
// the span.
void FitFineSpan(int ch, int span, int position, int placedScale) {
    constexpr float HalfHeight = 87.5f;
    constexpr int EdgePosition = 88;
    ChannelSettings& settings = Channels[static_cast<std::size_t>(ch)];
    const int half = std::max(span / 2, 1);  // a flat signal still spans a code
    const bool outside = std::abs(position) > half;
    const float room = std::max(1.0f, HalfHeight - (outside ? static_cast<float>((std::abs(position) - half) / 2) : 0));
    const float volts = Autoset_VoltsPerDiv(placedScale) * static_cast<float>(half) / room;
    AutosetState.fineVoltsPerCode[static_cast<std::size_t>(ch)] = volts / PixelsPerDivision;
    const int before = settings.position;
    SetFineScale(ch, Autoset_FineScaleFor(volts));
    if (outside) {
        settings.position = before > 0 ? EdgePosition : -EdgePosition;
    } else {
        const int limit = PositionLimitAt(settings, settings.scaleIndex);
        const float scaled = static_cast<float>(position) * Autoset_VoltsPerDiv(placedScale) / volts;
        settings.position = static_cast<int>(std::clamp(scaled, static_cast<float>(-limit), static_cast<float>(limit)));
    }
    Chan_RefreshFrontEnd(ch);
}

// The position of a channel at its scale that puts the middle of its signal, `middle` codes from 0 V, on the band
// centre; AC-coupled channels are centred by the coupling.
int CentredInBand(const ChannelSettings& settings, AutosetBand band, float middle) {
    constexpr int CentredEnough = 5;
    const int m = static_cast<int>(middle);
    const bool shifted = settings.coupling != Coupling::Ac && std::abs(m) > CentredEnough;
    const int position = shifted ? band.centre - m : band.centre;
    const int limit = PositionLimitAt(settings, settings.scaleIndex);
    return std::clamp(position, -limit, limit);
}

// Gives each adjusted channel its band of the screen. A channel that has a window of its own (the screen was split
// before the run) has the whole height; so has every channel in the whole-height layout, which fine scales ask for.
// The XY picture takes its axes from the bands, as the time view shows them.
// A mask of 0 stands for all four channels.
void Autoset_ArrangeChannels(unsigned mask) {
    int bands = 0;
    for (int ch = 0; ch < Sys_AnalogChannelCount; ++ch) bands += Channels[static_cast<std::size_t>(ch)].display != 0;
    if (bands == 0) return;
    if (mask == 0) mask = AllChannelsMask;
    if (FineScales()) AutosetState.overlayLayout = OverlayLayout::WholeHeight;
    const FitMode fit = AutosetState.fitMode;
    const bool wholeHeight = RunFromSplitWindows() || AutosetState.overlayLayout == OverlayLayout::WholeHeight;
    if (wholeHeight) bands = 1;
    int slot = -1;
    for (int ch = 0; ch < Sys_AnalogChannelCount; ++ch) {
        ChannelSettings& settings = Channels[static_cast<std::size_t>(ch)];
        if (!settings.display || !HasChannel(mask, ch)) continue;
        if (!wholeHeight) ++slot;
        const float perCode = VoltsPerCode(ch);
        const float high = LevelsOf(ch).high;
        const float low = LevelsOf(ch).low;
        const AutosetBand band = Autoset_Band(bands, std::max(slot, 0));
        if (FineScales() && fit == FitMode::AcPriority) {
            // The AC search has chosen the fine scale; the signal is centred by its true volts per code. A lower
            // index taken now would keep the search's fine offset, which then acts on the step below and makes the
            // trace about twice the screen's height.
            settings.position = CentredInBand(settings, band, (high + low) / 2 / perCode);
            Chan_RefreshFrontEnd(ch);
            continue;
        }
        const Arrangement place = Autoset_Arrange(high, low, settings.coupling, fit, band, LimitsOf(ch),
                                                  [&settings](int scale) { return PositionLimitAt(settings, scale); });
        SetScale(ch, place.scale);
        if (FineScales()) {
            const float ratio = Autoset_VoltsPerDiv(place.scale) / PixelsPerDivision;
            FitFineSpan(ch, static_cast<int>((std::max(high, 0.0f) - std::min(low, 0.0f)) / ratio), place.position,
                        place.scale);
        } else {
            settings.position = place.position;
            Chan_RefreshFrontEnd(ch);
        }
    }
}

bool NoSignal(int ch) {
    const AutosetChannelResult& search = ChannelResults[static_cast<std::size_t>(ch)];
    if (Channels[static_cast<std::size_t>(ch)].impedance == Impedance::Ohm50) {
        return search.dcVerdict == AutosetVerdict::TooSmall;
    }
    return search.acVerdict == AutosetVerdict::TooSmall &&
           (search.dcVerdict == AutosetVerdict::TooSmall ||
            Channels[static_cast<std::size_t>(ch)].coupling == Coupling::Ac);
}

// The channel whose frequency is the lowest above 9 Hz; the first one when none is.
std::optional<int> BestChannel(unsigned mask) {
    std::optional<int> best;
    for (int ch = 0; ch < Sys_AnalogChannelCount; ++ch) {
        if (!HasChannel(mask, ch) || !Channels[static_cast<std::size_t>(ch)].display) continue;
        const float f = ChannelResults[static_cast<std::size_t>(ch)].frequency;
        if (!best) {
            best = ch;
            continue;
        }
        const float kept = ChannelResults[static_cast<std::size_t>(*best)].frequency;
        if (f > 9 && (kept <= 9 || f < kept)) best = ch;
    }
    return best;
}

// The search and the choice of the timebase work on the main window; a zoom is left for them and entered again.
// Not by the zoom key, which leaves the view only from its own menu and under another one opens that menu.
bool RunFromZoom() { return AutosetState.savedDisplayState == DisplayMode::Zoom; }

void LeaveZoom() {
    if (RunFromZoom()) Menu_ZoomOff();
}

// The zoom focus flag says which window the timebase readout and the overlays follow; it is `focus` during `step`.
template <typename Step>
void WithZoomFocus(std::uint8_t focus, Step step) {
    const std::uint8_t kept = std::exchange(MainTimebase.zoomFocus, focus);
    step();
    MainTimebase.zoomFocus = kept;
}

void ReturnToZoom(int timebase) {
    if (!RunFromZoom()) return StepToTimebase(timebase);
    // The overview takes the chosen timebase, not faster than a zoom allows; the zoom window is stepped toward it, as
    // far as it may go below the overview.
    WithZoomFocus(0, [timebase] { Autoset_SetTimebase(std::max<int>(timebase, ZoomMinMainIndex)); });
    Key_ZoomAction();
    const int zoom = std::clamp<int>(timebase, MainTimebase.index - ZoomMaxSpan, MainTimebase.index - 1);
    WithZoomFocus(1, [zoom] { Hor_StepZoomWindowScale(zoom - ZoomTimebase.index); });
}

// The spectrum and FFT views plan the acquisition for their span, which the search cannot use: it works in the time
// view, and the view is entered again with the channels set up. The settings that the view keeps for the way back to
// the time view stay kept meanwhile.
bool RunFromFrequencyView() {
    return AutosetState.savedDisplayState == DisplayMode::Spectrum ||
           AutosetState.savedDisplayState == DisplayMode::Fft;
}

void LeaveFrequencyView() {
    if (RunFromFrequencyView()) Hw_SetDisplayMode(ViewKind::Normal);
}

void ReturnToFrequencyView() {
    if (AutosetState.savedDisplayState == DisplayMode::Spectrum) Menu_EnterSpectrumView();
    if (AutosetState.savedDisplayState == DisplayMode::Fft) Menu_EnterFftView();
}

// The screen as the run found it: its display mode and layout, and the windows picked in it.
void SaveDisplayState() {
    AutosetState.savedDisplayState = DisplayModeState;
    AutosetState.savedLayout = DisplaySettings.displayLayout;
    AutosetState.savedSelectedTrace = DisplaySettings.selectedTrace;
    AutosetState.savedSelectedWaveWindow = DisplaySettings.selectedWaveWindow;
    AutosetState.savedSplitWindowSource = DisplaySettings.splitWindowSource;
}

// The search works in the single window; a split screen is split again afterwards, and each window gets a trigger on
// its own channel and a timebase for that channel's frequency.
void LeaveSplitWindows() {
    if (RunFromSplitWindows()) Menu_DropSplitWindows(DisplayMode::Normal);
}

// Makes the window of `channel` the picked one, with its own settings as the working ones.
void PickWindowOf(int channel) {
    const TraceSource source = ChannelSource(channel);
    DisplaySettings.selectedTrace = source;
    DisplaySettings.selectedWaveWindow[OfFourWindows] = static_cast<std::uint8_t>(channel);
    DisplaySettings.selectedWaveWindow[OfTwoWindows] = DisplaySettings.splitWindowSource[1] == source ? 1 : 0;
    Menu_LoadModeSlotSettings(BottomMenu::None);
}

// A window that autoranging finds triggering on another channel that is on keeps that trigger, and its timebase
// follows that channel.
int WindowTriggerChannel(int channel, Flags<AutosetOption> options) {
    const TriggerSource own = TriggerChannelRecords[static_cast<std::size_t>(channel)].source;
    const bool keep = !options.test(AutosetOption::Full) && IsChannel(own) && ChannelOf(own) != channel &&
                      Channels[static_cast<std::size_t>(ChannelOf(own))].display;
    return keep ? ChannelOf(own) : channel;
}

void SetUpWindow(int channel, Flags<AutosetOption> options) {
    PickWindowOf(channel);
    const int trigger = WindowTriggerChannel(channel, options);
    if (trigger == channel) {
        const TriggerSource before = TriggerChannelRecords[static_cast<std::size_t>(channel)].source;
        Autoset_TriggerOnChannel(channel, Autoset_TriggerLevelFor(channel));
        // The source that the window triggered on before keeps a level that its new scale can show.
        if (!options.test(AutosetOption::Full)) Trig_StepLevel(0, before);
    }
    const auto slot = static_cast<std::size_t>(channel);
    if (options.test(AutosetOption::Horizontal)) {
        const float hertz = ChannelResults[static_cast<std::size_t>(trigger)].frequency;
        const int index = Autoset_TimebaseToShow(WindowPeriods, hertz, true);
        if (index != WindowTimebases[slot].index) Hor_StepScale(index - WindowTimebases[slot].index);
    }
    Hor_SetPosition(WindowTimebases[slot], HorizontalRecords[slot], 0, channel);
    Hor_ApplyPosition(DisplayMode::Split, channel);
    Menu_StoreModeSlotSettings(Trig_MenuOfType(Trigger.type));
}

// Entered again, two windows take their channels in channel order; they show them as before the run, where the user
// had them the other way round. The display controller then learns again which window draws which channel.
void RestoreTwoWindowSources() {
    auto& sources = DisplaySettings.splitWindowSource;
    const auto& saved = AutosetState.savedSplitWindowSource;
    const bool twoWindows = DisplaySettings.displayLayout == DisplayLayout::TwoWindows &&
                            AutosetState.savedLayout == DisplayLayout::TwoWindows;
    if (!twoWindows || sources == saved || !std::ranges::is_permutation(sources, saved)) return;
    sources = saved;
    Acq_RequestWindowMode(AcqLayout::SplitWindows);
}

void ReturnToSplitWindows(unsigned mask, Flags<AutosetOption> options) {
    // The windows come back running or standing as they were before the run, until the run's end starts them.
    if (UndoSnapshot.runState == RunMode::Running) {
        Hor_StartAndWait();
    } else {
        Hor_HaltAndWait();
    }
    Menu_EnterSplitWindows(false);
    RestoreTwoWindowSources();
    for (int ch = 0; ch < Sys_AnalogChannelCount; ++ch) {
        if (HasChannel(mask, ch) && Channels[static_cast<std::size_t>(ch)].display) SetUpWindow(ch, options);
    }
    Autoset_AwaitSettingsPass();
    LayoutRequestFlags.raise(LayoutRequest::Switch);
}

// The split screen right after the run: two windows take the channels that are on in channel order, the second one
// the last of them; four windows each show their own channel. The windows' badges are made anew for them.
void ShowChannelsInWindows() {
    Panel_DestroyAcqStateBadges();
    const bool twoWindows = DisplaySettings.displayLayout == DisplayLayout::TwoWindows;
    auto& sources = DisplaySettings.splitWindowSource;
    if (twoWindows) sources.fill(TraceSource::None);
    for (int ch = 0; ch < Sys_AnalogChannelCount; ++ch) {
        if (!Channels[static_cast<std::size_t>(ch)].display) continue;
        if (twoWindows) {
            (sources[0] == TraceSource::None ? sources[0] : sources[1]) = ChannelSource(ch);
        } else {
            DisplaySettings.selectedTrace = ChannelSource(ch);
            DisplaySettings.selectedWaveWindow[OfFourWindows] = static_cast<std::uint8_t>(ch);
            Panel_PaintAcqStateBadges();
        }
    }
    if (twoWindows) Panel_PaintAcqStateBadges();
}

// Once the run is over, the window that was picked before is the picked one again, with its trigger as the working
// one, and the windows show what they showed before; the display controller learns it again.
void RestorePickedWindow() {
    DisplaySettings.selectedTrace = AutosetState.savedSelectedTrace;
    DisplaySettings.selectedWaveWindow = AutosetState.savedSelectedWaveWindow;
    RestoreTwoWindowSources();
    Menu_LoadModeSlotSettings(BottomMenu::None);
    Acq_RequestWindowMode(AcqLayout::SplitWindows);
    Autoset_AwaitSettingsPass();
}

// The channels that the AC search looks at: those not terminated in 50 ohms whose search has begun.
unsigned AcSearchChannels() {
    unsigned channels = 0;
    for (int ch = 0; ch < Sys_AnalogChannelCount; ++ch) {
        if (Channels[static_cast<std::size_t>(ch)].impedance != Impedance::Ohm50 &&
            ChannelResults[static_cast<std::size_t>(ch)].acVerdict != AutosetVerdict::NotSearched) {
            channels |= ChannelBit(ch);
        }
    }
    return channels;
}

// The channels that show no signal. Their frequency is forgotten.
unsigned ChannelsWithoutSignal() {
    unsigned channels = 0;
    for (int ch = 0; ch < Sys_AnalogChannelCount; ++ch) {
        if (NoSignal(ch)) {
            channels |= ChannelBit(ch);
            ChannelResults[static_cast<std::size_t>(ch)].frequency = -1;
        }
    }
    return channels;
}

// The best channel of `mask` for a full autoset; otherwise the channel that the trigger was on, while it is shown.
// None when the trigger was on another input.
std::optional<int> TriggerChannel(unsigned mask, Flags<AutosetOption> options, TriggerSource was) {
    if (options.test(AutosetOption::Full)) return BestChannel(mask);
    if (!IsChannel(was)) return std::nullopt;
    const int ch = static_cast<int>(was);
    return Channels[static_cast<std::size_t>(ch)].display ? std::optional(ch) : BestChannel(mask);
}

// Autoranging on a trigger that was on another input than a channel keeps it there, the external input at 0 V with
// AC coupling, and counts the frequency there.
float TriggerOnOtherInput(TriggerSource source) {
    constexpr auto CountSettle = 100ms;
    Trigger.source = source;
    if (source == TriggerSource::Ext) {
        Trig_StoreLevel(source, LevelKind::Main, 0);
        Trigger.coupling = TriggerCoupling::Ac;
    }
    Trig_StepLevel(0, source);
    if (source != TriggerSource::Ext) Trig_StepLevel(0, source, LevelKind::Low);
    // The edge trigger takes its source from the first source field; the delay stage's field would leave it on CH1,
    // and the counter would count CH1.
    Trig_WriteSourceA(SharedTriggerSlot, Trigger);
    Trig_WriteCoupling(SharedTriggerSlot, Trigger);
    Trig_WriteBothLevels(SharedTriggerSlot);
    Hor_ApplyShownPositions();
    Trig_ApplyExternalInput(SharedTriggerSlot, Trigger);
    Autoset_AwaitSettingsPass();
    platform::Sleep(CountSettle);
    return Hor_ReadFrequencyCounter(CounterRead::Fast);
}

// The acquisition as the run found it, but for its timebase.
void RestoreAcquisition() {
    Acquire.mode = AutosetState.savedAcqMode;
    Acquire.averageIndex = AutosetState.savedAverage;
    Acquire.interpolation = AutosetState.savedInterpolation;
    Acquire.recordLength = AutosetState.savedRecordLength;
}

AutosetResult Autoset_Procedure() {
    const Flags<AutosetOption> options = AutosetOptions;
    const bool split = RunFromSplitWindows();
    LeaveSplitWindows();
    LeaveZoom();
    LeaveFrequencyView();
    // The search takes what auto sweep gives at once, and does not wait for slow triggers.
    Trig_SetAutosetFlag(0, true);
    const unsigned dcMask = Autoset_Prepare();
    const unsigned mask = AdjustedChannels() & ChannelsOn();
    AutosetState.fineVoltsPerCode.fill(0);
    Autoset_AcSearch(AcSearchChannels() & mask);
    Autoset_DcSearch(dcMask & mask);
    Trig_SetAutosetFlag(0, false);
    const unsigned noSignal = ChannelsWithoutSignal();
    AutosetResult result = AutosetResult::Completed;
    if (options.test(AutosetOption::Vertical)) {
        Autoset_ArrangeChannels(mask);
        if (options.test(AutosetOption::Messages) && (mask & ~noSignal) == 0) result = AutosetResult::NoSignal;
    }
    Hor_RunStop(RunRequest::Run);

    // The trigger on the best channel, or on the one it was on; the timebase from that channel's frequency.
    const std::optional<int> trigger = TriggerChannel(mask, options, AutosetState.savedTriggerSource);
    float frequency = 0;
    if (trigger) {
        Autoset_TriggerOnChannel(*trigger, Autoset_TriggerLevelFor(*trigger));
        frequency = ChannelResults[static_cast<std::size_t>(*trigger)].frequency;
        // The procedure has set the acquisition running again.
        if (options.test(AutosetOption::Full)) Hor_SetRunStopLeds(RunMode::Running);
    } else {
        frequency = TriggerOnOtherInput(AutosetState.savedTriggerSource);
    }
    // A full autoset shows a little more than two periods; autoranging keeps two.
    const double periods = options.test(AutosetOption::Full) ? ShownPeriods : WindowPeriods;
    const int timebase = options.test(AutosetOption::Horizontal) ? Autoset_TimebaseToShow(periods, frequency, true)
                                                                 : AutosetState.savedTimebase;
    RestoreAcquisition();
    Menu_UpdateTimebaseLimits();
    Hor_StepScale(0);
    Sys_ReapplyDisplayMode();
    ReturnToZoom(timebase);
    if (!split) CentreTrigger();
    if (DisplayModeState == DisplayMode::Xy) {
        // The channels' new scales change the XY picture, which is laid out again for them.
        Menu_RefreshAfterLayoutChange();
        LayoutRequestFlags.raise(LayoutRequest::Switch);
    }
    Trigger.noiseReject = AutosetState.savedNoiseReject;
    if (IsChannel(Trigger.source) && AutosetState.hfRejectNeeded[static_cast<std::size_t>(Trigger.source)]) {
        Trigger.coupling = TriggerCoupling::HfReject;
    }
    ReturnToFrequencyView();
    Trig_ApplyAll();
    if (split) ReturnToSplitWindows(mask, options);
    return result;
}

// Math and the references are out of the picture while the channels are searched, and come back afterwards.
struct HiddenTraces {
    bool math = false;
    std::array<bool, MaxReferences> references{};
};

HiddenTraces HideTraces() {
    HiddenTraces hidden{.math = MathSettings.shown != 0};
    if (hidden.math) Hw_SetTraceLayerEnable(MathLayer, false);
    for (int reference = 0; reference < MaxReferences; ++reference) {
        if (!RefShown(reference)) continue;
        hidden.references[static_cast<std::size_t>(reference)] = true;
        SaveRecallSettings.refShown[static_cast<std::size_t>(reference)] = 0;
        Hw_SetTraceLayerEnable(reference, false);
    }
    return hidden;
}

void ShowTraces(const HiddenTraces& hidden) {
    for (int reference = 0; reference < MaxReferences; ++reference) {
        if (!hidden.references[static_cast<std::size_t>(reference)]) continue;
        SaveRecallSettings.refShown[static_cast<std::size_t>(reference)] = 1;
        Hw_SetTraceLayerEnable(reference, true);
        Ovl_RequestRefMarker(reference);
    }
    if (!hidden.math) return;
    Hw_SetTraceLayerEnable(MathLayer, true);
    // The channels have new scales, so the math scale is chosen again for them: a formula's by its next conversions.
    Chan_RescaleMath();
    Math_UpdateScaleText();
    PanelPaintFlags.raise(Panel::Math);
}

enum class CopyDirection : std::uint8_t { IntoLive = 0, IntoBuffer = 1 };

// Every registered setup block, in the order of registration, between its live settings and the consecutive bytes of
// `buffer` from its start.
void Autoset_CopySetupBlocks(CopyDirection direction, std::span<std::uint8_t> buffer) {
    std::size_t at = 0;
    for (const SetupBlock& block : Setup_Blocks()) {
        const std::span<std::uint8_t> stored = buffer.subspan(at, block.live.size());
        if (direction == CopyDirection::IntoBuffer) {
            std::ranges::copy(block.live, stored.begin());
        } else {
            std::ranges::copy(stored, block.live.begin());
        }
        at += block.live.size();
    }
}

std::span<std::uint8_t> UndoBlocks() { return std::span(UndoSnapshot.undoImage).subspan(SetupHeaderSize); }

// The setup of the undo snapshot put back, with the run state that its header holds. False when there is none.
bool Autoset_RestoreSetupBlocks() {
    if (!UndoTaken) return false;
    Autoset_CopySetupBlocks(CopyDirection::IntoLive, UndoBlocks());
    const auto header = std::span(UndoSnapshot.undoImage).subspan(UndoRunStateOffset);
    RunState = LoadLittleEndian<std::uint16_t>(header) & UndoStoppedBit ? RunMode::Stopped : RunMode::Running;
    return true;
}

}  // namespace

FitMode Autoset_FitModeOfSetting() {
    return SystemSettings.fitModeSetting == AutosetFitMode::AcPriority ? FitMode::AcPriority : FitMode::FitScreen;
}

void Autoset_KeepUndoRunState(RunMode state, std::uint8_t channelRunBits) {
    StoreLittleEndian(std::span(UndoSnapshot.undoImage).subspan(UndoRunStateOffset),
                      static_cast<std::uint16_t>(state == RunMode::Stopped ? UndoStoppedBit : 0));
    UndoSnapshot.runState = state;
    UndoSnapshot.channelRunBits = channelRunBits;
}

void Autoset_SaveUndo() {
    UndoSnapshot.undoImage.fill(0);
    Autoset_CopySetupBlocks(CopyDirection::IntoBuffer, UndoBlocks());
    Autoset_KeepUndoRunState(RunState, WindowRunBits);
    UndoSnapshot.bottomMenu = MenuState.bottom;
    UndoTaken = true;
}

// The system information window would hide the traces while the run takes the screen.
void Autoset_CloseSysInfo() {
    SysUtil_CloseSysInfo();
    SysUtil_HideSysInfo();
}

AutosetResult Autoset_Run() {
    const Flags<AutosetOption> options = AutosetOptions;
    AutosetRunning = true;
    AutosetState.fineDone.fill(false);
    SaveDisplayState();
    Autoset_SaveUndo();
    Autoset_CloseSysInfo();
    Disp_CloseValuePopup();
    Disp_CloseBeeperPopup();
    const HiddenTraces hidden = HideTraces();
    // The digital traces start again from the first samples of their records while the run changes the timebase.
    if (La_AnyDigitalChannelOn() || La_AnyAnalogViewOn()) {
        La_LoadDisplayTable();
        La_UpdateAnalogViewSlots();
    }
    Key_SetLed(false, Led::Single);  // the run ends running
    Msg_Show(options.test(AutosetOption::Messages) ? Message::AutosetRunning : Message::AutorangeRunning);
    Msg_DrawBox();
    const AutosetResult result = Autoset_Procedure();
    AutosetRunning = false;
    // The "processing" box was drawn at once; the request that showing it raised would draw it again once the box is
    // closed.
    PanelPaintFlags.clear(Panel::MessageBox);
    Msg_RequestClose();
    Msg_CloseBox();
    if (Disp_IsSplitLayout()) ShowChannelsInWindows();
    ShowTraces(hidden);
    if (RunFromSplitWindows()) RestorePickedWindow();
    if (options.test(AutosetOption::Messages)) {
        Msg_Show(result == AutosetResult::Completed ? Message::AutosetDone : Message::NoSignal);
    }
    Hor_StartAndWait();
    return result;
}

void Autoset_Start() {
    AutosetState.fitMode = Autoset_FitModeOfSetting();
    AutosetState.overlayLayout = OverlayLayout::Bands;
    AutosetOptions = AutosetChannelBits | AutosetOption::Vertical | AutosetOption::Horizontal | AutosetOption::Full |
                     AutosetOption::Messages;
    Autoset_Run();
}

void Autoset_Undo() {
    if (!Autoset_RestoreSetupBlocks()) return;
    RunState = UndoSnapshot.runState;
    WindowRunBits = UndoSnapshot.channelRunBits;
    Sys_ApplyAllSettings();
    // The menu of before comes back. Opening the menu in use closes it: without a menu before, or with this very
    // menu, the undo leaves the screen without the autoset menu, as it was before the run.
    Menu_Open(IsValid(UndoSnapshot.bottomMenu) ? UndoSnapshot.bottomMenu : MenuState.bottom);
    // The layout is made anew, over the panels, so they are made anew too, and the markers with them: the trigger's,
    // the positions that the setup of before puts back, and the labels, which come back with it.
    Disp_RebuildAllPanels();
    OverlayRefreshBits.raise(OverlayRefresh::TriggerMarkers | OverlayRefresh::PositionMarkers |
                             OverlayRefresh::AllLabels);
    LayoutRequestFlags.raise(LayoutRequest::Switch);
    RecordBarFlags.raise(RecordBar::Refresh);
}

std::optional<float> Autoset_SearchedFrequency(int channel) {
    const float f = ChannelResults[static_cast<std::size_t>(channel)].frequency;
    if (f < 0) return std::nullopt;
    return f;
}
