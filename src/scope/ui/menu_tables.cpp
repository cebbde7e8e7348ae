// The registered menus, indexed by id, and the ready-made keys and lists of the menu form.
#include "scope/ui/menu_tables.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "scope/ui/language.h"
#include "scope/ui/menu_state.h"
#include "scope/ui/value_entry.h"

namespace {

template <class Definition, class Id, int Count>
class MenuTable {
public:
    void add(Definition menu) {
        if (!IsValid(menu.id)) return;
        Slot& slot = slotOf(menu.id);
        takeGuestKeys(slot, menu);
        slot.menu = std::move(menu);
        slot.variants.clear();
        slot.pick = {};
        slot.liveRow = -1;
    }

    // The rows of pages of a menu and the setting that picks the live one; the first row is live until then.
    void addVariants(Id id, std::vector<Definition> rows, std::function<int()> pick) {
        if (!IsValid(id) || rows.empty()) return;
        Slot& slot = slotOf(id);
        for (Definition& row : rows) takeGuestKeys(slot, row);
        slot.menu = rows.front();
        slot.variants = std::move(rows);
        slot.pick = std::move(pick);
        slot.liveRow = 0;
    }

    void addKey(Id id, int key, MenuItemRecord definition) {
        if (!IsValid(id) || !hasKey(key)) return;
        Slot& slot = slotOf(id);
        for (Definition& row : slot.variants) row.keys[key - 1] = definition;
        slot.menu.keys[key - 1] = std::move(definition);
        slot.guestKeys |= 1u << (key - 1);
    }

    // Makes the row that the setting picks the live page. The rows stay as they are, so that a key of the page that
    // was live may still be running. True when the page changed.
    bool selectVariant(Id id) {
        if (!IsValid(id)) return false;
        const auto& slot = slots_[static_cast<std::size_t>(id)];
        if (!slot || !slot->pick) return false;
        const int row = slot->pick();
        if (row < 0 || row >= std::ssize(slot->variants) || row == slot->liveRow) return false;
        slot->liveRow = row;
        return true;
    }

    const Definition& find(Id id) const {
        if (!IsValid(id)) return empty_;
        const auto& slot = slots_[static_cast<std::size_t>(id)];
        if (!slot) return empty_;
        return slot->liveRow >= 0 ? slot->variants[static_cast<std::size_t>(slot->liveRow)] : slot->menu;
    }

    const MenuItemRecord& findKey(Id id, int key) const {
        return hasKey(key) ? find(id).keys[key - 1] : empty_.keys[0];
    }

private:
    struct Slot {
        Definition menu;
        unsigned guestKeys = 0;              // bit k - 1: key k comes from another folder
        std::vector<Definition> variants{};  // the pages of a menu with more than one
        std::function<int()> pick{};         // the row of `variants` to show; out of range: the live one stays
        int liveRow = -1;                    // of `variants`; -1: the menu has one page, `menu`
    };

    // A key that another folder put into the menu stays when the menu's own folder declares it.
    static void takeGuestKeys(const Slot& slot, Definition& menu) {
        for (std::size_t i = 0; i < menu.keys.size(); ++i)
            if (slot.guestKeys & 1u << i) menu.keys[i] = slot.menu.keys[i];
    }

    bool hasKey(int key) const { return key >= 1 && key <= std::ssize(empty_.keys); }

    Slot& slotOf(Id id) {
        auto& slot = slots_[static_cast<std::size_t>(id)];
        if (!slot) slot = std::make_unique<Slot>();
        return *slot;
    }

    std::array<std::unique_ptr<Slot>, Count> slots_;
    Definition empty_;
};

MenuTable<BottomMenuDef, BottomMenu, BottomMenuCount> BottomMenuPages;
MenuTable<SideMenuDef, SideMenu, SideMenuCount> SideMenuPages;

}  // namespace

void Menu_Register(BottomMenuDef menu) { BottomMenuPages.add(std::move(menu)); }
void Menu_Register(SideMenuDef menu) { SideMenuPages.add(std::move(menu)); }

