// The rows of the digital traces: which row shows each channel, the items that the selection walks through (channels
// and groups of channels in adjacent rows), the change between 20, 16 and 8 rows, and the switches of the channels.
#include "scope/la/la_layout.h"

#include <algorithm>
#include <span>

#include "scope/acq/engine_state.h"
#include "scope/acq/raisers.h"
#include "scope/acq/requests.h"
#include "scope/cursor/cursor.h"
#include "scope/display/display_settings.h"
#include "scope/display/overlay/refresh.h"
#include "scope/display/trace_order.h"
#include "scope/hw/acq_images.h"
#include "scope/hw/presence.h"
#include "scope/la/la_analog_view.h"
#include "scope/la/la_move.h"
#include "scope/la/la_probe.h"
#include "scope/la/la_record.h"
#include "scope/seams/la_hooks.h"
#include "scope/search/segment_hooks.h"
#include "scope/search/segment_settings.h"
#include "scope/ui/menu.h"
#include "scope/vertical/draw_order.h"

namespace {

LaSettingsRecord& La() { return LaSettingsBlock; }
int ModeIndex() { return static_cast<int>(La().rowMode); }
int RowCount() { return RowCounts[ModeIndex()]; }

// An entry counts as on only when it names a channel in range whose switch is 1. A channel that is
// switched off therefore frees its row at once, although its number may still stand in the row
// table.
bool IsOnEntry(int entry) { return entry >= 0 && entry < MaxDigitalChannels && La().channels[entry].on == 1; }
bool IsFreeEntry(int entry) { return !IsOnEntry(entry); }
bool IsChannel(int item) { return item >= 0 && item < MaxDigitalChannels; }

// The rows in force: the edit rows while channels are moved.
DigitalRows& ActiveRows() { return La().displayMode == LaDisplayMode::Move ? La().editRows : La().rows; }

// The zoomed view has its own table of first row and pitch, so the same row gives another position
// there. A stored position can be compared only with rows of the view and mode it was written for.
int PositionOf(int mode, int row) {
    const RowPositionTable table = (IsZoomed() ? ZoomRowPositions : NormalRowPositions)[mode];
    return table.first + table.pitch * row;
}

// Only the first LayoutRows entries are searched, and an entry that is missing gives -1. Callers
// use that, for instance by adding 1 to get a count of 0.
int IndexIn(std::span<const std::uint8_t> rows, int entry) {
    const auto used = rows.first(LayoutRows);
    const auto found = std::ranges::find(used, entry);
    return found == used.end() ? -1 : static_cast<int>(found - used.begin());
}

int ItemIndex(int item) {
    const auto used = std::span(La().items).first(LayoutRows);
    const auto found = std::ranges::find(used, item);
    return found == used.end() ? -1 : static_cast<int>(found - used.begin());
}

// The run starts at row + 1, which must hold a channel that is on; row -1 asks for a run that
// starts in the top row. The code holds both ends, each one higher than the channel: channels 0 to
// 2 give 103, which is read back as 103 / 100 - 1 = 0 and 103 % 100 - 1 = 2.
std::int16_t GroupCodeAfter(const DigitalRows& rows, int row) {
    int last = row + 1;
    while (last + 1 < LayoutRows && IsOnEntry(rows[last + 1])) ++last;
    return DigitalGroupCode(rows[row + 1], rows[last]);
}

// A group stands directly before its own channels, and a run needs two channels in adjacent rows
// to become one. Rows free, 0, 1, 2, free, 5 give the items 103, 0, 1, 2, 5, and the rest of the
// list stays NoDigitalItem.
void BuildItemListFrom(const DigitalRows& rows) {
    auto& items = La().items;
    std::fill_n(items.begin(), LayoutRows, NoDigitalItem);
    std::size_t next = 0;
    // The loop looks two rows ahead, so rows past the end are read as free.
    const auto entry = [&rows](int row) { return row < LayoutRows ? rows[row] : FreeDigitalRow; };
    int first = 0;
    // The loop finds a group by the free row above it, which the top row does not have. A run that
    // starts in row 0 is therefore entered here, and its channels still follow from the loop
    // because first stays 0.
    if (IsOnEntry(rows[0])) {
        if (IsFreeEntry(rows[1])) {
            items[next++] = rows[0];
            first = 1;
        } else {
            items[next++] = GroupCodeAfter(rows, -1);
        }
    }
    for (int row = first; row < LayoutRows; ++row) {
        if (IsFreeEntry(rows[row]) && IsOnEntry(entry(row + 1)) && IsOnEntry(entry(row + 2)))
            items[next++] = GroupCodeAfter(rows, row);
        else if (IsOnEntry(rows[row]))
            items[next++] = rows[row];
    }
}

// Gives the selected channel a row only if it is on and has none, so a channel that is switched on
// again while its number still stands in the table returns to that row. It works on the normal
// rows, not on the edit rows.
void Place(bool fallBack) {
    const int selected = La().selectedItem;
    if (!IsOnEntry(selected) || IndexIn(La().rows, selected) >= 0) return;
    auto& rows = La().rows;
    const int count = RowCount();
    int target = -1;
    for (int row = 0; row < count; ++row)
        if (PositionOf(ModeIndex(), row) == La().channels[selected].position) target = row;
    // A channel parked under the other view's table enters at the middle row.
    if (target < 0) target = MiddleRows[ModeIndex()];
    const DigitalRows before = rows;
    const auto entry = static_cast<std::uint8_t>(selected);
    if (IsFreeEntry(rows[target])) {
        rows[target] = entry;
        return;
    }
    // The nearest free row below takes up the shift: with target 5, rows 5 and 6 taken and row 7
    // free, 6 moves to 7, 5 moves to 6 and the selected channel gets row 5. The order of the other
    // channels is kept.
    for (int free = target; free < count; ++free) {
        if (!IsFreeEntry(rows[free])) continue;
        for (int row = free; row > target; --row) rows[row] = before[row - 1];
        rows[target] = entry;
        return;
    }
    // With nothing free below, the channel goes into the nearest free row above, and no other
    // channel moves.
    for (int free = target; free >= 0; --free) {
        if (!IsFreeEntry(rows[free])) continue;
        rows[free] = entry;
        return;
    }
    // Each row of this mode is taken. The fallback places the channel again with fallBack false,
    // which keeps the two functions from calling each other without end.
    if (fallBack) La_FallBackTo20Rows();
}

// ---- A row mode step: the shown channels packed into the new layout, bottom-aligned, after dropping just enough
// free rows from the top part.

struct RowStep {
    DigitalRowMode to;
    int limit;  // rows of the new layout
};

// The modes form a ring, 20 to 16 to 8 and back to 20. Only the 16-row mode has a choice of
// direction, so towardFewer is ignored for the others.
RowStep StepOf(DigitalRowMode from, bool towardFewer) {
    switch (from) {
    case DigitalRowMode::Small: return {DigitalRowMode::Medium, RowCounts[1]};
    case DigitalRowMode::Medium:
        return towardFewer ? RowStep{DigitalRowMode::Large, RowCounts[2]}
                           : RowStep{DigitalRowMode::Small, RowCounts[0]};
    case DigitalRowMode::Large: break;
    }
    return {DigitalRowMode::Small, RowCounts[0]};
}

// Free rows are taken out from the top down and the rows below close up, so gaps near the bottom
// survive longest. Everything after the row of the last listed channel is then cleared.
void DropFreeRows(int drop, int last) {
    auto& work = La().workRows;
    if (drop > 0) {
        const DigitalRows copy = work;
        std::fill_n(work.begin(), LayoutRows, FreeDigitalRow);
        std::size_t next = 0;
        for (int row = 0; row < LayoutRows; ++row) {
            if (copy[row] == FreeDigitalRow && drop > 0) {
                --drop;
                continue;
            }
            work[next++] = copy[row];
        }
    }
    const int at = IndexIn(work, last);
    if (at >= 0) std::fill(work.begin() + at + 1, work.begin() + LayoutRows, FreeDigitalRow);
}

// Works from the item list as it was before the step: the last listed channel marks the bottom of
// what has to be kept. The result is left in workRows for RebuildRowsForStep, so nothing that uses
// workRows, such as La_RowsNeeded, may run in between.
int La_CompactRowsForStep(int limit) {
    const int last = La_LastListedItem();
    auto& work = La().workRows;
    std::fill_n(work.begin(), LayoutRows, FreeDigitalRow);
    const auto& rows = La().rows;
    for (int row = IndexIn(rows, last); row >= 0; --row)
        if (IsOnEntry(rows[row])) work[row] = rows[row];
    const auto shown = [](const DigitalRows& array) {
        return std::count_if(array.begin(), array.begin() + LayoutRows, [](std::uint8_t c) { return IsOnEntry(c); });
    };
    // If the copy does not hold as many shown channels as the rows, the last listed item was not
    // the bottom one and no rows are dropped. Otherwise a bottom channel in row 17 uses 18 rows,
    // and a step to 16 rows drops 2.
    const int used = shown(rows) == shown(work) ? IndexIn(work, last) + 1 : 0;
    const int drop = std::max(used - limit, 0);
    DropFreeRows(drop, last);
    La().rowStepPending = 1;
    return drop;
}

// The last listed channel lands in the bottom row of the new layout and the others keep their
// distance above it. The item list must still be the old one here, and the mode is passed in
// because rowMode has not changed yet.
void RebuildRowsForStep(DigitalRowMode to) {
    const int mode = static_cast<int>(to);
    const int target = RowCounts[mode] - 1;
    La().rowStepPending = 0;
    auto& rows = La().rows;
    std::fill_n(rows.begin(), LayoutRows, FreeDigitalRow);
    const auto& work = La().workRows;
    const int at = IndexIn(work, La_LastListedItem());
    for (int from = at, into = target; at >= 0 && from >= 0 && into >= 0; --from, --into) rows[into] = work[from];
    // Channels that are off wait at the middle row of the new mode. Those that are on get their
    // positions later from La_ApplyRowPositions.
    for (DigitalChannelSettings& channel : La().channels)
        if (!channel.on) channel.position = static_cast<std::uint16_t>(PositionOf(mode, MiddleRows[mode]));
}

void RunStep(RowStep step) {
    La_CompactRowsForStep(step.limit);
    RebuildRowsForStep(step.to);
    La().rowMode = step.to;
}

// After a row mode change a selected group is the one that now holds its first channel.
void ReselectGroup() {
    const int selected = La().selectedItem;
    if (!IsDigitalGroup(selected)) return;
    // Dropped free rows can join two groups. If 507 was selected and the list now reads 107, 0, 1,
    // 2, 4, 5, 6, the search starts at channel 4 and walks back to 107. If the first channel is
    // not listed, the selection stays as it is.
    const int at = ItemIndex(selected / 100 - 1);
    for (int i = at; i >= 0; --i) {
        if (La().items[i] > MaxDigitalChannels) {
            La().selectedItem = static_cast<std::uint16_t>(La().items[i]);
            return;
        }
    }
}

// The order matters: the groups are read out of the item list, which comes from the new rows, and
// the selection can be mended only once that list is current.
void RelayoutAfterStep() {
    La_ApplyRowPositions();
    La_BuildItemList();
    La_ClearChannelGroups();
    La_BuildChannelGroups();
    ReselectGroup();
    La_CountGroups();
}

bool AllOn(int first, int last) {
    return std::all_of(La().channels.begin() + first, La().channels.begin() + last + 1,
                       [](const DigitalChannelSettings& c) { return c.on == 1; });
}

}  // namespace

