// The arithmetic of the trigger levels: stepping, limiting, following position and scale, and their texts.
#include "scope/trigger/trigger_level.h"

#include "base/casts.h"
#include "scope/display/display_settings.h"
#include "scope/display/overlay/level_markers.h"
#include "scope/display/overlay/refresh.h"
#include "scope/display/redraw.h"
#include "scope/hw/trigger_registers.h"
#include "scope/hw/volts_per_div.h"
#include "scope/trigger/level_limits.h"
#include "scope/trigger/trigger_slots.h"
#include "scope/vertical/position.h"
#include "scope/vertical/scale.h"

namespace {

constexpr std::array BothLevels{LevelKind::Main, LevelKind::Low};

constexpr int ExtMillivoltsPerStep = 5;
constexpr int ExtFineRange = 2000;  // beyond it the knob takes tenfold steps
constexpr int ExtLimit = 4000;
constexpr int ExtAcLimit = 500;
constexpr float LevelTextLimit = 2147483648.0f;  // the largest value a level text shows, in the unit it starts from

// How a level follows its channel's position. The edge it was pushed by is latched, the settings keep the level to
// return to (their saved level), and the overflow count is how many pixels the position went on past the level.
struct LevelFollowState {
    bool highLatch = false;
    bool lowLatch = false;
    std::int16_t overflowCount = 0;
    // The channel's position at the last follow: the edge pushes the level only while the position moves toward it.
    // Kept per channel: the position of another channel says nothing of the direction this one moved in.
    int rememberedPosition = 1;

    bool latched() const { return highLatch || lowLatch; }
};
std::array<std::array<LevelFollowState, 2>, MaxChannels> LevelFollow{};

LevelFollowState& Follow(int channel, LevelKind kind) { return LevelFollow[channel][kind == LevelKind::Low]; }

float& Level(int channel, LevelKind kind) {
    return kind == LevelKind::Low ? TriggerLowLevelTable[channel] : TriggerLevelTable[channel];
}

float& Volts(int channel, LevelKind kind) {
    return (kind == LevelKind::Low ? TriggerLowLevelVolts : TriggerLevelVolts)[channel];
}

std::int32_t& SavedLevel(int channel, LevelKind kind) {
    return (kind == LevelKind::Low ? Trigger.savedLowLevel : Trigger.savedLevel)[channel];
}

std::int32_t SettingsLevel(int channel, LevelKind kind) {
    return (kind == LevelKind::Low ? Trigger.lowLevel : Trigger.level)[channel];
}

void Release(int channel, LevelKind kind) {
    LevelFollowState& follow = Follow(channel, kind);
    follow.highLatch = follow.lowLatch = false;
    follow.overflowCount = 0;
    SavedLevel(channel, kind) = 0;
}

// The levels belong to the inputs, so all stages and windows share them.
void StoreInRecords(TriggerSource source, LevelKind kind, std::int32_t level) {
    const auto store = [=](TriggerSettings& record) {
        if (source == TriggerSource::Ext) {
            record.extLevel = level;
        } else {
            (kind == LevelKind::Low ? record.lowLevel : record.level)[ChannelOf(source)] = level;
        }
    };
    for (TriggerSettings* record : {&Trigger, &TriggerFirstStage, &TriggerDelayStage, &TriggerMainRecord})
        store(*record);
    std::ranges::for_each(TriggerChannelRecords, store);
}

// Moves a level on the screen without changing the voltage that the user asked for.
void Place(int channel, LevelKind kind, float level) {
    Level(channel, kind) = level;
    StoreInRecords(TriggerSourceOf(channel), kind, SaturateCast<std::int32_t>(level));
    Trig_FormatLevelText(TriggerSourceOf(channel), kind);
    OverlayRefreshBits.raise(OverlayRefresh::TriggerLevel);
}

// A step is limited only in its own direction, so a level that lies outside comes back step by step.
int StepWithin(int level, int step, LevelBand band) {
    return step > 0 ? std::min(level + step, band.top) : std::max(level + step, band.bottom);
}

float StepExternalLevel(int step) {
    const LevelBand band = Trig_LevelBand(TriggerSource::Ext);
    const int level = std::max(SaturateCast<int>(TriggerLevelTable[Index(TriggerSource::Ext)]), band.bottom);
    return static_cast<float>(StepWithin(level, std::abs(level) > ExtFineRange ? 10 * step : step, band));
}

// A step toward zero first drops the fraction that a change of scale left.
float StepChannelLevel(int channel, LevelKind kind, int step) {
    const int whole = SaturateCast<int>(Level(channel, kind));
    float fraction = Level(channel, kind) - static_cast<float>(whole);
    if (fraction * static_cast<float>(step) < 0) fraction = step = 0;
    const int stepped = StepWithin(whole, step, ScreenBand(Channels[channel]));
    // Across zero the fraction would give the level another whole pixel than the one the records hold.
    const bool keepsFraction = fraction * static_cast<float>(stepped) >= 0;
    return static_cast<float>(stepped) + (keepsFraction ? fraction : 0);
}

}  // namespace

