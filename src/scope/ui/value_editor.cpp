// The digit editor: a side menu that moves a cursor over the digits of a number, and the pop-up that shows them.
#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <vector>

#include "base/flags.h"
#include "scope/display/redraw.h"
#include "scope/search/search_settings.h"
#include "scope/search/search_setup.h"
#include "scope/trigger/trigger_menus.h"
#include "scope/trigger/trigger_settings.h"
#include "scope/ui/digit_popup.h"
#include "scope/ui/gui.h"
#include "scope/ui/help_viewer.h"
#include "scope/ui/key_face.h"
#include "scope/ui/language.h"
#include "scope/ui/menu.h"
#include "scope/ui/menu_marks.h"
#include "scope/ui/menu_tables.h"
#include "scope/ui/menu_text.h"
#include "scope/ui/message_box.h"
#include "scope/ui/value_entry.h"

namespace {

constexpr int UnitsPlace = 14;

struct Edit {
    ValueEntryRecord* entry = nullptr;
    SideMenu caller = SideMenu::None;
};

// A bottom menu may be left with the editor open, and reopens with it on the same number: with one edit for all of
// them, a host menu shown again would step the number last edited in another menu.
std::map<BottomMenu, Edit> Edits;
// The numbers that the owners offer, in the order in which they were added.
std::vector<ValueEntryRecord*> ValueEntryTable;
DigitPopup Popup;

// What the pop-up's next service does. A close is served alone and drops whatever else was asked.
enum class PopupRequest : std::uint8_t {
    Close = 1 << 0,
    Create = 1 << 1,
    NoAction = 1 << 2,  // the turn in which the editor was found shown
    Update = 1 << 3,    // the digits, the cursor or the name changed
};
Flags<PopupRequest> PopupRequests;
bool PopupWanted = false;  // asked open once, until asked to close

const Edit& CurrentEdit() { return Edits[MenuState.bottom]; }
bool IsEditorShown() {
    return MenuState.side == SideMenu::ValueEntry && Menu_IsValueEntryHostMenu(MenuState.bottom) && !Help_IsOpen();
}
void RequestPopupUpdate() { PopupRequests.raise(PopupRequest::Update); }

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

// The edited number as it stands: a setting changed elsewhere while the editor is open, by a command or by its own
// menu's knob, is what the editor shows and steps from.
void ReadEntryValue(ValueEntryRecord& entry) {
    Menu_SyncValueEntryTable();
    Menu_FetchEntryValue(entry);
}

// `current` keeps what the setting holds afterwards: an engine that rounds the value has the last word. True when it
// stored another value than asked, for a number that says so.
bool Menu_ApplyEntryValue(ValueEntryRecord& entry, double value) {
    if (value == entry.current) return false;
    entry.apply(value);
    entry.current = entry.get();
    return entry.reportsRounding && static_cast<float>(entry.current) != static_cast<float>(value);
}

void Menu_StepEntryValueKnob(ValueEntryRecord& entry, int count) {
    if (entry.updateLimits) entry.updateLimits(entry);
    ReadEntryValue(entry);
    const double stepped = entry.current - count * Menu_DigitWeight(entry);
    if (stepped < entry.min || stepped > entry.max) return Menu_RefuseEntryValue(entry);
    if (Menu_ApplyEntryValue(entry, stepped))
        Msg_Show(Message::DataOutOfRange, Translate(N_("value set to the nearest one")));
    RequestPopupUpdate();
}

void Menu_CreateValueEntryPopup() { Popup.create(); }

void Menu_DrawValueEntryPopup(ValueEntryRecord& entry) {
    ReadEntryValue(entry);
    const GroupedDigits digits = Menu_GroupDigits(entry, entry.current);
    Popup.draw(entry.name, digits.text, digits.cursor);
}

// The text of the editor's value key (the value) or default key, for the room the face gives it and for painting.
std::string EntryValueText(ValueEntryRecord& entry, int item) {
    if (item == DigitEntryKey::Own) {
        ReadEntryValue(entry);
        return Menu_EntryValueText(entry, entry.current);
    }
    return entry.hasDefault() ? Menu_EntryValueText(entry, entry.defaultValue, EntryDefaultWidth) : "";
}

void Menu_UpdateValueEntryPopup() {
    if (!(Menu_IsValueEntryShown() || IsEditorShown()) || !CurrentEdit().entry) return;
    Menu_DrawValueEntryPopup(*CurrentEdit().entry);
}

}  // namespace

// The menus whose side menus hold numbers: those of the trigger and the search type in force, the logic trigger, the
// timeout trigger, math and the spectrum view.
bool Menu_IsValueEntryHostMenu(BottomMenu menu) {
    constexpr std::array FixedHosts{BottomMenu::TriggerLogic, BottomMenu::Math, BottomMenu::TriggerTimeout,
                                    BottomMenu::Spectrum};
    return menu == Trig_MenuOfType(Trigger.type) || menu == Search_TypeMenu(SearchSettings.type) ||
           std::ranges::find(FixedHosts, menu) != FixedHosts.end();
}

bool Menu_IsValueEntryShown() { return Popup.isOpen(); }

void Menu_AddValueEntry(ValueEntryRecord& entry) {
    if (std::ranges::find(ValueEntryTable, &entry) == ValueEntryTable.end()) ValueEntryTable.push_back(&entry);
}

void Menu_SyncValueEntryTable() {
    for (ValueEntryRecord* entry : ValueEntryTable)
        if (!entry->fetchedAtOpening) entry->current = entry->get();
}