int La_RowPosition(int row) { return PositionOf(ModeIndex(), row); }

// The range is that of LaChannelCount, whereas the row code accepts entries up to
// MaxDigitalChannels.
bool La_IsChannelShown(int channel) {
    return channel >= 0 && channel < LaChannelCount && LaSettingsBlock.channels[channel].on;
}

bool La_AnyDigitalChannelOn() {
    for (int channel = 0; channel < MaxDigitalChannels; ++channel)
        if (La_IsChannelShown(channel)) return true;
    return false;
}

// Looks at every channel entry, also those past LaChannelCount, so it is not the exact opposite of
// La_AnyDigitalChannelOn.
bool La_NoDigitalChannelOn() {
    return std::ranges::none_of(La().channels, [](const DigitalChannelSettings& c) { return c.on == 1; });
}

bool La_LowChannelsAllOn() { return AllOn(0, 7); }
bool La_HighChannelsAllOn() { return AllOn(8, 15); }

bool La_AllProbeChannelsOff() {
    for (int channel = 0; channel < LaChannelCount; ++channel)
        if (La().channels[channel].on) return false;
    return true;
}

float La_ThresholdVolts(int channel) {
    return channel >= 0 && channel < MaxDigitalChannels ? LaSettingsBlock.channels[channel].threshold : 0;
}

