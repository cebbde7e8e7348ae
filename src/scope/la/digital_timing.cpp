/*
 * Measures the digital channels from a snapshot of their record and keeps the outcome for the
 * readouts. La_MeasureDigitalTiming picks the record and the gated range, finds up to three edges
 * a channel, turns them into seconds and stores the numbers. La_FormatDigitalTiming makes the
 * texts from those numbers, so it has to run after a pass for the texts to follow. Numbers and
 * texts share one mutex, which is not held during the edge search. A channel that is hidden or not
 * measured gets the no-result values.
 */
#include "scope/la/digital_timing.h"

#include <algorithm>
#include <atomic>
#include <mutex>

#include "base/text.h"
#include "scope/acq/applied.h"
#include "scope/acq/engine_state.h"
#include "scope/cursor/cursor_settings.h"
#include "scope/horizontal/horizontal_settings.h"
#include "scope/hw/acq_images.h"
#include "scope/hw/presence.h"
#include "scope/la/la_layout.h"
#include "scope/la/la_record.h"
#include "scope/la/la_snapshot.h"
#include "scope/measure/measure_result.h"
#include "scope/measure/measure_settings.h"
#include "scope/ui/language.h"

// A lone odd sample is rejected from both sides. In 0 0 1 0 0 the change at 1 fails because sample
// 3 is back at the old level, and the change at 2 fails because sample 1 differs from sample 2. In
// 0 0 1 1 0 0 the edges are at 1 and 3.
DigitalEdges La_FindChannelEdges(std::span<const std::uint16_t> samples, int bit, int from, int to) {
    DigitalEdges edges;
    to = std::min(to, static_cast<int>(samples.size()));
    from = std::max(from, 0);
    const auto level = [&](int k) {
        return static_cast<std::uint8_t>(samples[static_cast<std::size_t>(k)] >> bit & 1);
    };
    // Stops one sample early because each step compares k with k + 1; an empty or reversed range
    // never enters the loop.
    for (int k = from; k < to - 1 && edges.count < DigitalEdges::Wanted; ++k) {
        const bool changes = level(k) != level(k + 1);
        // The new level lasts a second sample, and the old one was not itself a glitch.
        const bool lasts = k == to - 2 || level(k) != level(k + 2);
        // The test for k == from, like the one for k == to - 2 above, also keeps the neighbour's
        // index inside the samples.
        const bool held = k == from || level(k - 1) == level(k);
        if (!changes || !lasts || !held) continue;
        edges.at[static_cast<std::size_t>(edges.count)] = k;
        edges.levelBefore[static_cast<std::size_t>(edges.count)] = level(k);
        ++edges.count;
    }
    return edges;
}

DigitalTiming La_TimingOfEdges(const DigitalEdges& edges, double secondsPerSample) {
    using enum DigitalTimingKind;
    DigitalTiming timing;
    if (edges.count < 2 || secondsPerSample <= 0) return timing;
    const bool risesFirst = edges.levelBefore[0] == 0;
    const auto seconds = [&](int samples) { return static_cast<float>(samples * secondsPerSample); };
    if (edges.count == 2) {
        // When the first edge rises, what lies between the two edges is the high level, otherwise
        // the low one.
        timing[risesFirst ? PositiveWidth : NegativeWidth] = seconds(edges.at[1] - edges.at[0] + 1);
        return timing;
    }
    // Edges at 10, 14 and 30 with 1 ns a sample give a period of 20 ns and 50 MHz. If the first
    // one rises, the high level lasts 4 ns, the low one 16 ns, and the duty is 0.2; if it falls,
    // the high level gets the 16 ns and the duty is 0.8.
    const float period = seconds(edges.at[2] - edges.at[0]);
    const float first = seconds(edges.at[1] - edges.at[0]);
    timing[Period] = period;
    timing[Frequency] = 1 / period;
    timing[PositiveWidth] = risesFirst ? first : period - first;
    timing[NegativeWidth] = period - timing[PositiveWidth];
    timing[Duty] = timing[PositiveWidth] / period;
    return timing;
}

namespace {

struct Prefix {
    double scale;
    const char* name;
};
// From the largest down; a value below the last has no text.
constexpr std::array<Prefix, 8> FrequencyPrefixes{
    {{1e12, "T"}, {1e9, "G"}, {1e6, "M"}, {1e3, "k"}, {1, ""}, {1e-3, "m"}, {1e-6, "u"}, {1e-9, "n"}}};
constexpr std::array<Prefix, 6> TimePrefixes{
    {{1e3, "k"}, {1, ""}, {1e-3, "m"}, {1e-6, "u"}, {1e-9, "n"}, {1e-12, "p"}}};

// Keeps four digits in all: 123.4, 12.34, 1.234.
int DecimalsOf(double x) { return x >= 100 ? 1 : x >= 10 ? 2 : 3; }

// The shown digits of a kilohertz or hertz reading are cut: it is lowered by half its last digit before rounding.
constexpr std::array<double, 4> CutBy{0, 0.05, 0.005, 0.0005};

// Takes the first prefix whose scale the value reaches, which is why the tables must run
// downwards. Zero reaches none and has a text of its own.
template <std::size_t N>
std::string WithPrefix(double value, const std::array<Prefix, N>& prefixes, const char* unit, bool cutDigits) {
    if (value == 0) return Format("%.3f%s", 0.0, unit);
    for (const Prefix& prefix : prefixes) {
        if (value < prefix.scale) continue;
        double x = value / prefix.scale;
        const int decimals = DecimalsOf(x);
        // 1999.9 Hz is 1.9999 k with 3 decimals; less 0.0005 it prints as 1.999kHz, where plain
        // rounding would give 2.000kHz.
        if (cutDigits && (prefix.scale == 1e3 || prefix.scale == 1)) x -= CutBy[static_cast<std::size_t>(decimals)];
        return Format("%.*f%s%s", decimals, x, prefix.name, unit);
    }
    return {};
}

}  // namespace

