#include "scope/search/segment_stats.h"

#include <algorithm>
#include <mutex>
#include <new>

#include "base/csv_text.h"
#include "base/text.h"
#include "platform/kit/font.h"
#include "scope/acq/code.h"
#include "scope/acq/sample_record.h"
#include "scope/acq/segmented_state.h"
#include "scope/core/model.h"
#include "scope/core/sample_snapshot.h"
#include "scope/cursor/cursor_settings.h"
#include "scope/horizontal/horizontal_settings.h"
#include "scope/measure/crossings.h"
#include "scope/measure/gate_window.h"
#include "scope/measure/integrals.h"
#include "scope/measure/item_texts.h"
#include "scope/measure/measure.h"
#include "scope/measure/measure_lists.h"
#include "scope/measure/unit_texts.h"
#include "scope/remote/identification.h"
#include "scope/search/segment_histogram.h"
#include "scope/search/segment_settings.h"
#include "scope/search/segments.h"
#include "scope/ui/language.h"
#include "scope/vertical/channel_settings.h"

namespace {

// The first whole period of a crossing list, as the cycle items take it.
std::optional<SampleSpan> FirstCycleSpan(const MeasEdgeList& crossings) {
    const std::optional<MeasCycle> first = Meas_GetFirstCycle(crossings);
    return first ? std::optional(first->span) : std::nullopt;
}

// The rows of one channel, one for every segment of the capture (none: the channel has no table), and the scale its
// values were measured with. The measurement thread replaces the tables at the first segment of a capture while the
// UI thread reads rows; every access to them holds TableMutex, and a reader takes a copy of its row.
struct SegmentStatTable {
    std::vector<SegmentStatRow> rows;
    SourceScale scale;
};
std::mutex TableMutex;
std::array<SegmentStatTable, MaxChannels> Tables;

bool ChannelShown(int channel) {
    return channel < Sys_AnalogChannelCount && Channels[static_cast<std::size_t>(channel)].display != 0;
}

int ChannelOf(MeasSource source) { return static_cast<int>(source); }

bool IsStoredEntry(const MeasListEntry& entry) {
    return ChannelOf(entry.source) < MaxChannels && entry.group != MeasItemGroup::TwoSource &&
           Meas_IsSegmentStatItem(entry.item);
}

// The compact copy of a list entry that a segment row keeps, with the segment's value.
SegmentStatItem MeasList_CompactSegmentItem(const MeasListEntry& entry, MeasValue value) {
    return {.source = entry.source,
            .secondSource = entry.secondSource,
            .group = entry.group,
            .itemIndex = entry.itemIndex,
            .item = entry.item,
            .slotKey = entry.slotKey,
            .value = value};
}

// The reverse copy, into an entry whose other fields keep their contents. Whether the item had a value goes with the
// value, as the entry's mark of a measured value.
void MeasList_ExpandSegmentItem(MeasListEntry& entry, const SegmentStatItem& item) {
    entry.source = item.source;
    entry.secondSource = item.secondSource;
    entry.group = item.group;
    entry.itemIndex = item.itemIndex;
    entry.item = item.item;
    entry.slotKey = item.slotKey;
    entry.value = item.value.value_or(0);
    auto flags = Flags<MeasEntryFlag>::fromBits(entry.statisticsFlags);
    flags.set(MeasEntryFlag::ValueValid, item.value.has_value());
    entry.statisticsFlags = flags.bits();
}

MeasValue EntryValue(const MeasListEntry& entry) {
    if (!Flags<MeasEntryFlag>::fromBits(entry.statisticsFlags).test(MeasEntryFlag::ValueValid)) return std::nullopt;
    return entry.value;
}

// One channel's segment record in this pass: its samples, its levels, crossings and period, and which of the steps
// that serve several items have run.
struct SegmentChannel {
    std::span<const Code> samples;
    int zero = 0;
    bool rmsAllowed = true;
    SourceMeasurement measured;
    bool meanArea = false, cycleMeanArea = false, counts = false;
};

SegmentChannel MeasureSegmentChannel(std::span<const Code> samples, int zero, const MeasPassSettings& pass) {
    SegmentChannel channel{
        .samples = samples, .zero = zero, .measured = Meas_MeasureLevelsAndPeriod(samples, zero, pass)};
    channel.rmsAllowed = Meas_IsRmsAllowed(channel.measured.levels, pass.clipRule);
    return channel;
}

// An item of a channel's segment, after the step that computes it. The mean and area, the cycle's mean and area and the
// counts run once for the channel however many entries need them; the other steps run for each entry. None for the
// items that segments do not keep.
MeasValue MeasureSegmentItem(SegmentChannel& c, MeasItemId item) {
    using enum MeasItemId;
    MeasResult& r = c.measured.result;
    const MeasEdgeList& crossings = c.measured.crossings;
    const MeasShootContext shoot{.samples = c.samples, .list = crossings, .levels = c.measured.levels, .zero = c.zero};
    switch (item) {
    case PeakToPeak:
    case Max:
    case Min:
    case Amplitude:
    case High:
    case Low:
    case Period: break;  // measured with the levels
    case Mean:
    case Area:
        if (!std::exchange(c.meanArea, true)) {
            const MeasMeanArea whole = Meas_ComputeMeanArea(c.samples, c.zero);
            r[Mean] = whole.mean;
            r[Area] = whole.area;
        }
        break;
    case CycleMean:
    case CycleArea:
        if (!std::exchange(c.cycleMeanArea, true)) {
            const MeasMeanArea cycle = Meas_ComputeCycleMeanArea(c.samples, c.zero, FirstCycleSpan(crossings));
            r[CycleMean] = cycle.mean;
            r[CycleArea] = cycle.area;
        }
        break;
    case Rms: r[Rms] = Meas_ComputeRms(c.samples, c.zero, c.rmsAllowed); break;
    case CycleRms:
        r[CycleRms] = Meas_ComputeCycleRms(c.samples, c.zero, FirstCycleSpan(crossings), c.rmsAllowed);
        break;
    case RiseOvershoot: r[RiseOvershoot] = Meas_ComputeRiseOvershoot(shoot); break;
    case FallOvershoot: r[FallOvershoot] = Meas_ComputeFallOvershoot(shoot); break;
    case RisePreshoot: r[RisePreshoot] = Meas_ComputeRisePreshoot(shoot); break;
    case FallPreshoot: r[FallPreshoot] = Meas_ComputeFallPreshoot(shoot); break;
    case Frequency: r[Frequency] = Meas_ComputeFrequency(r[Period]); break;
    case RiseTime: r[RiseTime] = Meas_ComputeRiseTime(crossings); break;
    case FallTime: r[FallTime] = Meas_ComputeFallTime(crossings); break;
    case PositiveWidth: r[PositiveWidth] = Meas_ComputePositiveWidth(crossings); break;
    case NegativeWidth: r[NegativeWidth] = Meas_ComputeNegativeWidth(crossings); break;
    case DutyCycle:
        r[PositiveWidth] = Meas_ComputePositiveWidth(crossings);
        r[DutyCycle] = Meas_ComputeDutyCycle(r[PositiveWidth], r[Period]);
        break;
    case PositivePulses:
    case NegativePulses:
    case PositiveEdges:
    case NegativeEdges:
        if (!std::exchange(c.counts, true)) Meas_StoreEdgeCounts(c.measured, c.samples, c.zero);
        break;
    default: return std::nullopt;
    }
    return r[item];
}

}  // namespace

