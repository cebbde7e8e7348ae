/*
 * Measures at which converter values each digital channel switches at two levels of the CAL
 * output, and derives an offset and a gain for each pod. La_ThresholdCalibration saves the
 * settings and takes channel after channel through two searches, in which each try sets the
 * converter and samples new records. The report then averages and judges the channels, and only a
 * passing one goes to the probe. An empty optional from a measurement travels up and fails the
 * run; the settings are restored either way before the result is shown.
 */
#include "scope/la/la_threshold_cal.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <mutex>

#include "base/text.h"
#include "platform/clock.h"
#include "scope/acq/requests.h"
#include "scope/calibration/cal_steps.h"
#include "scope/calibration/cal_tables.h"
#include "scope/calibration/calibration.h"
#include "scope/horizontal/run_state.h"
#include "scope/hw/presence.h"
#include "scope/la/la_layout.h"
#include "scope/la/la_probe.h"
#include "scope/la/la_record.h"
#include "scope/seams/la_hooks.h"
#include "scope/trigger/trigger.h"
#include "scope/trigger/trigger_settings.h"
#include "scope/ui/message_box.h"

namespace {

using namespace std::chrono_literals;

constexpr int UnitsPerVolt = 100;
constexpr int LeastSearch = -100, MostSearch = 300;  // 10 mV units
constexpr int SearchStep = 2;
constexpr int AllHigh = 10, AllLow = 0, HighFrom = 6;  // tenths of the samples
constexpr int SampledPoints = 100;                     // around the middle of the record
constexpr int RecordsPerLevel = 2;                     // the first after a change may still hold the old level
constexpr auto RecordLimit = 2s;

// The CAL output's two levels: about 0 V, and 2 V above it.
constexpr int LevelA = CalIdleLevel, LevelB = 0;
constexpr int LevelSpan = 200;  // 10 mV units from A to B
// The searches start near where an ideal channel would switch: 10 mV for level A and 2 V for level
// B.
constexpr int FirstStartA = 1, FirstStartB = 200;

constexpr int MostOffset = 100, MostPodSpread = 50;
constexpr float LeastGain = 0.5f, MostGain = 1.5f;

// The tenths of the middle samples of the next records that read high on the channel; none without records.
std::optional<int> La_SampleChannelLevel(int channel) {
    for (int record = 0; record < RecordsPerLevel; ++record) {
        if (!La_RestartAndWaitForRecord(RecordLimit)) return std::nullopt;
    }
    const int bit = La_BitOfChannel(channel);
    const std::scoped_lock lock(LaRecordLock);
    const DigitalRecord& r = LaMainRecord;
    if (r.length < SampledPoints) return std::nullopt;
    // A record of 1000 points gives points 450 to 549.
    const int first = r.length / 2 - SampledPoints / 2;
    int high = 0;
    for (int i = first; i < first + SampledPoints; ++i) high += r.samples[static_cast<std::size_t>(i)] >> bit & 1;
    // The division drops the remainder: 73 high samples give 7, 99 give 9 and 9 give 0. All high
    // thus needs every sample, while all low allows up to 9 high ones.
    return high / (SampledPoints / AllHigh);
}

std::optional<int> LevelAt(int channel, int units) {
    if (!La_WritePodThresholdDac(channel / 4, static_cast<float>(units) / UnitsPerVolt)) return std::nullopt;
    return La_SampleChannelLevel(channel);
}

void La_PresetPodThresholds() {
    // 5 V lies above both CAL levels and above the search range, which ends at 3 V.
    constexpr float Parked = 5.0f;
    for (int pod = 0; pod < DigitalPodCount; ++pod) La_WritePodThresholdDac(pod, Parked);
}

// The switch point at level A is the offset itself, and the distance between the two points over
// the expected 200 units is the gain: points at -1 and 201 give an offset of -10 mV and a gain of
// 202 / 200 = 1.01.
std::optional<ChannelThresholdCal> La_CalibrateChannelThreshold(int channel) {
    const auto level = [channel](int units) { return LevelAt(channel, units); };
    La_PresetPodThresholds();
    Cal_SetCalLevel(LevelA);
    const std::optional<int> low = La_FindSwitchPoint(FirstStartA, level);
    Cal_SetCalLevel(LevelB);
    const std::optional<int> high = La_FindSwitchPoint(FirstStartB, level);
    // Back to the idle level before the results are checked, so that a failed search leaves it
    // there too.
    Cal_SetCalLevel(LevelA);
    if (!low || !high) return std::nullopt;
    return ChannelThresholdCal{.offset = *low, .gain = static_cast<float>(*high - *low) / LevelSpan};
}

std::string ChannelLine(const std::array<ChannelThresholdCal, MaxDigitalChannels>& channels, int pod) {
    std::string line;
    for (int n = 4 * pod; n < 4 * pod + 4; ++n)
        line +=
            Format("%s[%.2d]%.2f,%d,", n % 4 ? " " : "", n, static_cast<double>(channels[n].gain), channels[n].offset);
    line.pop_back();
    return line;
}

void ShowReport(const ThresholdCalReport& report) {
    // Every slot is set, also those of pods that the probe lacks, whose lines are empty.
    for (std::size_t slot = 0; slot < report.lines.size(); ++slot)
        Msg_SetParam(static_cast<int>(slot) + 1, report.lines[slot]);
    const bool wide = LaChannelCount == MaxDigitalChannels;
    Msg_Show(report.passed ? (wide ? Message::LaCalPassed16 : Message::LaCalPassed8)
                           : (wide ? Message::LaCalFailed16 : Message::LaCalFailed8));
}

// The new pod values, their checksums and the instrument's tag go into the probe.
bool WriteProbe(const ThresholdCalReport& report) {
    for (int pod = 0; pod < LaChannelCount / 4; ++pod) {
        LaProbeCalibration.podOffset[pod] = static_cast<std::int16_t>(report.pods[pod].offset);
        LaProbeCalibration.podGain[pod] = report.pods[pod].gain;
    }
    LaProbeCalibration.tag.fill(0);
    std::memcpy(LaProbeCalibration.tag.data(), ProbeTagText.data(), ProbeTagText.size());
    // The results are kept and joined afterwards, so that a failed write does not skip the next
    // ones; one failure still fails the whole.
    const bool pods = La_ProbeWritePodCal();
    const bool sums = La_ProbeWriteChecksums();
    return La_ProbeWriteTag() && pods && sums;
}

// What the procedure changes of the user's settings, given back at its end.
struct SavedSettings {
    // The copies are taken when the object is made, so it must be made before the first setting
    // changes.
    TriggerSettings trigger = Trigger;
    LaSettingsRecord digital = LaSettingsBlock;
};

void Restore(const SavedSettings& saved) {
    Cal_SetCalLevel(LevelA);
    Trigger = saved.trigger;
    LaSettingsBlock = saved.digital;
    Trig_ApplyAll();
    La_LoadProbeCalibration();
    La_ApplyAllSettings();
    La_ApplyDigitalPath();
    Acq_RestartAndWait();
}

}  // namespace

