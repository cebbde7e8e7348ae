// The measurement thread's turn: take the new records, measure each source, refresh the selected measurements and
// their statistics, and format the texts that the panels and the remote replies read.
#include <algorithm>
#include <array>
#include <cmath>
#include <mutex>
#include <optional>
#include <utility>

#include "base/soft_timer.h"
#include "platform/threads.h"
#include "scope/acq/requests.h"
#include "scope/acq/segmented_state.h"
#include "scope/autoset/autoset_feed.h"
#include "scope/calibration/calibration.h"
#include "scope/core/model.h"
#include "scope/core/sample_snapshot.h"
#include "scope/core/system_settings.h"
#include "scope/cursor/cursor_settings.h"
#include "scope/display/display_settings.h"
#include "scope/display/overlay/zoom_marker.h"
#include "scope/display/redraw.h"
#include "scope/horizontal/horizontal_settings.h"
#include "scope/math/formula/formula.h"
#include "scope/math/math_settings.h"
#include "scope/math/math_stage.h"
#include "scope/math/math_units.h"
#include "scope/math/spectrum_settings.h"
#include "scope/measure/delay.h"
#include "scope/measure/fast_levels.h"
#include "scope/measure/gate_window.h"
#include "scope/measure/integrals.h"
#include "scope/measure/item_texts.h"
#include "scope/measure/measure.h"
#include "scope/measure/measure_lists.h"
#include "scope/measure/sample_kernels.h"
#include "scope/measure/source_measurement.h"
#include "scope/measure/statistics.h"
#include "scope/seams/bus_hooks.h"
#include "scope/seams/la_hooks.h"
#include "scope/search/segment_settings.h"
#include "scope/search/segment_stats.h"
#include "scope/storage/setup/option_settings.h"
#include "scope/vertical/channel_settings.h"
#include "scope/vertical/scale_tables.h"

namespace {

// By MeasSource: the channels, four unused places, and math.
inline constexpr int MeasuredSourceCount = static_cast<int>(MeasSource::Math) + 1;

// The math display byte of a trace that is shown.
constexpr std::uint8_t MathShown = 1;

bool IsMeasuredSource(MeasSource source) {
    const int code = static_cast<int>(source);
    return (code < MaxChannels && code < Sys_AnalogChannelCount) || source == MeasSource::Math;
}

// What the thread keeps of a source between turns. Only the thread itself touches it.
struct SourceState {
    bool measured = false;
    int zero = CentreCode;
    SourceMeasurement measurement;
    SourceScale scale;
    std::span<const Code> gate;  // the samples measured, in the snapshot, which only the thread rewrites
};
std::array<SourceState, MeasuredSourceCount> States;
// Held by the thread for its whole turn, and by a caller that measures on its own thread from the same states.
std::mutex MeasPipelineLock;

// What the readers see. MeasTextLock is held only while finished texts and values are copied in, so a reader that
// takes it sees whole texts of one pass.
struct PublishedSource {
    MeasItemTexts texts;
    MeasScaledResult scaled;
    MeasResult raw;
    SourceScale scale;  // of the pass that the values come from
};
std::mutex MeasTextLock;
std::array<PublishedSource, MeasuredSourceCount> Published;
MeasList PublishedEntries;
std::array<MeasEntryTexts, MeasSlotCount> PublishedEntryTexts;  // the statistics text table
// The value text of each entry of the main list, which the bars show with the statistics on or off.
std::array<std::string, MeasSlotCount> PublishedValueTexts;
std::array<float, MaxChannels> ChannelFrequencies{};
std::array<std::array<std::string, DvmModeCount>, MaxChannels> VoltmeterTexts;
std::array<bool, MaxChannels> ChannelFrequencyValid{};

// Every delay and the phase between every two channels of the last turn, in seconds and degrees, for readers that
// may not wait for a turn. Under MeasTextLock.
inline constexpr int TwoSourceItemCount = Index(MeasItemId::Phase) - Index(MeasItemId::DelayFrr) + 1;
using PairResults = std::array<std::array<std::array<MeasValue, TwoSourceItemCount>, MaxChannels>, MaxChannels>;
PairResults PublishedPairs;

// The delay and phase texts between every two sources, [first][second]: those of the main list's entries every turn,
// and those that a remote query asks for when it is served. Under MeasTextLock.
inline constexpr int DelayItemCount = Index(MeasItemId::DelayLff) - Index(MeasItemId::DelayFrr) + 1;
template <typename T>
using BySourcePair = std::array<std::array<T, MeasuredSourceCount>, MeasuredSourceCount>;
BySourcePair<std::array<std::string, DelayItemCount>> MeasDelayTexts;
BySourcePair<std::string> MeasPhaseTexts;

// What a remote query waits for the thread to measure at its next turn.
enum class MeasRemoteRequest : std::uint8_t { None = 0, Delay = 4, Phase = 5, Counts = 6 };
struct RemoteRequestState {
    MeasRemoteRequest request = MeasRemoteRequest::None;
    MeasItemId item = MeasItemId::DelayFrr;  // of a delay
    MeasSource first = MeasSource::Ch1;
    MeasSource second = MeasSource::Ch2;
};
std::mutex RequestMutex;
RemoteRequestState Request;
platform::Semaphore MeasResultSem;

// Turns that waiters asked for, by FreshPassWaiter: a waiter is bound at the start of a turn and released at its end.
// A script's measurement waits on LuaMeasSem, a query of the compatibility command set on CompatMeasSem.
std::mutex FreshMutex;
std::array<int, 3> FreshAsked{};
platform::Semaphore LuaMeasSem, CompatMeasSem, MeasFreshResultWait;
constexpr std::array<platform::Semaphore*, 3> FreshPassSems{&LuaMeasSem, &CompatMeasSem, &MeasFreshResultWait};

bool IsShown(MeasSource source) { return IsMeasuredSource(source) && Meas_IsSourceShown(static_cast<int>(source)); }

}  // namespace

SourceScale Meas_RecordScale(const SampleRecord& record, MeasGatingMode mode, const MeasGateInputs& inputs,
                             bool shown) {
    const float samplesPerDiv = Meas_GetSourcePointsPerDiv(record, mode, inputs);
    // A spectrum's points lie sampleRate hertz apart.
    const bool spectrum = Meas_IsSpectrumRecord(record);
    return {.shown = shown,
            .overRange = record.flags.test(SampleFlag::Invalid),
            .voltsPerDiv = Acq_RecordVoltsPerDiv(record),
            .scaleIndex = std::clamp<int>(record.vScaleIndex, 0, ScaleIndexCount - 1),
            .probeFactor = ProbeFactor[std::min<std::size_t>(record.probeIndex, ProbeIndexCount - 1)],
            .ownScale = record.flags.test(SampleFlag::OwnScale),
            .mathUnit = record.flags.test(SampleFlag::MathUnit)
                            ? UnitTexts[std::min<std::size_t>(record.mathUnitIndex, UnitTexts.size() - 1)]
                            : std::string_view{},
            .unit = Meas_UnitOfIndex(record.unitIndex),
            .timebaseIndex = Meas_GetSourceTimebaseIndex(record, mode, inputs),
            .samplesPerDiv = samplesPerDiv,
            .hertzPerSample = spectrum && samplesPerDiv > 0 && record.sampleRate > 0
                                  ? record.sampleRate * PointsPerDivision / samplesPerDiv
                                  : 0};
}