std::array<int, MaxChannels> Meas_CountSegmentStatItems(const MeasList& list) {
    std::array<int, MaxChannels> counts{};
    for (const MeasListEntry& entry : list.used()) {
        if (IsStoredEntry(entry) && ChannelShown(ChannelOf(entry.source)))
            ++counts[static_cast<std::size_t>(ChannelOf(entry.source))];
    }
    return counts;
}

SegmentStatRow Meas_NewSegmentRow(int items) {
    return {.capacity = static_cast<std::uint32_t>(std::clamp(items, 0, MaxSegmentRowItems))};
}

// The rows are held in one array, so memory that runs out leaves the channel's rows missing all together: the table
// is empty, and every row of it reads as none.
std::vector<SegmentStatRow> Meas_NewSegmentTable(int segments, int items) {
    segments = std::clamp(segments, 0, MaxStatSegments);
    try {
        return std::vector<SegmentStatRow>(static_cast<std::size_t>(segments), Meas_NewSegmentRow(items));
    } catch (const std::bad_alloc&) {
        return {};
    }
}

void Meas_FreeSegmentRow(SegmentStatRow& row) { row = {}; }

void Meas_FreeSegmentTable(std::vector<SegmentStatRow>& rows) {
    std::ranges::for_each(rows, Meas_FreeSegmentRow);
    std::vector<SegmentStatRow>().swap(rows);
}

