/*
 * Applies changes to the search settings and copies them to and from the trigger. Setters store
 * the new value in SearchSettings first, then have the levels refreshed or the level line shown
 * where that applies, and finish by requesting a repaint and restarting the search, so the new run
 * reads complete settings. Levels are kept per source in codes, and values in volts are converted
 * on the way in. Copying to the trigger writes Trigger and applies it without restarting the
 * search, while copying back ends like any other change.
 */
#include "scope/search/search_setup.h"

#include <algorithm>
#include <cmath>

#include "base/casts.h"
#include "scope/acq/sample_record.h"
#include "scope/display/overlay/level_markers.h"
#include "scope/display/overlay/refresh.h"
#include "scope/display/redraw.h"
#include "scope/seams/bus_hooks.h"
#include "scope/search/search.h"
#include "scope/search/segment_settings.h"
#include "scope/trigger/level_limits.h"
#include "scope/trigger/search_level.h"
#include "scope/trigger/trigger.h"
#include "scope/trigger/trigger_level.h"
#include "scope/trigger/trigger_time.h"
#include "scope/ui/menu_state.h"
#include "scope/ui/message_box.h"
#include "scope/vertical/scale.h"
#include "scope/vertical/scale_tables.h"

namespace {

// Narrower than the level arrays, which also have slots for Ext and Line; those two are refused
// here.
bool HasLevel(SearchSource source) { return IsChannel(source) || source == SearchSource::Math; }

// Scale at the probe tip: a factor of 10 with 0.1 V per division at the input gives 1 V per
// division.
float TipVoltsPerDiv(const ChannelSettings& channel) {
    return ProbeFactor[static_cast<std::size_t>(channel.probeIndex)] * Chan_InputVoltsPerDiv(channel);
}

// Returns a reference for writing in place. The source must be Math or below, since the index is
// not checked and the arrays end there.
std::int32_t& StoredLevel(SearchSource source, LevelKind kind) {
    return (kind == LevelKind::Low ? SearchSettings.lowLevel : SearchSettings.level)[Index(source)];
}

// The new level is shown by its line for a while.
void LevelChanged(SearchSource source, LevelKind kind) {
    // Call this only after the level is stored: the step of 0 asks for no move, so nothing here
    // carries the new value.
    Trig_StepSearchLevel(0, source, kind);
    Ovl_ShowSearchLevels();
    Search_ConditionChanged();
}

// The middle of the swing of the source's last record, in codes above its ground.
std::optional<int> MiddleOfSwing(SearchSource source) {
    const SampleRecord& record = AcqSampleRecords[Index(source)];
    std::scoped_lock lock(AcqSampleMutex);
    // An empty record must leave here, because minmax needs at least one sample. The lock stays
    // held through the scan below.
    if (record.sequence == 0 || record.recordLength <= 0) return std::nullopt;
    const auto samples = std::span<const Code>(record.samples).first(record.recordLength);
    const auto [low, high] = std::ranges::minmax(samples);
    // With samples from 60 to 180 and ground at code 100, the result is 240 / 2 - 100 = 20.
    return (low + high) / 2 - GroundCode(record.position);
}

TriggerType TriggerTypeOf(SearchType type) {
    switch (type) {
    case SearchType::PulseWidth: return TriggerType::PulseWidth;
    case SearchType::Runt: return TriggerType::Runt;
    case SearchType::RiseFall: return TriggerType::RiseFall;
    default: return TriggerType::Edge;
    }
}

// Unlike the opposite mapping, which falls back to Edge, a type without a counterpart gives
// nullopt, so the caller can leave the search alone.
std::optional<SearchType> SearchTypeOf(TriggerType type) {
    switch (type) {
    case TriggerType::Edge: return SearchType::Edge;
    case TriggerType::PulseWidth: return SearchType::PulseWidth;
    case TriggerType::Runt: return SearchType::Runt;
    case TriggerType::RiseFall: return SearchType::RiseFall;
    default: return std::nullopt;
    }
}

}  // namespace

void Search_ConditionChanged() {
    Disp_RequestPanelsRepaint();
    Search_Restart();
}

