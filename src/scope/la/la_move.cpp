// Select and move modes of the digital traces. In move mode the knob moves the selected channel or group one row at a
// time through the edit rows; the edit rows become the row assignment when move mode ends. A single channel inside a
// group can be pulled out of it: the channels around it give way into free rows, and bringing it back to where it
// started restores the layout as it was.
#include "scope/la/la_move.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <span>
#include <utility>

#include "base/soft_timer.h"
#include "scope/display/overlay/refresh.h"
#include "scope/la/la_layout.h"
#include "scope/seams/la_hooks.h"
#include "scope/ui/help_viewer.h"
#include "scope/ui/menu.h"
#include "scope/ui/menu_ids.h"
#include "scope/ui/menu_state.h"
#include "scope/ui/message_box.h"
#include "scope/ui/message_ids.h"

namespace {

LaSettingsRecord& La() { return LaSettingsBlock; }
int RowCount() { return RowCounts[static_cast<int>(La().rowMode)]; }
// An entry counts as on only if it is a channel number and that channel's `on` is 1. The row of a
// switched-off channel is therefore free, just as a row without a channel is.
bool IsOnEntry(int entry) { return entry >= 0 && entry < MaxDigitalChannels && La().channels[entry].on == 1; }
bool IsFreeEntry(int entry) { return !IsOnEntry(entry); }
bool IsChannelItem(int item) { return item >= 0 && item < MaxDigitalChannels; }

// The move state lives in the settings block and carries over between knob steps. Since this
// returns a reference, callers also assign through it.
std::uint8_t& State(MoveByte byte) { return La().moveState[static_cast<int>(byte)]; }
// The byte holds a signed count of rows from where the item started: below is positive, above
// negative. One row up is stored as 255 and read back as -1.
int Offset() { return static_cast<std::int8_t>(State(MoveByte::Offset)); }
void SetOffset(int offset) { State(MoveByte::Offset) = static_cast<std::uint8_t>(static_cast<std::int8_t>(offset)); }

// Blink phases in timer ticks: highlighted, dark, and the steady highlight after a move step.
constexpr int BlinkOnTicks = 15;
constexpr int BlinkOffTicks = 5;
constexpr int BlinkHoldTicks = 20;
SoftTimer BlinkTimer;

// Rows kept from step to step while in move mode: the layout at the first step, and the layouts with the item and
// everything above it moved up, or with the item and everything below it moved down.
DigitalRows StartRows;
DigitalRows UpSplit;
DigitalRows DownSplit;

DigitalRows AllFree() {
    DigitalRows rows{};
    rows.fill(FreeDigitalRow);
    return rows;
}

// The entry at a row; the places above the first row and below the last count as free.
std::uint8_t EntryAt(const DigitalRows& rows, int row) {
    return row < 0 || row >= RowCount() ? FreeDigitalRow : rows[static_cast<std::size_t>(row)];
}

// Gives -1 when the entry is on no visible row, so a caller must test or clamp the result before
// indexing with it.
int FirstRowOf(const DigitalRows& rows, int entry) {
    for (int row = 0; row < RowCount(); ++row)
        if (rows[static_cast<std::size_t>(row)] == entry) return row;
    return -1;
}

// The rows of the range above `row` (row-1 down to 0) or below it (row+1 to the last); the first or last row alone
// when `row` is that row.
struct Range {
    int from, to;
};
// At row 0 the range is not empty but row 0 itself, so the counts at the edge include the row that
// was asked about. RangeBelow does the same at the last row.
Range RangeAbove(int row) { return row <= 0 ? Range{0, 0} : Range{0, row - 1}; }
Range RangeBelow(int row) {
    const int last = RowCount() - 1;
    return row >= last ? Range{last, last} : Range{row + 1, last};
}

// Adds up what the test returns, not just the number of rows that pass, and cuts the range to the
// visible rows first.
template <typename Test>
int CountRows(Range range, Test test) {
    int count = 0;
    for (int row = std::max(range.from, 0); row <= std::min(range.to, RowCount() - 1); ++row) count += test(row);
    return count;
}

int FreeRows(Range range) {
    return CountRows(range, [](int row) { return IsFreeEntry(La().editRows[static_cast<std::size_t>(row)]); });
}

int GroupStarts(Range range) {
    // The group list is rebuilt before counting, so each call also replaces `groups` in the
    // settings block. A group is counted at the row that holds its first channel.
    La_ClearChannelGroups();
    La_BuildChannelGroups();
    return CountRows(range, [](int row) {
        const int entry = La().editRows[static_cast<std::size_t>(row)];
        if (!IsOnEntry(entry)) return 0;
        return static_cast<int>(std::ranges::count_if(
            La().groups, [entry](const DigitalChannelGroup& g) { return g.code != 0 && g.first == entry; }));
    });
}

// A single is a channel that is on and has a free row or the edge of the layout on both sides. The
// neighbours are looked up in the whole layout, so one just outside the range still counts.
int Singles(Range range) {
    return CountRows(range, [](int row) {
        const auto& rows = La().editRows;
        if (!IsOnEntry(rows[static_cast<std::size_t>(row)])) return 0;
        const bool freeAbove = row == 0 || IsFreeEntry(EntryAt(rows, row - 1));
        const bool freeBelow = row == RowCount() - 1 || IsFreeEntry(EntryAt(rows, row + 1));
        return static_cast<int>(freeAbove && freeBelow);
    });
}

// The comparison is strict: one free row for each group and single is not enough, one more must
// remain. With one group and one single below, 2 free rows fail (2 < 2) and 3 pass.
bool FitsBelow(const MoveCounts& c) { return c.groupsBelow + c.singlesBelow < c.freeBelow; }
bool FitsAbove(const MoveCounts& c) { return c.groupsAbove + c.singlesAbove < c.freeAbove; }

// The tags, and the rows and highlight of the traces that the display controller draws.
void RequestRedraw() {
    OverlayRefreshBits.raise(OverlayRefresh::PositionMarkers);
    La_ApplyDisplayMode();
}

// The split candidates, from the edit rows as the item leaves `row`.
void FillSplitCandidates(int row) {
    const auto& rows = La().editRows;
    const int count = RowCount();
    // With rows (-, A, B, C, D, -) and B leaving row 2, DownSplit becomes (-, A, -, B, C, D) and
    // UpSplit (A, B, -, C, D, -). Both open a free row where the item was, and the edit rows
    // themselves stay unchanged.
    DownSplit = rows;
    UpSplit = rows;
    for (int i = count - 1; i > row; --i)
        DownSplit[static_cast<std::size_t>(i)] = rows[static_cast<std::size_t>(i - 1)];
    for (int i = 0; i < row; ++i) UpSplit[static_cast<std::size_t>(i)] = rows[static_cast<std::size_t>(i + 1)];
    DownSplit[static_cast<std::size_t>(row)] = FreeDigitalRow;
    UpSplit[static_cast<std::size_t>(row)] = FreeDigitalRow;
    for (int i = count; i < LayoutRows; ++i)
        DownSplit[static_cast<std::size_t>(i)] = UpSplit[static_cast<std::size_t>(i)] = FreeDigitalRow;
}

// The item trades places with the row it moves into.
void SwapStep(int target, int span, int step) {
    auto& rows = La().editRows;
    const int count = RowCount();
    // The new layout is built in a copy, because the displaced entry is still read from the old
    // rows after the item has been written to its target.
    DigitalRows work = rows;
    for (int i = count; i < LayoutRows; ++i) work[static_cast<std::size_t>(i)] = FreeDigitalRow;
    const int selected = La().selectedItem;
    if (IsChannelItem(selected)) {
        work[static_cast<std::size_t>(target)] = static_cast<std::uint8_t>(selected);
    } else {
        // A group code holds its first and last channel, each plus one: 305 runs from channel 2 to
        // channel 4. The channels are written in the order in which the item list has them,
        // starting at the first.
        const auto items = std::span(La().items).first(LayoutRows);
        const auto first = std::ranges::find(items, selected / 100 - 1);
        for (int i = 0; first != items.end() && i < span && first + i != items.end(); ++i)
            work[static_cast<std::size_t>(target + i)] = static_cast<std::uint8_t>(first[i]);
    }
    // The displaced entry keeps its channel only if that channel is on; otherwise the row becomes
    // plainly free.
    const auto freed = [](std::uint8_t entry) { return IsFreeEntry(entry) ? FreeDigitalRow : entry; };
    if (step < 0) {
        // Moving up, the entry above the item drops to just below it. A two-row item going from
        // rows 4-5 to 3-4 sends the old row 3 to row 5.
        if (target + span < count)
            work[static_cast<std::size_t>(target + span)] = freed(rows[static_cast<std::size_t>(target)]);
    } else if (target > 0) {
        // Moving down, the entry below the item jumps to just above it. A two-row item going from
        // rows 2-3 to 3-4 sends the old row 4 to row 2.
        work[static_cast<std::size_t>(target - 1)] = freed(rows[static_cast<std::size_t>(target + span - 1)]);
    }
    std::copy_n(work.begin(), count, rows.begin());
}

// A single channel pulled out of its group downward pushes the channels below it only as far as the first place
// where two rows are free; the rows beyond keep their places.
void PushDownToFirstGap(int target) {
    // DownSplit has everything from the item on shifted down by one. Closing one row of the first
    // double gap cancels that shift beyond it: (A, -, B, C, -, -, D, -) becomes (A, -, B, C, -, D,
    // -, -), with D back on row 5. Without a double gap DownSplit stays as it is.
    const int count = RowCount();
    for (int i = target; i < count; ++i) {
        if (EntryAt(DownSplit, i) != FreeDigitalRow || EntryAt(DownSplit, i + 1) != FreeDigitalRow) continue;
        for (int j = i + 1; j < count - 1; ++j)
            DownSplit[static_cast<std::size_t>(j)] = DownSplit[static_cast<std::size_t>(j + 1)];
        DownSplit[static_cast<std::size_t>(count - 1)] = La().editRows[static_cast<std::size_t>(count - 1)];
        break;
    }
}

// The mirror of PushDownToFirstGap: it searches upward from the target in UpSplit and closes the
// gap by moving the rows above it down again.
void PushUpToFirstGap(int target) {
    for (int i = target; i >= 0; --i) {
        if (EntryAt(UpSplit, i) != FreeDigitalRow || EntryAt(UpSplit, i - 1) != FreeDigitalRow) continue;
        for (int j = i; j >= 1; --j) UpSplit[static_cast<std::size_t>(j)] = UpSplit[static_cast<std::size_t>(j - 1)];
        UpSplit[0] = La().editRows[0];
        break;
    }
}

// Done means the edit rows already hold the new layout; Swap means the caller still has to run
// SwapStep on them.
enum class SingleMove { Done, Swap };

void Take(const DigitalRows& rows) { std::copy_n(rows.begin(), RowCount(), La().editRows.begin()); }

// The offset already includes the step being made, so each case is chosen by where the channel
// will stand relative to its start, not by where it stands now.
SingleMove MoveSingleDown(int target, const MoveCounts& c) {
    const bool roomBelow = State(MoveByte::RoomBelow) != 0, roomAbove = State(MoveByte::RoomAbove) != 0;
    const bool downArmed = State(MoveByte::DownArmed) != 0;
    if (roomBelow && Offset() == 1 && downArmed) {
        if (!FitsBelow(c)) return SingleMove::Swap;
        // Disarming makes the gap closing happen once for a filled DownSplit. A second pass would
        // pull the rows beyond the gap up again, off their places.
        State(MoveByte::DownArmed) = 0;
        PushDownToFirstGap(target);
        Take(DownSplit);
        return SingleMove::Done;
    }
    // Reached when the channel comes back to offset 1 with DownSplit already closed up, so the
    // stored layout is used as it is.
    if (roomBelow && Offset() == 1 && FitsBelow(c)) return Take(DownSplit), SingleMove::Done;
    // On the way back from two rows above, the channel first returns to the layout in which it
    // stood just pulled out upward.
    if (roomAbove && Offset() == -1 && FitsAbove(c)) return Take(UpSplit), SingleMove::Done;
    if (Offset() == 0) {
        Take(StartRows);
        // Back at the start, the next step counts as a first one again and refills the split
        // candidates and StartRows from the restored layout.
        State(MoveByte::FirstStep) = 1;
        return SingleMove::Done;
    }
    // The second row down closes the gap that the first one opened. From the start layout (A, B,
    // C, D), B first gives (A, -, B, C, D); now the start layout returns and the swap makes it (A,
    // C, B, D).
    if (Offset() == 2 && roomBelow) Take(StartRows);
    return SingleMove::Swap;
}

// Mirrors MoveSingleDown, with UpSplit for the pull out of the group and DownSplit for the way
// back from two rows below.
SingleMove MoveSingleUp(int target, const MoveCounts& c) {
    const bool roomBelow = State(MoveByte::RoomBelow) != 0, roomAbove = State(MoveByte::RoomAbove) != 0;
    const bool upArmed = State(MoveByte::UpArmed) != 0;
    if (roomAbove && Offset() == -1 && upArmed) {
        if (!FitsAbove(c)) return SingleMove::Swap;
        State(MoveByte::UpArmed) = 0;
        PushUpToFirstGap(target);
        Take(UpSplit);
        return SingleMove::Done;
    }
    if (roomAbove && Offset() == -1 && FitsAbove(c)) return Take(UpSplit), SingleMove::Done;
    if (roomBelow && Offset() == 1 && FitsBelow(c)) return Take(DownSplit), SingleMove::Done;
    // FirstStep stays clear here, so the next step goes on with the split candidates that are
    // already filled.
    if (Offset() == 0) return Take(StartRows), SingleMove::Done;
    if (Offset() == -2 && roomAbove) Take(StartRows);
    return SingleMove::Swap;
}

void CommitEditRows() {
    // The display mode must leave Move before the positions are applied, because in Move they are
    // taken from the edit rows. The item list must be built before La_SelectEnclosingGroup, which
    // searches it.
    La().displayMode = LaDisplayMode::Select;
    La().moveMode = 0;
    La_RestoreRowsFromEdit();
    La_ApplyRowPositions();
    La_BuildItemList();
    La_CountGroups();
    La_ClearChannelGroups();
    La_BuildChannelGroups();
    La_SelectEnclosingGroup();
    State(MoveByte::RoomBelow) = State(MoveByte::RoomAbove) = 0;
    RequestRedraw();
}

bool SelectionMovable() {
    const int selected = La().selectedItem;
    return !La_NoDigitalChannelOn() && (IsDigitalGroup(selected) || IsOnEntry(selected));
}

// One row up or down; false when the item did not move.
bool MoveOneRow(int step) {
    const int row = La_EditRowOfSelection(step);
    const int target = La_StepEditRow(row, step);
    if (target == row) return false;
    // The counts describe the surroundings of the target row, but in the layout as it was before
    // this step.
    const MoveCounts counts = La_CountRowsAround(target);
    // The offset changes before the move because La_MoveSelectedRows and the functions it calls
    // choose their case by the new value.
    SetOffset(Offset() + step);
    if (!La_MoveSelectedRows(target, La().selectedSpan, step, counts)) {
        SetOffset(Offset() - step);  // the item stays where it was
        return false;
    }
    La_ApplyEditRowPositions();
    La_BuildItemListFromEdit();
    return true;
}

}  // namespace