bool Meas_AllocSegmentStatTables(int segments, const MeasList* list) {
    if (list == nullptr) return false;
    const std::array<int, MaxChannels> counts = Meas_CountSegmentStatItems(*list);
    std::array<SegmentStatTable, MaxChannels> fresh;
    for (int channel = 0; channel < MaxChannels && segments > 0; ++channel) {
        const int items = counts[static_cast<std::size_t>(channel)];
        if (items > 0) fresh[static_cast<std::size_t>(channel)].rows = Meas_NewSegmentTable(segments, items);
    }
    std::array<SegmentStatTable, MaxChannels> old;
    {
        const std::scoped_lock lock(TableMutex);
        old = std::exchange(Tables, std::move(fresh));
    }
    // Outside the lock: up to 29000 rows a channel.
    for (SegmentStatTable& table : old) Meas_FreeSegmentTable(table.rows);
    return segments > 0;
}

std::optional<SegmentStatRow> Meas_GetSegmentStatRow(int channel, int segment) {
    if (channel < 0 || channel >= MaxChannels || segment < 0) return std::nullopt;
    const std::scoped_lock lock(TableMutex);
    const std::vector<SegmentStatRow>& rows = Tables[static_cast<std::size_t>(channel)].rows;
    if (static_cast<std::size_t>(segment) >= rows.size()) return std::nullopt;
    return rows[static_cast<std::size_t>(segment)];
}

SourceScale Meas_SegmentScale(int channel) {
    if (channel < 0 || channel >= MaxChannels) return {};
    const std::scoped_lock lock(TableMutex);
    return Tables[static_cast<std::size_t>(channel)].scale;
}

ProbeType Meas_SegmentUnitCode(int channel) {
    return Meas_SegmentScale(channel).unit == MeasUnit::Amperes ? ProbeType::Current : ProbeType::Voltage;
}

bool Meas_SegmentStatTablesAllocated() {
    const std::scoped_lock lock(TableMutex);
    return std::ranges::any_of(Tables, [](const SegmentStatTable& table) { return !table.rows.empty(); });
}