void Search_SelectType(SearchType type) {
    // Choosing the current type again does not restart the search.
    if (SearchSettings.type == type) return;
    SearchSettings.type = type;
    if (type == SearchType::FftPeak) {
        SearchSettings.source = SearchSource::Math;
        SearchSettings.sourceListPosition = static_cast<std::uint8_t>(Search_SourceListPosition(SearchSource::Math));
    }
    // Runs once the type and any forced Math source are stored, and before the levels are
    // refreshed for the outcome.
    Search_FixSourceForType(type, SearchSettings.source);
    Search_RefreshLevels();
    Search_ConditionChanged();
}

void Search_SelectSource(SearchSource source) {
    if (SearchSettings.source == source) return;
    SearchSettings.source = source;
    SearchSettings.sourceListPosition = static_cast<std::uint8_t>(Search_SourceListPosition(source));
    Search_RefreshLevels();
    Search_ConditionChanged();
}

// Stores a level given in volts or in the source's own unit; sources without levels are ignored.
void Search_SetLevelValue(double value, LevelKind kind) {
    const SearchSource source = SearchSettings.source;
    if (!HasLevel(source)) return;
    // A channel's value is at the probe tip, as its level text shows it.
    const double perDivision =
        IsChannel(source) ? TipVoltsPerDiv(Channels[Index(source)]) : Trig_SearchValuePerDiv(source);
    // Both conversions below divide by this scale.
    if (perDivision == 0) return;
    double counts;
    if (IsChannel(source)) {
        // Twice the reach of the offset, either way.
        const auto reach = static_cast<float>(2 * Chan_PositionLimit(Channels[Index(source)]));
        // Going through float rounds a product such as 122.9999999999 up to 123 before trunc can
        // drop a whole count. At 1 V per division and, say, 50 pixels per division, 0.335 V is
        // 16.75 and becomes 16.
        counts = std::trunc(std::clamp(static_cast<float>(value * PixelsPerDivision / perDivision), -reach, reach));
    } else {
        // Rounded to nearest and not limited to a reach: the same 16.75 becomes 17 here.
        counts = std::round(value / (perDivision / PixelsPerDivision));
    }
    StoredLevel(source, kind) = SaturateCast<std::int32_t>(counts);
    LevelChanged(source, kind);
}

bool Search_SetLevel(SearchLevelPreset preset, LevelKind kind) {
    if (kind == LevelKind::Main && !IsChannel(SearchSettings.source)) return false;
    Search_SetLevelValue(preset == SearchLevelPreset::Ttl ? TtlLevel : EclLevel, kind);
    return true;
}

// Returns false only when the source or type does not allow the command.
bool Search_SetLevelTo50(LevelKind kind) {
    const SearchSource source = SearchSettings.source;
    const SearchType type = SearchSettings.type;
    if (!IsChannel(source) || (type != SearchType::Edge && type != SearchType::PulseWidth)) return false;
    if (const std::optional<int> middle = MiddleOfSwing(source)) {
        StoredLevel(source, kind) = *middle;
        LevelChanged(source, kind);
    }
    // Still true when there is no record yet; the level then stays as it was.
    return true;
}

void Search_ApplyTime(int steps) {
    if (steps != 0) SearchSettings.timeLimit = Trig_StepTime(SearchSettings.timeLimit, steps);
    // Also runs for 0 steps, so such a call brings a stored time back into range.
    SearchSettings.timeLimit = std::clamp(SearchSettings.timeLimit, MinSearchTime, MaxSearchTime);
    Search_ConditionChanged();
}

void Search_SetPeakMethod(PeakMethod method) { Search_SetCondition(SearchSettings.peakMethod, method); }
void Search_PeakMethodKey(int key) {
    // Keys count from 1 and methods from 0: key 2 gives Level, and a key of 5 is clamped to 2 as
    // well. The clamped number goes back to the menu.
    const auto method = static_cast<PeakMethod>(std::clamp(key, 1, 2) - 1);
    Menu_SetKnobKey(Index(method) + 1);
    Search_SetPeakMethod(method);
}
void Search_SetPeakInfo(PeakInfo info) { Search_SetCondition(SearchSettings.peakInfo, info); }
void Search_SetPeakCount(int count) {
    // Clamped before narrowing to int8_t, so 300 becomes 10 instead of wrapping.
    Search_SetCondition(SearchSettings.peakCount, static_cast<std::int8_t>(std::clamp(count, 1, 10)));
}