namespace {

// The settings of one turn, copied once so that a change in the middle of it does not mix two.
struct TurnSettings {
    MeasPassSettings pass;
    MeasGatingMode gating = MeasGatingMode::Screen;
    MeasCursorGates cursors;
    int zoomTimebase = 0;
};

// The settings of the turn in progress, and the thread's copy of the main list, which it measures and then hands
// back. Only the thread touches them.
TurnSettings Turn;
MeasList ThreadEntries;

TurnSettings CopySettings() {
    MeasRefLevelRecords.global = Meas_LoadRefLevels(MeasRefLevels);
    return {
        .pass = {.method = MeasOptions.topBaseMethod,
                 .reference = MeasRefLevelRecords.global,
                 .clipRule = SystemSettings.commandSetMode == CommandSet::Native ? ClipRule::Refuse : ClipRule::Clamp},
        .gating = MeasOptions.gating,
        .cursors = Meas_SnapshotCursorGates(),
        .zoomTimebase = ZoomTimebase.index};
}

// The voltmeter's five texts from its pass over `samples`, which found the levels, crossings and period: AC RMS,
// mean, RMS, duty and frequency, over the first whole period where there is one.
std::array<std::string, DvmModeCount> Meas_ComputeVoltmeterReadouts(std::span<const Code> samples, int zero,
                                                                    const SourceMeasurement& pass, ClipRule clipRule,
                                                                    const SourceScale& scale) {
    const MeasResult& result = pass.result;
    const bool rmsAllowed = Meas_IsRmsAllowed(pass.levels, clipRule);
    const std::optional<MeasCycle> first = Meas_GetFirstCycle(pass.crossings);
    const std::optional<SampleSpan> cycle = first ? std::optional(first->span) : std::nullopt;
    const bool periodic = result[MeasItemId::Frequency].has_value();
    const MeasValue rms =
        periodic ? Meas_ComputeCycleRms(samples, zero, cycle, rmsAllowed) : Meas_ComputeRms(samples, zero, rmsAllowed);
    const MeasValue mean = periodic ? Meas_ComputeCycleMean(samples, zero, cycle) : Meas_ComputeMean(samples, zero);
    const MeasValue duty = Meas_ComputeDutyCycle(Meas_ComputePositiveWidth(pass.crossings), result[MeasItemId::Period]);
    const MeasValue ac = Meas_AcRms(mean, rms);
    std::array<std::string, DvmModeCount> texts;
    texts[static_cast<int>(DvmMode::AcRms)] = Meas_FormatAmplitudeText(MeasItemId::Rms, ac, scale);
    texts[static_cast<int>(DvmMode::Dc)] = Meas_FormatAmplitudeText(MeasItemId::Mean, mean, scale);
    texts[static_cast<int>(DvmMode::DcRms)] = Meas_FormatAmplitudeText(MeasItemId::Rms, rms, scale);
    texts[static_cast<int>(DvmMode::Duty)] = Meas_FormatVoltmeterText(MeasItemId::DutyCycle, duty, scale);
    texts[static_cast<int>(DvmMode::Frequency)] = Meas_FormatVoltmeterText(
        MeasItemId::Frequency, Meas_ScaleResultItem(MeasItemId::Frequency, result[MeasItemId::Frequency], scale),
        scale);
    return texts;
}

// How the voltmeter's pass of a channel measures: over the whole record, with the automatic top and base, and with
// its own fixed levels of 10, 50 and 90 % or the working levels of the measurements. Only the on mark changes: the
// thread sets it each turn for the voltmeter's source.
enum class VoltmeterLevels : std::uint8_t { Fixed, Working };
struct MeasVoltmeterSlot {
    bool on = false;
    MeasGatingMode gating = MeasGatingMode::Off;
    MeasTopBaseMethod method = MeasTopBaseMethod::Auto;
    VoltmeterLevels levels = VoltmeterLevels::Fixed;
};
std::array<MeasVoltmeterSlot, MaxChannels> VoltmeterSlots;

void Meas_UpdateVoltmeterSlots() {
    for (int channel = 0; channel < MaxChannels; ++channel) {
        VoltmeterSlots[static_cast<std::size_t>(channel)].on = DvmSettings.on && DvmSettings.source == channel;
    }
}

const MeasRefLevelWork& SlotRefLevels(const MeasVoltmeterSlot& slot, const MeasPassSettings& turn) {
    return slot.levels == VoltmeterLevels::Working ? turn.reference : MeasRefLevelRecords.voltmeter;
}

struct VoltmeterPass {
    SourceMeasurement measurement;
    std::array<std::string, DvmModeCount> texts;
};

VoltmeterPass Meas_RunVoltmeterPipeline(const SampleRecord& record, int zero, const SourceScale& recordScale,
                                        const MeasVoltmeterSlot& slot, const MeasPassSettings& turn) {
    const MeasPassSettings pass{
        .method = slot.method, .reference = SlotRefLevels(slot, turn), .clipRule = turn.clipRule};
    // The levels, crossings and period; the readouts take the rest from them.
    const std::span<const Code> samples = Meas_GetGateSamples(record, slot.gating, {});
    SourceMeasurement measurement;
    Meas_FindLevelsAndCrossings(measurement, samples, zero, pass);
    measurement.result[MeasItemId::Period] = Meas_ComputePeriod(measurement.crossings);
    measurement.result[MeasItemId::Frequency] = Meas_ComputeFrequency(measurement.result[MeasItemId::Period]);
    SourceScale scale = recordScale;
    scale.timebaseIndex = Meas_GetSourceTimebaseIndex(record, slot.gating, {});
    scale.samplesPerDiv = Meas_GetSourcePointsPerDiv(record, slot.gating, {});
    auto texts = Meas_ComputeVoltmeterReadouts(samples, zero, measurement, pass.clipRule, scale);
    return {.measurement = std::move(measurement), .texts = std::move(texts)};
}

// Whether the channel's pass may take the levels and crossings of the voltmeter's pass just before: over the same
// samples with the same method and levels.
bool CanReuseVoltmeterPass(const MeasVoltmeterSlot& slot, const TurnSettings& settings) {
    return slot.on && settings.gating == slot.gating && settings.pass.method == slot.method &&
           Meas_RefLevelsEqual(settings.pass.reference, SlotRefLevels(slot, settings.pass));
}

MeasGateInputs GateInputsOf(const SampleRecord& record) {
    return {.cursors = Meas_CursorSetFor(Turn.cursors, record),
            .zoomTimebaseIndex = Turn.zoomTimebase,
            .overview = &Turn.cursors.overview};
}

// The voltmeter's pass of each channel, run just before the channel's own, which may take its levels and crossings.
std::array<std::optional<VoltmeterPass>, MaxChannels> VoltmeterPasses;

// The voltmeter's pass of a channel whose slot is on, over the whole record with its own levels; its texts are
// published at once.
void RunVoltmeterPass(int channel) {
    const auto c = static_cast<std::size_t>(channel);
    std::optional<VoltmeterPass>& pass = VoltmeterPasses[c];
    pass.reset();
    const MeasVoltmeterSlot& slot = VoltmeterSlots[c];
    if (!slot.on) return;
    const SampleRecord& record = MeasSnapshot[c];
    const auto source = static_cast<MeasSource>(channel);
    const SourceScale scale = Meas_RecordScale(record, Turn.gating, GateInputsOf(record), IsShown(source));
    pass = Meas_RunVoltmeterPipeline(record, GroundCode(record.position), scale, slot, Turn.pass);
    const std::scoped_lock lock(MeasTextLock);
    VoltmeterTexts[c] = pass->texts;
}

// A source's pass over its gate window in this turn's snapshot: `measure` gives its measurement from the samples and
// its 0 V code. A gate window that holds no sample leaves the source's two-level verdict as the last window gave it.
template <class Measure>
void RunSourcePass(MeasSource source, Measure measure) {
    const SampleRecord& record = MeasSnapshot[static_cast<std::size_t>(source)];
    SourceState& state = States[static_cast<std::size_t>(source)];
    const MeasGateInputs inputs = GateInputsOf(record);
    const std::span<const Code> samples = Meas_GetGateSamples(record, Turn.gating, inputs);
    state.zero = GroundCode(record.position);
    state.scale = Meas_RecordScale(record, Turn.gating, inputs, IsShown(source));
    const bool twoLevel = state.measurement.levels.twoLevel;
    state.measurement = measure(record, samples, state.zero, state.measurement);
    if (samples.empty()) state.measurement.levels.twoLevel = twoLevel;
    state.gate = samples;
    state.measured = true;
}

// Fills the channel's results and crossing lists, taking the levels, crossings and period of the voltmeter's pass
// just before when it measured the same samples the same way.
void Meas_RunChannelPipeline(int channel) {
    const std::optional<VoltmeterPass>& voltmeter = VoltmeterPasses[static_cast<std::size_t>(channel)];
    const SourceMeasurement* reused =
        voltmeter && CanReuseVoltmeterPass(VoltmeterSlots[static_cast<std::size_t>(channel)], Turn)
            ? &voltmeter->measurement
            : nullptr;
    RunSourcePass(static_cast<MeasSource>(channel),
                  [reused](const SampleRecord&, std::span<const Code> samples, int zero, const SourceMeasurement&) {
                      return Meas_MeasureSamples(samples, zero, Turn.pass, reused);
                  });
}

// The same for the math record, with every step and no voltmeter; a record over range leaves the results as they were.
void Meas_RunMathPipeline() {
    RunSourcePass(MeasSource::Math, [](const SampleRecord& record, std::span<const Code> samples, int zero,
                                       const SourceMeasurement& last) {
        return Meas_MeasureMathSamples(record, samples, zero, Turn.pass, last);
    });
}

DelaySource DelaySourceOf(MeasSource source) {
    if (!IsMeasuredSource(source)) return {.code = static_cast<int>(source)};
    const SourceState& state = States[static_cast<std::size_t>(source)];
    if (!state.measured) return {.code = static_cast<int>(source)};
    return {.code = static_cast<int>(source),
            .main = &state.measurement.crossings,
            .mid2 = &state.measurement.mid2Crossings,
            .samples = state.gate,
            .mid2Levels = Meas_Mid2Levels(state.measurement, state.zero),
            .period = state.measurement.result[MeasItemId::Period]};
}

MeasValue TwoSourceValue(MeasItemId item, MeasSource first, MeasSource second) {
    return Meas_ComputeTwoSourceItem(item, DelaySourceOf(first), DelaySourceOf(second));
}

// The scale of a delay or phase: the first source's, over range when either record is.
SourceScale PairScale(MeasSource first, MeasSource second) {
    SourceScale scale = States[static_cast<std::size_t>(first)].scale;
    scale.shown = IsShown(first) && IsShown(second);
    if (IsMeasuredSource(second)) scale.overRange |= States[static_cast<std::size_t>(second)].scale.overRange;
    return scale;
}

std::string TwoSourceText(MeasItemId item, MeasSource first, MeasSource second, MeasValue value) {
    std::string text;
    Meas_FormatItemText(text, item, value, PairScale(first, second));
    return text;
}

bool IsDigitalEntry(const MeasListEntry& entry) {
    return entry.source >= MeasSource::D0 && entry.source <= MeasSource::D15 && IsDigitalItem(entry.item);
}
int DigitalChannelOf(MeasSource source) { return static_cast<int>(source) - static_cast<int>(MeasSource::D0); }
DigitalTimingKind DigitalKindOf(MeasItemId item) {
    return static_cast<DigitalTimingKind>(Index(item) - Index(MeasItemId::DigitalFrequency));
}

MeasValue EntryValue(const MeasListEntry& entry) {
    if (IsDigitalEntry(entry)) return Meas_GetResultItem(entry.item, entry.source);
    if (entry.group == MeasItemGroup::TwoSource) return TwoSourceValue(entry.item, entry.source, entry.secondSource);
    if (!IsMeasuredSource(entry.source)) return std::nullopt;
    return Meas_GetResultItem(entry.item, States[static_cast<std::size_t>(entry.source)].measurement.result);
}

// The scale that an entry's text is formatted with: of a digital channel only whether it is on.
SourceScale EntryScale(const MeasListEntry& entry) {
    if (IsDigitalEntry(entry)) return {.shown = Meas_IsDigitalSourceOn(entry.source)};
    if (entry.group == MeasItemGroup::TwoSource) return PairScale(entry.source, entry.secondSource);
    if (!IsMeasuredSource(entry.source)) return {};
    SourceScale shown = States[static_cast<std::size_t>(entry.source)].scale;
    shown.shown = IsShown(entry.source);
    return shown;
}

// A digital channel's timing keeps its whole text: the compact form is the analog readouts'.
std::string EntryText(const MeasListEntry& entry, MeasValue value, TextForm form) {
    std::string text;
    Meas_FormatItemText(text, entry.item, value, EntryScale(entry), IsDigitalEntry(entry) ? TextForm::Full : form);
    return text;
}

// Whether the entry's source was taken with new settings, which restarts its statistics: a digital channel, as a
// first or a second source, by the digital record.
bool SourceRestarted(MeasSource source) {
    if ((source >= MeasSource::D0 && source <= MeasSource::D15) ||
        (source >= MeasSource::SecondD0 && source <= MeasSource::SecondD15))
        return La_DigitalRecordRestarted();
    return IsMeasuredSource(source) && MeasSnapshot[static_cast<std::size_t>(source)].flags.test(SampleFlag::Refreshed);
}

// Each entry of the main list takes its value of this pass: from its source's results, the pair's delay or phase,
// or the digital channel's timing. The split layouts measure lists of their own: the main list's values stand still
// meanwhile.
void Meas_UpdateSelectedValues() {
    if (Disp_IsSplitLayout()) return;
    for (MeasListEntry& entry : std::span(ThreadEntries.entries.data(), ThreadEntries.count)) {
        const MeasValue value = EntryValue(entry);
        Flags<MeasEntryFlag> flags = Flags<MeasEntryFlag>::fromBits(entry.statisticsFlags);
        flags.set(MeasEntryFlag::ValueValid, value.has_value());
        entry.statisticsFlags = flags.bits();
        if (value) entry.value = *value;
    }
}

// A delay or the phase is read from its pair; any other item from a result record, which has no field beyond the
// digital channels' timing.
bool HasResultField(const MeasListEntry& entry) {
    return entry.group == MeasItemGroup::TwoSource || entry.item <= MeasItemId::DigitalDutyCycle;
}

// The value of this pass that an entry's statistics take: a pair's as Meas_UpdateSelectedValues left it in the entry,
// any other from its source's results or the digital channel's timing.
MeasValue StatisticsValue(const MeasListEntry& entry) {
    if (entry.group != MeasItemGroup::TwoSource) return EntryValue(entry);
    const bool valid = Flags<MeasEntryFlag>::fromBits(entry.statisticsFlags).test(MeasEntryFlag::ValueValid);
    return valid ? MeasValue(entry.value) : std::nullopt;
}

// The statistics of the main list's entries, with their values of this pass. `restart` starts them all again; an
// entry whose source (or second source) was taken with new settings starts again by itself. The split layouts
// measure their own lists, without statistics: the main list's stand still there.
void Meas_UpdateStatistics(MeasStatControl& control, bool restart) {
    if (!control.flags.test(MeasStatFlag::StatisticsOn) || Disp_IsSplitLayout()) return;
    control.flags.clear(MeasStatFlag::RestartUpdate | MeasStatFlag::RestartEntry);
    if (restart) {
        control.updateCount = 0;
        control.flags.raise(MeasStatFlag::RestartUpdate);
    }
    for (MeasListEntry& entry : std::span(ThreadEntries.entries.data(), ThreadEntries.count)) {
        // An entry that no result holds ends the update: the entries after it keep their statistics, and the update
        // is not counted.
        if (!HasResultField(entry)) return;
        control.flags.set(MeasStatFlag::RestartEntry,
                          SourceRestarted(entry.source) ||
                              (entry.group == MeasItemGroup::TwoSource && SourceRestarted(entry.secondSource)));
        Meas_UpdateEntryStatistics(entry, StatisticsValue(entry), control);
    }
    Meas_CountStatisticsUpdate(control);
}

// The entries that the UI thread keeps now, with the values of the thread's copy where the slot still measures the
// same thing.
MeasList TakeEntries() {
    const std::scoped_lock lock(MeasListMutex);
    return MeasSelection.main;
}

void KeepEntryResults(const MeasList& entries) {
    const std::scoped_lock lock(MeasListMutex);
    MeasList& live = MeasSelection.main;
    for (MeasListEntry& entry : std::span(live.entries.data(), live.count)) {
        for (const MeasListEntry& measured : std::span(entries.entries.data(), entries.count)) {
            if (measured.slotKey == entry.slotKey && measured.item == entry.item && measured.source == entry.source &&
                measured.secondSource == entry.secondSource) {
                entry = measured;
            }
        }
    }
}

// An entry's value of this pass with its unit.
std::string ValueTextOf(const MeasListEntry& entry) {
    const auto flags = Flags<MeasEntryFlag>::fromBits(entry.statisticsFlags);
    return EntryText(entry, flags.test(MeasEntryFlag::ValueValid) ? MeasValue(entry.value) : std::nullopt,
                     TextForm::Full);
}

// An entry's row of the statistics texts: its value of this pass with its unit, then its mean, minimum, maximum and
// deviation without.
MeasEntryTexts StatisticsTextsOf(const MeasListEntry& entry) {
    const auto flags = Flags<MeasEntryFlag>::fromBits(entry.statisticsFlags);
    const bool started = flags.test(MeasEntryFlag::Started);
    const auto stat = [&](float v) { return started ? MeasValue(v) : std::nullopt; };
    return {ValueTextOf(entry), EntryText(entry, stat(entry.mean), TextForm::Compact),
            EntryText(entry, stat(entry.min), TextForm::Compact), EntryText(entry, stat(entry.max), TextForm::Compact),
            EntryText(entry, stat(entry.deviation), TextForm::Compact)};
}

// The rows of the main list's entries in the statistics text table, in list order; the rows beyond the list keep
// theirs. Statistics that are off change no text. Under the split layouts' own timebases the statistics, which are
// kept in the units of the samples, would read wrong: their texts stand as they were.
void Meas_FormatStatisticsTexts(const MeasStatControl& control) {
    if (!control.flags.test(MeasStatFlag::StatisticsOn) || Disp_IsSplitLayout()) return;
    for (int i = 0; i < ThreadEntries.count; ++i) {
        MeasEntryTexts texts = StatisticsTextsOf(ThreadEntries.entries[static_cast<std::size_t>(i)]);
        const std::scoped_lock lock(MeasTextLock);
        PublishedEntryTexts[static_cast<std::size_t>(i)] = std::move(texts);
    }
}

PairResults PairValues() {
    PairResults pairs;
    for (int first = 0; first < Sys_AnalogChannelCount && first < MaxChannels; ++first) {
        const auto from = static_cast<MeasSource>(first);
        const SourceState& state = States[static_cast<std::size_t>(first)];
        if (!IsShown(from) || !state.measured) continue;
        for (int second = 0; second < Sys_AnalogChannelCount && second < MaxChannels; ++second) {
            const auto to = static_cast<MeasSource>(second);
            if (!IsShown(to)) continue;
            for (int i = 0; i < TwoSourceItemCount; ++i) {
                const auto item = static_cast<MeasItemId>(Index(MeasItemId::DelayFrr) + i);
                pairs[static_cast<std::size_t>(first)][static_cast<std::size_t>(second)][static_cast<std::size_t>(i)] =
                    Meas_ScaleResultItem(item, TwoSourceValue(item, from, to), state.scale);
            }
        }
    }
    return pairs;
}

// Every single-source result of a source in volts, seconds, hertz and volt-seconds, the counts as they were counted,
// into the published results, whether the source is shown or not: a hidden source keeps the values of its last pass.
// The flicker items have no scaled form.
void Meas_ScaleSourceResults(MeasSource source) {
    const SourceState& state = States[static_cast<std::size_t>(source)];
    MeasScaledResult scaled;
    if (state.measured) {
        for (int i = 0; i < SingleSourceItemCount; ++i) {
            const auto item = static_cast<MeasItemId>(i);
            const MeasValue raw = Meas_GetResultItem(item, state.measurement.result);
            Meas_SetResultItem(item, scaled, IsCountItem(item) ? raw : Meas_ScaleResultItem(item, raw, state.scale));
        }
    }
    const std::scoped_lock lock(MeasTextLock);
    PublishedSource& published = Published[static_cast<std::size_t>(source)];
    published.scaled = scaled;
    published.scale = state.scale;
}

// The texts of every single-source item of the source from its last pass's results, into its text table.
void Meas_FormatSourceTexts(MeasSource source) {
    const SourceState& state = States[static_cast<std::size_t>(source)];
    MeasItemTexts texts;
    MeasResult raw;
    for (int i = 0; i < SingleSourceItemCount; ++i) {
        const auto item = static_cast<MeasItemId>(i);
        const MeasValue value = state.measured ? state.measurement.result[item] : std::nullopt;
        Meas_FormatItemText(texts[item], item, value, state.scale);
        raw[item] = state.scale.shown ? value : std::nullopt;
    }
    const std::scoped_lock lock(MeasTextLock);
    PublishedSource& published = Published[static_cast<std::size_t>(source)];
    published.texts = std::move(texts);
    published.raw = raw;
}

// The value texts of the main list's entries; the rows beyond the list keep theirs. The values of the split layouts'
// lists are not this list's: its texts stand as they were there.
void FormatEntryValueTexts() {
    if (Disp_IsSplitLayout()) return;
    for (int i = 0; i < ThreadEntries.count; ++i) {
        std::string text = ValueTextOf(ThreadEntries.entries[static_cast<std::size_t>(i)]);
        const std::scoped_lock lock(MeasTextLock);
        PublishedValueTexts[static_cast<std::size_t>(i)] = std::move(text);
    }
}

void Meas_FormatSelectedPairTexts();

// The texts of a turn. The sources refreshed in this turn are scaled again, and so is one shown or hidden since its
// last scaling, whose physical values would otherwise stand as they were; every source's texts are written again.
void PublishTexts(unsigned sourceMask) {
    for (int code = 0; code < MeasuredSourceCount; ++code) {
        const auto source = static_cast<MeasSource>(code);
        if (!IsMeasuredSource(source)) continue;
        SourceState& state = States[static_cast<std::size_t>(code)];
        state.scale.shown = IsShown(source);
        const bool rescale = (sourceMask & (1U << code)) != 0 ||
                             Published[static_cast<std::size_t>(code)].scale.shown != state.scale.shown;
        if (rescale) Meas_ScaleSourceResults(source);
        Meas_FormatSourceTexts(source);
    }
    FormatEntryValueTexts();
    Meas_FormatSelectedPairTexts();
    Meas_FormatStatisticsTexts(Meas_StatControl());
    const PairResults pairs = PairValues();
    const std::scoped_lock lock(MeasTextLock);
    PublishedPairs = pairs;
    PublishedEntries = ThreadEntries;
    for (int channel = 0; channel < MaxChannels; ++channel) {
        const auto c = static_cast<std::size_t>(channel);
        const MeasValue hertz = Published[c].scaled[MeasItemId::Frequency];
        ChannelFrequencyValid[c] = hertz.has_value();
        ChannelFrequencies[c] = hertz.value_or(0);
    }
}

bool IsPairOfMeasured(MeasSource first, MeasSource second) {
    return IsMeasuredSource(first) && IsMeasuredSource(second);
}

// The table slot of a delay or the phase between two measured sources; the caller holds MeasTextLock.
std::string& PairTextSlot(MeasItemId item, MeasSource first, MeasSource second) {
    const auto a = static_cast<std::size_t>(first), b = static_cast<std::size_t>(second);
    if (item == MeasItemId::Phase) return MeasPhaseTexts[a][b];
    return MeasDelayTexts[a][b][static_cast<std::size_t>(Index(item) - Index(MeasItemId::DelayFrr))];
}

void StorePairText(MeasItemId item, MeasSource first, MeasSource second, MeasValue value) {
    if (!IsPairOfMeasured(first, second)) return;
    std::string text = TwoSourceText(item, first, second, value);
    const std::scoped_lock lock(MeasTextLock);
    PairTextSlot(item, first, second) = std::move(text);
}

// The delay and phase texts of the main list's two-source entries, with their values of this turn. The split
// layouts measure lists of their own.
void Meas_FormatSelectedPairTexts() {
    if (Disp_IsSplitLayout()) return;
    for (const MeasListEntry& entry : std::span(ThreadEntries.entries.data(), ThreadEntries.count)) {
        if (entry.group != MeasItemGroup::TwoSource) continue;
        const bool valid = Flags<MeasEntryFlag>::fromBits(entry.statisticsFlags).test(MeasEntryFlag::ValueValid);
        StorePairText(entry.item, entry.source, entry.secondSource, valid ? MeasValue(entry.value) : std::nullopt);
    }
}

void MeasureDelay(MeasItemId item, MeasSource first, MeasSource second) {
    StorePairText(item, first, second, TwoSourceValue(item, first, second));
}

// The counts of a source counted again over the samples of its last pass, into its result and its count texts.
void MeasureCounts(MeasSource source) {
    if (!IsMeasuredSource(source)) return;
    SourceState& state = States[static_cast<std::size_t>(source)];
    if (state.measured) Meas_StoreEdgeCounts(state.measurement, state.gate, state.zero);
    state.scale.shown = IsShown(source);
    PublishedSource& published = Published[static_cast<std::size_t>(source)];
    for (const MeasItemId item : {MeasItemId::PositivePulses, MeasItemId::NegativePulses, MeasItemId::PositiveEdges,
                                  MeasItemId::NegativeEdges}) {
        const MeasValue value = state.measured ? state.measurement.result[item] : std::nullopt;
        std::string text;
        Meas_FormatCountText(text, item, value, state.scale);
        const std::scoped_lock lock(MeasTextLock);
        published.texts[item] = std::move(text);
        published.raw[item] = published.scaled[item] = state.scale.shown ? value : std::nullopt;
    }
}

// The thread's side of the remote queries, on the remote pair of sources; the caller holds RequestMutex.
void Meas_ServeDelayRequest(MeasItemId item) { MeasureDelay(item, Request.first, Request.second); }
void Meas_ServePhaseRequest() { MeasureDelay(MeasItemId::Phase, Request.first, Request.second); }
void Meas_ServeCountRequest(MeasSource source) { MeasureCounts(source); }

// Serves the request that a remote query left, and releases it whatever it asked for; the caller holds the states.
void ServeRemoteRequest() {
    const std::scoped_lock lock(RequestMutex);
    switch (Request.request) {
    case MeasRemoteRequest::None: return;
    case MeasRemoteRequest::Delay: Meas_ServeDelayRequest(Request.item); break;
    case MeasRemoteRequest::Phase: Meas_ServePhaseRequest(); break;
    case MeasRemoteRequest::Counts: Meas_ServeCountRequest(Request.first); break;
    }
    Request.request = MeasRemoteRequest::None;
    MeasResultSem.post();
}

bool CarriesChannelRecords(const SnapshotNews& news) {
    return news.served.test(Snapshot::AcquiredChannels | Snapshot::AllChannels | Snapshot::ChangedChannels);
}

// Whether a trace that the measurements read is shown: an analog channel, math, or a digital channel.
bool AnyShown() {
    for (int code = 0; code < MeasuredSourceCount; ++code) {
        if (IsShown(static_cast<MeasSource>(code))) return true;
    }
    return La_AnyDigitalChannelOn();
}

bool ShownLastTurn = false;

// The list that the rows of the segmented capture in progress were made from: the segment list as it was at the
// capture's first segment.
MeasList SegmentRunList;

// The segment records of the shown channels that this pass brought.
SegmentRecords SnapshotSegmentRecords() {
    SegmentRecords records{};
    for (int channel = 0; channel < Sys_AnalogChannelCount; ++channel) {
        const SampleRecord& record = MeasSnapshot[static_cast<std::size_t>(FirstSegmentSnapshot + channel)];
        if (record.shown && Meas_IsSourceShown(FirstSegmentSnapshot + channel))
            records[static_cast<std::size_t>(channel)] = &record;
    }
    return records;
}

// A new segment. The first of a capture starts its run: the segment list is taken from the main list again, the run
// list from it, and the tables are made anew for the capture's segments.
void MeasureNewSegment() {
    const int segment = AcqSegState.statisticsSegment;
    if (segment == 0) {
        Seg_SyncMeasList();
        {
            const std::scoped_lock lock(MeasListMutex);
            MeasList_Assign(SegmentRunList, MeasSelection.segments);
        }
        Meas_AllocSegmentStatTables(AcqSegState.statisticsCount, &SegmentRunList);
    }
    Meas_RunSegmentPipeline(segment, SegmentRunList, SnapshotSegmentRecords(), Turn.gating, Turn.pass);
    // A window not yet drawn whole is drawn whole, and brought over the panels.
    if (SegmentStatSettings.statisticsOn)
        SegmentStatRedrawFlags.raise(SegmentViewDrawn ? SegmentStatRedraw::NewData : SegmentStatRedraw::DrawAll);
}

// Every half second the thread has the acquisition-state badges painted again, whether or not a turn brought new
// values: they follow the trigger and run state, which change without a measurement.
constexpr int MeasRefreshTicks = TicksPerSecond / 2;
SoftTimer MeasRefreshTimer;

// A calibration drives the inputs with its own levels: its captures are no measurement, and every source keeps the
// values of its last pass. Only the extremes of a shown channel's first acquisition after a settings pass, with no
// further change pending, are looked at: later ones would only repeat it.
constexpr int FirstAcquisition = 1;
void CheckLevelsWhileCalibrating(int channel) {
    const SampleRecord& record = MeasSnapshot[static_cast<std::size_t>(channel)];
    if (AcqRequest.any() || record.sequence != FirstAcquisition || !Meas_IsSourceShown(channel)) return;
    Meas_FastLevelCheck(channel);
}

void DecodeBusesThatAreOn() {
    for (int bus = 0; bus < BusCount; ++bus) {
        if (Bus_IsOn(bus)) Bus_DecodeBus(BusDecodeSettings.protocol[static_cast<std::size_t>(bus)].type, bus);
    }
}

// The source mask's bit of the segment records, beside the bits of the channels and math.
constexpr unsigned SegmentRecordsBit = 0x200;

// A channel of the snapshot: its voltmeter's pass and its own, then the fast level check while autoset or autoranging
// waits for it. False when it was not measured.
bool MeasureChannel(int channel) {
    // A record that holds no measurable acquisition is copied but not measured: its source keeps the values of its
    // last pass.
    if (!MeasSnapshot[static_cast<std::size_t>(channel)].shown) return false;
    // Autoset's captures pass through settings that it leaves at once: the values of the settings in force stand
    // until it ends, so that a reading taken right after it is one of its result. Measured, a trial would be read
    // after it (a 1 kHz square wave as 50 kHz, from a trial at a faster time base).
    if (AutosetRunning || AutosetMeasuring) {
        Meas_FastLevelCheck(channel);
        return false;
    }
    if (Cal_InProgress()) {
        CheckLevelsWhileCalibrating(channel);
        return false;
    }
    RunVoltmeterPass(channel);
    Meas_RunChannelPipeline(channel);
    if (AutorangeOn) Meas_FastLevelCheck(channel);
    return true;
}

// What the snapshot brought, measured: the channels, the digital channels, the segments and math, then the selected
// values, the buses and the statistics. Returns the source mask and whether anything was measured.
struct MeasuredSnapshot {
    unsigned sourceMask = 0;
    bool measured = false;
    bool digital = false;  // the digital channels were measured on a new record
};
MeasuredSnapshot MeasureSnapshot(const SnapshotNews& news, MeasStatControl& control) {
    Turn = CopySettings();
    bool measured = false;
    for (int channel = 0; channel < Sys_AnalogChannelCount; ++channel) {
        if (HasChannel(news.sources, channel) && MeasureChannel(channel)) measured = true;
    }
    // The digital record comes with the channel records, but not while a calibration drives the inputs.
    const bool digital = CarriesChannelRecords(news) && !Cal_InProgress();
    if (digital && La_MeasureDigitalTiming()) measured = true;
    const bool restart = news.served.test(Snapshot::RestartStatistics);
    if (restart) Meas_SetRequestItems(control, static_cast<int>(news.statisticsWeighting));
    if (news.segments) {
        MeasureNewSegment();
    } else if (!SegmentStatSettings.on && Meas_SegmentStatTablesAllocated()) {
        Meas_AllocSegmentStatTables(0, &SegmentRunList);  // segmented memory is off: its tables go
    }
    if (news.sources & SourceBit(TraceSource::Math)) {
        Meas_RunMathPipeline();
        measured = true;
    }
    ThreadEntries = TakeEntries();
    if (measured) {
        Meas_UpdateSelectedValues();
        // The buses decode the same records, while the snapshot still holds them.
        DecodeBusesThatAreOn();
    }
    if (measured || restart) {
        Meas_UpdateStatistics(control, restart);
        KeepEntryResults(ThreadEntries);
    }
    return {
        .sourceMask = news.sources | (news.segments ? SegmentRecordsBit : 0), .measured = measured, .digital = digital};
}

// The texts of a turn that brought new sources while one is shown; once the last shown source is switched off, one
// more pass writes its no-source texts. A source switched on without a new acquisition gets its texts at once too, in
// place of the no-source texts of the turn before.
void FormatTurnTexts(const MeasuredSnapshot& turn, bool entriesTaken) {
    const bool shown = AnyShown();
    const bool format = shown ? turn.sourceMask != 0 || !ShownLastTurn : ShownLastTurn;
    ShownLastTurn = shown;
    if (format) {
        if (!entriesTaken) ThreadEntries = TakeEntries();
        if (shown) {
            const std::scoped_lock table(MeasTextTableMutex);
            PublishTexts(turn.sourceMask);
        } else {
            PublishTexts(turn.sourceMask);
        }
    }
    if (turn.digital || (format && !shown)) La_FormatDigitalTiming();
    if (format || turn.digital) PanelPaintFlags.raise(Panel::MeasBars);
}

// One turn of the thread, with the states of the sources held.
void RunTurn() {
    const std::scoped_lock states(MeasPipelineLock);
    const std::optional<SnapshotNews> news =
        AcqSnapshotRequest.any() ? std::optional(Sys_TakeSnapshot()) : std::nullopt;
    MeasStatControl& control = Meas_StatControl();
    control.flags.set(MeasStatFlag::StatisticsOn, MeasOptions.statisticsOn != 0);
    Meas_UpdateVoltmeterSlots();
    MeasuredSnapshot turn;
    if (news) {
        turn = MeasureSnapshot(*news, control);
        Sys_ReleaseSnapshot(*news);
    }
    if (Timer_Start(MeasRefreshTimer, MeasRefreshTicks)) PanelPaintFlags.raise(Panel::AcqStateAll);
    FormatTurnTexts(turn, news.has_value());
}

}  // namespace