int La_FreeRowsAbove(int row) { return FreeRows(RangeAbove(row)); }
int La_FreeRowsBelow(int row) { return FreeRows(RangeBelow(row)); }
// For a channel inside a group, that group's own first channel lies above it, so one start is
// taken off, and no starts stay 0. La_GroupsBelow needs no such correction.
int La_GroupsAbove(int row) { return std::max(GroupStarts(RangeAbove(row)) - 1, 0); }
int La_GroupsBelow(int row) { return GroupStarts(RangeBelow(row)); }
int La_SinglesAbove(int row) { return Singles(RangeAbove(row)); }
int La_SinglesBelow(int row) { return Singles(RangeBelow(row)); }

MoveCounts La_CountRowsAround(int row) {
    // The values are matched to the fields by position, with the three counts below first and the
    // three above after them.
    return {La_FreeRowsBelow(row), La_GroupsBelow(row), La_SinglesBelow(row),
            La_FreeRowsAbove(row), La_GroupsAbove(row), La_SinglesAbove(row)};
}

bool La_MoveSelectedRows(int row, int span, int step, const MoveCounts& counts) {
    // `row` is the row the top of the item moves to, not the one it leaves. An item that would
    // reach past the visible rows is refused before any state changes.
    if (row < 0 || span < 1 || row + span > RowCount()) return false;
    const bool firstStep = State(MoveByte::FirstStep) == 1;
    if (firstStep) {
        State(MoveByte::DownArmed) = step > 0;
        State(MoveByte::UpArmed) = step < 0;
        // The row being left is the target minus the step: moving down to row 5 leaves row 4.
        FillSplitCandidates(row - step);
    }
    if (step > 0) {
        // A step that ends on the start row arms the next pull-out in the same direction; any
        // other step disarms the opposite one.
        if (Offset() == 0)
            State(MoveByte::DownArmed) = 1;
        else
            State(MoveByte::UpArmed) = 0;
    } else {
        if (Offset() == 0)
            State(MoveByte::UpArmed) = 1;
        else
            State(MoveByte::DownArmed) = 0;
    }
    if (firstStep) {
        State(MoveByte::FirstStep) = 0;
        // The start layout has to be saved before the move below overwrites the edit rows, since
        // later steps restore it.
        StartRows = La().editRows;
    }
    // Only a single channel can split a group or rejoin it. Groups go straight to SwapStep, as do
    // channels for which no split applies.
    if (IsChannelItem(La().selectedItem)) {
        const SingleMove done = step > 0 ? MoveSingleDown(row, counts) : MoveSingleUp(row, counts);
        if (done == SingleMove::Done) return true;
    }
    SwapStep(row, span, step);
    return true;
}

