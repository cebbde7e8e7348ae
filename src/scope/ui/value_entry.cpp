// The presets and the knob steps of a number, and its texts. The digit editor is in value_editor.cpp.
#include "scope/ui/value_entry.h"

#include <algorithm>
#include <cmath>

#include "base/number_format.h"
#include "base/time_format.h"
#include "scope/ui/gui.h"
#include "scope/ui/language.h"
#include "scope/ui/menu.h"
#include "scope/ui/menu_tables.h"
#include "scope/ui/menu_text.h"
#include "scope/ui/message_box.h"
#include "scope/ui/side_list.h"

namespace {

// Places count powers of ten upwards, so with the units at 14 the pico prefix stands at place 2,
// twelve below. Both constants have to move together.
constexpr int UnitsPlace = 14;
constexpr int PicoPlace = 2;
constexpr std::array Prefixes{"p", "n", "u", "m", " ", "k", "M", "G"};
constexpr int UnitsPrefix = 4;  // of Prefixes, and of the engineering form

// One unit of a place, in the unit in which the setting is stored. Dividing keeps whole nanoseconds exact.
double PlaceValue(const ValueEntryRecord& entry, int place) {
    // With a scale of 1e9, place 5 gives 1e9 / 1e9 = 1 ns and place 15 gives 1e9 * 10, which is
    // ten seconds in nanoseconds.
    const double power = std::pow(10.0, std::abs(place - UnitsPlace));
    return place < UnitsPlace ? entry.scale / power : entry.scale * power;
}

// Past the decades: only the span has a preset there, its whole band.
bool IsBeyondDecades(const ValueEntryRecord& entry, int position) {
    // For a time, lowestPlace 4 and highestPlace 14 make position 11 the last decade, as 4 + 11 -
    // 1 = 14; position 12 would lie beyond. Position 0 never does while lowestPlace is not above
    // highestPlace.
    return entry.lowestPlace + position - 1 > entry.highestPlace;
}

// The decade counted from pico picks both parts of the text: its remainder by 3 gives 1, 10 or
// 100, its quotient the prefix. Position 2 of a time is place 6, decade 4, so 10 and "n".
std::string PresetText(const ValueEntryRecord& entry, int position) {
    if (position == 0) return N_("User");
    if (IsBeyondDecades(entry, position)) return entry.maxPreset ? entry.maxPreset : "";
    const int place = entry.lowestPlace + position;
    const int decade = std::clamp(place - PicoPlace, 0, 3 * static_cast<int>(Prefixes.size()) - 1);
    int number = std::array{1, 10, 100}[decade % 3];
    // The first preset shows the leading digit of the minimum, because StepPreset raises that
    // preset to `min`: 1 ns becomes 4 ns and reads "  4  n". A minimum of 0 would turn the number
    // into 0, hence the flag for the frequencies.
    if (position == 1 && !entry.flags.test(ValueEntryFlag::KeepsMinimumText))
        number *= static_cast<int>(entry.min / PlaceValue(entry, place));
    return Format("%3d  %s", number, Prefixes[decade / 3]);
}

// "User" at position 0 stands for no value, so stepping onto it keeps the number as it is. The
// full span is tested before the decades end, since its position lies past them and would
// otherwise keep the old value too.
double StepPreset(ValueEntryRecord& entry, int count, double value) {
    if (!Menu_StepListValue(count, entry.listPosition) || entry.listPosition == 0) return value;
    if (Menu_IsSpanFullSpan(entry)) return entry.max;
    if (IsBeyondDecades(entry, entry.listPosition)) return value;
    const double preset = PlaceValue(entry, entry.lowestPlace + entry.listPosition);
    // An owner that limits the value itself gets the bare decade; otherwise the preset is pulled
    // into min to max rather than refused.
    return entry.limitedByOwner() ? preset : std::max(std::min(preset, entry.max), entry.min);
}

// Turning a digit makes the number the user's own, so the list falls back to "User", even when the
// step is then refused. A positive count lowers the value.
double StepDigit(ValueEntryRecord& entry, int count, double value) {
    entry.listPosition = 0;
    if (entry.snapFromDigit != 0) entry.digitPosition = std::max(entry.digitPosition, entry.snapFromDigit);
    const double weight = Menu_DigitWeight(entry);
    // Snapping cuts the value down to the digit's grid before it steps. With a weight of 100 and a
    // count of -1, 250 becomes 300; without snapping it becomes 350.
    const double stepped = (entry.snapFromDigit != 0 ? std::trunc(value / weight) * weight : value) - count * weight;
    // A step past a limit is refused as a whole, not clamped, so the old value comes back without
    // being snapped.
    if (entry.limitedByOwner() || (stepped >= entry.min && stepped <= entry.max)) return stepped;
    Menu_RefuseEntryValue(entry);
    return value;
}

void ShowHintOnce(bool& shown) {
    // The flag is set in the same step as it is read, so a later call with it stays silent. A
    // record made with the flag already true never shows this hint.
    if (!std::exchange(shown, true)) Msg_Show(Message::DigitEditHint, MessageTime::UntilClosed);
}

// What stands before the digit of a place.
std::string_view SeparatorBefore(int place) {
    // The point has to be tested first: place 13 also passes the group test below and would get a
    // blank. Place 16, the hundreds, gets a comma before it and place 10 a blank.
    if (place == UnitsPlace - 1) return ".";
    if ((place - UnitsPlace + 1) % 3 != 0) return "";
    return place > UnitsPlace ? "," : " ";
}

}  // namespace