MeasValue Meas_GetResultItem(MeasItemId item, MeasSource digital) {
    if (!IsDigitalItem(item) || digital < MeasSource::D0 || digital > MeasSource::D15) return std::nullopt;
    return La_DigitalTimingValue(DigitalChannelOf(digital), DigitalKindOf(item));
}

void Meas_ResetEdgeCounters() {
    for (SourceState& state : States) {
        state.measurement.zoneRuns = {};
        state.measurement.edgeCounts = {0, 0, 0, 0};
    }
}

// Every result of every source back to nothing, before the thread's first turn.
void Meas_ResetAll() {
    Meas_SetDefaultRefLevels();
    Meas_CreateStatControl();
    {
        const std::scoped_lock states(MeasPipelineLock);
        States = {};
        Meas_ResetEdgeCounters();
        const std::scoped_lock lock(MeasTextLock);
        Published = {};
        PublishedPairs = {};
        MeasDelayTexts = {};
        MeasPhaseTexts = {};
        ChannelFrequencyValid = {};
        MeasList_Clear(PublishedEntries);
    }
    La_ResetDigitalTiming();
}

void Sys_AutoThreadInit() {
    {
        const std::scoped_lock states(MeasPipelineLock);
        VoltmeterSlots = {};
        ShownLastTurn = false;
    }
    MeasRefreshTimer.count = 0;
    MeasFastBusyMask = 0;
    Meas_ResetAll();
}