void La_ToggleMoveMode() {
    if (!SelectionMovable()) return;
    if (La().moveMode == 1) {
        CommitEditRows();
        Msg_Show(Message::LaSelectMode, MessageTime::UntilClosed);
        return;
    }
    La().displayMode = LaDisplayMode::Move;
    La().moveMode = 1;
    Msg_Show(Message::LaMoveMode, MessageTime::UntilClosed);
    // The offset and the edit rows must be set before the row and the counts are read below, as
    // both depend on them.
    State(MoveByte::FirstStep) = 1;
    SetOffset(0);
    StartRows = UpSplit = DownSplit = AllFree();
    La_CopyRowsToEdit();
    La().selectedSpan = static_cast<std::uint8_t>(La_SelectedItemSpan());
    State(MoveByte::RoomBelow) = State(MoveByte::RoomAbove) = 0;
    const int row = La_EditRowOfSelection(0);
    const MoveCounts counts = La_CountRowsAround(row);
    // Only an item one row high gets room flags. For a larger group they stay 0.
    if (La().selectedSpan == 1) La_UpdateRoomFlags(counts);
    RequestRedraw();
}

void La_LeaveMoveMode(bool force) {
    if (La().moveMode != 1) return;
    // Without force, move mode lasts while the digital channels side menu or the help is open.
    // La_ServiceSelectionBlink calls this on each pass, so the mode ends at the first pass with
    // neither open.
    if (!force && (MenuState.side == SideMenu::DigitalChannels || Help_IsOpen())) return;
    CommitEditRows();
}

