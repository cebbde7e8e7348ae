// Select and move modes of the digital traces: the knob walks the selection through the items, or moves the selected
// channel or group between the rows of the edit layout, where the moved traces blink.
#pragma once

#include <cstdint>

// The bytes of the move state in the settings record.
enum class MoveByte : std::uint8_t { RoomBelow, RoomAbove, Offset, FirstStep, UpArmed, DownArmed, Moved };

// ---- Row counters around a target row of the edit rows; each is a count of 0 to 20.

int La_FreeRowsAbove(int row);
int La_FreeRowsBelow(int row);
// Groups whose first channel lies in the range: above it one less (never below 0), below it all of them.
int La_GroupsAbove(int row);
int La_GroupsBelow(int row);
// Channels that are on with no channel that is on in the rows next to them.
int La_SinglesAbove(int row);
int La_SinglesBelow(int row);

struct MoveCounts {
    int freeBelow, groupsBelow, singlesBelow, freeAbove, groupsAbove, singlesAbove;
};
MoveCounts La_CountRowsAround(int row);

// One move step of the selection to `row` by `step` (+1 down, -1 up). False when the item would not fit.
bool La_MoveSelectedRows(int row, int span, int step, const MoveCounts& counts);

// ---- The modes

// The Select key of the digital channel menu: between select mode and move mode.
void La_ToggleMoveMode();
// Ends move mode without a message once the channel menu is left, or always with `force`.
void La_LeaveMoveMode(bool force);
// The variable knob in the digital channel menu.
void La_KnobStep(int steps);
// The edit row of the selection, for a knob step of `step`.
int La_EditRowOfSelection(int step);
int La_StepEditRow(int row, int step);
void La_UpdateRoomFlags(const MoveCounts& counts);
void La_ApplyEditRowPositions();
// After a move a selected group is the one that now holds its first channel.
void La_SelectEnclosingGroup();
// A channel's selected flag: not selected, or selected and drawn highlighted. The blink inverts the flags of the
// selection, so the other two values are their dark and highlighted phases.
inline constexpr std::uint8_t LaNotSelected = 0;
inline constexpr std::uint8_t LaSelected = 1;
inline constexpr bool La_IsHighlighted(std::uint8_t selected) {
    return selected == LaSelected || selected == static_cast<std::uint8_t>(~LaNotSelected);
}
// The blink: inverts the selected flags of the selection and returns the last new value.
std::uint8_t La_ToggleSelectionHighlight();
// 1 when the selected channel's row is `row`, 0 when not, -1 for a group.
int La_SelectedRowIs(int row);
