// Numbers that are set digit by digit: trigger and search times, the frequencies of the spectrum view.
//
// The owner keeps a record for the setting and names it in the key: `.entry = &HoldoffEntry`. That gives the key its
// list of decade presets, knob steps of the chosen digit, and the digit editor that the Select key opens.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "base/flags.h"
#include "scope/ui/menu_form.h"

// How a number departs from the plain rule: a default that side key 4 restores, the minimum shown in the first preset,
// and steps refused at the limits.
enum class ValueEntryFlag : std::uint16_t {
    NoDefault = 1 << 0,         // side key 4 does nothing and the default is not shown
    KeepsMinimumText = 1 << 1,  // the first preset reads "1", not the leading digit of min ("4 ns" for the times)
    NoLimitCheck = 1 << 2,      // `apply` limits the value itself, so knob steps are never refused
};
using ValueEntryFlags = Flags<ValueEntryFlag>;

// A place is a power of ten of the base unit (seconds, hertz): place 14 is the units, 13 the tenths, 5 is 1e-9.
struct ValueEntryRecord {
    const char* name = "";  // marked with N_
    const char* unit = "";
    double scale = 1;  // stored value / scale = value in the base unit
    double min = 0;
    double max = 0;
    double defaultValue = 0;

    int lowestPlace = 13;   // digit position s steps place lowestPlace + s
    int highestPlace = 17;  // the editor shows the places from highestPlace + 1 down to lowestPlace + 1
    int listEntries = 6;    // "User", then one preset for each digit position
    int highestDigit = 5;

    ValueEntryFlags flags{};
    bool reportsRounding = false;     // the digit editor says so when `apply` stored another value than asked
    int snapFromDigit = 0;            // not 0: knob steps use at least this digit position and land on its grid
    const char* maxPreset = nullptr;  // text of a last preset that gives `max`: "Full span"

    std::function<double()> get{};
    std::function<void(double)> apply{};  // stores the value, writes the hardware, asks for redraws
    // The frequencies are read into `current` when the digit editor opens (Menu_FetchEntryValue); the trigger and
    // search numbers at start, after the default setup, and each time the editor draws them (Menu_SyncValueEntryTable).
    bool fetchedAtOpening = false;
    std::function<void(ValueEntryRecord&)> updateLimits{};  // for limits that follow other settings

    double current = 0;    // the value the digit editor last applied or read from the setting
    int listPosition = 0;  // 0 is "User"
    int digitPosition = 1;
    // The digit editor is offered once when a menu with the number opens, and once more at the first press on it.
    bool hintShownAtOpening = false;
    bool hintShownAtPress = false;

    bool hasDefault() const { return !flags.test(ValueEntryFlag::NoDefault); }
    bool limitedByOwner() const { return flags.test(ValueEntryFlag::NoLimitCheck); }
};

// A time of 4 ns to 10 s, stored in nanoseconds.
ValueEntryRecord TimeEntry(const char* name, std::function<double()> get, std::function<void(double)> apply);

// A frequency of 0 Hz upwards, in hertz, whose setter keeps it in range: digits from 1 Hz to 100 MHz. Its hint comes at
// the first press only: the menus that open with a hint are those of the trigger and search times.
ValueEntryRecord FrequencyEntry(const char* name, std::function<double()> get, std::function<void(double)> apply);

// A count of 1 to 65535.
ValueEntryRecord CountEntry(const char* name, std::function<double()> get, std::function<void(double)> apply);

// The record of a key of the current side menu, its limits brought up to date; null for a key without one.
ValueEntryRecord* Menu_PrepareValueEntry(int key);

// Whether a key of the current side menu sets a number this way.
bool Menu_IsValueKey(int key);

// Whether a side menu has such a key, for which the Select key opens the digit editor. Such a menu has the limits of
// the number that the knob steps brought up to date, and with `lightLed` the knob's LED lit.
bool Menu_ServiceValueEntry(const SideMenuDef& menu, bool lightLed);

// Takes the knob for a value key and opens or closes its presets; the first press tells of the digit editor.
void Menu_SelectValueKey(int key);

// With no list open, the preset chosen last becomes the digit that the knob steps.
void Menu_SetDigitFromList(ValueEntryRecord& entry);