// Digit positions 1 to 11 step places 5 to 15, from 1 ns to 10 s, and the list has one entry more
// for "User".
ValueEntryRecord TimeEntry(const char* name, std::function<double()> get, std::function<void(double)> apply) {
    return {.name = name,
            .unit = "s",
            .scale = 1e9,
            .min = 4,
            .max = 1e10,
            .defaultValue = 4,
            .lowestPlace = 4,
            .highestPlace = 14,
            .listEntries = 12,
            .highestDigit = 11,
            .get = std::move(get),
            .apply = std::move(apply)};
}

// Positions 1 to 9 step places 14 to 22. The editor's text also shows place 23, the gigahertz
// digit, which the highest frequency of 1e9 needs. Knob steps are not checked against `max` here.
ValueEntryRecord FrequencyEntry(const char* name, std::function<double()> get, std::function<void(double)> apply) {
    constexpr int UnitsDigitPlace = UnitsPlace - 1;  // digit position 1 is the units
    constexpr int HundredMegahertzPlace = UnitsPlace + 8;
    constexpr double HighestFrequency = 1e9;
    return {.name = name,
            .unit = "Hz",
            .min = 0,
            .max = HighestFrequency,
            .lowestPlace = UnitsDigitPlace,
            .highestPlace = HundredMegahertzPlace,
            .listEntries = HundredMegahertzPlace - UnitsDigitPlace + 1,
            .highestDigit = HundredMegahertzPlace - UnitsDigitPlace,
            .flags = ValueEntryFlag::NoDefault | ValueEntryFlag::KeepsMinimumText | ValueEntryFlag::NoLimitCheck,
            .get = std::move(get),
            .apply = std::move(apply),
            .fetchedAtOpening = true,
            .hintShownAtOpening = true};  // the frequencies offer the digit editor at the first press only
}

ValueEntryRecord CountEntry(const char* name, std::function<double()> get, std::function<void(double)> apply) {
    // The places keep the record's defaults, so the presets run from 1 to 10 k and the editor's
    // text has five digits, enough for 65535.
    return {.name = name, .min = 1, .max = 65535, .defaultValue = 1, .get = std::move(get), .apply = std::move(apply)};
}

double Menu_DigitWeight(const ValueEntryRecord& entry) {
    return PlaceValue(entry, entry.lowestPlace + entry.digitPosition);
}

void Menu_RefuseEntryValue(const ValueEntryRecord& entry) { Msg_Show(Message::DataOutOfRange, Translate(entry.name)); }

std::string Menu_EntryValueText(const ValueEntryRecord& entry, double value, int width) {
    // The number is formatted in the base unit, and the prefix comes back as an index into
    // Prefixes. The table's blank for the units serves the columns of the list only, so here it is
    // replaced by nothing.
    const auto [number, prefix] = Hor_FormatMantissaWide(static_cast<float>(value / entry.scale), width, UnitsPrefix);
    const std::string_view letter = prefix == UnitsPrefix ? "" : Prefixes[static_cast<std::size_t>(prefix)];
    return Format("%s%.*s%s", number.c_str(), static_cast<int>(letter.size()), letter.data(), entry.unit);
}

// The digits are printed as one zero-padded whole number of the lowest shown place, then copied
// out place by place with separators. The units place is always among them. For 4 ns the places
// are 15 to 5, so "00000000004" becomes "00.000 000 004 s".
GroupedDigits Menu_GroupDigits(const ValueEntryRecord& entry, double value) {
    const int lowest = std::clamp(entry.lowestPlace, 0, UnitsPlace - 1) + 1;
    const int highest = std::max(entry.highestPlace + 1, UnitsPlace);
    const int count = highest - lowest + 1;
    // The sign is left out here and put in front of the text, so that it takes none of the padded
    // columns.
    const std::string printed = Format("%0*.0f", count, std::abs(value) / PlaceValue(entry, lowest));

    GroupedDigits digits{.text = value < 0 ? "-" : ""};
    for (int place = highest; place >= lowest; --place) {
        if (place != highest) digits.text += SeparatorBefore(place);
        // Taken after the separator is added and before the digit, so the offset points at the
        // digit itself, a minus sign included.
        if (place == entry.lowestPlace + entry.digitPosition) digits.cursor = digits.text.size();
        digits.text += printed[printed.size() - 1 - (place - lowest)];
    }
    if (*entry.unit != '\0') digits.text += std::string(" ") + entry.unit;
    return digits;
}

bool Menu_IsSpanFullSpan(const ValueEntryRecord& entry) {
    // This follows listPosition, so it stops being true once StepDigit has put the list back to
    // "User".
    return entry.maxPreset && IsBeyondDecades(entry, entry.listPosition);
}