LevelBand Trig_LevelBand(TriggerSource source) {
    if (IsChannel(source)) return ScreenBand(Channels[ChannelOf(source)]);
    const int limit = Trigger.coupling == TriggerCoupling::Ac ? ExtAcLimit : ExtLimit;
    return {-limit, limit};
}

std::string Trig_LevelText(TriggerSource source, LevelKind kind) {
    if (kind == LevelKind::Low) return IsChannel(source) ? TriggerLowLevelTexts[ChannelOf(source)] : "";
    return HasLevel(source) ? TriggerLevelTexts[Index(source)] : "";
}

float Trig_LevelStepValue(TriggerSource source) {
    if (source == TriggerSource::Ext)
        return ExtMillivoltsPerStep / 1000.0f * ClampedAt(ProbeFactor, Trigger.extProbeIndex);
    const ChannelSettings& channel = Channels[ChannelOf(source)];
    return Chan_InputVoltsPerDiv(channel) * ProbeFactor[channel.probeIndex] / PixelsPerDivision;
}

float Trig_GetLevelValue(TriggerSource source) {
    return HasLevel(source) ? TriggerLevelTable[Index(source)] * Trig_LevelStepValue(source) : 0;
}

void Trig_StepLevel(int steps, TriggerSource source, LevelKind kind) {
    Trig_StepLevelCore(SquareSteps(steps), source, kind);
    if (IsChannel(source)) ChannelThresholdPresets[ChannelOf(source)] = ThresholdPreset::User;
}

void Trig_StepLevelCore(int step, TriggerSource source, LevelKind kind) {
    if (IsChannel(source)) {
        Trig_StoreLevel(source, kind, StepChannelLevel(ChannelOf(source), kind, step));
    } else if (source == TriggerSource::Ext) {
        Trig_StoreLevel(source, kind, StepExternalLevel(step));
    }
}

void Trig_StoreLevel(TriggerSource source, LevelKind kind, float level) {
    if (IsChannel(source)) {
        const int channel = ChannelOf(source);
        Release(channel, kind);
        Volts(channel, kind) = level * Chan_InputVoltsPerDiv(Channels[channel]) / PixelsPerDivision;
        Place(channel, kind, level);
    } else if (source == TriggerSource::Ext && kind != LevelKind::Low) {
        TriggerLevelTable[Index(source)] = std::trunc(level);
        StoreInRecords(source, kind, SaturateCast<std::int32_t>(level));
        Trig_FormatLevelText(source);
        OverlayRefreshBits.raise(OverlayRefresh::TriggerLevel);
    }
}

void Trig_RefreshChannelLevels(int channel) {
    for (const LevelKind kind : BothLevels) Trig_StepLevel(0, TriggerSourceOf(channel), kind);
}

// A position that met its limit moves no level.
void Trig_FollowPosition(int steps, int channel, LevelKind kind) {
    if (!PositionClamped) Place(channel, kind, Trig_FollowPositionCore(steps, channel, kind));
    ChannelThresholdPresets[channel] = ThresholdPreset::User;
}

namespace {

// A level that meets an edge is latched there and remembers where it was. One latch at a time: both share the saved
// level, and a second latch would overwrite the place the first one returns to.
void LatchAtEdge(int channel, LevelKind kind, int roomAbove, int roomBelow) {
    LevelFollowState& follow = Follow(channel, kind);
    if (follow.latched()) return;
    if (roomAbove <= 0) {
        follow.highLatch = true;
    } else if (roomBelow >= 0) {
        follow.lowLatch = true;
    } else {
        return;
    }
    SavedLevel(channel, kind) = SettingsLevel(channel, kind);
}

// The latched edge counts how far the position went past the level, follows it back, and at a count of 0 returns
// the saved level.
int GiveBack(int channel, LevelKind kind, int level, int roomAbove, int roomBelow) {
    LevelFollowState& follow = Follow(channel, kind);
    const bool high = follow.highLatch;
    if (!follow.latched()) return level;
    const int room = high ? roomAbove : roomBelow;
    const bool stillPast = high ? room <= 0 : room >= 0;
    if (stillPast) {
        follow.overflowCount = SaturateCast<std::int16_t>(follow.overflowCount + std::abs(room));
    } else if (follow.overflowCount >= 0) {
        level += room;
        follow.overflowCount = SaturateCast<std::int16_t>(follow.overflowCount - std::abs(room));
    }
    if (follow.overflowCount > 0) return level;
    level = SavedLevel(channel, kind);
    Release(channel, kind);
    return level;
}

}  // namespace