void Meas_RunSegmentPipeline(int segment, const MeasList& list, const SegmentRecords& records, MeasGatingMode gating,
                             const MeasPassSettings& pass) {
    std::array<std::optional<SegmentChannel>, MaxChannels> measured;
    std::array<SourceScale, MaxChannels> scales;
    for (int channel = 0; channel < MaxChannels; ++channel) {
        const SampleRecord* record = records[static_cast<std::size_t>(channel)];
        if (record == nullptr) continue;
        const MeasGateInputs inputs{.cursors = CursorSets.main, .zoomTimebaseIndex = ZoomTimebase.index};
        measured[static_cast<std::size_t>(channel)] =
            MeasureSegmentChannel(Meas_GetGateSamples(*record, gating, inputs), GroundCode(record->position), pass);
        scales[static_cast<std::size_t>(channel)] = Meas_RecordScale(*record, gating, inputs, true);
    }
    std::array<SegmentStatRow, MaxChannels> rows{};
    for (const MeasListEntry& entry : list.used()) {
        const int channel = ChannelOf(entry.source);
        if (!IsStoredEntry(entry) || !measured[static_cast<std::size_t>(channel)]) continue;
        SegmentStatRow& row = rows[static_cast<std::size_t>(channel)];
        if (row.count >= MaxSegmentRowItems) continue;
        row.items[row.count++] = MeasList_CompactSegmentItem(
            entry, MeasureSegmentItem(*measured[static_cast<std::size_t>(channel)], entry.item));
    }
    const std::scoped_lock lock(TableMutex);
    for (int channel = 0; channel < MaxChannels; ++channel) {
        SegmentStatTable& table = Tables[static_cast<std::size_t>(channel)];
        if (!measured[static_cast<std::size_t>(channel)] || static_cast<std::size_t>(segment) >= table.rows.size())
            continue;
        SegmentStatRow& stored = table.rows[static_cast<std::size_t>(segment)];
        const SegmentStatRow& fresh = rows[static_cast<std::size_t>(channel)];
        stored.count = std::min(fresh.count, stored.capacity);
        std::copy_n(fresh.items.begin(), stored.count, stored.items.begin());
        if (segment == 0) table.scale = scales[static_cast<std::size_t>(channel)];
    }
}

int Meas_FormatSegmentRow(int channel, int segment) {
    const std::optional<SegmentStatRow> row = Meas_GetSegmentStatRow(channel, segment);
    if (!row) return 0;
    // A channel switched off since the capture shows the channel-off text in place of its values.
    SourceScale scale = Meas_SegmentScale(channel);
    scale.shown = ChannelShown(channel);
    MeasListEntry entry;
    for (std::size_t j = 0; j < row->count; ++j) {
        MeasList_ExpandSegmentItem(entry, row->items[j]);
        Meas_FormatItemText(SegmentRowTexts[j], entry.item, EntryValue(entry), scale, TextForm::Compact);
    }
    return static_cast<int>(row->count);
}

int Meas_FindSegmentItemColumn(const std::optional<SegmentStatRow>& row, const MeasListEntry& entry) {
    if (!row) return -1;
    const auto items = row->used();
    const auto found = std::ranges::find(items, entry.item, &SegmentStatItem::item);
    return found == items.end() ? -1 : static_cast<int>(found - items.begin());
}

void Meas_ComputeSegmentHistogram(int channel, int column, SegmentHistogram& histogram) {
    static std::array<std::optional<float>, MaxStatSegments> values;  // the UI thread's
    histogram.status = SegmentHistogramStatus::NoResult;
    const std::optional<SegmentStatRow> first = Meas_GetSegmentStatRow(channel, 0);
    // Over the segments that the capture was set to take: those it did not take count as unmeasured.
    const int segments = std::min<int>(SegmentStatSettings.total, MaxStatSegments);
    if (!first || segments == 0 || column < 0 || static_cast<std::uint32_t>(column) >= first->count) return;
    Meas_HistogramOfValues(
        Meas_SegmentColumnValues(channel, column, std::span(values).first(static_cast<std::size_t>(segments))),
        first->items[static_cast<std::size_t>(column)].item, histogram);
}

std::span<const std::optional<float>> Meas_SegmentColumnValues(int channel, int column,
                                                               std::span<std::optional<float>> values) {
    std::ranges::fill(values, std::nullopt);
    if (channel < 0 || channel >= MaxChannels || column < 0) return values;
    const std::scoped_lock lock(TableMutex);
    const std::vector<SegmentStatRow>& rows = Tables[static_cast<std::size_t>(channel)].rows;
    for (std::size_t s = 0; s < values.size() && s < rows.size(); ++s) {
        if (static_cast<std::uint32_t>(column) < rows[s].count)
            values[s] = rows[s].items[static_cast<std::size_t>(column)].value;
    }
    return values;
}

