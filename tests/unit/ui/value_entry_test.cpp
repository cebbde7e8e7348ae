#include "scope/ui/value_entry.h"

#include <gtest/gtest.h>

#include <cmath>

#include "scope/display/redraw.h"
#include "scope/ui/menu.h"
#include "scope/ui/menu_tables.h"

namespace {

ValueEntryRecord Span() {
    return {.unit = "Hz",
            .min = 1e3,
            .max = 5e8,
            .lowestPlace = 16,
            .highestPlace = 21,
            .listEntries = 8,
            .highestDigit = 6,
            .flags = ValueEntryFlag::KeepsMinimumText | ValueEntryFlag::NoLimitCheck,
            .snapFromDigit = 1,
            .maxPreset = "Full span"};
}

double StepValue(int steps, int key, double value) { return Menu_StepEntryValue(steps, key, value); }

// A menu whose first key edits `entry`.
class ValueKey : public testing::Test {
protected:
    static constexpr SideMenu Unused{115};

    void SetUp() override {
        Menu_Register(SideMenuDef{.id = Unused, .keys = {{{.entry = &entry}}}});
        MenuState.side = Unused;
    }
    // The menu must not outlive the record its key points at: later tests walk every registered key.
    void TearDown() override {
        Menu_Register(SideMenuDef{.id = Unused});
        MenuState = {};
        Menu_ResetAllMenuStates();
    }