void Menu_DrawValueListEntry(const ValueEntryRecord& entry, const MenuCanvas& row, int position) {
    // The texts keep their blanks, so that the numbers and the prefixes stand in columns.
    constexpr int PresetTextX = 26;
    Menu_DrawLine(row.drawable, MenuFonts().front(), row.x + PresetTextX, row.y + row.height / 2,
                  Translate(PresetText(entry, position)), Colour::White);
}

// Count and index are copied when the list is made, but the two functions refer to the record,
// which must outlive the list.
MenuList Menu_PresetList(ValueEntryRecord& entry) {
    return {
        .count = entry.listEntries,
        .index = entry.listPosition,
        .text = [&entry](int row) { return PresetText(entry, row); },
        .drawText = [&entry](const MenuCanvas& row, int position) { Menu_DrawValueListEntry(entry, row, position); }};
}

ValueEntryRecord* Menu_GetValueSlotForMenu(SideMenu side) {
    const SideMenuDef& menu = Menu_Definition(side);
    const MenuItemRecord& key = Menu_KeyOf(menu.id, Menu_KeyWithKnob(menu.keys));
    ValueEntryRecord* entry = key.entry();
    // Leaving before the hint keeps it unspent while the key is greyed.
    if (!entry || key.greyed()) return nullptr;
    // "User" leaves the digit as it was. The limit matters for a "Full span" preset, whose
    // position can exceed the highest digit.
    if (entry->listPosition != 0) entry->digitPosition = std::min(entry->listPosition, entry->highestDigit);
    ShowHintOnce(entry->hintShownAtOpening);
    return entry;
}

// Limits may depend on other settings, so they are refreshed here before a press or a knob step
// compares anything with them.
ValueEntryRecord* Menu_PrepareValueEntry(int key) {
    ValueEntryRecord* entry = Menu_KeyOf(MenuState.side, key).entry();
    if (entry && entry->updateLimits) entry->updateLimits(*entry);
    return entry;
}

bool Menu_IsValueKey(int key) { return Menu_KeyOf(MenuState.side, key).entry() != nullptr; }

bool Menu_ServiceValueEntry(const SideMenuDef& menu, bool lightLed) {
    if (std::ranges::none_of(menu.keys, [](const MenuItemRecord& key) { return key.entry() != nullptr; })) return false;
    const int knobKey = Menu_KeyWithKnob(menu.keys);
    // Keys count from 1 and the array from 0; a knob key outside the menu must not index it. The
    // menu still counts as one with numbers then.
    if (knobKey >= 1 && knobKey <= std::ssize(menu.keys)) {
        ValueEntryRecord* entry = menu.keys[static_cast<std::size_t>(knobKey - 1)].entry();
        if (entry && entry->updateLimits) entry->updateLimits(*entry);
    }
    if (lightLed) Menu_LightEditLed();
    return true;
}

void Menu_SelectValueKey(int key) {
    ValueEntryRecord* entry = Menu_PrepareValueEntry(key);
    if (!entry) return;
    ShowHintOnce(entry->hintShownAtPress);
    Menu_ToggleSideList(key);
    Menu_SetKnobKey(key);
}

void Menu_SetDigitFromList(ValueEntryRecord& entry) {
    if (Menu_ListKey() != 0 || entry.listPosition == 0) return;
    entry.digitPosition = std::min(entry.listPosition, entry.highestDigit);
}

void Menu_ValueKeyAction(int key) {
    if (!Menu_IsValueKey(key)) return;
    Menu_SelectValueKey(key);
    // This has to follow the toggle, since it acts only when no list is open. Closing the list on
    // " 10  n" gives digit position 2, so the knob then steps by 10 ns.
    Menu_SetDigitFromList(*Menu_KeyOf(MenuState.side, key).entry());
    // A menu of several numbers (the spectrum view's frequencies) paints them all again: one key's presets open or
    // close beside the others, and the knob's mark moves between them.
    const auto& keys = Menu_Definition(MenuState.side).keys;
    for (int other = 1; other <= std::ssize(keys); ++other)
        if (other != key && keys[static_cast<std::size_t>(other - 1)].entry()) Menu_RequestSideItemRedraw(other);
}

double Menu_StepEntryValue(int& steps, int key, double value) {
    // Steps on a key without a number stay in `steps` for the caller to use.
    if (!Menu_IsValueKey(key) || steps == 0) return value;
    // The list of another key takes the knob's steps, which move nothing here.
    if (Menu_ListKey() != 0 && Menu_ListKey() != key) {
        steps = 0;
        return value;
    }
    ValueEntryRecord& entry = *Menu_PrepareValueEntry(key);
    // With this key's own list open the count moves through the presets; with no list open it
    // turns the chosen digit.
    const int count = std::exchange(steps, 0);
    // The number reached, or the old one after a refusal, is what the digit editor starts from.
    entry.current = Menu_ListKey() == key ? StepPreset(entry, count, value) : StepDigit(entry, count, value);
    return entry.current;
}