namespace {

struct LabelRow {
    const char* first;
    const char* second;
};

// By item id; a one-word label keeps a blank second word, which shows as a blank.
constexpr std::array<LabelRow, Index(MeasItemId::PercentFlicker)> SegmentLabels{{
    {N_("Pk-Pk"), " "},
    {N_("Max"), " "},
    {N_("Min"), " "},
    {N_("Amp"), " "},
    {N_("High"), " "},
    {N_("Low"), " "},
    {N_("Mean"), " "},
    {N_("Cycle"), N_("Mean")},
    {N_("RMS"), " "},
    {N_("Cycle"), N_("RMS")},
    {N_("Area"), " "},
    {N_("Cycle"), N_("Area")},
    {N_("Rise"), N_("OVShoot")},
    {N_("Fall"), N_("OVShoot")},
    {N_("Rise"), N_("PreShoot")},
    {N_("Fall"), N_("PreShoot")},
    {N_("Freq"), " "},
    {N_("Period"), " "},
    {N_("Rise"), N_("Time")},
    {N_("Fall"), N_("Time")},
    {N_("+Width"), " "},
    {N_("-Width"), " "},
    {N_("Duty"), N_("Cycle")},
    {N_("+Pulses"), " "},
    {N_("-Pulses"), " "},
    {N_("+Edges"), " "},
    {N_("-Edges"), " "},
}};

// The labels of the digital items, which lists may hold though segments never store them.
constexpr std::array<LabelRow, 5> DigitalLabels{{
    {N_("Freq"), " "},
    {N_("Period"), " "},
    {N_("+Width"), " "},
    {N_("-Width"), " "},
    {N_("Duty"), N_("Cycle")},
}};

const LabelRow* LabelRowOf(MeasItemId item) {
    if (Index(item) < Index(MeasItemId::PercentFlicker)) return &SegmentLabels[static_cast<std::size_t>(item)];
    if (IsDigitalItem(item))
        return &DigitalLabels[static_cast<std::size_t>(Index(item) - Index(MeasItemId::DigitalFrequency))];
    return nullptr;
}

// A blank second word is a text of its own and is not translated.
std::string Word(const char* text) { return std::string_view(text) == " " ? " " : Translate(text); }

}  // namespace

std::optional<SegmentItemLabel> Meas_GetSegmentItemLabels(MeasItemId item) {
    const LabelRow* row = LabelRowOf(item);
    if (row == nullptr) return std::nullopt;
    return SegmentItemLabel{Word(row->first), Word(row->second)};
}

std::optional<SegmentItemLabel> Meas_SegmentLabelsForRemote(MeasItemId item) {
    const LabelRow* row = LabelRowOf(item);
    if (row == nullptr) return std::nullopt;
    return SegmentItemLabel{row->first, row->second};
}

std::optional<int> Meas_GetSegmentItemUnit(MeasItemId item, ProbeType unit) {
    using enum MeasItemId;
    if (IsAmplitudeItem(item)) return Meas_UnitPairOf(Meas_UnitOfProbe(unit)).base;
    if (IsShootItem(item) || item == DutyCycle || item == DigitalDutyCycle) return UnitPercent;
    if (item == Frequency || item == DigitalFrequency) return UnitHertz + HertzStep;
    if ((item >= Period && item <= NegativeWidth) || (item >= DigitalPeriod && item <= DigitalNegativeWidth) ||
        IsDelayItem(item))
        return UnitSeconds + SecondsStep;
    if (item == Phase) return UnitDegrees;
    return std::nullopt;
}

