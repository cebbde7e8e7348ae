// The digit editor: a side menu that moves a cursor over the digits of a number, and the pop-up that shows them.
#include <algorithm>
#include <map>

#include "scope/ui/digit_popup.h"
#include "scope/ui/help_viewer.h"
#include "scope/ui/language.h"
#include "scope/ui/menu.h"
#include "scope/ui/menu_tables.h"
#include "scope/ui/message_box.h"
#include "scope/ui/value_entry.h"

namespace {

constexpr int UnitsPlace = 14;

struct Edit {
    ValueEntryRecord* entry = nullptr;
    SideMenu caller = SideMenu::None;
};

// A bottom menu may be left with the editor open, and reopens with it on the same number.
std::map<BottomMenu, Edit> Edits;
DigitPopup Popup;

const Edit& CurrentEdit() { return Edits[MenuState.bottom]; }
bool IsEditorShown() { return MenuState.side == SideMenu::ValueEntry && CurrentEdit().entry && !Help_IsOpen(); }

// Runs on the edited number, if there is one.
template <class Action>
auto OnEntry(Action action) {
    return [action](auto... arguments) {
        using Result = decltype(action(*CurrentEdit().entry, arguments...));
        return CurrentEdit().entry ? action(*CurrentEdit().entry, arguments...) : Result();
    };
}

void MoveCursor(ValueEntryRecord& entry, int places) {
    const int lowest = std::min(1, UnitsPlace - entry.lowestPlace);
    entry.digitPosition = std::clamp(entry.digitPosition + places, lowest, entry.highestDigit);
}

void Menu_ApplyEntryValue(ValueEntryRecord& entry, double value) {
    if (value == entry.get()) return;
    entry.apply(value);
    if (entry.reportsRounding && static_cast<float>(entry.get()) != static_cast<float>(value))
        Msg_Show(Message::DataOutOfRange, Translate(N_("value set to the nearest one")));
}

void Menu_StepEntryValueKnob(ValueEntryRecord& entry, int count) {
    if (entry.updateLimits) entry.updateLimits(entry);
    const double stepped = entry.get() - count * Menu_DigitWeight(entry);
    if (stepped < entry.min || stepped > entry.max) return Menu_RefuseEntryValue(entry);
    Menu_ApplyEntryValue(entry, stepped);
}

}  // namespace

void Menu_RegisterValueEditor() {
    using Entry = ValueEntryRecord;
    Menu_Register(SideMenuDef{
        .id = SideMenu::ValueEntry,
        .title = N_("Edit"),
        .keys = {{
            {.label = "{left}", .press = OnEntry([](Entry& entry) { MoveCursor(entry, +1); })},
            {.label = "{right}", .press = OnEntry([](Entry& entry) { MoveCursor(entry, -1); })},
            {.label = N_("Value"),
             .value = OnEntry([](Entry& entry) { return Menu_EntryValueText(entry, entry.get()); }),
             .knob = OnEntry(Menu_StepEntryValueKnob)},
            // A number without a default keeps the key, which then shows no value and does nothing.
            {.label = N_("Set to Default"),
             .note = OnEntry([](Entry& entry) {
                 return entry.hasDefault ? Menu_EntryValueText(entry, entry.defaultValue, EntryDefaultWidth) : "";
             }),
             .press = OnEntry([](Entry& entry) {
                 if (entry.hasDefault) Menu_ApplyEntryValue(entry, entry.defaultValue);
             })},
            GoBackKey([] { return CurrentEdit().caller; }),
        }},
        .select = [] { Menu_RequestSideMenuClose(); },
        .editLed = true,
    });
}

void Menu_OpenValueEntry() {
    if (!Menu_ServiceValueEntry(Menu_Definition(MenuState.side))) return;
    const auto& keys = Menu_Definition(MenuState.side).keys;
    const auto isEditable = [](const MenuKey& key) { return key.entry() && !key.greyed(); };
    const MenuKey* key = &Menu_KeyOf(MenuState.side, Menu_KeyWithKnob(keys));
    if (!isEditable(*key)) {
        const auto first = std::ranges::find_if(keys, isEditable);
        if (first == keys.end()) return;
        key = &*first;
    }
    Menu_SetDigitFromList(*key->entry());
    key->entry()->listPosition = 0;
    Edits[MenuState.bottom] = {key->entry(), MenuState.side};
    Menu_GoToSideMenu(SideMenu::ValueEntry);
}

void Menu_UpdateValueEntryPopupState() {
    if (!IsEditorShown()) Popup.close();
}

void Menu_ServiceValueEntryPopup() {
    if (!IsEditorShown()) return Popup.close();
    const ValueEntryRecord& entry = *CurrentEdit().entry;
    const GroupedDigits digits = Menu_GroupDigits(entry, entry.get());
    Popup.show(entry.name, digits.text, digits.cursor);
}