void La_KnobStep(int steps) {
    if (La().moveMode == 1) {
        // Set even if the move is then refused, so that turning the knob brings the steady
        // highlight in either case.
        State(MoveByte::Moved) = 1;
        const int step = steps > 0 ? 1 : -1;
        bool moved = false;
        // One row at a time, so that a fast turn never aims past the rows; a refused step ends the turn.
        for (int i = 0; i < std::abs(steps) && MoveOneRow(step); ++i) moved = true;
        if (moved) {
            RequestRedraw();
            Menu_RequestSideItemRedraw(1);
        }
        return;
    }
    if (La_NoDigitalChannelOn() || La_AllProbeChannelsOff()) return;
    La_PlaceSelectedChannel();
    La_ApplyRowPositions();
    La_BuildItemList();
    La_StepSelection(steps);
    RequestRedraw();
    const int selected = La().selectedItem;
    // A group has no on flag of its own and is recorded as on.
    La().selectedOn = IsChannelItem(selected) ? La().channels[static_cast<std::size_t>(selected)].on : 1;
    Menu_RequestSideItemRedraw(1);
    Menu_RequestSideItemRedraw(2);
}

int La_EditRowOfSelection(int step) {
    const int selected = La().selectedItem;
    if (!IsChannelItem(selected)) return std::max(FirstRowOf(La().editRows, selected / 100 - 1), 0);
    // After a pull-out the channel's row in the edit rows is one off its start. Another step the
    // same way is taken from the start layout instead: started on row 4 and pulled down to 5, it
    // steps from 4 to 5 again, where it now trades places with its neighbour.
    const bool pulledDown = Offset() == 1 && step > 0 && State(MoveByte::RoomBelow) == 1;
    const bool pulledUp = Offset() == -1 && step < 0 && State(MoveByte::RoomAbove) == 1;
    return std::max(FirstRowOf(pulledDown || pulledUp ? StartRows : La().editRows, selected), 0);
}