// Dropping the unit leaves the prefix: 1.234kHz becomes 1.234k. The question mark returns early
// and is never shortened.
std::string La_FormatTimingValue(DigitalTimingKind kind, float value, bool dropUnit) {
    if (value == NoTimingResult) return "?";
    std::string text;
    std::size_t unitLength = 1;
    switch (kind) {
    case DigitalTimingKind::Frequency:
        text = WithPrefix(value, FrequencyPrefixes, "Hz", true);
        unitLength = 2;
        break;
    case DigitalTimingKind::Duty: text = Format("%.2f%%", value * 100.0); break;
    default: text = WithPrefix(value, TimePrefixes, "s", false); break;
    }
    // The text is empty for a value below the smallest prefix, and then there is nothing to erase.
    if (dropUnit && text.size() >= unitLength)
        text.erase(text.end() - static_cast<std::ptrdiff_t>(unitLength), text.end());
    return text;
}

namespace {

// The last pass's values and their texts, which the readouts take while the next pass runs.
std::mutex ResultsMutex;
std::array<DigitalTiming, MaxDigitalChannels> Results;
using TimingTexts = std::array<std::array<std::string, DigitalTimingKindCount>, MaxDigitalChannels>;
// What the readouts show before the first formatting and after a reset.
TimingTexts NoTexts() {
    TimingTexts none;
    for (auto& channel : none) channel.fill("?");
    return none;
}
TimingTexts Texts = NoTexts();

// Half open: from belongs to the range, to does not.
struct SampleRange {
    int from = 0;
    int to = 0;
};

// The samples that the gating measures: the whole record, the window, or the samples between the time cursors.
SampleRange GatedRange(const DigitalRecord& record, MeasGatingMode gating, const CursorSet& cursors) {
    const WindowGeometry& window = record.window;
    SampleRange range{0, record.length};
    if (gating == MeasGatingMode::Screen) {
        range = {window.firstSample, window.lastSample + 1};
    } else if (gating == MeasGatingMode::Cursor) {
        const int a = La_SampleAtPoint(window, cursors.timePosA - 1),
                  b = La_SampleAtPoint(window, cursors.timePosB - 1);
        // The cursors may stand in either order: samples 500 and 200 give the range 200 to 501,
        // which takes in both.
        range = {std::min(a, b), std::max(a, b) + 1};
    }
    // The start is limited first because it is the lower bound for the end; a window wholly
    // outside the record thus becomes an empty range without edges.
    range.from = std::clamp(range.from, 0, record.length);
    range.to = std::clamp(range.to, range.from, record.length);
    return range;
}

// The first edges of every shown and measured channel in the range; none for the others.
std::array<DigitalEdges, MaxDigitalChannels> La_FindEdges(const DigitalRecord& record, SampleRange range) {
    std::array<DigitalEdges, MaxDigitalChannels> edges{};
    const auto samples = std::span(record.samples).first(static_cast<std::size_t>(record.length));
    for (int channel = 0; channel < MaxDigitalChannels; ++channel) {
        if (!La_IsChannelShown(channel) || !La_IsChannelMeasured(channel)) continue;
        const int bit = La_RecordBitOfChannel(channel, record);
        // When the record names no bit for the channel, the channel's own number serves as the
        // bit.
        edges[static_cast<std::size_t>(channel)] =
            La_FindChannelEdges(samples, bit < 0 ? channel : bit, range.from, range.to);
    }
    return edges;
}

// Relies on the digital sources being consecutive from D0 on.
MeasSource SourceOfChannel(int channel) { return static_cast<MeasSource>(static_cast<int>(MeasSource::D0) + channel); }

bool IsDigitalSource(MeasSource source) { return source >= MeasSource::D0 && source <= MeasSource::D15; }

// One bit a measurement source, written by the UI thread and read by the measurement thread.
std::atomic<std::uint32_t> MeasuredSources{0};

}  // namespace

// Entries with a second source are left out. The set is built in a local and stored in one go, so
// the measurement thread sees the old set or the new one, never a partial one.
void La_MarkMeasuredDigitalChannels() {
    std::uint32_t measured = 0;
    for (const MeasListEntry& entry : MeasSelection.main.used())
        if (entry.source != MeasSource::None && entry.secondSource == MeasSource::None)
            measured |= 1u << static_cast<unsigned>(entry.source);
    MeasuredSources = measured;
}