// A channel whose entry lies below the last row of the current mode is reported as having no row,
// the same as one that is missing.
int La_RowOfChannel(int channel) {
    const int row = IndexIn(ActiveRows(), channel);
    return row < RowCount() ? row : -1;
}

void La_ApplyRowPositions() {
    // In the split layout the stored positions are left as they are.
    if (Disp_IsSplitLayout()) return;
    const auto& rows = ActiveRows();
    for (int row = 0; row < RowCount(); ++row)
        if (IsChannel(rows[row])) La().channels[rows[row]].position = static_cast<std::uint16_t>(La_RowPosition(row));
}

void La_PlaceSelectedChannel() { Place(true); }
void La_PlaceSelectedChannelAgain() { Place(false); }

// All channels are first parked at the middle row, then those that have a row get its position
// back. In the normal case only channels without a row stay parked.
void La_ResetTracePositions() {
    if (!HwPresence.laModule) return;
    for (DigitalChannelSettings& channel : La().channels)
        channel.position = static_cast<std::uint16_t>(La_RowPosition(MiddleRows[ModeIndex()]));
    La_PlaceSelectedChannel();
    La_ApplyRowPositions();
    La_BuildItemList();
}

std::int16_t La_GroupCodeAfterRow(int row) { return GroupCodeAfter(ActiveRows(), row); }

