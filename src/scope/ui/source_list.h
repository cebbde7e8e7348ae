// Lists that offer only what is available at the moment: channels that exist, references that hold data.
// The owner of a list declares it; a code is an index into the full list, a position a row of the pull-up list.
#pragma once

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
std::vector<int> Menu_BuildSourceList(const SourceList& list);  // the available codes, by position
int Menu_CountSourceListEntries(const SourceList& list);
int Menu_SourceListPosition(const SourceList& list, int code);  // 0 for a code that is not available
int Menu_SourceListCode(const SourceList& list, int position);  // 0 for a position that does not exist

// The code `step` positions from `code`, stopping at the ends.
int Menu_StepSourceList(const SourceList& list, int code, int step);

// The pull-up list of such a list. `current`, `name` and `choose` all deal in codes.
MenuList SourceChoiceList(SourceList list, Dynamic<int> current, std::function<std::string(int code)> name,
                          std::function<void(int code)> choose);
