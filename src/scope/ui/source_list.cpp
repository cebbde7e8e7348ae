#include "scope/ui/source_list.h"

#include <algorithm>
#include <numeric>

bool Menu_IsSourceAvailable(const SourceList& list, int code) {
    return code >= 0 && code < Menu_GetSourceListSize(list) && (!list.available || list.available(code));
}

int Menu_GetSourceListSize(const SourceList& list) { return std::max(list.size, 0); }

std::vector<int> Menu_BuildSourceList(const SourceList& list) {
    std::vector<int> codes = list.order;
    if (codes.empty()) {
        codes.resize(Menu_GetSourceListSize(list));
        std::iota(codes.begin(), codes.end(), 0);
    }
    std::erase_if(codes, [&](int code) { return !Menu_IsSourceAvailable(list, code); });
    return codes;
}

int Menu_CountSourceListEntries(const SourceList& list) { return static_cast<int>(Menu_BuildSourceList(list).size()); }

int Menu_MapSourceListIndex(const SourceList& list, int value, SourceListMap map) {
    const std::vector<int> codes = Menu_BuildSourceList(list);
    if (map == SourceListMap::CodeAtPosition) return value >= 0 && value < std::ssize(codes) ? codes[value] : 0;
    const auto found = std::ranges::find(codes, value);
    return found == codes.end() ? 0 : static_cast<int>(found - codes.begin());
}

int Menu_StepSourceList(const SourceList& list, int code, int step) {
    const int count = Menu_CountSourceListEntries(list);
    if (count == 0) return code;
    const int position = Menu_MapSourceListIndex(list, code, SourceListMap::PositionOfCode);
    return Menu_MapSourceListIndex(list, std::clamp(position + step, 0, count - 1), SourceListMap::CodeAtPosition);
}

MenuList SourceChoiceList(SourceList list, Dynamic<int> current, std::function<std::string(int code)> name,
                          std::function<void(int code)> choose) {
    return {
        .count = [list] { return Menu_CountSourceListEntries(list); },
        .index = [list, current] { return Menu_MapSourceListIndex(list, current(), SourceListMap::PositionOfCode); },
        .text = [list,
                 name](int row) { return name(Menu_MapSourceListIndex(list, row, SourceListMap::CodeAtPosition)); },
        .choose = [list,
                   choose](int row) { choose(Menu_MapSourceListIndex(list, row, SourceListMap::CodeAtPosition)); }};
}