void Menu_FetchEntryValue(ValueEntryRecord& entry) {
    if (entry.fetchedAtOpening && entry.listPosition == 0) entry.current = entry.get();
}

void Menu_DrawEntryValueText(const MenuCanvas& key, const MenuValueSpot& at, int item) {
    ValueEntryRecord* entry = CurrentEdit().entry;
    if (!entry) return;
    const std::string text = EntryValueText(*entry, item);
    if (text.empty()) return;
    // The editor's keys are side items: the value on its field in their colours, the default plain as a note is.
    if (item != DigitEntryKey::Own) {
        const GrColour colour = key.greyed ? GreyedKeyText : Colour::Text;
        return Menu_DrawLine(key.drawable, at.font, key.x + at.x, key.y + at.middle, text, colour);
    }
    const ValueColours colours = Menu_SetSideValueColours(key.greyed);
    GrBox field = Menu_ValueFieldAt(at, text);
    field.x += key.x, field.y += key.y;
    Menu_DrawValueField(key, field, colours);
    Menu_DrawLine(key.drawable, at.font, key.x + at.x, key.y + at.middle, text, colours.foreground);
}

void Menu_RequestValueEntryPopup() { PopupRequests.raise(PopupRequest::Create | PopupRequest::Update); }

void Menu_ValueEntryKeyAction(int key) {
    ValueEntryRecord* entry = CurrentEdit().entry;
    if (!entry) return;
    if (const int move = DigitEntryCursorMove(key)) MoveCursor(*entry, -move);
    if (key == DigitEntryKey::Default && entry->hasDefault()) {
        ReadEntryValue(*entry);
        if (entry->defaultValue != entry->current) {
            Menu_ApplyEntryValue(*entry, entry->defaultValue);
            Menu_RequestSideItemRedraw(DigitEntryKey::Own);
        }
    }
    RequestPopupUpdate();
}

void Menu_RegisterValueEditor() {
    using Entry = ValueEntryRecord;
    Menu_Register(SideMenuDef{
        .id = SideMenu::ValueEntry,
        .title = N_("Edit"),
        .keys = {{
            {.label = "{left}", .press = [] { Menu_ValueEntryKeyAction(DigitEntryKey::CursorLeft); }},
            {.label = "{right}", .press = [] { Menu_ValueEntryKeyAction(DigitEntryKey::CursorRight); }},
            {.label = N_("Value"),
             .value = OnEntry([](Entry& entry) { return EntryValueText(entry, DigitEntryKey::Own); }),
             .drawValue = [](const MenuCanvas& key,
                             const MenuValueSpot& at) { Menu_DrawEntryValueText(key, at, DigitEntryKey::Own); },
             .knob = OnEntry(Menu_StepEntryValueKnob)},
            // A number without a default (the spectrum view's and the FFT's frequencies) leaves the key blank.
            {.label = N_("Set to Default"),
             .note = OnEntry([](Entry& entry) { return EntryValueText(entry, DigitEntryKey::Default); }),
             .drawNote = [](const MenuCanvas& key,
                            const MenuValueSpot& at) { Menu_DrawEntryValueText(key, at, DigitEntryKey::Default); },
             .hidden = OnEntry([](const Entry& entry) { return !entry.hasDefault(); }),
             .press = [] { Menu_ValueEntryKeyAction(DigitEntryKey::Default); }},
            GoBackKey([] { return CurrentEdit().caller; }),
        }},
        .select = [] { Menu_RequestSideMenuClose(); },
        .editLed = true,
    });
}

void Menu_OpenValueEntry() {
    // The preset chosen in an open list gives the digit the editor starts on.
    Menu_RequestListClose();
    if (!Menu_ServiceValueEntry(Menu_Definition(MenuState.side), false)) return;
    const auto& keys = Menu_Definition(MenuState.side).keys;
    const auto isEditable = [](const MenuItemRecord& key) { return key.entry() && !key.greyed(); };
    const MenuItemRecord* key = &Menu_KeyOf(MenuState.side, Menu_KeyWithKnob(keys));
    if (!isEditable(*key)) {
        const auto first = std::ranges::find_if(keys, isEditable);
        if (first == keys.end()) return;
        key = &*first;
    }
    Menu_OpenValueEntryFor(*key->entry());
}

void Menu_OpenValueEntryFor(ValueEntryRecord& entry) {
    Menu_SetDigitFromList(entry);
    entry.listPosition = 0;
    Menu_FetchEntryValue(entry);
    Edits[MenuState.bottom] = {&entry, MenuState.side};
    Menu_GoToSideMenu(SideMenu::ValueEntry);
    Menu_RequestValueEntryPopup();
}

void Menu_UpdateValueEntryPopupState() {
    if (IsEditorShown() && !PopupRequests.test(PopupRequest::Close) && !std::exchange(PopupWanted, true))
        PopupRequests.raise(PopupRequest::Create | PopupRequest::NoAction | PopupRequest::Update);
}

bool Menu_ValueEntryPopupMustClose() {
    if (IsEditorShown() || !(PopupWanted || Popup.isOpen())) return false;
    PopupRequests.raise(PopupRequest::Close);
    return true;
}

void Menu_ServiceValueEntryPopup() {
    if (PopupRequests.test(PopupRequest::Close)) {
        Popup.close();
        PopupRequests.clear();
        PopupWanted = false;
        return;
    }
    if (PopupRequests.take(PopupRequest::Create)) Menu_CreateValueEntryPopup();
    PopupRequests.take(PopupRequest::NoAction);
    if (PopupRequests.take(PopupRequest::Update)) Menu_UpdateValueEntryPopup();
}
