/*
 * Brings the settings records in force into the ranges that the rest of the program can work with,
 * after their bytes came from a stored image. Setup_ValidateRecords walks through the global
 * records group by group; small helpers decide whether a field stays, stops at the nearer end of
 * its range or goes back to a replacement. The helpers share one counter, which the full run
 * clears at its start and returns at its end. Within a group the order often matters, since a
 * checked field such as a scale index, an operator or an item count sets the limit of a later one.
 * State that belongs to split layouts or to a running job is reset rather than checked.
 */
#include "scope/storage/setup_validate.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>
#include <utility>

#include "base/casts.h"
#include "scope/calibration/temp_comp.h"
#include "scope/core/model.h"
#include "scope/core/system_settings.h"
#include "scope/cursor/cursor_settings.h"
#include "scope/display/display_settings.h"
#include "scope/horizontal/acquire_settings.h"
#include "scope/horizontal/horizontal_settings.h"
#include "scope/horizontal/position.h"
#include "scope/math/formula_settings.h"
#include "scope/math/spectrum_settings.h"
#include "scope/measure/measure_settings.h"
#include "scope/seams/bus_hooks.h"
#include "scope/search/search_settings.h"
#include "scope/search/segment_settings.h"
#include "scope/storage/save_settings.h"
#include "scope/storage/setup/awg_settings.h"
#include "scope/storage/setup/bus_conditions.h"
#include "scope/storage/setup/bus_settings.h"
#include "scope/storage/setup/dlog_settings.h"
#include "scope/storage/setup/fgen_settings.h"
#include "scope/storage/setup/la_settings.h"
#include "scope/storage/setup/option_settings.h"
#include "scope/storage/setup/sweep_settings.h"
#include "scope/trigger/video_trigger.h"
#include "scope/ui/menu_ids.h"
#include "scope/ui/menu_state.h"
#include "scope/vertical/channel.h"
#include "scope/vertical/filter_settings.h"
#include "scope/vertical/scale_tables.h"