void Search_ClearLevelState() { Ovl_EndSearchLevelLines(); }

void Search_CopyToTrigger() {
    if (SearchSettings.type == SearchType::Bus) {
        Bus_CopySearchToTrigger();
        Trigger.type = TriggerType::Bus;
        Trig_ApplyAll();
        Disp_RequestFullRepaint();
        return;
    }
    const SearchSource source = SearchSettings.source;
    // Ext, Line, Math and the references lie between Ch4 and D0 and are refused before anything in
    // Trigger is written.
    if (!IsChannel(source) && source < SearchSource::D0) return;
    Trigger.type = TriggerTypeOf(SearchSettings.type);
    // This cast and those below carry the number across, so each pair of enums must keep the same
    // order.
    Trigger.source = static_cast<TriggerSource>(Index(source));
    Trigger.slope = static_cast<Slope>(Index(SearchSettings.edgeSlope));
    Trigger.riseFallSlope = static_cast<Slope>(Index(SearchSettings.riseFallSlope));
    Trigger.pulsePolarity = static_cast<Polarity>(Index(SearchSettings.pulsePolarity));
    Trigger.runtPolarity = static_cast<Polarity>(Index(SearchSettings.runtPolarity));
    Trigger.when = static_cast<TimeCondition>(Index(SearchSettings.comparison));
    // The trigger has its own time range, so a longer or shorter search time is cut to fit.
    Trigger.pulseTime = std::clamp(SearchSettings.timeLimit, MinTriggerTime, MaxTriggerTime);
    // Digital sources have no slot in the level arrays.
    if (IsChannel(source)) {
        Trigger.level[Index(source)] = SearchSettings.level[Index(source)];
        Trigger.lowLevel[Index(source)] = SearchSettings.lowLevel[Index(source)];
    }
    Trig_ApplyAll();
    Disp_RequestFullRepaint();
}

void Search_CopyFromTrigger() {
    if (Trigger.type == TriggerType::Bus) {
        Bus_CopyTriggerToSearch();
        SearchSettings.type = SearchType::Bus;
        Search_ConditionChanged();
        return;
    }
    const std::optional<SearchType> type = SearchTypeOf(Trigger.type);
    // Checked before the first write, so an unsupported trigger leaves the search settings whole.
    if (!type || (!IsChannel(Trigger.source) && !IsDigital(Trigger.source))) return;
    SearchSettings.type = *type;
    SearchSettings.source = static_cast<SearchSource>(Index(Trigger.source));
    SearchSettings.sourceListPosition = static_cast<std::uint8_t>(Search_SourceListPosition(SearchSettings.source));
    SearchSettings.edgeSlope = static_cast<SearchSlope>(Index(Trigger.slope));
    SearchSettings.riseFallSlope = static_cast<SearchSlope>(Index(Trigger.riseFallSlope));
    SearchSettings.pulsePolarity = static_cast<SearchPolarity>(Index(Trigger.pulsePolarity));
    SearchSettings.runtPolarity = static_cast<SearchPolarity>(Index(Trigger.runtPolarity));
    SearchSettings.comparison = static_cast<SearchComparison>(Index(Trigger.when));
    SearchSettings.timeLimit = Trigger.pulseTime;
    if (IsChannel(Trigger.source)) {
        const int channel = ChannelOf(Trigger.source);
        SearchSettings.level[static_cast<std::size_t>(channel)] = Trigger.level[static_cast<std::size_t>(channel)];
        SearchSettings.lowLevel[static_cast<std::size_t>(channel)] =
            Trigger.lowLevel[static_cast<std::size_t>(channel)];
    }
    Search_RefreshLevels();
    Search_ConditionChanged();
}

void Search_CopySettingsKey(int key) {
    // While segment statistics are on, neither direction copies; the user just gets the message.
    if (SegmentStatSettings.on) return Msg_Show(Message::NotInThisMode);
    if (key == CopyToTriggerKey) Search_CopyToTrigger();
    if (key == CopyFromTriggerKey) Search_CopyFromTrigger();
}