// Returning the same row tells MoveOneRow that the item is at the edge: row 0 with step -1 stays
// 0, and the last row with step 1 stays the last.
int La_StepEditRow(int row, int step) {
    if (row == 0) return std::max(step, 0);
    if (row == RowCount() - 1) return step < 0 ? row + step : row;
    return std::clamp(row + step, 0, RowCount() - 1);
}

// Both flags need a channel that is on directly above and below, so only an item inside a group
// can get them. At the first or last row, or beside a free row, they are cleared.
void La_UpdateRoomFlags(const MoveCounts& counts) {
    const int row = FirstRowOf(La().editRows, La().selectedItem);
    const auto& rows = La().editRows;
    if (row <= 0 || row >= RowCount() - 1 || IsFreeEntry(rows[static_cast<std::size_t>(row - 1)]) ||
        IsFreeEntry(rows[static_cast<std::size_t>(row + 1)])) {
        State(MoveByte::RoomBelow) = State(MoveByte::RoomAbove) = 0;
        return;
    }
    State(MoveByte::RoomBelow) = FitsBelow(counts);
    State(MoveByte::RoomAbove) = FitsAbove(counts);
}

void La_ApplyEditRowPositions() {
    // The rows in force are the edit rows while moving.
    const LaDisplayMode mode = std::exchange(La().displayMode, LaDisplayMode::Move);
    La_ApplyRowPositions();
    La().displayMode = mode;
}