// The last condition does not look at the channel: while the chosen source is a digital one, all
// channels count as measured.
bool La_IsChannelMeasured(int channel) {
    const MeasSource source = SourceOfChannel(channel);
    return (MeasuredSources.load() >> static_cast<unsigned>(source) & 1) != 0 ||
           MeasSelection.summarySource == source || IsDigitalSource(MeasSourceChoice.source);
}

// Formats a copy outside the lock, so that readouts wait only for the copying and the final move.
void La_FormatDigitalTiming() {
    std::array<DigitalTiming, MaxDigitalChannels> results;
    {
        const std::scoped_lock lock(ResultsMutex);
        results = Results;
    }
    TimingTexts texts;
    for (std::size_t channel = 0; channel < texts.size(); ++channel) {
        for (int kind = 0; kind < DigitalTimingKindCount; ++kind) {
            const auto timing = static_cast<DigitalTimingKind>(kind);
            texts[channel][static_cast<std::size_t>(kind)] = La_FormatTimingValue(timing, results[channel][timing]);
        }
    }
    const std::scoped_lock lock(ResultsMutex);
    Texts = std::move(texts);
}

// Stores an outcome in either case: when there is nothing to measure, the last values give way to
// no-result ones and the answer is false.
bool La_MeasureDigitalTiming() {
    std::array<DigitalTiming, MaxDigitalChannels> results{};
    bool measured = false;
    const double rate = La_DigitalSampleRate();
    const double secondsPerSample = rate > 0 ? 1 / rate : 0;
    const MeasGatingMode gating = MeasOptions.gating;
    // In the zoom screen the screen and the cursors gate the zoomed window, whose record and cursors are its own.
    const bool zoomed = IsZoomed() && gating != MeasGatingMode::Off;
    const CursorSet cursors = zoomed ? CursorSets.lower : CursorSets.main;
    if (HwPresence.laModule && La_AnyDigitalChannelOn()) {
        // The snapshot, not the records, so that the acquisition thread reads on meanwhile.
        const std::scoped_lock lock(LaSnapshotMutex);
        const DigitalMeasurementSnapshot& snapshot = LaMeasurementSnapshot;
        const DigitalRecord& record = zoomed && snapshot.zoomed ? snapshot.zoom : snapshot.main;
        // In the zoom screen a snapshot without a zoom record measures nothing; the main record
        // chosen above is then not used.
        if (record.sequence != 0 && (!zoomed || snapshot.zoomed)) {
            measured = true;
            const auto edges = La_FindEdges(record, GatedRange(record, gating, cursors));
            for (std::size_t channel = 0; channel < edges.size(); ++channel)
                results[channel] = La_TimingOfEdges(edges[channel], secondsPerSample);
        }
    }
    // The snapshot lock is already released here, so this pass never holds both mutexes.
    const std::scoped_lock lock(ResultsMutex);
    Results = results;
    return measured;
}

void La_ResetDigitalTiming() {
    const std::scoped_lock lock(ResultsMutex);
    Results = {};
    Texts = NoTexts();
}

std::optional<float> La_DigitalTimingValue(int channel, DigitalTimingKind kind) {
    if (!La_IsChannelShown(channel)) return std::nullopt;
    const std::scoped_lock lock(ResultsMutex);
    const float value = Results[static_cast<std::size_t>(channel)][kind];
    // Needs the digital items to follow DigitalFrequency in the order of DigitalTimingKind.
    const auto item = static_cast<MeasItemId>(Index(MeasItemId::DigitalFrequency) + static_cast<int>(kind));
    return Meas_IsInvalidValue(item, value) ? std::nullopt : std::optional(value);
}

std::string La_DigitalTimingText(int channel, DigitalTimingKind kind, bool dropUnit) {
    if (!La_IsChannelShown(channel)) return Translate("Ch Off");
    const std::scoped_lock lock(ResultsMutex);
    // Texts holds only the form with units, so the short one is made on the spot from the latest
    // numbers, which may be ahead of Texts.
    if (dropUnit) return La_FormatTimingValue(kind, Results[static_cast<std::size_t>(channel)][kind], true);
    return Texts[static_cast<std::size_t>(channel)][static_cast<std::size_t>(kind)];
}

// The third and fourth places have no measurement behind them: they show the question mark, or the
// off text for a hidden channel.
std::array<std::string, DigitalTimeTextCount> La_DigitalTimeTexts(int channel) {
    using enum DigitalTimingKind;
    const auto text = [channel](DigitalTimingKind kind) { return La_DigitalTimingText(channel, kind); };
    const std::string noEdgeTime =
        La_IsChannelShown(channel) ? La_FormatTimingValue(Period, NoTimingResult) : Translate("Ch Off");
    return {text(Frequency),     text(Period),        noEdgeTime, noEdgeTime,
            text(PositiveWidth), text(NegativeWidth), text(Duty)};
}
