// Lists that offer only what is available at the moment: channels that exist, references that hold data.
// The owner of a list declares it; a code is an index into the full list, a position a row of the pull-up list. A list
// longer than a page holds two page markers among its positions, where the pull-up list shows its page arrows.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "scope/ui/menu_form.h"

struct SourceList {
    int size = 0;                               // codes are 0..size-1
    std::function<bool(int code)> available{};  // a list without one offers nothing
    std::vector<int> order{};                   // the codes shown first, in this order; the rest follow ascending
};

// The last row of a page and the first of the next.
inline constexpr int ListPageDownMarker = 255;
inline constexpr int ListPageUpMarker = 254;
constexpr bool Menu_IsListMarker(int position) { return (position & 0x80) != 0; }

bool Menu_IsSourceAvailable(const SourceList& list, int code);
int Menu_GetSourceListSize(const SourceList& list);             // of the full list, available or not
std::vector<int> Menu_BuildSourceList(const SourceList& list);  // the available codes and the markers, by position
int Menu_CountSourceListEntries(const SourceList& list);        // the positions, markers counted
// The available codes alone, in the order shown: one for each entry of the pull-up list.
std::vector<int> Menu_ListedSourceCodes(const SourceList& list);
// The code of entry `entry` of the pull-up list; 0 for an entry that does not exist.
int Menu_ListedSourceCodeAt(const SourceList& list, int entry);
// Between codes and positions: the position of a code (0 for one that is not available), or the code at a position
// (0 for a position that does not exist). Any other mode answers 0.
enum class SourceListMap : std::uint8_t { PositionOfCode = 0, CodeAtPosition = 1 };
int Menu_MapSourceListIndex(const SourceList& list, int value, SourceListMap map);

// Moves the selection of the list of side key `key` by `step` positions from position `in`, stopping at the ends and
// passing over the markers, and asks for the rows to be painted again. Returns the code reached; its position goes to
// `out`.
int Menu_StepSourceList(int key, int step, const SourceList& list, int in, int& out);

// The knob over the open source list of side key `key`: one position a call whatever the count, so a long list crosses
// its page markers as one step. On a move the code reached goes to `code`, its position to `position`, and the key is
// drawn again. True if the selection moved.
bool Menu_StepOpenSourceList(int count, int key, const SourceList& list, int& code, int& position);

// The knob on the open lists of the trigger type and source menus and of the search type and source menus, one entry
// a call, passing over the page markers of a long list: the code reached goes to `value`, its position to `position`.
// Returns 1 when the type menus' selection moved, else 0; elsewhere it does nothing.
int Menu_StepTriggerListKnob(int step, int key, const SourceList& list, int& value, int& position);

// The pull-up list of such a list, whose entries are the positions without the markers. `current`, `name` and
// `choose` all deal in codes; without `choose` the list leaves the choosing to its menu's knob.
MenuList SourceChoiceList(SourceList list, Dynamic<int> current, std::function<std::string(int code)> name,
                          std::function<void(int code)> choose);