void Meas_RunCycle() {
    std::array<int, 3> bound{};
    {
        const std::scoped_lock lock(FreshMutex);
        bound = std::exchange(FreshAsked, {});
    }
    RunTurn();
    for (std::size_t waiter = 0; waiter < bound.size(); ++waiter) {
        for (int count = bound[waiter]; count > 0; --count) FreshPassSems[waiter]->post();
    }
    {
        const std::scoped_lock states(MeasPipelineLock);
        ServeRemoteRequest();
    }
    // The formulas and the data-log expressions that wait for a delay or a phase take their turn.
    Math_ReleaseMeasurementWait();
    Dlog_ReleaseExpressionWaits();
}

std::string Meas_ItemText(MeasSource source, MeasItemId item) {
    if (!IsMeasuredSource(source)) return Meas_NoSourceText();
    if (!IsSingleSourceItem(item)) return std::string(InvalidText);
    const std::scoped_lock lock(MeasTextLock);
    const std::string& text = Published[static_cast<std::size_t>(source)].texts[item];
    return text.empty() ? std::string(IsShown(source) ? InvalidText : NoSourceText) : text;
}

MeasValue Meas_ScaledValue(MeasSource source, MeasItemId item) {
    if (!IsMeasuredSource(source) || !IsSingleSourceItem(item)) return std::nullopt;
    const std::scoped_lock lock(MeasTextLock);
    return Meas_GetResultItem(item, Published[static_cast<std::size_t>(source)].scaled);
}