void La_BuildItemList() { BuildItemListFrom(La().rows); }
void La_BuildItemListFromEdit() { BuildItemListFrom(La().editRows); }

void La_CountGroups() {
    La().groupCount = static_cast<std::uint8_t>(std::count_if(La().items.begin(), La().items.begin() + LayoutRows,
                                                              [](std::int16_t item) { return item > 100; }));
}

void La_ClearChannelGroups() { La().groups.fill({}); }

// Call La_ClearChannelGroups first, since entries past the groups found here are not touched.
void La_BuildChannelGroups() {
    auto& groups = La().groups;
    const auto used = std::span(La().items).first(LayoutRows);
    std::size_t found = 0;
    for (const std::int16_t item : used) {
        if (item <= 100 || found == groups.size()) continue;
        groups[found++] = {.first = static_cast<std::uint8_t>(item / 100 - 1),
                           .last = static_cast<std::uint8_t>(item % 100 - 1),
                           .code = static_cast<std::uint16_t>(item)};
    }
    // The size comes from the list, because channels in adjacent rows need not have adjacent
    // numbers. With items 103, 0, 1, 2 the first channel is at index 1 and the last at index 3,
    // which makes 3.
    for (std::size_t g = 0; g < found; ++g) {
        const int first = ItemIndex(groups[g].first);
        const auto tail = used.subspan(static_cast<std::size_t>(std::max(first, 0)));
        const auto last = std::ranges::find(tail, groups[g].last);
        if (first >= 0 && last != tail.end()) groups[g].count = static_cast<std::uint8_t>(last - tail.begin() + 1);
    }
}

// For a group this rebuilds the group table as a side effect, so the count fits the current item
// list. A code that is no longer in the list gives 0.
int La_SelectedItemSpan() {
    const int selected = La().selectedItem;
    if (selected < MaxDigitalChannels) return 1;
    La_ClearChannelGroups();
    La_BuildChannelGroups();
    for (const DigitalChannelGroup& group : La().groups)
        if (group.code == selected) return group.count;
    return 0;
}

void La_ClearChannelSelection() {
    for (DigitalChannelSettings& channel : La().channels) channel.selected = LaNotSelected;
}

// Marks the channels between the ends of the selected group in list order. Earlier marks are not
// removed; La_ClearChannelSelection does that.
void La_SelectGroupChannels() {
    const int selected = La().selectedItem;
    int first = -1, last = -1;
    for (int i = 0; i < LayoutRows; ++i) {
        if (La().items[i] == selected / 100 - 1) first = i;
        if (La().items[i] == selected % 100 - 1) last = i;
    }
    for (int i = std::max(first, 0); first >= 0 && i <= last; ++i)
        if (IsChannel(La().items[i])) La().channels[La().items[i]].selected = LaSelected;
}

namespace {

// The first channel that is on from `from` toward `to`, both included; -1 when none is.
int FirstOnChannel(int from, int to) {
    const int direction = from <= to ? 1 : -1;
    for (int channel = from; channel != to + direction; channel += direction)
        if (IsOnEntry(channel)) return channel;
    return -1;
}

}  // namespace

// One item a step, whatever the knob's count, and never outside the list.
void La_StepSelection(int step) {
    const auto& items = La().items;
    const int k = step > 0 ? 1 : step < 0 ? -1 : 0;
    // A selection that is not in the list leaves listIndex where it was, and the item at that
    // index becomes the new selection. A step of 0 only brings listIndex in line with the
    // selection.
    const int at = ItemIndex(La().selectedItem);
    if (at >= 0) {
        const bool nextEmpty = at + 1 < LayoutRows && items[at + 1] == NoDigitalItem;
        int index = at + k;
        if (at == LayoutRows - 1 && k > 0)
            index = at;
        else if (at == 0)
            index = k > 0 && !nextEmpty ? k : 0;
        else if (nextEmpty && k > 0)
            index = at;
        La().listIndex = static_cast<std::uint8_t>(std::clamp(index, 0, LayoutRows - 1));
    }
    const int selected = La().selectedItem;
    if (items[La().listIndex] == NoDigitalItem) {
        // The list has nothing at this index, so a selected channel that is off gives way to the
        // nearest one that is on. The directions go by channel number: from channel 5 with 3 and 9
        // on, a positive step finds 3 and any other step finds 9. The opposite direction is tried
        // if the first finds none.
        if (!IsChannel(selected) || La().channels[selected].on) return;
        const int top = std::max(LaChannelCount.load(), 1) - 1;
        int found = k <= 0 ? FirstOnChannel(selected, top) : FirstOnChannel(selected, 0);
        if (found < 0) found = k <= 0 ? FirstOnChannel(selected, 0) : FirstOnChannel(selected, top);
        if (found >= 0) La().selectedItem = static_cast<std::uint16_t>(found);
        return;
    }
    La().selectedItem = static_cast<std::uint16_t>(items[La().listIndex]);
}