float Trig_FollowPositionCore(int steps, int channel, LevelKind kind) {
    const ChannelSettings& settings = Channels[channel];
    const LevelBand band = ScreenBand(settings);
    const int whole = SettingsLevel(channel, kind);
    const int roomAbove = band.top - whole, roomBelow = band.bottom - whole;
    LatchAtEdge(channel, kind, roomAbove, roomBelow);

    // The edge pushes the level only while the position moves toward it.
    int& remembered = Follow(channel, kind).rememberedPosition;
    if (roomAbove <= 0) {
        steps = remembered < settings.position ? roomAbove : 0;
    } else if (roomBelow >= 0) {
        steps = remembered > settings.position ? roomBelow : 0;
    }
    remembered = settings.position;

    const float fraction = Level(channel, kind) - std::trunc(Level(channel, kind));
    int level = SaturateCast<int>(Level(channel, kind));
    if (steps != 0) {
        level = StepWithin(level, steps, band);
    } else if (level >= 0) {
        level = std::max(level, band.bottom);
    }
    return fraction + static_cast<float>(GiveBack(channel, kind, level, roomAbove, roomBelow));
}

namespace {

// Places a level that may lie beyond the screen: held at the edge it passed, latched there as if the position had
// pushed it, so that it comes back when the position makes room.
void HoldOnScreen(int channel, LevelKind kind, float wanted) {
    const LevelBand band = ScreenBand(Channels[channel]);
    const int whole = SaturateCast<int>(wanted);
    if (!band.contains(static_cast<float>(whole))) {
        LevelFollowState& follow = Follow(channel, kind);
        (whole > band.top ? follow.highLatch : follow.lowLatch) = true;
        follow.overflowCount = SaturateCast<std::int16_t>(whole > band.top ? whole - band.top : band.bottom - whole);
        follow.rememberedPosition = Channels[channel].position;
        SavedLevel(channel, kind) = whole;
        wanted = band.limit(wanted);
    }
    Place(channel, kind, wanted);
}

}  // namespace

void Trig_ClearLevelLatches(int channel) {
    for (const LevelKind kind : BothLevels) {
        if (!Follow(channel, kind).latched()) continue;
        Place(channel, kind, static_cast<float>(SavedLevel(channel, kind)));
        Release(channel, kind);
    }
}

// The levels move with the scale, by the ratio of the scales, so that they keep their voltage. A level that a finer
// scale has cut off at the screen edge comes back from the voltage that was asked for, and stays within the screen.
// The counted fine steps do not take part, as in the ratio that the position follows.
void Trig_RescaleChannelLevels(int channel, int oldIndex, int /*oldFineCount*/) {
    const ChannelSettings& settings = Channels[channel];
    const float oldVoltsPerDiv = Hw_VoltsPerDivFine(oldIndex, PreviousFinePercent);
    const float newVoltsPerDiv = Chan_InputVoltsPerDiv(settings);
    const LevelBand band = ScreenBand(settings);
    const bool split = Disp_IsSplitLayout();
    for (const LevelKind kind : BothLevels) {
        float level = Level(channel, kind) * oldVoltsPerDiv / newVoltsPerDiv;
        // Each split window triggers on a source of its own: its levels are only kept on the screen.
        if (split) {
            level = band.limit(level);
        } else if (Trigger.type != TriggerType::Video) {
            const float asked = PixelsOf(Volts(channel, kind), newVoltsPerDiv);
            if (band.contains(std::trunc(level)) && std::abs(asked) > std::abs(std::trunc(level))) level = asked;
            level = band.limit(level);
        }
        Release(channel, kind);
        Place(channel, kind, level);
    }
}