std::optional<int> Meas_SegmentUnitForRemote(MeasItemId item, ProbeType unit) {
    return Meas_GetSegmentItemUnit(item, unit);
}

std::string Meas_UnitText(int unit) { return std::string(UnitTexts[static_cast<std::size_t>(unit)]); }

namespace {

// "maker model, serial number S, version V", from the identification reply.
std::string IdentificationLine() {
    const std::string identification = Scpi_Identification();
    const std::vector<std::string_view> parts = Split(identification, ',');
    const auto part = [&](std::size_t i) { return i < parts.size() ? std::string(parts[i]) : std::string(); };
    return Format("\"%s %s, serial number %s, version %s\"", part(0).c_str(), part(1).c_str(), part(2).c_str(),
                  part(3).c_str());
}

}  // namespace

std::string Meas_BuildSegmentSummaryCsv(int channel) {
    const int segments = std::min<int>(SegmentStatSettings.total, MaxStatSegments);
    const std::optional<SegmentStatRow> first = Meas_GetSegmentStatRow(channel, 0);
    if (!first || first->count == 0) return {};
    // Grows as far as the rows need: up to 29000 of them with eight values each.
    std::string text;
    const CsvTextBuffer csv{text};
    Fmt_CsvAddField(csv, IdentificationLine());
    Fmt_CsvEndLine(csv);
    // The file reads the same whatever the interface speaks, as the remote summary does.
    Fmt_CsvAddField(csv, Format("Segment Summary : CH%d", channel + 1));
    Fmt_CsvEndLine(csv);
    Fmt_CsvAddField(csv, "  Seg.");
    Fmt_CsvAddField(csv, "Time");
    for (const SegmentStatItem& item : first->used()) {
        const std::optional<SegmentItemLabel> label = Meas_GetSegmentItemLabels(item.item);
        if (!label) continue;
        const std::optional<int> unit = Meas_GetSegmentItemUnit(item.item, Meas_SegmentUnitCode(channel));
        Fmt_CsvAddField(
            csv, unit ? Format("%s %s(%s)", label->first.c_str(), label->second.c_str(), Meas_UnitText(*unit).c_str())
                      : Format("%s %s", label->first.c_str(), label->second.c_str()));
    }
    Fmt_CsvEndLine(csv);
    for (int s = 0; s < segments; ++s) {
        const int count = Meas_FormatSegmentRow(channel, s);
        if (count == 0) continue;
        Fmt_CsvAddField(csv, Format("%4d", s + 1));
        Fmt_CsvAddField(csv, Seg_FormatTimeStamp(AcqSegState, s).substr(0, 14));
        for (const std::string& text : std::span(SegmentRowTexts).first(count)) Fmt_CsvAddField(csv, text);
        Fmt_CsvEndLine(csv);
    }
    return text;
}

void Seg_SyncMeasList() {
    const std::scoped_lock lock(MeasListMutex);
    MeasList& segments = MeasSelection.segments;
    segments = MeasSelection.main;
    for (int i = segments.count - 1; i >= 0; --i) {
        const MeasListEntry& entry = segments.entries[static_cast<std::size_t>(i)];
        if (ChannelOf(entry.source) >= MaxChannels || entry.group == MeasItemGroup::TwoSource ||
            !IsSingleSourceItem(entry.item))
            MeasList_RemoveAt(segments, i);
    }
}

int Seg_CountMeasItems() {
    const std::scoped_lock lock(MeasListMutex);
    return MeasSelection.segments.count;
}

// Counted in cells and not in bytes: a translated line is as wide on the screen as an English one, so its blanks
// cover what a longer line left there.
std::string Meas_PadText25(std::string text) {
    constexpr int PlotLineWidth = 25;
    if (text.empty()) return text;
    const int cells = GrTextCells(text);
    if (cells < PlotLineWidth) text.append(static_cast<std::size_t>(PlotLineWidth - cells), ' ');
    return text;
}