namespace {

// The helpers return the new value, because a field of a packed record may be too loosely aligned for a reference.
template <class T>
using Like = std::type_identity_t<T>;

// The exported validators for one channel or one trigger record add to this counter as well when
// they are called by themselves. Setup_ValidateRecords therefore clears it before it starts, so
// that leftovers do not enter its result.
int Replaced = 0;  // fields that the running validation brought into range

template <class T>
T Counted(T value, T kept) {
    // A field that already holds the kept value is not counted, so a reset to a fixed value shows
    // up in the total just when it changes something.
    if (!(kept == value)) ++Replaced;
    return kept;
}

// NaN is within no range.
template <class T>
T Within(T value, Like<T> first, Like<T> last, Like<T> otherwise) {
    if (value >= first && value <= last) return value;
    ++Replaced;
    return otherwise;
}

// A choice from the first of its list, which is also the replacement, up to `last`.
template <class T>
void KeepChoice(T& value, Like<T> last) {
    // A bad choice goes to the first entry, not to the nearest one: with a last entry of 4, the
    // value 4 stays and 5 becomes 0. ClampChoice is the variant that stops at the nearer end.
    value = Within(value, T{}, last, T{});
}

// A byte that is taken as signed and stops at the ends of its list.
template <class T>
void ClampChoice(T& value, Like<T> last) {
    // The sign decides which end is taken. With a last entry of 3, the byte 0x7F is 127 and
    // becomes 3, while 0xFF is -1 and becomes 0. The widening to int keeps the comparison free of
    // the field's own type.
    value = Counted(value, static_cast<T>(std::clamp<int>(static_cast<std::int8_t>(value), 0, static_cast<int>(last))));
}

// The value stops at the nearer end of its range. std::clamp requires that the first limit does
// not exceed the last, so a caller that computes its upper limit has to keep it at or above the
// lower one.
template <class T>
void Clamp(T& value, Like<T> first, Like<T> last) {
    value = Counted(value, std::clamp(value, first, last));
}

// The fold applies the same rule to each argument in turn: 0 and 1 stay, and another value becomes
// 0. A stored 2 therefore counts as switched off, although a plain truth test would read it as on.
template <class... T>
void KeepSwitches(T&... values) {
    (KeepChoice(values, 1), ...);
}

// Checks the enumerations and switches of one trigger record. It has to run before
// ValidateTriggerValues, which looks up the number of video lines by the standard that is settled
// here.
void ValidateTriggerChoices(TriggerSettings& trigger) {
    KeepChoice(trigger.type, TriggerType::Timeout);
    KeepChoice(trigger.sweep, Sweep::Normal);
    // An unknown preset becomes None, the end of this list, instead of the first entry that
    // KeepChoice would select.
    trigger.levelPreset = Within(trigger.levelPreset, LevelPreset::Ttl, LevelPreset::None, LevelPreset::None);
    KeepChoice(trigger.when, TimeCondition::NotEqual);
    // The trigger source, the input cursor and the threshold source share one list, so they share
    // its last entry, Line.
    for (TriggerSource* source : {&trigger.source, &trigger.inputCursor, &trigger.thresholdSource})
        KeepChoice(*source, TriggerSource::Line);
    KeepChoice(trigger.slope, Slope::Either);
    // Clamped rather than reset: a byte too large ends at LfReject, and one with its top bit set
    // ends at the first entry.
    ClampChoice(trigger.coupling, TriggerCoupling::LfReject);
    KeepChoice(trigger.reject, TriggerReject::Lf);
    KeepChoice(trigger.pulsePolarity, Polarity::Negative);
    KeepChoice(trigger.videoPolarity, Polarity::Negative);
    KeepChoice(trigger.videoField, VideoField::AllLines);
    KeepChoice(trigger.extProbeType, ProbeType::Current);
    KeepChoice(trigger.runtPolarity, Polarity::Either);
    KeepChoice(trigger.riseFallSlope, Slope::Either);
    KeepChoice(trigger.videoStandard, VideoStandard::Hdtv1080p);
    KeepChoice(trigger.delayBy, DelayBy::Time);
    // The flags are compared as a number. A value above NormalSweepChosen clears the whole field
    // instead of just the unknown bits.
    KeepChoice(trigger.sequenceFlags, NormalSweepChosen);
    KeepChoice(trigger.sourceListPos, Index(TriggerSource::Line));
    KeepChoice(trigger.timeoutWhen, TimeoutWhen::Either);
    KeepSwitches(trigger.noiseReject, trigger.reservedFlag, trigger.alternate);
}

// The line of the first field: from 1 up to the standard's lines.
void Setup_ClampVideoLine(TriggerSettings& trigger) {
    // The inner maximum keeps the upper limit from falling below the lower one: if the line count
    // came back as 0, the range would be 1 to 1 and the line would become 1.
    Clamp(trigger.videoLine1, 1, std::max(Trig_VideoLineCount(trigger.videoStandard, VideoField::Odd), 1));
}

// The line of the second field. A standard of one field has none: its second line is 0.
void Setup_ClampVideoLine2(TriggerSettings& trigger) {
    const int lines = Trig_VideoLineCount(trigger.videoStandard, VideoField::Even);
    // This limit needs no inner maximum, because the branch is taken only with at least one line
    // in the second field.
    if (lines > 0) return Clamp(trigger.videoLine2, 1, lines);
    trigger.videoLine2 = Counted(trigger.videoLine2, 0);
}

// The working record triggers on the first field where its standard has no second one.
void KeepVideoFieldOfStandard(TriggerSettings& trigger) {
    // Relies on a video standard that is already in range, so it is called after the record's own
    // validation. The other trigger records keep an even field even where their standard has none.
    if (Trig_VideoLineCount(trigger.videoStandard, VideoField::Even) == 0 && trigger.videoField == VideoField::Even)
        trigger.videoField = Counted(trigger.videoField, VideoField::Odd);
}

void ValidateTriggerValues(TriggerSettings& trigger) {
    using Level = std::numeric_limits<std::int16_t>;
    // The levels are stored in 32 bits but have to fit into 16. A value outside becomes 0 and not
    // the nearest end: 32767 stays, while 40000 is replaced by 0.
    for (auto* levels : {&trigger.level, &trigger.lowLevel, &trigger.savedLevel, &trigger.savedLowLevel})
        for (std::int32_t& level : *levels) level = Within(level, Level::min(), Level::max(), 0);
    trigger.extLevel = Within(trigger.extLevel, Level::min(), Level::max(), 0);

    // A time that is too long falls to the minimum just as one that is too short does; it does not
    // stop at MaxTriggerTime.
    const auto time = [](std::int64_t ns) { return Within(ns, MinTriggerTime, MaxTriggerTime, MinTriggerTime); };
    trigger.pulseTime = time(trigger.pulseTime);
    trigger.delayTime = time(trigger.delayTime);
    trigger.holdoff = time(trigger.holdoff);
    trigger.timeoutTime = time(trigger.timeoutTime);
    trigger.delayEvents = Within(trigger.delayEvents, 1, MaxDelayEvents, 1);

    // The two probe indexes are signed, so a negative one is caught here too. The replacement is
    // the 1X probe rather than whatever entry 0 holds.
    for (std::int8_t* probe : {&trigger.extProbeIndex, &trigger.extProbeIndex2})
        *probe = Within(*probe, 0, ProbeIndexCount - 1, ProbeIndex1X);
    // The coupling writer stores the normal or the noise-reject sensitivity here; a byte beyond them stops at an end.
    for (std::uint8_t& sensitivity : trigger.sensitivity) ClampChoice(sensitivity, NoiseRejectSensitivity);
    Setup_ClampVideoLine(trigger);
    Setup_ClampVideoLine2(trigger);
}

// Checks one timebase record. The function is run over the window records, the saved copy and the
// main and zoom timebases, so it must not depend on which of them is in use.
void ValidateTimebase(HorizontalSettings& timebase) {
    // The index stops at the nearer end, so a timebase that is too slow or too fast for the table
    // becomes its last or first step.
    Clamp(timebase.index, 0, TimebaseCount - 1);
    timebase.position = Hor_CapPosition(timebase.position);  // the limits of its timebase follow when it is applied
    KeepSwitches(timebase.zoomFocus, timebase.roll, timebase.fineZoomSteps);
    // Has to follow the cap of the position above, because a NaN or an infinity is replaced by
    // that capped value. A finite value is kept, even where it differs from the position.
    if (!std::isfinite(timebase.exactPosition)) timebase.exactPosition = static_cast<float>(timebase.position);

    // A setup always comes back in the single layout.
    constexpr std::array Kept{DisplayMode::Zoom, DisplayMode::Xy, DisplayMode::Spectrum, DisplayMode::Fft};
    // The four listed modes survive. The split modes become Normal, and so does a number that
    // names no mode. This plain assignment does not add to the count of replaced fields.
    if (std::ranges::find(Kept, timebase.displayMode) == Kept.end()) timebase.displayMode = DisplayMode::Normal;
}

// The longest record that can be chosen after a recall: the last of the five lengths of the record-length menu.
constexpr RecordLength LargestRecordLength = RecordLength::Points10M;

void ValidateAcquisition(AcquireSettings& acquire) {
    // The replacements are taken from a default-constructed record, so they follow when the
    // record's initial values are changed. An index out of range thus returns to its usual setting
    // instead of to the start of its list.
    constexpr AcquireSettings Default;
    constexpr int LastAverageIndex = 8;
    constexpr int LastPersistence = 10;
    KeepChoice(acquire.mode, AcquireMode::Average);
    acquire.averageIndex = Within(acquire.averageIndex, 0, LastAverageIndex, Default.averageIndex);
    if (acquire.waveStyle < WaveStyle::Dots) acquire.waveStyle = WaveStyle::Vectors;
    KeepChoice(acquire.waveStyle, WaveStyle::Vectors);
    acquire.persistence = Within(acquire.persistence, 0, LastPersistence, Default.persistence);
    // The empty braces convert to the zero value of the enumeration, which is the lower end of the
    // range. The replacement is the default, which need not be that first entry.
    acquire.interpolation = Within(acquire.interpolation, {}, Interpolation::Sinc, Default.interpolation);
    KeepChoice(acquire.expandReference, ExpandReference::Trigger);
    // A length beyond the largest one that can be chosen goes back to the default length and does
    // not stop at LargestRecordLength.
    acquire.recordLength = Within(acquire.recordLength, {}, LargestRecordLength, Default.recordLength);
    KeepSwitches(acquire.delayRange, acquire.filterActive);
}

void ValidateFilters(FilterSettings& filters) {
    constexpr ChannelFilter Default;
    // This bound is a plausibility limit, not the limit of a filter. It lets Within turn away a
    // NaN, an infinity, a negative number or an absurdly high one in a single test.
    constexpr double AboveAnyCutOff = 1e9;
    for (ChannelFilter& filter : filters.channels) {
        KeepSwitches(filter.enabled);
        KeepChoice(filter.type, FilterType::BandReject);
        filter.upperFreq = Within(filter.upperFreq, 0, AboveAnyCutOff, Default.upperFreq);
        filter.lowerFreq = Within(filter.lowerFreq, 0, AboveAnyCutOff, Default.lowerFreq);
    }
    // The limit follows the model. On an instrument with two analog channels the last index is 1,
    // so a setup that chose index 2 on a larger model ends at channel index 0.
    KeepChoice(filters.filterChannel, Sys_AnalogChannelCount - 1);
    KeepSwitches(filters.filterTracking);
}

// Forces the parts that describe a view back to the single layout and then checks the choices and
// brightness values. The view itself comes from the timebase records, not from this one.
void Setup_ValidateDisplayRecord(DisplaySettingsRecord& display) {
    ClampChoice(display.graticuleType, GraticuleType::Frame);
    ClampChoice(display.selectedTrace, TraceSource::Bus2);
    // Goes together with ValidateTimebase, which turns the split display modes into Normal.
    // Keeping a stored split layout here would leave the two records in disagreement.
    display.displayLayout = DisplayLayout::Single;
    // The XY view is off until the view of the recalled timebase record is entered again.
    display.xyActiveFlag = 0;
    // With no split layout after a recall, the selection for both the two-window and the
    // four-window layout returns to the first window.
    display.selectedWaveWindow[OfTwoWindows] = display.selectedWaveWindow[OfFourWindows] = 0;
    KeepChoice(display.xyPair, XyPair::Ref34);
    // None is a valid entry here and at the same time the replacement, so a window with an unknown
    // source ends up without one.
    for (TraceSource& source : display.splitWindowSource)
        source = Within(source, TraceSource::None, TraceSource::Ref4, TraceSource::None);
    KeepChoice(display.xyXSource, Index(TraceSource::Ref4));
    KeepChoice(display.xyYSource, Index(TraceSource::Ref4));
    Clamp(display.waveIntensity, 0, 100);
    // The lower ends of the next two values lie above 0, so a setup cannot bring a dark display: a
    // stored graticule intensity of 0 becomes 10, and a stored backlight of 0 becomes 2.
    Clamp(display.graticuleIntensity, 10, 100);
    Clamp(display.backlight, 2, 100);
    Clamp(display.screenSaverMinutes, 1, 180);
}

// An order that names an entry twice would lose a trace.
void ValidateTraceOrder(TraceOrderRecord& record) {
    for (PackedOrder* order : {&record.traceGroupOrder, &record.channelOrder, &record.refOrder}) {
        // Each of the four places sets the bit of the entry that it names. The order 0, 1, 2, 3
        // gives 0b1111 and is kept; 0, 1, 1, 3 gives 0b1011, entry 2 being absent, and the order
        // is replaced by a default one.
        unsigned named = 0;
        for (int depth = 0; depth < 4; ++depth) named |= 1u << order->at(depth);
        if (named != 0b1111) *order = {};
    }
}

void ValidateMath(MathSettingsRecord& math) {
    // Multiply and the operators behind it have the longer scale list, up to index 59, while those
    // before it end at 17. The comparison depends on the order of the enumerators, so a new
    // operator must be placed with that in mind.
    const auto lastScaleIndex = [](MathOperation operation) -> std::uint8_t {
        return operation >= MathOperation::Multiply ? 59 : 17;
    };
    KeepChoice(math.type, MathType::Advanced);
    KeepChoice(math.dualOperator, MathOperation::Divide);
    KeepChoice(math.funcOperator, MathOperation::Divide);
    KeepChoice(math.dualSource1, TraceSource::Ref4);
    KeepChoice(math.dualSource2, TraceSource::Ref4);
    KeepChoice(math.fftSource, EditFunctionSource);
    KeepChoice(math.advSource, EditFunctionSource);
    KeepChoice(math.funcSource1, TraceSource::Ch4);
    KeepChoice(math.funcSource2, TraceSource::Ch4);
    KeepChoice(math.fftUnit, FftUnit::Linear);
    KeepChoice(math.fftWindow, FftWindow::Blackman);
    KeepChoice(math.fftLengthMode, 9);
    KeepSwitches(math.shown);
    // The two operators were settled above and now choose the limit. A stored index of 40 stays
    // with Multiply but becomes 17 with an operator that comes before it.
    Clamp(math.dualScaleIndex, 0, lastScaleIndex(math.dualOperator));
    Clamp(math.funcScaleIndex, 0, lastScaleIndex(math.funcOperator));
    Clamp(math.fftDbScaleIndex, 0, 4);
    Clamp(math.fftLinearScaleIndex, 0, 17);
    Clamp(math.advScaleIndex, 0, 79);
    Clamp(math.position, -300, 300);
    Clamp(math.fftPosition, -300, 300);
}

void ValidateSpectrum(SpectrumSettingsRecord& spectrum) {
    for (SpectrumDetector& detector : spectrum.detector) KeepChoice(detector, SpectrumDetector::Average);
    // The stored value is ignored, and the automatic choice is set for the whole field. Nothing is
    // counted for it.
    spectrum.autoDetector = SpecAutoDetectors;
    // Limited by the model's channel count, as the filter channel is: a source that this
    // instrument lacks becomes the first channel.
    KeepChoice(spectrum.source, Sys_AnalogChannelCount - 1);
    KeepChoice(spectrum.selectedTrace, SpectrumTraceKind::Average);
    KeepChoice(spectrum.window, FftWindow::Blackman);
    KeepChoice(spectrum.unit, SpectrumUnit::DbM);
    KeepChoice(spectrum.ratioIndex, 2);
    Clamp(spectrum.avgExponent, 1, 8);
}

// A template, because the entries of the measurement list, the menu's source choice and the
// pipeline settings are separate types that share these two fields. A bad first source becomes the
// first of its list, and a bad second source becomes None.
template <class Record>
void ValidateMeasSources(Record& record) {
    KeepChoice(record.source, MeasSource::D15);
    record.secondSource = Within(record.secondSource, MeasSource::Ch1, MeasSource::SecondD15, MeasSource::None);
}

void ValidateMeasEntry(MeasListEntry& entry) {
    ValidateMeasSources(entry);
    KeepChoice(entry.group, MeasItemGroup::TwoSource);
    KeepChoice(entry.item, MeasItemId::Phase);
    KeepChoice(entry.slot, MeasSlotCount - 1);
}

// The thresholds of the timing items, and the choices that the measurement menus offer next.
void ValidateMeasChoices() {
    constexpr MeasRefLevelsRecord Default;
    constexpr std::int16_t WholeAmplitude = 1000;  // tenths of a percent
    // The mode is not recalled: whatever was stored, the default is put in force. Passing it
    // through Counted makes a setup with another mode show up in the total.
    MeasRefLevels.mode = Counted(MeasRefLevels.mode, Default.mode);
    // Each level is paired with its own default, so a bad high level does not receive the default
    // of the low one. The range of 0 to 1000 stands for 0 to 100.0 percent.
    for (auto [level, otherwise] : {std::pair{&MeasRefLevels.high, Default.high},
                                    {&MeasRefLevels.mid, Default.mid},
                                    {&MeasRefLevels.mid2, Default.mid2},
                                    {&MeasRefLevels.low, Default.low}})
        *level = Within(*level, 0, WholeAmplitude, otherwise);
    ValidateMeasSources(MeasSourceChoice);
    ValidateMeasSources(MeasPipelineSettings);
    KeepChoice(MeasPipelineSettings.group, MeasItemGroup::TwoSource);
}

void ValidateMeasurements(MeasSetupRecord& setup) {
    // The capacity comes first because it is the upper limit of the count. With a capacity of 4, a
    // count of 6 becomes 4; with a capacity of 0, the list is empty.
    Clamp(setup.list.capacity, 0, MeasSlotCount);
    Clamp(setup.list.count, 0, setup.list.capacity);
    // Goes through the whole array and not just the counted entries, so an entry beyond the count
    // is in range as well.
    for (MeasListEntry& entry : setup.list.entries) ValidateMeasEntry(entry);
    MeasOptionsRecord& options = setup.options;
    // Unknown gating becomes Screen, although the list begins with Off.
    options.gating = Within(options.gating, MeasGatingMode::Off, MeasGatingMode::Cursor, MeasGatingMode::Screen);
    // Values behind None stop at None. The minimum is enough here, and Counted records the change.
    options.summarySource = Counted(options.summarySource, std::min(options.summarySource, MeasSource::None));
    KeepSwitches(options.statisticsOn, options.largeReadout, options.statisticsOnSingle, options.statisticsOnSplit);
    KeepChoice(options.topBaseMethod, MeasTopBaseMethod::MinMax);
    Clamp(options.statisticsWeighting, 2, 1000);
}

// Checks one set of cursors. The same limits serve the sets of the split windows, the main view,
// the XY views and the zoom views.
void ValidateCursors(CursorSet& set) {
    constexpr int LastRow = 400;
    KeepChoice(set.mode, CursorMode::TimeAndLevel);
    KeepChoice(set.source, CursorSource::XyNone);
    KeepChoice(set.xySource, CursorSource::XyNone);
    KeepChoice(set.timeLine, CursorLine::Second);
    KeepChoice(set.levelLine, CursorLine::Second);
    KeepChoice(set.horizontalUnit, CursorTimeUnit::Phase);
    KeepChoice(set.verticalUnit, CursorLevelUnit::Percent);
    KeepChoice(set.window, WindowKind::XyPlot);
    // Time positions count from 1 to WindowPoints, while the levels below start at 0 and end at
    // row 400. A stored time position of 0 therefore becomes 1, but a level of 0 is kept.
    Clamp(set.timePosA, 1, WindowPoints);
    Clamp(set.timePosB, 1, WindowPoints);
    Clamp(set.levelPosA, 0, LastRow);
    Clamp(set.levelPosB, 0, LastRow);
    // The references of the ratio and phase readouts are where the cursors stood, or 0 where none was set; the
    // readouts take differences of them.
    for (std::int32_t* reference : {&set.ratioRef0, &set.ratioRef100, &set.phaseRef0, &set.phaseRef360})
        Clamp(*reference, 0, WindowPoints);
}

// Checks the waveform search together with the segment statistics, which live in a record of their
// own.
void ValidateSearch(SearchSettingsRecord& search, SegmentStatSettingsRecord& segments) {
    KeepChoice(search.type, SearchType::Bus);
    KeepChoice(search.source, SearchSource::D15);
    KeepChoice(search.comparison, SearchComparison::Unequal);
    KeepChoice(search.edgeSlope, SearchSlope::Either);
    KeepChoice(search.riseFallSlope, SearchSlope::Either);
    KeepChoice(search.pulsePolarity, SearchPolarity::Negative);
    KeepChoice(search.runtPolarity, SearchPolarity::Either);
    Clamp(search.peakCount, 1, 10);
    // Uses the time limits of the trigger, so a change to those constants moves the range of the
    // search too. A time outside it becomes the minimum, whether it was too short or too long.
    search.timeLimit = Within(search.timeLimit, MinTriggerTime, MaxTriggerTime, MinTriggerTime);

    KeepSwitches(search.on, segments.on);
    KeepChoice(segments.tableSource, 19);
    KeepChoice(segments.plotSource, MeasSlotCount - 1);
    Clamp(segments.plotDivisions, 1, 20);
}

void ValidateSaveRecall(SaveRecallRecord& save) {
    for (std::uint8_t& shown : save.refShown) KeepSwitches(shown);
    // Just the form of the flags is checked: another value than 0 or 1 becomes 0. Whether a slot
    // really holds data is not looked at here.
    for (auto* flags : {&save.setupSlotSaved, &save.waveformSlotSaved})
        for (std::uint8_t& saved : *flags) KeepSwitches(saved);
    for (std::uint8_t& shown : save.labelShown) KeepSwitches(shown);
    KeepSwitches(save.imageInkSaver, save.fileManagerPending, save.mathLabelShown);
    // The four places for recalling and saving setups and waveforms use one list that ends with
    // File; an unknown place becomes its first entry.
    for (StoragePlace* place :
         {&save.recallSetupFrom, &save.recallWaveformFrom, &save.saveSetupTo, &save.saveWaveformTo})
        KeepChoice(*place, StoragePlace::File);
    // This list has None at its end, and an unknown kind becomes None rather than Image, the first
    // entry.
    save.lastSaveKind = Within(save.lastSaveKind, LastSaveKind::Image, LastSaveKind::None, LastSaveKind::None);
    KeepChoice(save.setupSlot, SetupSlotCount - 1);
    KeepChoice(save.waveformSlot, WaveformSlotCount - 1);
    KeepChoice(save.targetReference, MaxReferences - 1);
    KeepChoice(save.saveSource, SaveSource::AllDisplayed);
    KeepChoice(save.segmentSaveSource, 19);
    KeepChoice(save.labelTarget, LabelTarget::Math);
    KeepChoice(save.labelPreset, 19);
    KeepChoice(save.imageFormat, ImageFormat::Bmp);
    KeepChoice(save.waveformFileType, WaveformFileType::FastCsv);
    KeepChoice(save.recallFileType, WaveformFileType::FastCsv);
    KeepChoice(save.hardcopyAssignment, HardcopyAssignment::All);
    KeepChoice(save.otherSaveFormat, OtherSaveFormat::SignedPlainText);
    KeepChoice(save.spectrumSaveTrace, SpectrumSaveTrace::AllDisplayed);
}

// What the decoders' check leaves: the threshold lines and the switches of the bus trigger's programming.
void ValidateBusLines() {
    // Adding 15 to D0 gives D15, which holds as long as the digital lines have consecutive values
    // in the enumeration.
    constexpr auto LastLine = static_cast<BusLine>(static_cast<int>(BusLine::D0) + 15);
    for (std::size_t bus = 0; bus < BusCount; ++bus) {
        KeepSwitches(BusUartParams.inverted[bus], BusSpiParams.lsbFirst[bus], BusSpiParams.risingClock[bus],
                     BusSpiParams.ssActiveHigh[bus], BusLinParams.inverted[bus]);
        KeepChoice(BusCanParams.thresholdSource[bus], LastLine);
        KeepChoice(BusLinParams.thresholdSource[bus], LastLine);
    }
}

// Checks the conditions for UART, I2C and SPI buses. The bus trigger and the bus search each have
// a record of this type, so a condition added to the record needs just one check here for both.
void ValidateConditions(BusConditionRecord& conditions) {
    constexpr int MostI2cBytes = 5, MostUartBytes = 10, PatternBits = 128, LastAddressType = 5;
    for (std::size_t bus = 0; bus < BusCount; ++bus) {
        KeepChoice(conditions.uart[bus], UartCondition::RxParityError);
        KeepChoice(conditions.i2c[bus], I2cCondition::AddressAndData);
        KeepChoice(conditions.spi[bus], SpiCondition::MosiAndMiso);
        KeepChoice(conditions.i2cDirection[bus], BusDirection::Either);
        KeepChoice(conditions.i2cAddressType[bus], LastAddressType);
        KeepSwitches(conditions.i2cTenBitAddress[bus]);
        // The size is stored as the number of bytes less one: five bytes are code 4, the last one
        // accepted, and code 0 means one byte. The two UART sizes below work the same way, with
        // ten bytes as code 9.
        KeepChoice(conditions.i2cDataSize[bus], MostI2cBytes - 1);
        KeepChoice(conditions.uartTxDataSize[bus], MostUartBytes - 1);
        KeepChoice(conditions.uartRxDataSize[bus], MostUartBytes - 1);
        KeepChoice(conditions.spiDataSize[bus], PatternBits / (BusSpiParams.wordSizeCode[bus] + 1) - 1);
    }
}

void ValidateCanConditions(CanConditionRecord& can) {
    constexpr int LastFrameType = 3, MostBytes = 8;
    for (std::size_t bus = 0; bus < BusCount; ++bus) {
        KeepChoice(can.condition[bus], CanCondition::StuffingError);
        KeepChoice(can.frameType[bus], LastFrameType);
        KeepSwitches(can.extendedIdentifier[bus]);
        KeepChoice(can.direction[bus], BusDirection::Either);
        KeepChoice(can.qualifier[bus], DataQualifier::GreaterOrEqual);
        // Unlike the I2C and UART sizes, this is the byte count itself, so 0 is out of range. Both
        // 0 and 9 become 1.
        can.dataSize[bus] = Within(can.dataSize[bus], 1, MostBytes, 1);
    }
}

void ValidateLinConditions(LinConditionRecord& lin) {
    constexpr int LastErrorType = 2, MostBytes = 8;
    // The byte count of LIN follows the rule of CAN: 1 to 8 is kept, and another value becomes 1.
    for (std::size_t bus = 0; bus < BusCount; ++bus) {
        KeepChoice(lin.condition[bus], LinCondition::Error);
        KeepChoice(lin.errorType[bus], LastErrorType);
        KeepChoice(lin.qualifier[bus], DataQualifier::GreaterOrEqual);
        lin.dataSize[bus] = Within(lin.dataSize[bus], 1, MostBytes, 1);
    }
}

// Lines up to D15, and the indexes that the decoders and the event table look up.
void ValidateDecodeSettings() {
    constexpr auto LastLine = static_cast<BusLine>(static_cast<int>(BusLine::D0) + 15);
    // The UART data lines and the SPI data lines use a line type of their own, so the end of their
    // list is derived from that type's D0 and must not be replaced by LastLine.
    constexpr auto LastSwitchable = static_cast<OptionalBusLine>(static_cast<int>(OptionalBusLine::D0) + 15);
    constexpr std::uint8_t FiveDataBits = 4, EvenParity = 2, LastEndCharacter = 4, LastWordSize = 31;
    constexpr std::uint8_t LastProbe = 3, LastLinStandard = 2, LowestPoint = 5, HighestPoint = 95;
    constexpr std::int8_t LastTableRow = 16;
    for (std::size_t bus = 0; bus < BusCount; ++bus) {
        KeepSwitches(BusDecodeSettings.on[bus], BusDecodeSettings.eventTableOn[bus], BusDecodeSettings.byteViewOn[bus]);
        KeepChoice(BusDecodeSettings.sourceKind[bus], BusSourceKind::Digital);
        KeepChoice(BusUartParams.tx[bus], LastSwitchable);
        KeepChoice(BusUartParams.rx[bus], LastSwitchable);
        KeepChoice(BusUartParams.dataBitsCode[bus], FiveDataBits);
        KeepChoice(BusUartParams.parity[bus], EvenParity);
        KeepChoice(BusUartParams.endCharacterChoice[bus], LastEndCharacter);
        KeepChoice(BusUartParams.format[bus], BusDisplayFormat::Ascii);
        KeepChoice(BusI2cParams.scl[bus], LastLine);
        KeepChoice(BusI2cParams.sda[bus], LastLine);
        KeepChoice(BusI2cParams.format[bus], BusDisplayFormat::Ascii);
        KeepChoice(BusSpiParams.sclk[bus], LastLine);
        KeepChoice(BusSpiParams.ss[bus], LastLine);
        KeepChoice(BusSpiParams.mosi[bus], LastSwitchable);
        KeepChoice(BusSpiParams.miso[bus], LastSwitchable);
        KeepChoice(BusSpiParams.wordSizeCode[bus], LastWordSize);
        KeepChoice(BusSpiParams.format[bus], BusDisplayFormat::Ascii);
        KeepChoice(BusCanParams.source[bus], LastLine);
        KeepChoice(BusCanParams.probeType[bus], LastProbe);
        // A sample point outside 5 to 95 returns to 50 and does not stop at the end: 96 becomes
        // 50, while 95 is kept. The LIN sample point is treated alike.
        BusCanParams.samplePoint[bus] = Within(BusCanParams.samplePoint[bus], LowestPoint, HighestPoint, 50);
        KeepChoice(BusLinParams.source[bus], LastLine);
        KeepChoice(BusLinParams.standard[bus], LastLinStandard);
        // An index beyond its rate list becomes "Custom", which keeps the rate stored beside it.
        KeepChoice(BusUartParams.bitRateChoice[bus], static_cast<std::uint8_t>(UartBaudRates.size() - 1));
        KeepChoice(BusCanParams.bitRateChoice[bus], static_cast<std::uint8_t>(CanBitRates.size() - 1));
        KeepChoice(BusLinParams.bitRateChoice[bus], static_cast<std::uint8_t>(LinBitRates.size() - 1));
        BusLinParams.samplePoint[bus] = Within(BusLinParams.samplePoint[bus], LowestPoint, HighestPoint, 50);
        // Row 0 is the first of the table, so a cursor that pointed behind the last row returns to
        // the top.
        BusEventTable.cursorRow[bus] = Within(BusEventTable.cursorRow[bus], 0, LastTableRow, 0);
        BusEventTable.topRow[bus] = Within<std::int16_t>(BusEventTable.topRow[bus], 0, MaxBusPackets, 0);
    }
}

void ValidateBuses() {
    // The lambda works on any of the parameter records that have a bit rate for each bus. It
    // constructs a default record of the same type, so a rate out of range returns to the default
    // of its own protocol and its own bus.
    const auto keepRate = [](auto& params, std::int32_t slowest, std::int32_t fastest) {
        const std::remove_reference_t<decltype(params)> defaults;
        for (std::size_t bus = 0; bus < BusCount; ++bus)
            params.bitRate[bus] = Within(params.bitRate[bus], slowest, fastest, defaults.bitRate[bus]);
    };
    // The limits differ by protocol. A rate of 2,000,000 is kept for a UART bus but replaced for a
    // CAN bus, whose upper limit here is 1,000,000.
    keepRate(BusUartParams, 50, 10'000'000);
    keepRate(BusCanParams, 800, 1'000'000);
    keepRate(BusLinParams, 800, 100'000);
    // The data phase of a CAN FD bus goes up to 10 Mbit/s: its decoder's own bound, not the 1 Mbit/s of CAN.
    Bus_CheckDataPhaseRates();
    for (auto& protocol : BusDecodeSettings.protocol) KeepChoice(protocol.type, BusType::CanFd);
    KeepSwitches(BusTriggerSettings.sourceBus, BusSearchSettings.sourceBus);
    ValidateBusLines();
    // Trigger and search hold separate conditions in records of the same types. Running one check
    // over both keeps their limits equal, here and in the CAN and LIN loops below.
    for (BusConditionRecord* conditions : {&BusTriggerSettings, &BusSearchSettings}) ValidateConditions(*conditions);
    for (CanConditionRecord* can : {&BusCanTriggerSettings, &BusCanSearchSettings}) ValidateCanConditions(*can);
    for (LinConditionRecord* lin : {&BusLinTriggerSettings, &BusLinSearchSettings}) ValidateLinConditions(*lin);
    ValidateDecodeSettings();
}

// Checks the settings of the instrument itself: language, interfaces, hardcopy, beeper, probe
// compensation and voltmeter. The records are separate globals, so the function takes no argument.
void ValidateSystem() {
    // The last language is counted on from English, so a longer language list is covered once
    // LanguageCount grows with it.
    KeepChoice(SystemSettings.language, Nth(Language::English, LanguageCount - 1));
    KeepChoice(SystemSettings.usbPortMode, UsbPortMode::UsbPower);
    KeepChoice(SystemSettings.usbDeviceClass, UsbDeviceClass::Tmc);
    SystemSettings.commandSetMode =
        Within(SystemSettings.commandSetMode, CommandSet::Native, CommandSet::Alternative2, CommandSet::Native);
    KeepChoice(SystemSettings.fitModeSetting, AutosetFitMode::AcPriority);
    KeepChoice(SystemSettings.autorangeSetting, AutorangeAxes::Horizontal);
    KeepSwitches(SystemSettings.autosetDisabled, SystemSettings.splitRunAll, SystemSettings.buzzerEnabled,
                 SystemSettings.passFailInverted, SystemSettings.altReplyHeaderFlag, SystemSettings.socketServerOn,
                 SystemSettings.dateShown, SystemSettings.fineScaleMode);
    // A number above this flag's value clears the whole field.
    KeepChoice(SystemSettings.statusBarOptions, StatusBarDate);
    // The upper limit is the largest value that the type can hold, so port 0 is the one value that
    // gets replaced. The port in use and the one being edited are checked separately.
    for (std::uint16_t* port : {&SystemSettings.socketPort, &SystemSettings.socketPortEdit})
        *port = Within(*port, 1, std::numeric_limits<std::uint16_t>::max(), DefaultSocketPort);

    // Address 0 is accepted. An address above LastGpibAddress returns to the record's default and
    // does not stop at the limit.
    GpibSettings.address = Within(GpibSettings.address, 0, LastGpibAddress, GpibSettingsRecord{}.address);
    Clamp(SerialSettings.baudIndex, 0, SerialBaudRates.size() - 1);
    KeepSwitches(SerialSettings.twoStopBits);
    KeepChoice(SerialSettings.parity, SerialParity::Even);
    KeepChoice(HardcopySettings.mode, HardcopyMode::Save);
    // Both flags combined give the largest number accepted. A greater one clears the field, the
    // two known flags included.
    KeepChoice(HardcopySettings.flags, HardcopyPrinterReady | HardcopyBmpSnapshot);
    KeepSwitches(HardcopySettings.printInkSaver, BeeperSettings.beeperOn);
    Clamp(BeeperSettings.beeperPrevLevel, BeeperSettingsRecord::Muted, BeeperSettingsRecord::MaxLevel);
    Clamp(ProbeCompSettings.frequencyKhz, 1, 200);
    Clamp(ProbeCompSettings.dutyPercent, 5, 95);
    Clamp(BeeperSettings.beeperLevel, BeeperSettingsRecord::Muted, BeeperSettingsRecord::MaxLevel);
    // Another source that depends on the model: a channel beyond those of this instrument becomes
    // the first.
    KeepChoice(DvmSettings.source, Sys_AnalogChannelCount - 1);
    KeepChoice(DvmSettings.mode, DvmMode::Frequency);
}

// ---- The data log and timed saving ----

constexpr int TimedSaveLastSource = 20;  // "All"
constexpr int TimedSaveLastSaveKind = 1;
constexpr int DlogLastSource = 18;  // Meas_8
// There are as many colours as items, which lets ValidateDlogItems use an item's own number as its
// replacement colour.
constexpr int DlogLastColour = DlogItemCount - 1;
constexpr int DlogLeastItems = 2;
constexpr int DlogLastTimeDiv = 40;
constexpr int DlogLastViewKind = 2;
constexpr int DlogLastSampleMode = 2;
constexpr int DlogLastSaveMode = 2;
constexpr int DlogLastXyRole = 4;
constexpr int DlogLastRangeMode = 2;
constexpr int DlogLastBinChoice = 2;
constexpr int DlogLastHistDisplay = 2;
// The smallest histogram has this many bins, and each further range choice doubles it. Raising
// DlogLastBinChoice must keep the result within the byte that holds the bin cursor.
constexpr int DlogFewestBins = 30;
constexpr int DlogLastMeasKind = 3;
constexpr float DlogLeastScale = 0.1f, DlogMostScale = 10;
constexpr std::int16_t DlogMostOffset = 400, DlogMostXOffset = 500;
constexpr int PlotLastX = 750, PlotLastY = 320, HistLastLine = 600;
// The permille limit belongs to the gate position of the data log, and the two pulse limits to the
// pulse width.
constexpr std::int16_t MostPermille = 1000, LeastPulse = 5, MostPulse = 1000;

// ---- The sweeps ----

constexpr int SweepLastChannel = 3;
constexpr int SweepLastPointsIndex = 4;
constexpr int SweepLastPlotForm = 2;
constexpr int ImpLastDevice = 2;
constexpr int ImpLastQuantity = 4;
constexpr std::uint8_t SweepLeastExponent = 1, SweepMostExponent = 8;
constexpr double SweepLowestFrequency = 10, SweepHighestFrequency = 25e6;
constexpr float SweepMostAmplitude = 5, SweepMostOffset = 2.5f;
constexpr float ImpLeastReference = 1, ImpMostReference = 1e7f;

// Checks the settings of the two sweep functions together, because they share the limits for
// frequency, amplitude, cycles and points per decade.
void ValidateSweeps(FraSettingsRecord& fra, ImpSettingsRecord& imp) {
    const FraSettingsRecord fraDefaults{};
    const ImpSettingsRecord impDefaults{};
    fra.running = 0;  // a recalled setup starts no sweep
    imp.running = 0;
    KeepChoice(fra.inputChannel, SweepLastChannel);
    // The input channel above falls back to 0, but the output channel falls back to the default of
    // its record.
    fra.outputChannel = Within(fra.outputChannel, 0, SweepLastChannel, fraDefaults.outputChannel);
    KeepChoice(fra.pointsPerDecadeIndex, SweepLastPointsIndex);
    KeepChoice(imp.pointsPerDecadeIndex, SweepLastPointsIndex);
    KeepChoice(fra.plotForm, SweepLastPlotForm);
    KeepChoice(imp.plotForm, SweepLastPlotForm);
    KeepSwitches(fra.highImpedance, fra.amplitudeProfileOn, fra.selectedTrace, fra.analysisPage, imp.analysisPage);
    fra.cycleExponent = Within(fra.cycleExponent, SweepLeastExponent, SweepMostExponent, fraDefaults.cycleExponent);
    for (double* frequency : {&fra.startFrequency, &fra.stopFrequency})
        *frequency = Within(*frequency, SweepLowestFrequency, SweepHighestFrequency, fraDefaults.startFrequency);
    imp.startFrequency =
        Within(imp.startFrequency, SweepLowestFrequency, SweepHighestFrequency, impDefaults.startFrequency);
    imp.stopFrequency =
        Within(imp.stopFrequency, SweepLowestFrequency, SweepHighestFrequency, impDefaults.stopFrequency);
    fra.amplitude = Within(fra.amplitude, 0.0f, SweepMostAmplitude, fraDefaults.amplitude);
    imp.amplitude = Within(imp.amplitude, 0.0f, SweepMostAmplitude, impDefaults.amplitude);
    // The range is symmetric, so its lower end is the negated constant. An offset outside -2.5 to
    // 2.5 becomes 0 and does not stop at either end.
    imp.offset = Within(imp.offset, -SweepMostOffset, SweepMostOffset, 0.0f);
    // Each page keeps its own device type, axes and cycles, so the pages are checked separately,
    // whether they are shown or not. The replacements come from a default-constructed page.
    for (ImpAxisSetup& page : imp.pages) {
        page.deviceType = Within(page.deviceType, 0, ImpLastDevice, ImpAxisSetup{}.deviceType);
        KeepSwitches(page.activeAxis);
        KeepChoice(page.y1Quantity, ImpLastQuantity);
        KeepChoice(page.y2Quantity, ImpLastQuantity);
        page.cycleExponent =
            Within(page.cycleExponent, SweepLeastExponent, SweepMostExponent, ImpAxisSetup{}.cycleExponent);
        page.resistance = Within(page.resistance, ImpLeastReference, ImpMostReference, ImpAxisSetup{}.resistance);
    }
}

void ValidateTimedSaving(TimedSaveRecord& timed) {
    timed.active = 0;  // a recalled setup starts no run
    KeepChoice(timed.sourceCode, TimedSaveLastSource);
    // The position in the list is derived from the source instead of being checked by itself, so
    // the two agree even if the setup held different values. It must come after the source has
    // been checked.
    timed.sourceListPos = timed.sourceCode;
    KeepChoice(timed.saveKind, TimedSaveLastSaveKind);
    // The clamp and split of the recall bring the two times into their ranges; a NaN becomes the default here.
    timed.intervalSec = Within(timed.intervalSec, 0.0f, 1e7f, 2.0f);
    timed.durationSec = Within(timed.durationSec, 0.0f, 1e7f, 300.0f);
}

// Accepts a view by its place in the enumeration, so the views that the data log may use must stay
// together between Scope and ImpedanceFull.
bool IsDlogView(View view) { return view >= View::Scope && view <= View::ImpedanceFull; }

// Checks one set of logged items, with the choices for its trend, XY and histogram views. It
// serves the live set and the recorded set alike.
void ValidateDlogItems(DlogItemSet& set) {
    // A count outside the range becomes the full number of items. At least two items remain, so
    // the last index computed further down is 1 or more.
    set.itemCount = Within(set.itemCount, DlogLeastItems, DlogItemCount, DlogItemCount);
    // Covers the whole arrays and not just the first itemCount entries, so items beyond the count
    // hold valid values too.
    for (int item = 0; item < DlogItemCount; ++item) {
        KeepChoice(set.source[item], DlogLastSource);
        // The replacement is the item's own number: item 3 with an unknown colour gets colour 3,
        // and the items stay distinguishable by default.
        set.colour[item] = Within(set.colour[item], 0, DlogLastColour, item);
        DlogItemSet::Measurement& measure = set.measure[item];
        // The kind and the two sources belong together, so one bad member resets the whole
        // measurement. Replacing a single source could leave a combination that nobody chose.
        if (measure.group > DlogLastMeasKind || measure.source >= DlogItemCount ||
            measure.secondSource >= DlogItemCount)
            measure = {};
        KeepSwitches(set.enabled[item], set.statsEnabled[item]);
        set.scale[item] = Within(set.scale[item], DlogLeastScale, DlogMostScale, 1.0f);
        Clamp(set.offset[item], -DlogMostOffset, DlogMostOffset);
        KeepChoice(set.xyRole[item], DlogLastXyRole);
    }
    // Taken from the checked count and used as the limit of the nine indexes below. With an item
    // count of 4, an index of 3 is kept, and an index of 4 becomes 0.
    const int last = set.itemCount - 1;
    for (std::uint8_t* index : {&set.currentItem, &set.trendListPos, &set.trendItem, &set.trendItemPos, &set.xyListPos,
                                &set.xyRolePos, &set.histListPos, &set.histItem, &set.histItemPos})
        *index = Within(*index, 0, last, 0);
    KeepChoice(set.trendRangeMode, DlogLastRangeMode);
    KeepChoice(set.xyRangeMode, DlogLastRangeMode);
    KeepChoice(set.histRangeMode, DlogLastRangeMode);
    KeepSwitches(set.xyPair, set.xyCursorAxis);
    // A count and not an index, which is why it starts at 1. The scales and offsets below are
    // checked for both pairs even if the count is 1.
    set.xyPairCount = Within(set.xyPairCount, 1, 2, 1);
    for (int pair = 0; pair < 2; ++pair) {
        set.xyYScale[pair] = Within(set.xyYScale[pair], DlogLeastScale, DlogMostScale, 1.0f);
        set.xyXScale[pair] = Within(set.xyXScale[pair], DlogLeastScale, DlogMostScale, 1.0f);
        Clamp(set.xyYOffset[pair], -DlogMostOffset, DlogMostOffset);
        Clamp(set.xyXOffset[pair], -DlogMostXOffset, DlogMostXOffset);
    }
    KeepChoice(set.histRange, DlogLastBinChoice);
    KeepChoice(set.histDisplay, DlogLastHistDisplay);
    // The range choice doubles the bins: 0 gives 30, 1 gives 60 and 2 gives 120. It had to be
    // checked first, because it is the shift count. The cursor counts bins from 1, so with 60 bins
    // a cursor of 61 returns to 1.
    const int bins = DlogFewestBins << set.histRange;
    set.histBinCursor = static_cast<std::uint8_t>(Within<int>(set.histBinCursor, 1, bins, 1));
}

// Checks the data log as a whole. What belongs to a run, such as the running mark, the visible
// parts and the samples under the cursors, is cleared; what the user chose is kept if it is in
// range.
void ValidateDataLog(DlogSettingsRecord& dlog) {
    dlog.running = 0;
    KeepChoice(dlog.viewKind, DlogLastViewKind);
    KeepSwitches(dlog.statsShown, dlog.legendShown, dlog.fullScreen, dlog.timing.durationInfinite, dlog.infoShown);
    KeepChoice(dlog.saveMode, DlogLastSaveMode);
    KeepChoice(dlog.sampleMode, DlogLastSampleMode);
    // An unknown view becomes Scope, for the current view as well as for the one to return to.
    if (!IsDlogView(dlog.viewCode)) dlog.viewCode = View::Scope;
    if (!IsDlogView(dlog.prevViewCode)) dlog.prevViewCode = View::Scope;
    KeepChoice(dlog.timeDivIndex, DlogLastTimeDiv);
    // A finite offset of whatever size is kept; just a NaN or an infinity becomes 0.
    dlog.timeOffset = std::isfinite(dlog.timeOffset) ? dlog.timeOffset : 0.0;
    ValidateDlogItems(dlog.liveSet);
    ValidateDlogItems(dlog.recordSet);
    DlogTimeBlock& timing = dlog.timing;
    for (float* seconds : {&timing.intervalSec, &timing.savedIntervalSec})
        *seconds = Within(*seconds, 0.0f, 1e7f, 0.2f);
    timing.durationSec = Within(timing.durationSec, 0.0f, 1e7f, 1800.0f);
    PlotCursors& cursors = dlog.cursors;
    KeepSwitches(cursors.on);
    // The cursors are numbered 1 and 2 here, while the arrays below use the indexes 0 and 1.
    cursors.selected = Within(cursors.selected, 1, 2, 1);
    for (int n = 0; n < 2; ++n) {
        Clamp(cursors.x[n], 0, PlotLastX);
        Clamp(cursors.y[n], 0, PlotLastY);
        cursors.sample[n] = 0;  // found again from the position
        Clamp(dlog.limits.x[n], 0, PlotLastX);
        Clamp(dlog.limits.y[n], 0, PlotLastY);
        Clamp(dlog.histLimitLine[n], 0, HistLastLine);
    }
    // The visible parts and the gate index are results of a log and not choices, so they start
    // empty.
    dlog.trendVisible = {};
    dlog.xyVisible = {};
    dlog.gateIndex = 0;
    KeepSwitches(dlog.gateByValue, dlog.pulse.on, dlog.limits.shown);
    Clamp(dlog.gatePermille, std::int16_t{0}, MostPermille);
    // The gate value is a magnitude: a stored -3 becomes 3, and a NaN or an infinity becomes 0.
    dlog.gateValue = std::isfinite(dlog.gateValue) ? std::fabs(dlog.gateValue) : 0.0f;
    Clamp(dlog.pulse.width, LeastPulse, MostPulse);
    KeepChoice(dlog.limits.xSelection, 2);
    KeepChoice(dlog.limits.ySelection, 2);
    KeepChoice(dlog.builtInSetup, 2);
}

// The generator's choices index its tables; its numbers are put back to their defaults when they are not numbers at all
// or lie beyond every limit.
void ValidateGenerator(AwgSettingsRecord& generator) {
    constexpr int LastPreset = 9, LastSlot = 3, LastLoadSource = 11, LastSweepSource = 2;
    constexpr double LowestFrequency = 0.1, HighestFrequency = 25e6, HighestVolts = 10;
    for (int output = 0; output < AwgOutputCount; ++output) {
        AwgChannelSettings& s = generator.outputs[output];
        // The replacements come from the shared default settings, output by output, since the
        // outputs need not have the same defaults.
        const AwgChannelSettings& usual = AwgDefaultSettings.outputs[output];
        s.waveform = Within(s.waveform, 0, AwgWaveformCount - 1, usual.waveform);
        KeepSwitches(s.on, s.highImpedance, s.rateMode, s.arbFilterOn, s.modulation.on, s.sweep.on, s.sweep.logarithmic,
                     s.burst.on);
        for (std::uint8_t* preset : {&s.frequencyPreset, &s.frequencyDefaultPreset, &s.arbFrequencyPreset,
                                     &s.sampleRatePreset, &s.arbFrequencyDefaultPreset, &s.sampleRateDefaultPreset})
            KeepChoice(*preset, LastPreset);
        KeepChoice(s.modulation.type, AwgModTypeCount - 1);
        for (std::uint8_t* shape : {&s.modulation.amShape, &s.modulation.fmShape, &s.modulation.pmShape,
                                    &s.modulation.sumShape, &s.editor.newShape})
            KeepChoice(*shape, AwgModShapeCount - 1);
        // An unknown noise rate becomes the last entry of the list, unlike the shapes above, which
        // fall back to the first.
        for (std::uint8_t* rate : {&s.modulation.amNoiseRate, &s.modulation.fmNoiseRate})
            *rate = Within(*rate, 0, AwgNoiseRateCount - 1, AwgNoiseRateCount - 1);
        KeepChoice(s.sweep.source, LastSweepSource);
        KeepChoice(s.editor.saveSlot, LastSlot);
        KeepChoice(s.editor.loadSlot, LastSlot);
        KeepChoice(s.editor.loadSource, LastLoadSource);
        // The limits carry the unsigned suffix to match the field. A waveform of fewer than 2 or
        // more than 16384 points gets the default number of points.
        s.editor.pointCount = Within(s.editor.pointCount, 2u, 16384u, usual.editor.pointCount);
        s.frequency = Within(s.frequency, LowestFrequency, HighestFrequency, usual.frequency);
        s.arbFrequency = Within(s.arbFrequency, LowestFrequency, HighestFrequency, usual.arbFrequency);
        // The lower end lies above 0, so a stored amplitude of 0 is replaced by the default. The
        // casts are there because the shared voltage limit is a double and the field is a float.
        s.amplitude = Within(s.amplitude, 0.001f, static_cast<float>(HighestVolts), usual.amplitude);
        s.offset = Within(s.offset, static_cast<float>(-HighestVolts), static_cast<float>(HighestVolts), usual.offset);
        s.phase = Within(s.phase, -180.0f, 180.0f, 0.0f);
    }
    AwgCouplingSettings& coupling = generator.coupling;
    KeepChoice(coupling.frequencyCoupling, 2);
    KeepChoice(coupling.tracking, 2);
    KeepSwitches(coupling.amplitudeUncoupled);
    for (std::uint8_t& saved : coupling.arbSlotSaved) KeepSwitches(saved);
    // The function module: its waveform indexes its three wave records.
    for (FgenOutputSettings& module : FgenOutputs) {
        // Both ends are tested because the index is signed. The replacement is not added to the
        // count.
        if (module.waveform < 0 || module.waveform >= FgenWaveformCount) module.waveform = 0;
        KeepSwitches(module.lowRange);
    }
    constexpr std::uint8_t LastModulePreset = 8, LastModuleCursor = 8;
    for (FgenEntryState& entry : FgenEntry) {
        // Preset and cursor return to the values of a default-constructed entry state, which need
        // not be 0.
        if (entry.preset > LastModulePreset) entry.preset = FgenEntryState{}.preset;
        if (entry.cursor > LastModuleCursor) entry.cursor = FgenEntryState{}.cursor;
    }
}

// The digital channels' block: its row mode and row tables index the layout's tables.
void ValidateLogicAnalyzer(LaSettingsRecord& la) {
    constexpr int LastChannel = MaxDigitalChannels - 1;
    KeepChoice(la.rowMode, DigitalRowMode::Large);
    la.displayMode = Within(la.displayMode, LaDisplayMode::Select, LaDisplayMode::Move, LaDisplayMode::Select);
    for (DigitalChannelSettings& channel : la.channels) {
        KeepSwitches(channel.on, channel.selected);
        // A threshold outside the limits, or a NaN, gets the default threshold of a channel and
        // not the nearest limit. The user threshold below is treated the same way with its own
        // default.
        channel.threshold =
            Within(channel.threshold, LeastThreshold, MostThreshold, DigitalChannelSettings{}.threshold);
    }
    la.userThreshold = Within(la.userThreshold, LeastThreshold, MostThreshold, LaSettingsRecord{}.userThreshold);
    // The working rows, the rows in force and the rows being edited use one format. A row that
    // names no channel is marked as free, and one that is already free stays so without being
    // counted.
    for (DigitalRows* rows : {&la.workRows, &la.rows, &la.editRows})
        for (std::uint8_t& row : *rows)
            if (row > LastChannel) row = Counted(row, FreeDigitalRow);
    // The groups beyond groupCount are checked too, so each stored group names existing channels.
    for (DigitalChannelGroup& group : la.groups) {
        KeepChoice(group.first, LastChannel);
        KeepChoice(group.last, LastChannel);
    }
    // The number of groups is read from the array type, so the limit follows when the array is
    // resized.
    constexpr int Groups = static_cast<int>(std::tuple_size_v<decltype(la.groups)>);
    Clamp(la.groupCount, 0, Groups);
    KeepChoice(la.labelChannel, LastChannel);
    KeepChoice(la.selectedPod, DigitalPodCount - 1);
    KeepChoice(la.selectedView, AnalogViewCount - 1);
    KeepChoice(la.labelView, AnalogViewCount - 1);
}

}  // namespace

// Checks one channel for a bandwidth limit that the caller supplies, since the limit can differ
// from channel to channel. The scale index is settled early, because the fine count and the volts
// per division depend on it.
void Setup_ValidateChannel(ChannelSettings& channel, int maxBandwidthLimit) {
    KeepSwitches(channel.display, channel.expandCenter, channel.fineKnob);
    // One particular mark is kept, and a different value becomes 0, so leftover bytes cannot pass
    // for a request.
    if (channel.calibrationMark != TempCalRequested) channel.calibrationMark = Counted(channel.calibrationMark, 0u);
    Clamp(channel.scaleIndex, 0, ScaleIndexCount - 1);
    // A scale between two 1-2-5 steps is held as the upper one with a negative percentage.
    Clamp(channel.finePercent, -MaxFinePercent, 0);
    // The number of fine steps differs between scales, so the limit is looked up with the scale
    // index that was clamped above.
    Clamp(channel.fineCount, 0, static_cast<std::int8_t>(ClampedAt(FineStepCount, channel.scaleIndex)));
    KeepChoice(channel.scaleMode, ScaleMode::CountedFine);
    ClampChoice(channel.coupling, Coupling::Ground);
    ClampChoice(channel.invert, 1);
    ClampChoice(channel.bandwidthLimit, static_cast<std::uint8_t>(maxBandwidthLimit));
    ClampChoice(channel.probeType, ProbeType::Current);
    // The stored impedance is ignored, and one megohm is set without being counted.
    channel.impedance = Impedance::OneMegohm;
    for (std::uint8_t* probe : {&channel.probeIndex, &channel.probeIndexCopy})
        *probe = Within(*probe, 0, ProbeIndexCount - 1, ProbeIndex1X);
    Clamp(channel.deskew, -MaxDeskew, MaxDeskew);
    // The limit is computed from the channel itself, so this line has to stay behind the checks of
    // the scale and probe fields. The range is symmetric around 0.
    Clamp(channel.position, -Chan_PositionLimit(channel), Chan_PositionLimit(channel));
    // The range runs from half of the first nominal scale to twice the last one, which leaves room
    // for scales between the steps. A value outside it, or a NaN, becomes the nominal scale of the
    // channel's index.
    channel.voltsPerDiv = Within(channel.voltsPerDiv, NominalVoltsPerDiv.front() / 2, NominalVoltsPerDiv.back() * 2,
                                 ClampedAt(NominalVoltsPerDiv, channel.scaleIndex));
}

// The choices come before the values, because the range of the video lines depends on the video
// standard.
void Setup_ValidateTriggerRecord(TriggerSettings& trigger) {
    ValidateTriggerChoices(trigger);
    ValidateTriggerValues(trigger);
}

void Setup_ValidateChannels() {
    // The counter runs along with the channels so that each is checked against its own bandwidth
    // limit.
    for (int number = 0; ChannelSettings & channel : Channels)
        Setup_ValidateChannel(channel, Chan_GetMaxBandwidthLimit(number++));
}

namespace {

// Every timebase step can be chosen again after a recall, up to 1 ks a division.
void Setup_SetTimebaseLimit() { TbMaxIndex = TimebaseCount - 1; }

// The first three split windows are not recalled: entering the split layout fills them anew. The fourth window, the
// stages and the working record are checked as they come.
void Setup_ValidateTrigger() {
    // Records 0 to 2 are overwritten with defaults, and validation begins with record 3.
    constexpr int RecalledWindow = 3;
    std::fill_n(TriggerChannelRecords.begin(), RecalledWindow, TriggerSettings{});
    for (TriggerSettings& trigger : std::span(TriggerChannelRecords).subspan(RecalledWindow))
        Setup_ValidateTriggerRecord(trigger);
    for (TriggerSettings* trigger : {&TriggerFirstStage, &TriggerDelayStage, &TriggerMainRecord, &Trigger})
        Setup_ValidateTriggerRecord(*trigger);
    // Has to follow the loop above, which brings the video standard of the working record into
    // range.
    KeepVideoFieldOfStandard(Trigger);
    // The delay menu gives the knob to the key of what the delay counts, events (key 1) or time (key 2).
    BottomMenuState& delay = MenuKeyState[BottomMenu::TriggerDelay];
    // Changed only while the delay menu is the one stored under this key. For another side menu
    // the knob key has a different meaning and must stay.
    if (delay.side == SideMenu::TriggerDelay) delay.knobKey = Index(Trigger.delayBy) + 1;
}

// The split layouts' acquisition records of the model's channels are not recalled, and neither is the stored copy
// that follows them; entering a layout fills them anew.
void Setup_ResetAcquisitionSlots() {
    // On a model with two channels this resets records 0 to 2, the third being the stored copy.
    // The minimum keeps the fill inside the array if the channels and the copy would need more
    // records than it has.
    const auto windows =
        std::min<std::size_t>(static_cast<std::size_t>(Sys_AnalogChannelCount) + 1, WindowAcquire.size());
    std::fill_n(WindowAcquire.begin(), windows, AcquireSettings{});
    SavedAcquire = {};
    // The working acquisition record is the one that is recalled, so its fields are checked
    // instead of being reset.
    ValidateAcquisition(Acquire);
}

}  // namespace

// Runs the validators over the records in force and returns how many fields were replaced. Several
// resets are plain assignments that are not counted, so a result of 0 does not prove that no field
// was changed.
int Setup_ValidateRecords() {
    Replaced = 0;
    Setup_ValidateChannels();
    Setup_SetTimebaseLimit();
    Setup_ValidateTrigger();
    Setup_ValidateDisplayRecord(DisplaySettings);
    Setup_ResetAcquisitionSlots();
    // The timebases of the windows, the saved copy and the two zoom parts get the same check, so
    // switching between them later meets values in range.
    for (HorizontalSettings& timebase : WindowTimebases) ValidateTimebase(timebase);
    for (HorizontalSettings* timebase : {&SavedTimebase, &MainTimebase, &ZoomTimebase}) ValidateTimebase(*timebase);
    ValidateFilters(Filters);
    ValidateTraceOrder(LiveTraceOrder);
    ValidateTraceOrder(TraceOrderSettings);

    ValidateMath(MathSettings);
    ValidateSpectrum(SpectrumSettings);
    // A stored text may fill its buffer without a terminator. Setting the last character to zero
    // makes reading stop inside the buffer, at the cost of a character at most. The formulas of
    // the data log are closed the same way.
    AdvancedMathSettings.formula.back() = '\0';
    for (StoredFormula& formula : DlogExpressions.formulas) formula.back() = '\0';
    for (MeasSetupRecord& setup : MeasChannelSetups) ValidateMeasurements(setup);
    for (MeasSetupRecord* setup : {&MeasMainSetup, &MeasSlotSettings}) ValidateMeasurements(*setup);
    ValidateMeasEntry(MeasImmSettings);
    ValidateMeasChoices();
    for (CursorSet& set : CursorSets.split) ValidateCursors(set);
    for (CursorSet* set :
         {&CursorSets.main, &CursorSets.xyOverview, &CursorSets.xyPlot, &CursorSets.zoomOverview, &CursorSets.lower})
        ValidateCursors(*set);
    ValidateSearch(SearchSettings, SegmentStatSettings);
    ValidateSaveRecall(SaveRecallSettings);
    ValidateBuses();
    ValidateGenerator(AwgSettingsBlock);
    ValidateLogicAnalyzer(LaSettingsBlock);
    ValidateSystem();
    ValidateTimedSaving(TimedSaveSettings);
    ValidateDataLog(DlogSettings);
    ValidateSweeps(FraSettings, ImpSettings);
    // Hands out the total and leaves the counter at 0 in one step.
    return std::exchange(Replaced, 0);
}