void Trig_FormatLevelText(TriggerSource source, LevelKind kind) {
    const auto limited = [](float value) { return std::clamp(value, -LevelTextLimit, LevelTextLimit); };
    if (IsChannel(source)) {
        const int channel = ChannelOf(source);
        const ChannelSettings& settings = Channels[channel];
        std::string& text = kind == LevelKind::Low ? TriggerLowLevelTexts[channel] : TriggerLevelTexts[channel];
        text = Chan_FormatProbeValue(limited(Chan_PixelsToValue(settings, Level(channel, kind))),
                                     Chan_GetScaleFormatClass(settings.scaleIndex), settings.probeType, true);
    } else if (source == TriggerSource::Ext) {
        const float millivolts =
            Trigger.extLevel * ExtMillivoltsPerStep * ClampedAt(ProbeFactor, Trigger.extProbeIndex);
        TriggerLevelTexts[Index(source)] =
            Chan_FormatProbeValue(limited(millivolts), MilliPrefix, Trigger.extProbeType, true);
    }
    Trig_SaveLevelTexts();
}

void Trig_SaveLevelTexts() {
    for (int channel = 0; channel < MaxChannels; ++channel)
        TriggerSavedLevelTexts.levels[channel] = Trigger.level[channel];
    TriggerSavedLevelTexts.levels[Index(TriggerSource::Ext)] = Trigger.extLevel;
    TriggerSavedLevelTexts.texts = TriggerLevelTexts;
}

std::string Trig_SavedLevelText(TriggerSource source) {
    return HasLevel(source) ? TriggerSavedLevelTexts.texts[Index(source)] : "";
}

namespace {

// In the split layouts every window triggers on a source of its own: each window that triggers on the channel has
// its levels written, whichever window is current.
void WriteSplitWindowLevels(TriggerSource source) {
    for (int window = 0; window < std::ssize(TriggerChannelRecords); ++window) {
        if (TriggerChannelRecords[static_cast<std::size_t>(window)].source == source) Trig_WriteWindowLevels(window);
    }
    // The live settings are those of the current window, which its record takes only when it is left.
    if (Trigger.source != source) return;
    Trig_WriteBothLevels(Trig_LevelSlot(source));
    Ovl_ShowTriggerLevel();
}

}  // namespace

void Trig_WriteChannelLevels(int channel) {
    const TriggerSource source = TriggerSourceOf(channel);
    if (Disp_IsSplitLayout()) return WriteSplitWindowLevels(source);
    const bool firstStage = Trigger.type == TriggerType::Delay && TriggerFirstStage.source == source;
    const bool bus = Trigger.type == TriggerType::Bus;
    if (firstStage) Trig_WriteLevel(LevelKind::FirstStage, 0);
    if (bus) {
        // The level writers of the bus type write the threshold that its menu edits; the channel's own follows.
        Trig_WriteBothLevels(SharedTriggerSlot);
        Trig_WriteBusThreshold(channel);
    } else if (Trigger.source == source || Trigger.alternate) {
        Trig_WriteBothLevels(Trig_LevelSlot(source));
    }
    if (firstStage || bus || Trigger.source == source) Ovl_ShowTriggerLevel();
    // The trigger's line on show crosses the search's lines: they are drawn again over it.
    const bool ownLevel = Trigger.type != TriggerType::Delay && !bus && !Trigger.alternate;
    if (ownLevel && Trigger.source == source && Ovl_IsTriggerLineShowing()) {
        OverlayRefreshBits.raise(OverlayRefresh::SearchLevels);
    }
}

// EXT's level counts while EXT is the clock, an H or L input of the logic type, or the data of the setup/hold type.
void Trig_RewriteLevels() {
    constexpr int Ext = Index(TriggerSource::Ext);
    const bool extLevelInput =
        Trigger.logicPattern[Ext] == LogicInput::High || Trigger.logicPattern[Ext] == LogicInput::Low;
    const bool logic =
        Trigger.type == TriggerType::Logic && (LogicClockSource() == TriggerSource::Ext || extLevelInput);
    const bool setupHold = Trigger.type == TriggerType::SetupHold &&
                           (SetupHoldClockSource() == TriggerSource::Ext || Trigger.holdRoles[Ext] == HoldRole::Data);
    if (logic || setupHold) Trig_WriteLevel(LevelKind::Main, Ext);
}

// The trigger stays on the same point of the signal, which is now drawn on the other side of the ground line.
// A level that lands beyond the screen is held at its edge and keeps its place, as when the position moves it there.
void Trig_InvertChannelLevels(int channel) {
    for (const LevelKind kind : BothLevels) {
        Volts(channel, kind) = -Volts(channel, kind);
        const bool latched = Follow(channel, kind).latched();
        const float wanted = latched ? static_cast<float>(-SavedLevel(channel, kind)) : -Level(channel, kind);
        Release(channel, kind);
        HoldOnScreen(channel, kind, wanted);
    }
    Trig_WriteChannelLevels(channel);
    PanelPaintFlags.raise(Panel::Trigger);
}