bool Meas_RequestRemoteValue(MeasItemId item, MeasSource first, MeasSource second) {
    constexpr auto Patience = std::chrono::seconds(2);
    const MeasRemoteRequest request = item == MeasItemId::Phase ? MeasRemoteRequest::Phase
                                      : IsDelayItem(item)       ? MeasRemoteRequest::Delay
                                      : IsCountItem(item)       ? MeasRemoteRequest::Counts
                                                                : MeasRemoteRequest::None;
    if (request == MeasRemoteRequest::None) return true;
    {
        const std::scoped_lock lock(RequestMutex);
        Request = {.request = request, .item = item, .first = first, .second = second};
    }
    if (MeasResultSem.waitFor(Patience)) return true;
    const std::scoped_lock lock(RequestMutex);
    Request.request = MeasRemoteRequest::None;
    return false;
}

std::string Meas_PairText(MeasItemId item, MeasSource first, MeasSource second) {
    if (!(IsDelayItem(item) || item == MeasItemId::Phase)) return std::string(InvalidText);
    if (!IsPairOfMeasured(first, second) || !IsShown(first) || !IsShown(second)) return Meas_NoSourceText();
    const std::scoped_lock lock(MeasTextLock);
    const std::string& text = PairTextSlot(item, first, second);
    return text.empty() ? std::string(InvalidText) : text;
}