void La_CopyRowsToEdit() { std::copy_n(La().rows.begin(), LayoutRows, La().editRows.begin()); }
void La_RestoreRowsFromEdit() { std::copy_n(La().editRows.begin(), LayoutRows, La().rows.begin()); }

// Each call feeds the next: the selected channel gets its row, the rows give positions and items,
// and the items give the group count and table. A channel just switched on must be the selected
// one, or it gets no row.
void La_Relayout() {
    La_PlaceSelectedChannel();
    La_ApplyRowPositions();
    La_BuildItemList();
    La_CountGroups();
    La_ClearChannelGroups();
    La_BuildChannelGroups();
}

// ---- Row modes

int La_LastListedItem() {
    const auto used = std::span(La().items).first(LayoutRows);
    const auto empty = std::ranges::find(used, NoDigitalItem);
    // With an empty list the answer is 0, which is also the number of channel 0. Callers tell the
    // two apart by searching the rows for it.
    if (empty == used.begin()) return 0;
    return *(empty - 1);
}

// Counts rows without gaps, since free rows can be dropped: 10 shown channels spread over 18 rows
// need 10. With no channel on, the search fails and the result is 0. The contents of workRows are
// lost.
int La_RowsNeeded() {
    auto& work = La().workRows;
    std::fill_n(work.begin(), LayoutRows, FreeDigitalRow);
    std::size_t next = 0;
    for (int row = 0; row < LayoutRows; ++row)
        if (IsOnEntry(La().rows[row])) work[next++] = La().rows[row];
    return IndexIn(work, La_LastListedItem()) + 1;
}

namespace {

// Each flag is the bit whose number is the index of the row mode that is too small for the shown
// channels.
constexpr std::uint8_t NoMediumRows = 2, NoLargeRows = 4;

int UpdateLimits() {
    const int needed = La_RowsNeeded();
    if (needed <= RowCounts[2])
        La().rowModeLimits = 0;
    else if (needed <= RowCounts[1])
        La().rowModeLimits |= NoLargeRows;
    else
        La().rowModeLimits |= NoLargeRows | NoMediumRows;
    return needed;
}

}  // namespace

void La_UpdateRowModeLimits() { UpdateLimits(); }

// Asks about the step toward fewer rows. If it does not fit, La_RowModeKey passes false to StepOf,
// so from 16 rows the key returns to 20 instead of going on to 8.
bool La_RowModeKeyFits() {
    const int needed = UpdateLimits();
    return needed <= RowCounts[static_cast<int>(StepOf(La().rowMode, true).to)];
}

bool La_RowModeFits(DigitalRowMode mode) { return UpdateLimits() <= RowCounts[static_cast<int>(mode)]; }

void La_RowModeKey() {
    if (La().displayMode == LaDisplayMode::Move) return;
    RunStep(StepOf(La().rowMode, La_RowModeKeyFits()));
    RelayoutAfterStep();
    La_ApplyDisplayMode();
}

// From 16 rows back to 20 the step goes straight there, so that no channel is left without a row.
bool La_StepRowMode(DigitalRowMode mode, bool redraw) {
    // The mode is only tested for room here. The step taken is the next one in the ring, or
    // straight from 16 to 20, so callers must ask for a mode that is one such step away.
    if (!La_RowModeFits(mode)) return false;
    RunStep(StepOf(La().rowMode, !(La().rowMode == DigitalRowMode::Medium && mode == DigitalRowMode::Small)));
    RelayoutAfterStep();
    if (redraw) La_ApplyDisplayMode();
    return true;
}