// What a press on a key with an `entry` does by itself: selects it, and once its presets are closed the digit of the
// preset chosen in them is the one that the knob steps.
void Menu_ValueKeyAction(int key);

// The value after a knob count on that key, for an owner with a `knob` of its own, which then applies it. The steps
// that the value entry takes are consumed: `steps` is then 0. It keeps them while the list of another key is open.
double Menu_StepEntryValue(int& steps, int key, double value);

// The current value has six characters besides prefix and unit, the default five: "4.0000ns", "4.000ns", "65.535k".
constexpr int EntryValueWidth = 6, EntryDefaultWidth = 5;
std::string Menu_EntryValueText(const ValueEntryRecord& entry, double value, int width = EntryValueWidth);

// Every digit that can be edited, in groups: "00.000 000 004 s". `cursor` is the byte of the chosen digit.
struct GroupedDigits {
    std::string text;
    std::size_t cursor = std::string::npos;
};
GroupedDigits Menu_GroupDigits(const ValueEntryRecord& entry, double value);

// "User", then the decades as a number and a prefix of fixed width: "  4  n", " 10  n", "100  n", "  1   ".
MenuList Menu_PresetList(ValueEntryRecord& entry);
// Paints one preset in its row of the list.
void Menu_DrawValueListEntry(const ValueEntryRecord& entry, const MenuCanvas& row, int position);
// Whether the preset chosen last is the span's "Full span", which gives the span its maximum.
bool Menu_IsSpanFullSpan(const ValueEntryRecord& entry);

// A menu is being opened: the record of its value key, if it has one, whose digit follows the preset chosen last.
// Tells the user about the digit editor, once for each number.
ValueEntryRecord* Menu_GetValueSlotForMenu(SideMenu side);

// One unit of the chosen digit, in the unit in which the setting is stored.
double Menu_DigitWeight(const ValueEntryRecord& entry);

// Says that the number cannot go there.
void Menu_RefuseEntryValue(const ValueEntryRecord& entry);

// ---- The digit editor

void Menu_RegisterValueEditor();

// The Select key of the menus whose number it enters: the digit editor for the knob's key, else the first key that
// has a number, of the side menu shown. A menu without such a key stays as it is.
void Menu_OpenValueEntry();
// The digit editor for `entry`, a number of the side menu shown that its keys need not hold. The caller closes the
// open list first.
void Menu_OpenValueEntryFor(ValueEntryRecord& entry);

// The editor's side keys: the cursor a digit left or right, or back to the default; each asks the pop-up to follow.
void Menu_ValueEntryKeyAction(int key);

// Whether the digit editor was opened in a bottom menu, which then shows it again when the editor is its side menu.
bool Menu_IsValueEntryHostMenu(BottomMenu menu);
// Whether the pop-up is on the screen.
bool Menu_IsValueEntryShown();
// Paints the editor's value (key `DigitEntryKey::Own`, on its field) or default (key `DigitEntryKey::Default`, plain;
// none for a number without a default) at the place the key's face gives it.
void Menu_DrawEntryValueText(const MenuCanvas& key, const MenuValueSpot& at, int item);
// Every number that is set this way, each kept by its owner, which adds it once it has made the record (again after
// remaking it: a record is listed once). The record must outlive the table, which is the program.
void Menu_AddValueEntry(ValueEntryRecord& entry);
// Reads the setting of each number of the table into its `current`: the trigger and search numbers. The frequencies
// are read when the digit editor opens on them (Menu_FetchEntryValue).
void Menu_SyncValueEntryTable();
// The same for a frequency, while no preset is chosen for it.
void Menu_FetchEntryValue(ValueEntryRecord& entry);

// Asks for the pop-up and its rows at the next service.
void Menu_RequestValueEntryPopup();

// Services of the editor's pop-up: the first in the close pass asks for it once while the editor is shown; the
// second, in the close pass once the editor's menu was left and in the pop-up pass, closes, creates or repaints it
// as asked.
void Menu_UpdateValueEntryPopupState();
// True, with the pop-up's close asked for, once the editor's menu was left while the pop-up is open or asked for.
bool Menu_ValueEntryPopupMustClose();
void Menu_ServiceValueEntryPopup();
