// The digit editor's pop-up is asked for when the editor opens, repainted when a key or the knob changes what it
// shows, and taken down when the editor is left.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include "platform/board/display_registers.h"
#include "scope/display/redraw.h"
#include "scope/search/search_settings.h"
#include "scope/trigger/trigger_settings.h"
#include "scope/ui/gui.h"
#include "scope/ui/key_face.h"
#include "scope/ui/menu.h"
#include "scope/ui/menu_state.h"
#include "scope/ui/menu_tables.h"
#include "scope/ui/side_list.h"
#include "scope/ui/value_entry.h"
#include "sim/board.h"

namespace {

class ValueEditor : public testing::Test {
protected:
    ValueEditor() {
        board.attach(platform::display::ScreenMemoryBase, platform::display::ScreenMemoryBytes, screenMemory);
        platform::InstallBoard(board);
        GrOpen();
        Gui_CreateGraphicsContexts();
        Gui_CreateWindows();
        Menu_RegisterAll();
        MenuState = {};
        MenuRequests.clear();  // a switch asked for elsewhere would close the menu this test opens
        MenuCloseRequests.clear();
        Menu_ResetAllMenuStates();
        Menu_AddValueEntry(holdoff);  // as its owner does
        Menu_Register(SideMenuDef{.id = Unused, .keys = {{{.entry = &holdoff}}}, .select = Menu_OpenValueEntry});
        MenuState.bottom = BottomMenu::TriggerEdge;
        MenuState.side = MenuState.pendingSide = Unused;
        Menu_SetKnobKey(1);
    }
    ~ValueEditor() override {
        Menu_CloseAll();
        turn();
        turn();
        Menu_Register(SideMenuDef{.id = Unused});
    }

    // One turn of the menus and of the two pop-up services, in the order of the redraw dispatch.
    static void turn() {
        Menu_UpdateClose();
        Menu_UpdateValueEntryPopupState();
        if (Menu_ValueEntryPopupMustClose()) Menu_ServiceValueEntryPopup();
        Menu_Update();
        Menu_ServiceValueEntryPopup();
    }

    // Whether the last turn drew the holdoff's digits as they stand now.
    bool drewDigits() const {
        const std::vector<std::string> texts = GrTakeDrawnTexts();
        return std::ranges::count(texts, Menu_GroupDigits(holdoff, stored).text) > 0;
    }