std::optional<int> La_FindSwitchPoint(int start, const std::function<std::optional<int>(int units)>& levelAt) {
    int units = start;
    std::optional<int> level = levelAt(units);
    if (!level) return std::nullopt;
    // The first reading picks the direction: under 6 tenths high the converter goes down towards
    // all high, otherwise up towards all low.
    int step = *level < HighFrom ? -SearchStep : SearchStep;
    int target = *level < HighFrom ? AllHigh : AllLow;
    std::optional<int> firstCrossing;
    while (units <= MostSearch && units > LeastSearch) {
        units += step;
        level = levelAt(units);
        if (!level) return std::nullopt;
        if (*level != target) continue;
        // Both crossings lie an even number of units from the start, so their sum is even and the
        // shift loses nothing: -5 and 3 give -1.
        if (firstCrossing) return (*firstCrossing + units) >> 1;
        firstCrossing = units;
        // The way back looks for the opposite level, so the middle evens out the band in which the
        // channel reads mixed.
        step = -step;
        target = target == AllHigh ? AllLow : AllHigh;
    }
    return std::nullopt;
}

ThresholdCalReport La_ReportThresholdCalibration(const std::array<ChannelThresholdCal, MaxDigitalChannels>& channels,
                                                 int channelCount) {
    ThresholdCalReport report;
    // The checks below can only clear this.
    report.passed = channelCount > 0;
    for (int pod = 0; pod < std::clamp(channelCount / 4, 0, DigitalPodCount); ++pod) {
        int sum = 0, least = channels[4 * pod].offset, most = least;
        float gains = 0;
        for (int n = 4 * pod; n < 4 * pod + 4; ++n) {
            const ChannelThresholdCal& c = channels[n];
            sum += c.offset;
            gains += c.gain;
            least = std::min(least, c.offset);
            most = std::max(most, c.offset);
            if (std::abs(c.offset) > MostOffset || c.gain > MostGain || c.gain < LeastGain) report.passed = false;
        }
        if (most - least > MostPodSpread) report.passed = false;
        // The integer division truncates towards 0: offsets of 3, 4, 4 and 4 average to 3.
        report.pods[pod] = {.offset = sum / 4, .gain = gains / 4};
        report.lines[2 * pod] = ChannelLine(channels, pod);
        report.lines[2 * pod + 1] = Format("[%.2d~%.2d AVG]%.2f,%d", 4 * pod, 4 * pod + 3,
                                           static_cast<double>(report.pods[pod].gain), report.pods[pod].offset);
    }
    return report;
}

void La_ThresholdCalibration() {
    if (CalServiceLevel < ServiceLevel || !Hor_IsRunning()) return;
    if (!HwPresence.laModule) return Msg_Show(Message::NoLaCard);
    if (LaChannelCount == 0) return Msg_Show(Message::NoLaProbe);
    Msg_Show(Message::LaCalibrating);
    Msg_DrawBox();
    const SavedSettings saved;
    const int channels = LaChannelCount;
    La_SwitchOnAllPods();
    Trigger = TriggerSettings{};
    // Auto sweep lets records come without a trigger event, which a channel held at a steady level
    // does not give.
    Trigger.sweep = Sweep::Auto;

    std::array<ChannelThresholdCal, MaxDigitalChannels> results{};
    bool measured = true;
    for (int channel = 0; channel < channels && measured; ++channel) {
        Trig_SetSource(static_cast<TriggerSource>(static_cast<int>(TriggerSource::D0) + channel));
        Acq_RestartAndWait();
        const std::optional<ChannelThresholdCal> result = La_CalibrateChannelThreshold(channel);
        measured = result.has_value();
        if (result) results[channel] = *result;
    }
    ThresholdCalReport report = La_ReportThresholdCalibration(results, channels);
    // Channels that were not measured keep offset 0 and gain 1, which lie within the limits, so
    // the report alone could pass an incomplete run.
    report.passed = report.passed && measured;
    // A failed run leaves the probe as it was.
    if (report.passed) report.passed = WriteProbe(report);
    Restore(saved);
    ShowReport(report);
}