DigitalRowMode La_SetRowMode(DigitalRowMode mode) {
    using enum DigitalRowMode;
    const DigitalRowMode from = La().rowMode;
    if (mode != from) {
        const bool twoSteps =
            (mode == Large && from == Small) || (mode == Small && from == Medium) || (mode == Medium && from == Large);
        // A mode two steps along the ring is reached through the one between, without drawing it.
        // With 12 channels, 20 to 8 stops at 16 because 8 rows are too few, while 16 to 20 is
        // refused its way through 8 and then goes directly. The return value tells which mode is
        // in force.
        if (twoSteps) La_StepRowMode(StepOf(from, true).to, false);
        if (La().rowMode != mode) La_StepRowMode(mode, true);
    }
    La_ApplyDigitalDisplay();
    return La().rowMode;
}

namespace {

// The rows of twenty that a channel's row of sixteen or eight takes; rows past the table take its last.
constexpr std::array<int, 11> From16To20{1, 3, 5, 7, 9, 11, 13, 15, 16, 17, 19};
constexpr std::array<int, 5> From8To20{2, 6, 10, 14, 18};

// Must run while the old mode is still set, as the current position is looked up in that mode's
// rows. Row 2 of 16 becomes row 5 of 20, and rows 11 to 15 all become row 19.
void MapSelectedTo20() {
    const int selected = La().selectedItem;
    if (!IsChannel(selected)) return;
    auto& position = La().channels[selected].position;
    for (int row = 0; row < RowCount(); ++row) {
        if (La_RowPosition(row) != position) continue;
        const std::span<const int> map =
            La().rowMode == DigitalRowMode::Medium ? std::span<const int>(From16To20) : std::span<const int>(From8To20);
        const int into = row < static_cast<int>(map.size()) ? map[row] : RowCounts[0] - 1;
        position = static_cast<std::uint16_t>(PositionOf(0, into));
        return;
    }
}

}  // namespace

// Entered when the selected channel is on but each row is taken, for example a ninth channel in
// the 8-row mode. Its mapped position survives the step, because the step parks only channels that
// are off and the rows do not contain it yet. The second placement then finds the mapped row by
// that position.
void La_FallBackTo20Rows() {
    if (La().rowMode == DigitalRowMode::Small) return;
    MapSelectedTo20();
    RunStep({DigitalRowMode::Small, RowCounts[0]});
    La_ApplyRowPositions();
    La_PlaceSelectedChannelAgain();
    La_ApplyRowPositions();
    La_BuildItemList();
}

// ---- Switches

std::optional<std::uint32_t> La_HighlightMask() {
    const int item = LaSettingsBlock.selectedItem;
    if (!IsDigitalGroup(item))
        return item < MaxDigitalChannels && La_IsChannelShown(item) ? 1u << La_BitOfChannel(item) : 0;
    const int first = ItemIndex(item / 100 - 1);
    if (first < 0) return std::nullopt;
    std::uint32_t mask = 0;
    for (int i = first; i < LayoutRows && IsChannel(La().items[i]); ++i) {
        mask |= 1u << La_BitOfChannel(La().items[i]);
        if (La().items[i] == item % 100 - 1) break;
    }
    return mask;
}

// The module captures while a digital channel or an analog view is shown.
void La_ApplyDigitalPath() {
    if (!HwPresence.laModule) return;
    Hw_SetChannelEnableImageBit(DigitalChannelsBit, La_AnyDigitalChannelOn() || La_AnyAnalogViewOn());
    // The acquisition thread writes the image between two captures.
    La_RequestWord.raise(LaRequest::AcqMode);
    Acq_RequestDisplay(DisplayChange::LogicAnalyzer);
    Acq_PlainPassAndWait(AcqJob::LogicAnalyzer);
}

void La_SelectDigitalSource() {
    if (!HwPresence.laModule) return;
    // The cursor source is derived from selectedTrace, so the trace has to be chosen first.
    DisplaySettings.selectedTrace = La_AnyDigitalChannelOn() ? TraceSource::Digital : Chan_GetFirstShownTrace();
    Cursor_SetSource(CursorSourceOf(DisplaySettings.selectedTrace));
    Disp_RaiseSelectedSource();
    Chan_UpdateTraceOrder();
}

// A switch counts as on only when all eight of its channels are on. With three of eight on it is
// off, and the next toggle switches all eight on.
void La_UpdatePodSwitches() {
    La().lowPodsOn = La_LowChannelsAllOn();
    La().highPodsOn = La_HighChannelsAllOn();
}

// The Height key of the logic-analyzer menu, which shows the row mode.
constexpr int RowModeKey = 5;