    ValueEntryRecord entry = TimeEntry("Holdoff", {}, {});
};

TEST(ValueEntry, DigitsAreGroupedAndTheCursorSkipsTheSeparators) {
    const struct {
        ValueEntryRecord entry;
        int position;
        double value;
        const char* text;
        std::size_t cursor;
    } cases[] = {
        {TimeEntry("", {}, {}), 1, 4, "00.000 000 004 s", 13},
        {TimeEntry("", {}, {}), 4, 1'234'567'892, "01.234 567 892 s", 9},
        {TimeEntry("", {}, {}), 11, 1e10, "10.000 000 000 s", 0},
        {CountEntry("", {}, {}), 4, 65535, "65,535", 1},
        {Span(), -2, 25e6, "025,000,000 Hz", 10},
    };
    for (auto [entry, position, value, text, cursor] : cases) {
        entry.digitPosition = position;
        const GroupedDigits digits = Menu_GroupDigits(entry, value);
        EXPECT_EQ(digits.text, text);
        EXPECT_EQ(digits.cursor, cursor) << text;
    }
}

TEST_F(ValueKey, PresetsSetTheValueAndTheDigitThatTheKnobThenSteps) {
    const MenuList list = Menu_PresetList(entry);
    EXPECT_EQ(list.text(0) + "," + list.text(1) + "," + list.text(2) + "," + list.text(4) + "," + list.text(11),
              "User,  4  n, 10  n,  1  u, 10   ");

    Menu_CurrentKeyState().listKey = 1;
    EXPECT_EQ(StepValue(+5, 1, 700), 4);
    EXPECT_EQ(StepValue(+1, 1, 4), 10);
    EXPECT_EQ(StepValue(+1, 1, 10), 100);

    // The list closed by the return key leaves the digit; the next step starts again from "User".
    Menu_RequestListClose();
    EXPECT_EQ(StepValue(-1, 1, 104), 105);
    EXPECT_EQ(entry.listPosition, 0);

    // Closed by the key itself, the list gives its digit: 100 ns.
    Menu_CurrentKeyState().listKey = 1;
    EXPECT_EQ(StepValue(+1, 1, 105), 4);
    EXPECT_EQ(StepValue(+1, 1, 4), 10);
    EXPECT_EQ(StepValue(+1, 1, 10), 100);
    Menu_ValueKeyAction(1);
    EXPECT_EQ(Menu_ListKey(), 0);
    EXPECT_EQ(StepValue(-3, 1, 104), 404);
    EXPECT_EQ(StepValue(+2, 1, 104), 104) << "below the minimum";
}

// The steps that the entry takes are gone for the owner's knob; while another key's list is open they are gone too,
// and the number stays.
TEST_F(ValueKey, TheEntryConsumesTheSteps) {
    int steps = -3;
    EXPECT_EQ(Menu_StepEntryValue(steps, 1, 104), 107);
    EXPECT_EQ(steps, 0);

    Menu_CurrentKeyState().listKey = 2;
    steps = -3;
    EXPECT_EQ(Menu_StepEntryValue(steps, 1, 104), 104);
    EXPECT_EQ(steps, 0);
}

// The delay's keys and the RBW's key only open their presets: the digit that the knob steps stays, where the other
// value keys take the digit of the preset chosen last.
TEST_F(ValueKey, OnlyThePlainValueKeysTakeTheDigitOfTheirPreset) {
    entry.listPosition = 4;
    entry.digitPosition = 1;
    Menu_CurrentKeyState().listKey = 1;
    Menu_SelectValueKey(1);  // closes the presets
    EXPECT_EQ(Menu_ListKey(), 0);
    EXPECT_EQ(entry.digitPosition, 1);
    Menu_CurrentKeyState().listKey = 1;
    Menu_ValueKeyAction(1);
    EXPECT_EQ(Menu_ListKey(), 0);
    EXPECT_EQ(entry.digitPosition, 4);
}

// The number that a knob step reaches, or the one kept when the step is refused, is where the digit editor starts.
TEST_F(ValueKey, AStepLeavesTheNumberItReachedAsTheCurrentOne) {
    int steps = -1;
    EXPECT_EQ(Menu_StepEntryValue(steps, 1, 104), 105);
    EXPECT_EQ(entry.current, 105);

    steps = 1;
    EXPECT_EQ(Menu_StepEntryValue(steps, 1, 4), 4) << "below the minimum";
    EXPECT_EQ(entry.current, 4);
}

// The menus with a number set digit by digit: those light the knob's LED and take the Select key.
TEST_F(ValueKey, AMenuServesTheValueEntryWhenOneOfItsKeysSetsANumber) {
    // The number that the knob steps gets its limits of the moment, as a spectrum frequency's follow the span.
    entry.updateLimits = [](ValueEntryRecord& self) { self.max = 2e9; };
    Menu_SetKnobKey(1);
    EXPECT_TRUE(Menu_ServiceValueEntry(Menu_Definition(Unused), false));
    EXPECT_EQ(entry.max, 2e9);
    EXPECT_FALSE(Menu_ServiceValueEntry(SideMenuDef{.keys = {{{.label = "Level", .knob = [](int) {}}}}}, false));
}

// A menu that opens on a number whose preset was chosen last steps that preset's digit.
TEST_F(ValueKey, OpeningTheMenuTakesTheDigitOfThePresetChosenLast) {
    entry.listPosition = 4;
    Menu_SetKnobKey(1);
    EXPECT_EQ(Menu_GetValueSlotForMenu(Unused), &entry);
    EXPECT_EQ(entry.digitPosition, 4);
    EXPECT_EQ(StepValue(-1, 1, 4), 1004);
}

TEST_F(ValueKey, AFrequencySnapsToItsDigitAndHasAPresetForItsMaximum) {
    entry = Span();
    entry.digitPosition = 3;
    EXPECT_EQ(StepValue(-1, 1, 1'234'567), 1'300'000);

    Menu_CurrentKeyState().listKey = 1;
    entry.listPosition = 6;
    EXPECT_FALSE(Menu_IsSpanFullSpan(entry));
    EXPECT_EQ(StepValue(+1, 1, 1e8), 5e8);
    EXPECT_TRUE(Menu_IsSpanFullSpan(entry));
    EXPECT_EQ(Menu_PresetList(entry).text(1), "  1  k");
    EXPECT_EQ(Menu_PresetList(entry).text(7), "Full span");
}

// On a menu of several numbers a press on one value key has the other numbers painted again, and no other key.
TEST_F(ValueKey, AValueKeyRepaintsTheOtherNumbersOfItsMenu) {
    ValueEntryRecord other = TimeEntry("Timer", {}, {});
    Menu_Register(SideMenuDef{.id = Unused, .keys = {{{.entry = &entry}, {.label = "plain"}, {.entry = &other}}}});
    SideItemRedrawMask = 0;
    Menu_ValueKeyAction(1);
    EXPECT_NE(SideItemRedrawMask & (1u << 2), 0u) << "the other number";
    EXPECT_EQ(SideItemRedrawMask & (1u << 1), 0u) << "the plain key";
    Menu_Register(SideMenuDef{.id = Unused, .keys = {{{.entry = &entry}}}});
}

// A setter that keeps its own steps gets the digit editor's note only where the record asks for it, as the RBW's does.
TEST_F(ValueKey, TheDigitEditorReportsARoundedValueOnlyForARecordThatAsks) {
    // The editor keeps the record it edits, so this one lives as long as the program.
    static double stored = 90;
    static ValueEntryRecord rbw = FrequencyEntry(
        "RBW", [] { return stored; }, [](double hertz) { stored = 30 * std::round(hertz / 30); });
    Menu_Register(SideMenuDef{.id = Unused, .keys = {{{.entry = &rbw}}}});
    Menu_RegisterValueEditor();
    Menu_SetKnobKey(1);
    Menu_OpenValueEntry();
    MenuState.side = SideMenu::ValueEntry;
    for (const bool reports : {false, true}) {
        rbw.reportsRounding = reports;
        PanelPaintFlags.clear(Panel::MessageBox);
        Menu_KeyOf(SideMenu::ValueEntry, DigitEntryKey::Own).knob(-1);
        EXPECT_EQ(stored, 90);
        EXPECT_EQ(PanelPaintFlags.test(Panel::MessageBox), reports);
    }
}

// The current value with six characters, the default with five, both with prefix and unit; a count has no unit.
// The holdoff is set from two menus, each of which keeps the digit and the preset chosen in it.
TEST(ValueEntry, TheTwoHoldoffMenusKeepTheirOwnDigit) {
    Menu_RegisterAll();
    ValueEntryRecord* holdoff = Menu_KeyOf(SideMenu::TriggerHoldoff, 1).entry();
    ValueEntryRecord* modeHoldoff = Menu_KeyOf(SideMenu::TriggerModeHoldoff, 3).entry();
    ASSERT_TRUE(holdoff && modeHoldoff);
    holdoff->digitPosition = 5;
    EXPECT_EQ(modeHoldoff->digitPosition, 1);
    EXPECT_STREQ(modeHoldoff->name, holdoff->name);
    holdoff->digitPosition = 1;
}

// Each owner's number follows its setting from start, before any editor has opened on it; a frequency is read only
// when the editor opens on it.
TEST(ValueEntry, TheTableFollowsTheSettingsOfEveryNumberOfItsOwners) {
    Menu_RegisterAll();
    static double holdoff = 4, delay = 4, centre = 1000;
    static ValueEntryRecord holdoffEntry = TimeEntry("", [] { return holdoff; }, {});
    static ValueEntryRecord delayEntry = TimeEntry("", [] { return delay; }, {});
    static ValueEntryRecord centreEntry = FrequencyEntry("", [] { return centre; }, {});
    for (ValueEntryRecord* entry : {&holdoffEntry, &delayEntry, &centreEntry, &holdoffEntry})
        Menu_AddValueEntry(*entry);
    holdoff = 500, delay = 1e6, centre = 2000;
    Menu_SyncValueEntryTable();
    EXPECT_EQ(holdoffEntry.current, 500);
    EXPECT_EQ(delayEntry.current, 1e6);
    EXPECT_EQ(centreEntry.current, 0);

    ValueEntryRecord* searchTime = Menu_KeyOf(SideMenu::SearchWhen, 2).entry();
    ASSERT_TRUE(searchTime);
    searchTime->current = -1;
    Menu_SyncValueEntryTable();
    EXPECT_EQ(searchTime->current, searchTime->get()) << "an owner's record is in the table";
}

TEST(ValueEntry, ValueTextsHaveTheirWidthsAPrefixAndTheUnit) {
    const ValueEntryRecord time = TimeEntry("", {}, {});
    const ValueEntryRecord count = CountEntry("", {}, {});
    const struct {
        const ValueEntryRecord& entry;
        double value;
        int width;
        const char* text;
    } cases[] = {
        {time, 4, EntryValueWidth, "4.0000ns"},         {time, 4, EntryDefaultWidth, "4.000ns"},
        {time, 1'500'000, EntryValueWidth, "1.5000ms"}, {time, 1e10, EntryValueWidth, "10.000s"},
        {count, 65535, EntryValueWidth, "65.535k"},     {count, 1, EntryDefaultWidth, "1.000"},
        {Span(), 25e6, EntryValueWidth, "25.000MHz"},
    };
    for (const auto& [entry, value, width, text] : cases) EXPECT_EQ(Menu_EntryValueText(entry, value, width), text);
}

}  // namespace