void La_SelectEnclosingGroup() {
    const int selected = La().selectedItem;
    if (!IsDigitalGroup(selected)) return;
    const auto items = std::span(La().items).first(LayoutRows);
    const auto first = std::ranges::find(items, selected / 100 - 1);
    if (first == items.end()) return;
    // Walks back from the group's first channel to the nearest group code in the item list. The
    // old code may no longer be listed once the moved group has joined another. If no code is
    // found, the selection stays.
    for (auto at = first;; --at) {
        if (IsDigitalGroup(*at)) {
            La().selectedItem = static_cast<std::uint16_t>(*at);
            Menu_RequestSideItemRedraw(1);
            return;
        }
        if (at == items.begin()) return;
    }
}

std::uint8_t La_ToggleSelectionHighlight() {
    const int selected = La().selectedItem;
    auto& channels = La().channels;
    if (IsChannelItem(selected)) {
        auto& flag = channels[static_cast<std::size_t>(selected)].selected;
        // All bits are inverted, so flipping twice gives back the exact value. The new value is
        // returned for the caller to tell the lit phase from the dark one.
        flag = static_cast<std::uint8_t>(~flag);
        return flag;
    }
    const int from = FirstRowOf(La().editRows, selected / 100 - 1);
    if (from < 0) return 0;
    const int to = FirstRowOf(La().editRows, selected % 100 - 1);
    std::uint8_t last = 0;
    // If the group's last channel is on no visible row, the flipping runs to the end of the
    // layout.
    for (int row = from; row <= std::min(to < 0 ? LayoutRows - 1 : to, LayoutRows - 1); ++row) {
        const int entry = La().editRows[static_cast<std::size_t>(row)];
        if (!IsChannelItem(entry)) continue;
        auto& flag = channels[static_cast<std::size_t>(entry)].selected;
        flag = static_cast<std::uint8_t>(~flag);
        last = flag;
    }
    return last;
}

