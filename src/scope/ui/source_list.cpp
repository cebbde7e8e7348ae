#include "scope/ui/source_list.h"

#include <algorithm>

#include "scope/core/key_state.h"
#include "scope/ui/menu.h"
#include "scope/ui/side_list.h"

namespace {

// The entry of the pull-up list at a position: the positions before it that are not markers. -1 for a marker.
int EntryAt(const std::vector<int>& positions, int position) {
    if (Menu_IsListMarker(positions[position])) return -1;
    return static_cast<int>(std::count_if(positions.begin(), positions.begin() + position,
                                          [](int code) { return !Menu_IsListMarker(code); }));
}

// The codes of `order` that the list holds go to its first positions, in the order's order; the codes that follow
// keep the order they were written in, and the markers keep their positions. Writing the order's codes over the head
// alone would drop a code of the head that the order does not name, and show a code of the tail twice.
void ReorderByTable(std::vector<int>& positions, const std::vector<int>& order) {
    if (order.empty()) return;
    std::vector<int> codes;
    for (const int code : order)
        if (std::ranges::find(positions, code) != positions.end()) codes.push_back(code);
    for (const int code : positions)
        if (!Menu_IsListMarker(code) && std::ranges::find(order, code) == order.end()) codes.push_back(code);
    auto next = codes.begin();
    for (int& position : positions)
        if (!Menu_IsListMarker(position)) position = *next++;
}

}  // namespace

bool Menu_IsSourceAvailable(const SourceList& list, int code) {
    return code >= 0 && code < Menu_GetSourceListSize(list) && list.available && list.available(code);
}

int Menu_GetSourceListSize(const SourceList& list) { return std::max(list.size, 0); }

// A list longer than a page gets a pair of markers where its rows cross from one page to the next: the down arrow
// that ends a page and the up arrow that starts the next. The full list is walked in the order of its codes; a list
// with an order table then shows the table's codes first, in the table's order.
std::vector<int> Menu_BuildSourceList(const SourceList& list) {
    std::vector<int> codes;
    for (int code = 0; code < Menu_GetSourceListSize(list); ++code)
        if (Menu_IsSourceAvailable(list, code)) codes.push_back(code);
    const int entries = static_cast<int>(codes.size());
    std::vector<int> positions;
    for (int entry = 0; entry < entries; ++entry) {
        if (Menu_ListPositionOf(entries, entry) > std::ssize(positions))
            positions.insert(positions.end(), {ListPageDownMarker, ListPageUpMarker});
        positions.push_back(codes[entry]);
    }
    ReorderByTable(positions, list.order);
    return positions;
}

std::vector<int> Menu_ListedSourceCodes(const SourceList& list) {
    std::vector<int> codes = Menu_BuildSourceList(list);
    std::erase_if(codes, Menu_IsListMarker);
    return codes;
}

int Menu_CountSourceListEntries(const SourceList& list) { return static_cast<int>(Menu_BuildSourceList(list).size()); }

int Menu_MapSourceListIndex(const SourceList& list, int value, SourceListMap map) {
    const std::vector<int> positions = Menu_BuildSourceList(list);
    switch (map) {
    case SourceListMap::CodeAtPosition: return value >= 0 && value < std::ssize(positions) ? positions[value] : 0;
    case SourceListMap::PositionOfCode: {
        const auto found = Menu_IsListMarker(value) ? positions.end() : std::ranges::find(positions, value);
        return found == positions.end() ? 0 : static_cast<int>(found - positions.begin());
    }
    }
    return 0;
}

// A step that lands on a marker goes on by the same step, so that crossing to the other page repaints the list. A
// step of 0 that finds a marker goes on by one position, where it would otherwise stay on the marker for ever.
int Menu_StepSourceList(int key, int step, const SourceList& list, int in, int& out) {
    const std::vector<int> positions = Menu_BuildSourceList(list);
    if (positions.empty()) {
        out = 0;
        return 0;
    }
    const int last = static_cast<int>(positions.size()) - 1;
    int from = std::clamp(in, 0, last);
    while (true) {
        const int to = std::clamp(from + step, 0, last);
        Menu_RequestListSelectionRedraw(key, EntryAt(positions, to), EntryAt(positions, from));
        if (!Menu_IsListMarker(positions[to])) {
            out = to;
            return positions[to];
        }
        Menu_RequestListRedraw();
        if (step == 0) step = 1;
        from = to;
    }
}

bool Menu_StepOpenSourceList(int count, int key, const SourceList& list, int& code, int& position) {
    int reached = position;
    const int reachedCode = Menu_StepSourceList(key, Key_LimitCount(count), list, position, reached);
    if (reached == position) return false;
    position = reached;
    code = reachedCode;
    Menu_RequestSideItemRedraw(key);
    return true;
}

// The type lists are short and the source lists hold markers once they outgrow a page; one step serves both.
int Menu_StepTriggerListKnob(int step, int key, const SourceList& list, int& value, int& position) {
    switch (MenuState.side) {
    case SideMenu::TriggerType:
    case SideMenu::SearchType: return Menu_StepOpenSourceList(step, key, list, value, position) ? 1 : 0;
    case SideMenu::TriggerAnalogSource:
    case SideMenu::TriggerSource:
    case SideMenu::SearchSource: Menu_StepOpenSourceList(step, key, list, value, position); return 0;
    default: return 0;
    }
}

int Menu_ListedSourceCodeAt(const SourceList& list, int entry) {
    const std::vector<int> codes = Menu_ListedSourceCodes(list);
    return entry >= 0 && entry < std::ssize(codes) ? codes[static_cast<std::size_t>(entry)] : 0;
}

MenuList SourceChoiceList(SourceList list, Dynamic<int> current, std::function<std::string(int code)> name,
                          std::function<void(int code)> choose) {
    const auto codeOf = [list](int entry) { return Menu_ListedSourceCodeAt(list, entry); };
    return {
        .count = [list] { return static_cast<int>(Menu_ListedSourceCodes(list).size()); },
        .index =
            [list, current] {
                const std::vector<int> codes = Menu_ListedSourceCodes(list);
                const auto found = std::ranges::find(codes, current());
                return found == codes.end() ? 0 : static_cast<int>(found - codes.begin());
            },
        .text = [codeOf, name](int entry) { return name(codeOf(entry)); },
        // Without `choose` the menu's knob does the choosing.
        .choose = choose ? std::function<void(int)>([codeOf, choose](int entry) { choose(codeOf(entry)); }) : nullptr};
}
