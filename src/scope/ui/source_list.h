// Lists that offer only what is available at the moment: channels that exist, references that hold data.
// The owner of a list declares it; a code is an index into the full list, a position a row of the pull-up list.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "scope/ui/menu_form.h"

struct SourceList {
    int size = 0;  // codes are 0..size-1
    std::function<bool(int code)> available{};
    std::vector<int> order{};  // the codes in the order shown, where that is not ascending
};

bool Menu_IsSourceAvailable(const SourceList& list, int code);
int Menu_GetSourceListSize(const SourceList& list);             // of the full list, available or not
std::vector<int> Menu_BuildSourceList(const SourceList& list);  // the available codes, by position
int Menu_CountSourceListEntries(const SourceList& list);
// Between codes and positions: the position of a code (0 for one that is not available), or the code at a position
// (0 for a position that does not exist).
enum class SourceListMap : std::uint8_t { PositionOfCode, CodeAtPosition };
int Menu_MapSourceListIndex(const SourceList& list, int value, SourceListMap map);

// The code `step` positions from `code`, stopping at the ends.
int Menu_StepSourceList(const SourceList& list, int code, int step);

// The pull-up list of such a list. `current`, `name` and `choose` all deal in codes.
MenuList SourceChoiceList(SourceList list, Dynamic<int> current, std::function<std::string(int code)> name,
                          std::function<void(int code)> choose);