// The selection moves on to the next channel, as the front panel's switch does.
bool La_SetChannelDisplay(int channel, bool on) {
    // Only a channel out of range gives false. Without the module the settings and the layout
    // still change, and the result is true.
    if (channel < 0 || channel >= LaChannelCount) return false;
    La_LeaveMoveMode(false);
    La().selectedItem = static_cast<std::uint16_t>(channel);
    La_PlaceSelectedChannel();
    La_ApplyRowPositions();
    La_BuildItemList();
    if ((La().channels[channel].on == 1) != on) {
        La().channels[channel].on = La().channels[channel].selected = on;
        // The channel must still be the selected item here, because La_Relayout gives a row only
        // to that one. The selection moves on afterwards, and the last channel stays selected.
        La_Relayout();
        if (channel < LaChannelCount - 1) ++channel;
        La().selectedItem = static_cast<std::uint16_t>(channel);
        La().selectedOn = La().channels[channel].on;
        La_UpdatePodSwitches();
        La_UpdateRowModeLimits();
        // The row-mode key and the tags in the marker strip show the new layout.
        Menu_RequestBottomItemRedraw(RowModeKey);
        OverlayRefreshBits.raise(OverlayRefresh::PositionMarkers);
        La_SelectDigitalSource();
    }
    La_ApplyDigitalPath();
    La_ApplyDisplayMode();
    if (!HwPresence.laModule) return true;
    Seg_LimitTimebase();
    if (SegmentStatSettings.on && SegmentStatSettings.capturing) Hw_RequestSegmentUpdate();
    Acq_RestartAndWait();
    return true;
}

namespace {

// Switches channels first..last to `on` one at a time, as the switch of each would, then repairs a selected group.
void SwitchRange(int first, int last, bool on, int lastChannel) {
    const int kept = La().selectedItem;
    int keptGroup = -1;
    // Remembers which group in the table was selected, since its code may no longer exist once the
    // channels have changed.
    if (kept > MaxDigitalChannels) {
        La_PlaceSelectedChannel();
        La_ApplyRowPositions();
        La_BuildItemList();
        La_ClearChannelGroups();
        La_BuildChannelGroups();
        for (int g = 0; g < static_cast<int>(La().groups.size()) && keptGroup < 0; ++g)
            if (La().groups[g].code == kept) keptGroup = g;
    }
    // Each channel is selected in turn because placement serves only the selected item. Its switch
    // is set first, so a channel that goes on finds a row and one that goes off leaves its row
    // free for others.
    for (int channel = first; channel <= last; ++channel) {
        La().channels[channel].on = on;
        La().selectedItem = static_cast<std::uint16_t>(channel);
        La_PlaceSelectedChannel();
        La_ApplyRowPositions();
    }
    La().selectedItem = static_cast<std::uint16_t>(kept);
    La_BuildItemList();
    La_CountGroups();
    La_ClearChannelGroups();
    La_BuildChannelGroups();
    // A single selected channel stays selected even if it is now off. A group falls back to
    // lastChannel when no group is left, otherwise to the group at the same index or the last one:
    // index 2 of three becomes index 1 when two remain.
    if (kept < MaxDigitalChannels) return;
    const int groups = La().groupCount;
    if (groups == 0)
        La().selectedItem = static_cast<std::uint16_t>(lastChannel);
    else if (groups == 1)
        La().selectedItem = La().groups[0].code;
    else
        La().selectedItem = La().groups[std::clamp(keptGroup, 0, groups - 1)].code;
}

}  // namespace

// Changes the switches, the layout and the selected source, but does not pass the new state to the
// acquisition path. La_AllDigitalOff does that itself afterwards.
void La_SetAllDigitalChannels(bool on) {
    La().selectedOn = on;
    const bool group = La().selectedItem > MaxDigitalChannels;
    SwitchRange(0, MaxDigitalChannels - 1, on, MaxDigitalChannels - 1);
    // SwitchRange leaves the highest channel selected when a group disappears; after switching
    // everything off the selection starts again at channel 0.
    if (!on && group) La().selectedItem = 0;
    La().lowPodsOn = La().highPodsOn = on;
    La_SelectDigitalSource();
}

void La_ToggleLowPod() {
    La().lowPodsOn = !La().lowPodsOn;
    La().selectedOn = La().lowPodsOn;
    SwitchRange(0, 7, La().lowPodsOn, LaChannelCount == 8 ? 7 : MaxDigitalChannels - 1);
}

void La_ToggleHighPod() {
    La().highPodsOn = !La().highPodsOn;
    La().selectedOn = La().highPodsOn;
    SwitchRange(8, MaxDigitalChannels - 1, La().highPodsOn, MaxDigitalChannels - 1);
}

void La_AllDigitalOff() {
    if (!La_NoDigitalChannelOn()) La_SetAllDigitalChannels(false);
    if (!HwPresence.laModule) return;
    La_SetAnalogViews(false);
    La_ApplyDigitalPath();
    La_ApplyDisplayMode();
}

