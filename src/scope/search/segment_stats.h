// The results of segmented memory's measurements: a row of values for every captured segment of every channel, the
// pass that fills them, and the texts that the statistics views, the summary file and the remote summary read.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/flags.h"
#include "scope/measure/item_texts.h"
#include "scope/measure/measure_result.h"
#include "scope/measure/measure_settings.h"
#include "scope/measure/source_measurement.h"

struct SampleRecord;

inline constexpr int MaxStatSegments = 29'000;

// What the statistics window has to draw again.
enum class SegmentStatRedraw : std::uint16_t {
    DrawAll = 0x1,
    Close = 0x2,
    SideValues = 0x20,      // the side keys' values of the row, bin or divisions to repaint
    SelectionMoved = 0x40,  // raised with Body by a move of the selection; the service drops it
    Body = 0x80,            // the selected row, bin or the divisions changed
    NewData = 0x800,        // the measurement thread stored a segment
};
inline FlagWord<SegmentStatRedraw> SegmentStatRedrawFlags;
// The statistics window has been drawn whole since it opened: from then on new data redraws it as it stands.
inline std::atomic<bool> SegmentViewDrawn = false;
inline constexpr int MaxSegmentRowItems = 8;

// One measured item of one segment: which list entry it came from, and its value.
struct SegmentStatItem {
    MeasSource source = MeasSource::Ch1;
    MeasSource secondSource = MeasSource::Ch2;
    MeasItemGroup group = MeasItemGroup::Amplitude;
    std::uint8_t itemIndex = 0;
    MeasItemId item = MeasItemId::PeakToPeak;
    std::uint8_t slotKey = 0;
    MeasValue value;  // none: the item had no value in this segment
};

// The results of one segment of one channel; none until the segment has been measured.
struct SegmentStatRow {
    std::uint32_t count = 0;
    std::uint32_t capacity = 0;
    std::array<SegmentStatItem, MaxSegmentRowItems> items{};
    std::span<const SegmentStatItem> used() const { return {items.data(), count}; }
};

// Kept per segment: the items that are not delays, phases or flicker.
constexpr bool Meas_IsSegmentStatItem(MeasItemId item) { return Index(item) < Index(MeasItemId::PercentFlicker); }

// Per channel, the items of the list that segments measure on a shown channel.
std::array<int, MaxChannels> Meas_CountSegmentStatItems(const MeasList& list);

// A row of at most eight items, and a table of at most 29000 rows.
SegmentStatRow Meas_NewSegmentRow(int items);
std::vector<SegmentStatRow> Meas_NewSegmentTable(int segments, int items);
// Empties a row: no items, and no room for any.
void Meas_FreeSegmentRow(SegmentStatRow& row);
// Lets go of a table's rows and their memory; the table is empty after.
void Meas_FreeSegmentTable(std::vector<SegmentStatRow>& rows);

// Replaces the tables with empty ones for `segments` segments; 0 drops them. False without a list or for 0.
bool Meas_AllocSegmentStatTables(int segments, const MeasList* list);
// Whether any channel has a table.
bool Meas_SegmentStatTablesAllocated();

// A copy of the row, so that the tables may be replaced while the reader holds it.
std::optional<SegmentStatRow> Meas_GetSegmentStatRow(int channel, int segment);

// The segment records of the channels, none where a channel's record is not valid in this pass.
using SegmentRecords = std::array<const SampleRecord*, MaxChannels>;

// Measures segment `segment` of every channel in `records` and stores the values of the run list's entries into the
// rows of that segment.
void Meas_RunSegmentPipeline(int segment, const MeasList& list, const SegmentRecords& records, MeasGatingMode gating,
                             const MeasPassSettings& pass);

// The value texts of the row formatted last, one a column, shared by the views, the summary file and the remote
// summary. UI thread only.
inline std::array<std::string, MaxSegmentRowItems> SegmentRowTexts;
// Writes the value texts of a row, without unit, into the first places of SegmentRowTexts. Returns the row's item
// count: 0 when the row is missing or empty.
int Meas_FormatSegmentRow(int channel, int segment);

// Where the row holds the entry's item; -1 when it does not.
int Meas_FindSegmentItemColumn(const std::optional<SegmentStatRow>& row, const MeasListEntry& entry);

// The histogram of one column of a channel's rows over the segments of the last statistics run. Not valid when row 0
// does not reach the column or no segment was run.
struct SegmentHistogram;
void Meas_ComputeSegmentHistogram(int channel, int column, SegmentHistogram& histogram);

// The values of one column over the segments, one for each place of `values`, none where a segment gave none.
// Returns `values`.
std::span<const std::optional<float>> Meas_SegmentColumnValues(int channel, int column,
                                                               std::span<std::optional<float>> values);

// The short two-word label of an item, in the interface language; none for items without one.
struct SegmentItemLabel {
    std::string first;
    std::string second;
};
std::optional<SegmentItemLabel> Meas_GetSegmentItemLabels(MeasItemId item);
// The same in English, whatever the interface speaks: the labels of the remote table reply.
std::optional<SegmentItemLabel> Meas_SegmentLabelsForRemote(MeasItemId item);
// The unit of an item's column, as an index of `UnitTexts`: "V" or "A" by the channel's probe, "%", "Hz", "s" or
// degrees; none for the counts and the flicker items.
std::optional<int> Meas_GetSegmentItemUnit(MeasItemId item, ProbeType unit);
// The same for the remote table reply.
std::optional<int> Meas_SegmentUnitForRemote(MeasItemId item, ProbeType unit);
std::string Meas_UnitText(int unit);

// A line of the segment plot, padded with blanks to 25 cells of the screen font; an empty text stays empty, a longer
// one as it is.
std::string Meas_PadText25(std::string text);

// The segment summary of a channel over the segments of the last statistics run; empty when the channel has no
// measured segment.
std::string Meas_BuildSegmentSummaryCsv(int channel);

// The scale with which a channel's segment values were measured, for their texts.
SourceScale Meas_SegmentScale(int channel);
// The amplitude unit code of the channel's description when its segments were taken, which names the unit of their
// amplitude columns: a current probe's amperes, else volts.
ProbeType Meas_SegmentUnitCode(int channel);

// The copy of the selected measurements that segments measure: single-source items of the channels.
void Seg_SyncMeasList();
int Seg_CountMeasItems();