void Meas_ComputeDelayNow(int index) {
    if (index < 0 || index >= DelayItemCount) return;
    const std::scoped_lock states(MeasPipelineLock);
    MeasureDelay(static_cast<MeasItemId>(Index(MeasItemId::DelayFrr) + index), MeasImmSettings.source,
                 MeasImmSettings.secondSource);
}

void Meas_ComputePhaseNow() {
    const std::scoped_lock states(MeasPipelineLock);
    MeasureDelay(MeasItemId::Phase, MeasImmSettings.source, MeasImmSettings.secondSource);
}

void Meas_ComputeCountsNow(MeasSource source) {
    const std::scoped_lock states(MeasPipelineLock);
    MeasureCounts(source);
}

std::optional<float> Meas_TwoSourceResult(MeasItemId item, int first, int second) {
    const auto inRange = [](int channel) { return channel >= 0 && channel < MaxChannels; };
    if (!inRange(first) || !inRange(second) || !(IsDelayItem(item) || item == MeasItemId::Phase)) return std::nullopt;
    const auto at = static_cast<std::size_t>(Index(item) - Index(MeasItemId::DelayFrr));
    const std::scoped_lock lock(MeasTextLock);
    return PublishedPairs[static_cast<std::size_t>(first)][static_cast<std::size_t>(second)][at];
}