void La_ServiceSelectionBlink() {
    // This comes before the mode check, since it may itself end move mode; the display mode is
    // then no longer Move and the blink stops here.
    La_LeaveMoveMode(false);
    if (La().displayMode != LaDisplayMode::Move || !Timer_Expired(BlinkTimer)) return;
    // The blink waits while a list is about to be built anew over the menu.
    if (MenuState.bottom != BottomMenu::LogicAnalyzer || MenuRequests.test(MenuRequest::RebuildList)) return;
    if (State(MoveByte::Moved) == 1) {
        State(MoveByte::Moved) = 0;
        // After a knob step the highlight is set afresh instead of toggled, so the item is lit
        // whatever the blink phase was, and stays so for 20 ticks.
        La_ClearChannelSelection();
        if (IsChannelItem(La().selectedItem))
            La().channels[La().selectedItem].selected = LaSelected;
        else
            La_SelectGroupChannels();
        RequestRedraw();
        BlinkTimer.count = BlinkHoldTicks;
        return;
    }
    const std::uint8_t shown = La_ToggleSelectionHighlight();
    RequestRedraw();
    // The next wait depends on the phase just entered: 15 ticks lit or 5 dark, a cycle of 20.
    BlinkTimer.count = La_IsHighlighted(shown) ? BlinkOnTicks : BlinkOffTicks;
}

// Gives -1 when a group is selected, otherwise 1 or 0. The channel's row is found by comparing its
// position with that of each visible row, and the first match counts.
int La_SelectedRowIs(int row) {
    const int selected = La().selectedItem;
    if (!IsChannelItem(selected)) return -1;
    int found = 0;
    for (int r = 0; r < RowCount(); ++r) {
        if (La_RowPosition(r) == La().channels[static_cast<std::size_t>(selected)].position) {
            found = r;
            break;
        }
    }
    return found == row ? 1 : 0;
}
