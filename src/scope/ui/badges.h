// The stack of status badges above the menu bar: one for each feature that is on, in rows of three.
#pragma once

#include <cstdint>

enum class Badge : std::uint8_t {
    Math,
    Voltmeter,
    Generator,
    Segments,
    Search,
    DataLog,
    Multimeter,
    PowerSupply,
    None = 0xFF,  // an empty slot of the stack
};

// After the feature was switched on or off. The two meters also ask for their panel to be painted when their badge is
// shown and erased when it goes.
void Gui_UpdateBadge(Badge kind);
void Gui_UpdateAllBadges();
void Gui_RebuildBadges();  // from scratch, in the order of the kinds
int Gui_CountBadges();

// The stack itself: adding a kind that is shown moves it to the end.
void Gui_ClearBadges();
void Gui_AddBadge(Badge kind);
void Gui_RemoveBadge(Badge kind);

// Whether each badge belongs in the stack now.
bool Gui_IsMathBadgeOn();
bool Gui_IsVoltmeterBadgeOn();
bool Gui_IsGeneratorBadgeOn();
bool Gui_IsSegmentsBadgeOn();
bool Gui_IsSearchBadgeOn();
bool Gui_IsDataLogBadgeOn();
bool Gui_IsMultimeterBadgeOn();
bool Gui_IsPowerSupplyBadgeOn();

// 0..2, or -1 when the badge is not shown. It notes the badge's row for the next Gui_GetBadgeStackY, so a painter asks
// for its column and then for its y.
int Gui_GetBadgeColumn(Badge kind);
// The y of the first row, less 21 for each row of the badge noted last; the note is taken.
int Gui_GetBadgeStackY();