std::string Meas_VoltmeterText(int channel, DvmMode mode) {
    if (channel < 0 || channel >= MaxChannels || static_cast<int>(mode) >= DvmModeCount) return Meas_NoSourceText();
    const std::scoped_lock lock(MeasTextLock);
    const std::string& text = VoltmeterTexts[static_cast<std::size_t>(channel)][static_cast<std::size_t>(mode)];
    return text.empty() ? std::string(InvalidText) : text;
}

MeasValue Meas_GetEntryValue(const MeasListEntry& entry) {
    if (!Flags<MeasEntryFlag>::fromBits(entry.statisticsFlags).test(MeasEntryFlag::ValueValid)) return std::nullopt;
    // A digital channel's timing has no physical value here.
    if (!IsMeasuredSource(entry.source)) return std::nullopt;
    const std::scoped_lock lock(MeasTextLock);
    const PublishedSource& published = Published[static_cast<std::size_t>(entry.source)];
    if (IsSingleSourceItem(entry.item)) return Meas_GetResultItem(entry.item, published.scaled);
    if (IsDelayItem(entry.item) || entry.item == MeasItemId::Phase)
        return Meas_ScaleResultItem(entry.item, entry.value, published.scale);
    return std::nullopt;
}

std::optional<float> Meas_GetSourceFrequencyHz(int channel) {
    if (channel < 0 || channel >= MaxChannels) return std::nullopt;
    const std::scoped_lock lock(MeasTextLock);
    if (!ChannelFrequencyValid[static_cast<std::size_t>(channel)]) return std::nullopt;
    return ChannelFrequencies[static_cast<std::size_t>(channel)];
}