    static constexpr SideMenu Unused{115};
    static inline sim::Memory screenMemory{platform::display::ScreenMemoryBytes};
    sim::Board board{4};
    // The editor keeps the record it edited for its bottom menu, so this one lives as long as the program.
    static inline double stored = 4;
    static inline ValueEntryRecord holdoff = TimeEntry(
        "Holdoff", [] { return stored; }, [](double ns) { stored = ns; });
};

TEST_F(ValueEditor, ThePopupIsPaintedOnlyWhenAskedAndGoesWithTheEditor) {
    Menu_SelectKeyAction();
    GrTakeDrawnTexts();
    turn();
    EXPECT_EQ(MenuState.side, SideMenu::ValueEntry);
    EXPECT_TRUE(Menu_IsValueEntryShown());
    EXPECT_TRUE(Menu_IsValueEntryHostMenu(BottomMenu::TriggerEdge));
    EXPECT_TRUE(drewDigits());

    turn();
    GrTakeDrawnTexts();
    turn();
    EXPECT_FALSE(drewDigits()) << "nothing changed, nothing asked";

    Menu_SideKeyAction(SideMenu::ValueEntry, DigitEntryKey::CursorLeft);
    turn();
    EXPECT_TRUE(drewDigits()) << "the cursor moved";

    Menu_DispatchKnob(-1);
    turn();
    EXPECT_EQ(stored, 14);
    EXPECT_TRUE(drewDigits()) << "the value stepped";

    // The default key puts the number back, and its value key is painted again.
    SideItemRedrawMask = 0;
    Menu_SideKeyAction(SideMenu::ValueEntry, DigitEntryKey::Default);
    EXPECT_EQ(stored, 4);
    EXPECT_NE(SideItemRedrawMask & (1u << (DigitEntryKey::Own - 1)), 0u);
    turn();
    EXPECT_TRUE(drewDigits()) << "the default came back";

    // The Select key leaves the editor, and the pop-up goes with it.
    Menu_SelectKeyAction();
    turn();
    turn();
    EXPECT_NE(MenuState.side, SideMenu::ValueEntry);
    EXPECT_FALSE(Menu_IsValueEntryShown());
    EXPECT_FALSE(Menu_IsValueEntryHostMenu(BottomMenu::Acquire));
}

// The close pass of the redraw dispatch takes the pop-up down in the turn its menu is left, before the pop-up pass;
// while the editor stays it leaves the pop-up alone.
TEST_F(ValueEditor, TheClosePassTakesThePopupDownOnceItsMenuIsLeft) {
    Menu_SelectKeyAction();
    turn();
    ASSERT_TRUE(Menu_IsValueEntryShown());
    Disp_ClosePopups();
    EXPECT_TRUE(Menu_IsValueEntryShown());

    MenuState.side = Unused;
    Disp_ClosePopups();
    EXPECT_FALSE(Menu_IsValueEntryShown());
    EXPECT_FALSE(Menu_ValueEntryPopupMustClose()) << "asked once";
}

// A number changed elsewhere while the editor is open, by a command or by its own menu's knob, is shown and stepped
// from where it stands: a frequency, read when the editor opens, as well as a time.
// The editor's pop-up is shown over the menus of the trigger and search type in force, of the logic and timeout
// triggers, of math and of the spectrum view; over no other.
TEST(ValueEditorHosts, TheHostsFollowTheTriggerAndSearchTypes) {
    const TriggerType trigger = Trigger.type;
    const SearchType search = SearchSettings.type;
    Trigger.type = TriggerType::PulseWidth;
    SearchSettings.type = SearchType::Runt;
    for (const BottomMenu menu : {BottomMenu::TriggerPulseWidth, BottomMenu::SearchRunt, BottomMenu::TriggerLogic,
                                  BottomMenu::TriggerTimeout, BottomMenu::Math, BottomMenu::Spectrum})
        EXPECT_TRUE(Menu_IsValueEntryHostMenu(menu)) << static_cast<int>(menu);
    for (const BottomMenu menu : {BottomMenu::TriggerEdge, BottomMenu::SearchEdge, BottomMenu::Acquire})
        EXPECT_FALSE(Menu_IsValueEntryHostMenu(menu)) << static_cast<int>(menu);
    Trigger.type = trigger;
    SearchSettings.type = search;
}

// Each bottom menu keeps the number its editor was opened on: after an edit in another menu, the first menu's editor,
// shown again, still steps its own number and not the one edited last.
TEST_F(ValueEditor, EachHostMenuKeepsTheNumberOfItsEditor) {
    static double events = 7;
    static ValueEntryRecord count = CountEntry(
        "Event", [] { return events; }, [](double value) { events = value; });
    holdoff.digitPosition = count.digitPosition = 1;
    Menu_SelectKeyAction();
    turn();
    ASSERT_EQ(MenuState.side, SideMenu::ValueEntry);

    Menu_Register(SideMenuDef{.id = Unused, .keys = {{{.entry = &count}}}, .select = Menu_OpenValueEntry});
    MenuState.bottom = MenuState.pendingBottom = BottomMenu::Math;
    MenuState.side = MenuState.pendingSide = Unused;
    Menu_SetKnobKey(1);
    Menu_SelectKeyAction();
    turn();
    ASSERT_EQ(MenuState.side, SideMenu::ValueEntry);

    MenuState.bottom = MenuState.pendingBottom = BottomMenu::TriggerEdge;
    const double before = stored;
    Menu_DispatchKnob(-1);
    EXPECT_EQ(stored, before + 1) << "the holdoff of the first menu";
    EXPECT_EQ(events, 7) << "not the count edited in the other menu";
    Menu_Register(SideMenuDef{.id = Unused, .keys = {{{.entry = &holdoff}}}, .select = Menu_OpenValueEntry});
}

TEST_F(ValueEditor, TheKnobStepsANumberChangedElsewhereFromWhereItStands) {
    static double hertz = 1000;
    static ValueEntryRecord centre = FrequencyEntry(
        "Center Frequency", [] { return hertz; }, [](double value) { hertz = value; });
    struct Case {
        ValueEntryRecord* entry;
        double* setting;
        double elsewhere;
    };
    for (const Case c : {Case{&holdoff, &stored, 500}, Case{&centre, &hertz, 2000}}) {
        SCOPED_TRACE(c.entry->name);
        Menu_Register(SideMenuDef{.id = Unused, .keys = {{{.entry = c.entry}}}, .select = Menu_OpenValueEntry});
        MenuState.bottom = MenuState.pendingBottom = BottomMenu::TriggerEdge;  // a menu that hosts the editor
        MenuState.side = MenuState.pendingSide = Unused;
        Menu_SetKnobKey(1);
        c.entry->digitPosition = 1;  // one unit: a nanosecond, a hertz
        Menu_SelectKeyAction();
        turn();
        ASSERT_EQ(MenuState.side, SideMenu::ValueEntry);

        *c.setting = c.elsewhere;
        GrTakeDrawnTexts();
        Menu_RequestValueEntryPopup();
        turn();
        EXPECT_GT(std::ranges::count(GrTakeDrawnTexts(), Menu_GroupDigits(*c.entry, c.elsewhere).text), 0);
        *c.setting = 2 * c.elsewhere;
        Menu_DispatchKnob(-1);
        EXPECT_EQ(*c.setting, 2 * c.elsewhere + 1);

        Menu_CloseAll();
        turn();
        turn();
    }
}

// The editor's value and default keys paint their numbers themselves, exactly where and as the face would: the value
// on its field, the default plain, on a plain key and on a highlighted one.
TEST_F(ValueEditor, TheValueAndTheDefaultArePaintedWhereTheFacePutsThem) {
    Menu_SelectKeyAction();
    turn();
    ASSERT_EQ(MenuState.side, SideMenu::ValueEntry);
    constexpr int Width = 126, Height = 75;
    std::array<GrPixel, Width * Height> painted{}, plain{};
    const DrawableId paintedPixmap = GrNewPixmap(Width, Height, painted);
    const DrawableId plainPixmap = GrNewPixmap(Width, Height, plain);
    const SideMenuDef& editor = Menu_Definition(SideMenu::ValueEntry);
    for (const int item : {DigitEntryKey::Own, DigitEntryKey::Default}) {
        const MenuItemRecord& key = editor.keys[item - 1];
        ASSERT_TRUE(item == DigitEntryKey::Own ? static_cast<bool>(key.drawValue) : static_cast<bool>(key.drawNote));
        // A side item is never the selected key: its value keeps the side colours.
        for (const bool greyed : {false, true}) {
            KeyFace face = Menu_SideFaceOf(editor, item, false);
            face.greyed = greyed;
            painted.fill(0), plain.fill(0);
            Menu_PaintFace(paintedPixmap, Width, Height, face, key);
            Menu_PaintFace(plainPixmap, Width, Height, face, MenuItemRecord{});
            EXPECT_TRUE(painted == plain) << "key " << item << ", greyed " << greyed;
            if (!greyed) {
                EXPECT_TRUE(std::ranges::count(painted, ToPixel(Colour::Text)) > 0);
            }
        }
    }
}

// The default key is blank for a number that has no default, such as a frequency, and offered for one that has.
TEST_F(ValueEditor, TheDefaultKeyIsBlankForANumberWithoutADefault) {
    const auto defaultKeyHidden = [] { return Menu_KeyOf(SideMenu::ValueEntry, DigitEntryKey::Default).hidden(); };
    Menu_SelectKeyAction();
    turn();
    ASSERT_EQ(MenuState.side, SideMenu::ValueEntry);
    EXPECT_FALSE(defaultKeyHidden()) << "the holdoff has a default";
    Menu_SelectKeyAction();
    turn();

    static double hertz = 1000;
    static ValueEntryRecord centre = FrequencyEntry(
        "Center", [] { return hertz; }, [](double value) { hertz = value; });
    ASSERT_FALSE(centre.hasDefault());
    Menu_Register(SideMenuDef{.id = Unused, .keys = {{{.entry = &centre}}}, .select = Menu_OpenValueEntry});
    MenuState.side = MenuState.pendingSide = Unused;
    Menu_SetKnobKey(1);
    Menu_SelectKeyAction();
    turn();
    ASSERT_EQ(MenuState.side, SideMenu::ValueEntry);
    EXPECT_TRUE(defaultKeyHidden());
}

// The preset list's rows are painted by the number's own painter, each text once, the minimum in place of the first 1.
TEST_F(ValueEditor, ThePresetListPaintsEachPresetOnce) {
    GrTakeDrawnTexts();
    Menu_SideKeyAction(Unused, 1);
    turn();
    ASSERT_EQ(Menu_ShownListKey(), 1);
    const std::vector<std::string> texts = GrTakeDrawnTexts();
    for (const char* preset : {"User", "  4  n", " 10  n", "100  n", "  1  u", " 10   "})
        EXPECT_EQ(std::ranges::count(texts, preset), 1) << preset;
    Menu_SideKeyAction(Unused, 1);
    turn();
}

}  // namespace