void La_ApplyDisplayMode() { La_ApplyDigitalDisplay(); }

void La_RequestDigitalLayersRedraw() { OverlayRefreshBits.raise(OverlayRefresh::AllLabels); }

void La_RedoDigitalLayout() {
    La_PlaceSelectedChannel();
    La_ApplyRowPositions();
    La_ResetTracePositions();
    La_ApplyDisplayMode();
}

// After the display mode changed: the rows take the positions of the view now in force.
void La_RelayoutDigitalTraces() {
    if (La_AnyDigitalChannelOn()) La_RedoDigitalLayout();
    La_RequestDigitalLayersRedraw();
}

namespace {

// The row whose position the channel's trace is drawn at: the first that matches, else the top row.
int DrawnRowOf(int channel) {
    const int position = La().channels[static_cast<std::size_t>(channel)].position;
    for (int row = 0; row < RowCount(); ++row)
        if (La_RowPosition(row) == position) return row;
    return 0;
}

int RowAtOrBelow(double divisions) {
    // Divisions fall as the row number grows, so the first match is the highest row not above the
    // request. In the 16-row mode 1.2 gives row 5 at 1.0. The tolerance is needed because a float
    // 0.4 is slightly larger than the double 0.4 and would push the request one row down. Requests
    // below the layout get the last row.
    for (int row = 0; row < RowCount(); ++row)
        if (La_RowDivisions(row) <= divisions + 1e-6) return row;
    return RowCount() - 1;
}

}  // namespace

// In tenths of a division, so that the middle row is exactly 0 and never written "-0.00".
constexpr std::array<int, 3> TopRowTenths{36, 35, 30};
constexpr std::array<int, 3> TenthsPerRow{4, 5, 10};

// The middle rows come out as 36 - 4 * 9, 35 - 5 * 7 and 30 - 10 * 3, all 0.
float La_RowDivisions(int row) {
    return static_cast<float>(TopRowTenths[ModeIndex()] - TenthsPerRow[ModeIndex()] * row) / 10.0f;
}

float La_ChannelPositionDiv(int channel) {
    return IsChannel(channel) ? La_RowDivisions(DrawnRowOf(channel)) : La_RowDivisions(0);
}

// As the knob moves it in move mode, a row a step, so that the other channels make room as they do for the knob and
// the tags follow. A step that moves nothing ends the move.
void La_MoveChannelToPosition(int channel, double divisions) {
    if (!La_IsChannelShown(channel)) return;
    const int target = RowAtOrBelow(divisions);
    La().selectedItem = static_cast<std::uint16_t>(channel);
    // The channel menu's switch shows the selected channel's state.
    La().selectedOn = La().channels[channel].on;
    const int current = DrawnRowOf(channel);
    if (current == target) return;
    const int direction = current < target ? 1 : -1;
    // Both fields are set before the toggle so that it starts from a state of not moving. After
    // the loop they are set to moving for the same reason, whatever the knob steps left in them.
    La().moveMode = 0;
    La().displayMode = LaDisplayMode::Select;
    La_ToggleMoveMode();
    // The bound ends the loop even if the steps keep changing the edit rows without reaching the
    // target.
    for (int step = 0; step < LayoutRows * 2; ++step) {
        const DigitalRows before = La().editRows;
        La_KnobStep(direction);
        const bool reached = La_SelectedRowIs(target) != 0;
        La_ApplyDisplayMode();
        if (reached || La().editRows == before) break;
    }
    La().moveMode = 1;
    La().displayMode = LaDisplayMode::Move;
    La_ToggleMoveMode();
}

// A preset of 0 or less takes userVolts and is stored as 0; one past the table is stored as given
// but sets 0 volts. The user voltage is a single field for all pods, while each channel keeps its
// own threshold. Pod 1 covers channels 4 to 7.
bool La_SetPodThreshold(int pod, int preset, float userVolts) {
    if (pod < 0 || pod >= DigitalPodCount) return false;
    const bool user = preset <= 0;
    const bool named = preset < static_cast<int>(ThresholdPresets.size());
    const float volts = user ? userVolts : named ? ThresholdPresets[preset] : 0.0f;
    LaSettingsBlock.thresholdPreset[pod] = static_cast<std::uint8_t>(user ? 0 : preset);
    if (user) LaSettingsBlock.userThreshold = volts;
    for (int channel = 4 * pod; channel < 4 * pod + 4; ++channel) LaSettingsBlock.channels[channel].threshold = volts;
    // Without the module there is nothing to write and the call succeeds. Otherwise the result is
    // that of the DAC write.
    return !HwPresence.laModule || La_WritePodThresholdDac(pod, La_CalibratedPodVolts(pod));
}