MeasEntryTexts Meas_EntryTexts(int position) {
    if (position < 0 || position >= MeasSlotCount) return {};
    const std::scoped_lock lock(MeasTextLock);
    return PublishedEntryTexts[static_cast<std::size_t>(position)];
}

std::string Meas_EntryValueText(int position) {
    if (position < 0 || position >= MeasSlotCount) return {};
    const std::scoped_lock lock(MeasTextLock);
    return PublishedValueTexts[static_cast<std::size_t>(position)];
}

MeasList Meas_SelectedEntries() {
    const std::scoped_lock lock(MeasTextLock);
    return PublishedEntries;
}

bool Meas_WaitForFreshPass(double seconds, FreshPassWaiter waiter) {
    const auto index = static_cast<std::size_t>(waiter);
    platform::Semaphore& released = *FreshPassSems[index];
    {
        const std::scoped_lock lock(FreshMutex);
        ++FreshAsked[index];
    }
    if (released.waitFor(std::chrono::duration_cast<platform::Duration>(std::chrono::duration<double>(seconds))))
        return true;
    // A waiter that gives up takes its ask back, so that it leaves no post behind for the next waiter of its kind,
    // which would return at once with the values of before. A turn that has bound the ask already posts it soon.
    {
        const std::scoped_lock lock(FreshMutex);
        if (FreshAsked[index] > 0) {
            --FreshAsked[index];
            return false;
        }
    }
    released.wait();
    return true;
}

std::uint8_t Meas_IsSourceShown(int slot) {
    const auto channelDisplay = [](int channel) -> std::uint8_t {
        if (channel < 0 || channel >= Sys_AnalogChannelCount) return 0;
        return Channels[static_cast<std::size_t>(channel)].display;
    };
    if (slot == static_cast<int>(TraceSource::Math)) return MathSettings.shown == MathShown ? 1 : 0;
    if (slot >= FirstSegmentSnapshot) return channelDisplay(slot - FirstSegmentSnapshot);
    return slot < MaxChannels ? channelDisplay(slot) : 0;
}

bool Meas_IsDigitalSourceOn(MeasSource source) {
    constexpr int DigitalSources = static_cast<int>(MeasSource::D15) - static_cast<int>(MeasSource::D0) + 1;
    const int code = static_cast<int>(source);
    for (const MeasSource first : {MeasSource::D0, MeasSource::SecondD0}) {
        const int channel = code - static_cast<int>(first);
        if (channel >= 0 && channel < DigitalSources) return La_IsChannelShown(channel);
    }
    return false;
}

MeasCursorGates Meas_SnapshotCursorGates() {
    const CursorSetTable& sets = CursorSets;
    MeasCursorGates gates{
        .state = DisplayModeState, .split = DisplayModeState == DisplayMode::Split, .main = sets.main};
    if (gates.split) {
        gates.perWindow = sets.split;
        if (DisplaySettings.displayLayout == DisplayLayout::TwoWindows)
            gates.twoWindowSources = DisplaySettings.splitWindowSource;
        return gates;
    }
    switch (gates.state) {
    case DisplayMode::Zoom: {
        gates.lower = sets.lower;
        const CursorSource lowerSource = sets.lower.source;
        gates.overview = {.cursors = sets.zoomOverview,
                          .zoom = Ovl_QueryWaveArea(),
                          .lowerReadsSpectrum = lowerSource >= CursorSource::Ref1 &&
                                                lowerSource <= CursorSource::Ref4 &&
                                                Math_IsSpectrumReference(static_cast<TraceSource>(lowerSource))};
        break;
    }
    case DisplayMode::Xy: gates.xy = sets.xyOverview; break;
    case DisplayMode::Spectrum:
        gates.lower = sets.lower;
        gates.lowerGates = SpectrumSettings.splitView == 1;
        break;
    case DisplayMode::Fft:
        gates.lower = sets.lower;
        gates.lowerGates = MathSettings.fftViewLayout == FftViewLayout::Split;
        break;
    default: break;
    }
    return gates;
}

namespace {

std::optional<int> RawExtreme(int channel, MeasItemId item) {
    if (channel < 0 || channel >= MaxChannels) return std::nullopt;
    const std::scoped_lock lock(MeasTextLock);
    const MeasValue value = Published[static_cast<std::size_t>(channel)].raw[item];
    if (!value) return std::nullopt;
    return static_cast<int>(*value);
}

}  // namespace

std::optional<int> Meas_ChannelMaxPixels(int channel) { return RawExtreme(channel, MeasItemId::Max); }
std::optional<int> Meas_ChannelMinPixels(int channel) { return RawExtreme(channel, MeasItemId::Min); }