void Menu_RegisterKey(BottomMenu menu, int key, MenuItemRecord definition) {
    BottomMenuPages.addKey(menu, key, std::move(definition));
}
void Menu_RegisterKey(SideMenu menu, int key, MenuItemRecord definition) {
    SideMenuPages.addKey(menu, key, std::move(definition));
}

void Menu_RegisterPageVariants(BottomMenu menu, std::vector<BottomMenuDef> rows, std::function<int()> pick) {
    BottomMenuPages.addVariants(menu, std::move(rows), std::move(pick));
}
void Menu_RegisterPageVariants(SideMenu menu, std::vector<SideMenuDef> rows, std::function<int()> pick) {
    SideMenuPages.addVariants(menu, std::move(rows), std::move(pick));
}

void Menu_SelectBottomPageVariants() { BottomMenuPages.selectVariant(MenuState.bottom); }
bool Menu_SelectSidePageVariants() { return SideMenuPages.selectVariant(MenuState.side); }

const BottomMenuDef& Menu_Definition(BottomMenu menu) { return BottomMenuPages.find(menu); }
const SideMenuDef& Menu_Definition(SideMenu menu) { return SideMenuPages.find(menu); }
const MenuItemRecord& Menu_KeyOf(BottomMenu menu, int key) { return BottomMenuPages.findKey(menu, key); }
const MenuItemRecord& Menu_KeyOf(SideMenu menu, int key) { return SideMenuPages.findKey(menu, key); }

bool Menu_IsRegistered(BottomMenu menu) { return Menu_Definition(menu).id != BottomMenu::None; }
bool Menu_IsRegistered(SideMenu menu) { return Menu_Definition(menu).id != SideMenu::None; }

MenuList Menu_ListOf(const MenuItemRecord& key) {
    if (ValueEntryRecord* entry = key.entry(); entry && !key.list.count) return Menu_PresetList(*entry);
    return key.list;
}

bool Menu_TakesKnob(const MenuItemRecord& key) { return (key.knob || key.marked || key.entry()) && !key.hidden(); }

int Menu_KeyWithKnob(std::span<const MenuItemRecord> keys) {
    const int assigned = Menu_KnobKey();
    if (assigned >= 1 && assigned <= std::ssize(keys) && Menu_TakesKnob(keys[assigned - 1])) return assigned;
    if (std::ranges::count_if(keys, Menu_TakesKnob) != 1) return 0;
    return static_cast<int>(std::ranges::find_if(keys, Menu_TakesKnob) - keys.begin()) + 1;
}

int Menu_KeyTurnedOverList(std::span<const MenuItemRecord> keys, int listKey) {
    const int assigned = Menu_KeyWithKnob(keys);
    if (listKey == 0) return assigned;
    return assigned != 0 && keys[static_cast<std::size_t>(assigned - 1)].knobOverList ? assigned : listKey;
}

MenuList FixedList(std::vector<std::string> rows, Dynamic<int> index, std::function<void(int row)> choose) {
    const int count = static_cast<int>(rows.size());
    return {.count = count,
            .index = std::move(index),
            .text = [rows = std::move(rows)](int row) { return rows.at(row); },
            .choose = std::move(choose)};
}

MenuItemRecord MoreKey(int page, Dynamic<int> pages, Dynamic<SideMenu> next) {
    return {.label = N_("More"),
            .note = [page, pages] { return Format("%d %s %d", page, Translate(N_("of")).c_str(), pages()); },
            .opens = std::move(next)};
}

MenuItemRecord GoBackKey(Dynamic<SideMenu> parent, int knobKey) {
    return {.label = N_("Go Back"), .opens = std::move(parent), .knobKey = knobKey};
}

MenuItemRecord DigitCursorKey(int key, std::function<void(int key)> press) {
    return {.label = key == DigitEntryKey::CursorLeft ? N_("Cursor <-") : N_("Cursor ->"),
            .press = [key, press = std::move(press)] { press(key); }};
}
