// The menu update serves its requests in a fixed order: a moved highlight is painted before the keys that were asked
// for by name, which wait for the next turn.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <tuple>
#include <utility>
#include <vector>

#include "base/casts.h"
#include "platform/board/display_registers.h"
#include "platform/clock.h"
#include "scope/awg/awg_panel_requests.h"
#include "scope/calibration/cal_window.h"
#include "scope/calibration/calibration.h"
#include "scope/core/leds.h"
#include "scope/display/redraw.h"
#include "scope/horizontal/acquire_settings.h"
#include "scope/hw/presence.h"
#include "scope/remote/lan_settings.h"
#include "scope/seams/script_hooks.h"
#include "scope/trigger/side_menus.h"
#include "scope/trigger/trigger.h"
#include "scope/trigger/trigger_settings.h"
#include "scope/ui/gui.h"
#include "scope/ui/help_viewer.h"
#include "scope/ui/key_face.h"
#include "scope/ui/key_places.h"
#include "scope/ui/label_files.h"
#include "scope/ui/language_packs.h"
#include "scope/ui/menu.h"
#include "scope/ui/menu_painter.h"
#include "scope/ui/menu_state.h"
#include "scope/ui/menu_tables.h"
#include "scope/ui/menu_text.h"
#include "scope/ui/screen_redraw.h"
#include "scope/ui/side_list.h"
#include "scope/ui/source_tags.h"
#include "scope/ui/value_entry.h"
#include "sim/board.h"
#include "unit/temporary_root.h"

namespace {

class MenuUpdate : public testing::Test {
protected:
    MenuUpdate() {
        board.attach(platform::display::ScreenMemoryBase, platform::display::ScreenMemoryBytes, screenMemory);
        platform::InstallBoard(board);
        GrOpen();
        Gui_CreateGraphicsContexts();
        Gui_CreateWindows();
        Menu_RegisterAll();
        MenuState = {};
        Menu_ResetAllMenuStates();
        Menu_Open(BottomMenu::Acquire);
        turn();
    }
    ~MenuUpdate() override {
        Menu_CloseAll();
        turn();
        turn();
    }

    static void turn() {
        Menu_UpdateClose();
        Menu_Update();
    }

    // It outlives the test, since the kit stays open on it.
    static inline sim::Memory screenMemory{platform::display::ScreenMemoryBytes};
    sim::Board board{4};
};

// A key is composed off the screen and comes to its window whole: the window shows the key's face, whatever the
// scratch pixmap held before, and the scratch's leftovers never show.
TEST_F(MenuUpdate, AKeyWindowShowsItsFaceComposedOffTheScreen) {
    constexpr int Width = 110, Height = 58, Key = 2;
    std::array<GrPixel, Width * Height> expected{}, shown{};
    DrawableId pixmap = GrNewPixmap(Width, Height, expected);
    const BottomMenuDef& menu = Menu_Definition(BottomMenu::Acquire);
    Gui_FillBox(pixmap, Colour::ScreenBackground, {0, 0, Width, Height});
    Menu_PaintFace(pixmap, Width, Height, Menu_BottomFaceOf(menu, Key, true, false), menu.keys[Key - 1]);

    // The key, now highlighted, is painted again.
    Gui_FillBox(ScratchPixmap, Colour::Red, {0, 0, Width, Height});
    MenuKeyState[BottomMenu::Acquire].selectedKey = Key;
    Menu_DrawBottomMenu();
    GrReadArea(BottomKeyWindows[Key - 1], 0, 0, Width, Height, shown);
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(std::ranges::count(shown, ToPixel(Colour::Red)), 0);
    Gui_DestroyWindow(pixmap);
}

// A channel's menu shows its tab, the characters one under the other in black on a field of the channel's colour;
// a menu without a tab takes it away.
TEST_F(MenuUpdate, AChannelMenuShowsItsTabAndAMenuWithoutOneHidesIt) {
    constexpr int Width = 14, Height = 58;
    std::array<GrPixel, Width * Height> shown{};
    Menu_Open(BottomMenu::Ch2);
    turn();
    ASSERT_TRUE(Gui_GetWindowInfo(BottomTabWindow, WindowInfo::Mapped));
    GrReadArea(BottomTabWindow, 0, 0, Width, Height, shown);
    EXPECT_GT(std::ranges::count(shown, ToPixel(ChannelColour(1))), Width * Height / 2);
    EXPECT_GT(std::ranges::count(shown, ToPixel(Colour::Black)), 3 * 10) << "three characters";
    EXPECT_EQ(std::ranges::count(shown, ToPixel(SeeThroughColour)), 0);
    Menu_Open(BottomMenu::Acquire);
    turn();
    EXPECT_FALSE(Gui_GetWindowInfo(BottomTabWindow, WindowInfo::Mapped));
}

// A title that the language pictures shows its picture at the top left of its field, its ink in the key text's
// colour and in place of the text; a bus's type menu puts the bus letter's box under it, where the language has it.
// A title without a picture, or with one of the same words made for a key and too big for the field, is drawn as text.
TEST_F(MenuUpdate, ATitlePictureStandsInPlaceOfTheTitleText) {
    constexpr GrBox Ink{20, 8, 60, 12};  // of the picture
    const TemporaryRoot root;
    ASSERT_TRUE(platform::MakeFolders(LabelFolder));
    const auto writePicture = [&Ink](int width, int height) {
        const int pitch = (width + 31) / 32 * 4;
        std::vector<std::uint8_t> file{'B', 'M'};
        for (const std::uint32_t word : {0u, 0u, 62u, 40u, std::uint32_t(width), std::uint32_t(height), 0x10001u, 0u,
                                         0u, 0u, 0u, 0u, 0u, 0u, 0xFFFFFFu})
            for (int shift = 0; shift < 32; shift += 8) file.push_back(static_cast<std::uint8_t>(word >> shift));
        file.resize(static_cast<std::size_t>(62 + height * pitch), 0xFF);
        for (int y = Ink.y; y < Ink.y + Ink.height; ++y)
            for (int x = Ink.x; x < Ink.x + Ink.width; ++x)
                file[static_cast<std::size_t>(62 + (height - 1 - y) * pitch + x / 8)] &=
                    static_cast<std::uint8_t>(~(0x80 >> x % 8));
        return platform::WriteFile(std::string(LabelFolder) + "/bus_b.bmp", file) &&
               (Menu_NoteMenuBitmap("bus_b.bmp"), Menu_LoadMenuBitmap("bus_b.bmp"));
    };

    constexpr GrBox Field{4, 3, 126, 30};
    std::array<GrPixel, Field.width * Field.height> shown{};
    const auto count = [&](GrColour colour, GrBox box) {
        int pixels = 0;
        for (int y = box.y; y < box.y + box.height; ++y)
            for (int x = box.x; x < box.x + box.width; ++x)
                pixels += shown[static_cast<std::size_t>((y - Field.y) * Field.width + x - Field.x)] == ToPixel(colour);
        return pixels;
    };
    const auto drawTitle = [&](SideMenu menu) {
        MenuState.side = menu;
        Menu_HideSideMenu();
        GrTakeDrawnTexts();
        Menu_DrawSideMenu(0);
        GrReadArea(SideMenuColumn, Field.x, Field.y, Field.width, Field.height, shown);
    };
    const GrBox inkOnColumn{4 + Ink.x, 4 + Ink.y, Ink.width, Ink.height};
    const GrColour ink = Disp_InterfaceColour(ColourId::Text);

    drawTitle(SideMenu::Bus1Type);
    EXPECT_LT(count(ink, inkOnColumn), Ink.width * Ink.height / 2) << "no picture yet";
    EXPECT_FALSE(GrTakeDrawnTexts().empty());

    ASSERT_TRUE(writePicture(126, 30));
    ASSERT_EQ(Menu_Definition(SideMenu::Bus1Type).title(), "Bus B");
    drawTitle(SideMenu::Bus1Type);
    EXPECT_EQ(count(ink, inkOnColumn), Ink.width * Ink.height);
    EXPECT_EQ(count(ink, Field), Ink.width * Ink.height) << "the picture's paper lets the field show";
    const LanguageBoxPosition& at = LanguageBoxPositions[static_cast<std::size_t>(UiLanguage)];
    const GrBox tag{at.sideX + 3, at.sideY, at.width - 10, 16};
    EXPECT_GT(count(Colour::Bus, tag), tag.width * tag.height / 2);
    const std::vector<std::string> texts = GrTakeDrawnTexts();
    EXPECT_TRUE(std::ranges::find(texts, "Bus B") == texts.end()) << "the picture, not the text";

    ASSERT_TRUE(writePicture(110, 58));
    drawTitle(SideMenu::Bus1Type);
    EXPECT_LT(count(ink, inkOnColumn), Ink.width * Ink.height / 2) << "a key's picture";
    EXPECT_FALSE(GrTakeDrawnTexts().empty());

    Menu_LoadMenuBitmaps(Language::English);
    Menu_HideSideMenu();
    MenuState.side = SideMenu::None;
}

// A connector joins two items that are both shown and out of an open list: it is not shown beside the key whose list
// is open, which stands out from the column, nor beside an empty item.
TEST_F(MenuUpdate, ConnectorsJoinOnlyItemsInLineAndShown) {
    const SideMenu Joined = [] {
        int id = SideMenuCount - 1;
        while (id > 0 && Menu_IsRegistered(SideMenu{id})) --id;
        return SideMenu{id};
    }();
    const auto item = [](const char* label) { return MenuItemRecord{.label = label, .joined = true}; };
    const auto shown = [] {
        std::vector<int> connectors;
        for (int k = 1; k < SideKeyCount; ++k)
            if (Gui_GetWindowInfo(SideConnectorWindows[k - 1], WindowInfo::Mapped)) connectors.push_back(k);
        return connectors;
    };
    const struct {
        int listKey;
        bool fourthEmpty;
        std::vector<int> connectors;
    } cases[] = {
        {0, false, {1, 2, 3, 4}}, {3, false, {1, 4}}, {1, false, {2, 3, 4}},
        {5, false, {1, 2, 3}},    {0, true, {1, 2}},  {2, true, {}},
    };
    for (const auto& [listKey, fourthEmpty, connectors] : cases) {
        Menu_Register(SideMenuDef{.id = Joined,
                                  .keys = {{item("one"), item("two"), item("three"),
                                            fourthEmpty ? MenuItemRecord{} : item("four"), item("five")}}});
        MenuState.side = Joined;
        Menu_HideSideMenu();
        Menu_DrawSideMenu(listKey);
        EXPECT_EQ(shown(), connectors) << "list key " << listKey << (fourthEmpty ? ", key 4 empty" : "");
    }
    Menu_HideSideMenu();
    MenuState.side = SideMenu::None;
    Menu_Register(SideMenuDef{.id = Joined});
}

// The calibration page is shown, drawn and closed by the menu update, in the turn after the calibration asked.
TEST_F(MenuUpdate, TheCalibrationWindowFollowsItsRequests) {
    const auto drawnPage = [] {
        const std::vector<std::string> texts = GrTakeDrawnTexts();
        return std::ranges::any_of(texts, [](const std::string& text) { return text.find("ADJ_CAL") != text.npos; });
    };
    CalServiceLevel = FactoryLevel;
    Cal_ShowCalWindow(CalWindowMode::Create);
    EXPECT_TRUE(MenuRequests.test(MenuRequest::ShowCalWindow));
    GrTakeDrawnTexts();
    EXPECT_FALSE(drawnPage()) << "nothing is drawn where it is asked for";
    turn();
    EXPECT_TRUE(drawnPage());
    EXPECT_FALSE(MenuRequests.test(MenuRequest::ShowCalWindow | MenuRequest::DrawCalWindow));

    // A change of the channel's scale redraws the page of the adjustment menu only.
    Cal_RequestAdjustRedraw();
    EXPECT_FALSE(MenuRequests.test(MenuRequest::DrawCalWindow));
    MenuState.side = SideMenu::FactoryAdjust;
    Cal_RequestAdjustRedraw();
    MenuState.side = SideMenu::None;
    EXPECT_TRUE(MenuRequests.test(MenuRequest::DrawCalWindow));
    turn();
    EXPECT_TRUE(drawnPage());

    MenuCloseRequests.raise(MenuCloseRequest::CalWindow);
    Menu_UpdateClose();
    EXPECT_EQ(MenuState.bottom, BottomMenu::Acquire) << "the menus stay";
    MenuRequests.raise(MenuRequest::ShowCalWindow);
    turn();
    EXPECT_FALSE(drawnPage()) << "the window has gone";
    CalServiceLevel = NormalLevel;
}

// One press of the return key undoes one level: the side menu with the highlight of the key that opened it, then the
// bottom menu.
TEST_F(MenuUpdate, TheReturnKeyClosesOneLevelAPress) {
    int key = 1;
    while (key <= BottomKeyCount && !Menu_KeyOf(BottomMenu::Acquire, key).opens) ++key;
    ASSERT_LE(key, BottomKeyCount) << "a key that opens a side menu";
    Menu_BottomKeyAction(BottomMenu::Acquire, key);
    turn();
    ASSERT_NE(MenuState.side, SideMenu::None);

    Menu_GoBack();
    turn();
    EXPECT_EQ(MenuState.side, SideMenu::None);
    EXPECT_EQ(MenuState.bottom, BottomMenu::Acquire);
    EXPECT_EQ(Menu_SelectedKey(), 0);
    EXPECT_EQ(MenuRequestState.previousSelectedKey, key) << "the key is drawn without its highlight";

    Menu_GoBack();
    turn();
    EXPECT_EQ(MenuState.bottom, BottomMenu::None);
}

// Without a bottom menu the return key has no level to undo: a side menu shown on its own stays.
TEST_F(MenuUpdate, TheReturnKeyLeavesASideMenuWithoutBottomMenu) {
    Menu_CloseAll();
    turn();
    MenuState.side = MenuState.pendingSide = SideMenu::Ch1Probe;
    Menu_GoBack();
    EXPECT_FALSE(MenuCloseRequests.test(MenuCloseRequest::Side));
    EXPECT_FALSE(MenuCloseRequests.test(MenuCloseRequest::Bottom));
    EXPECT_EQ(MenuState.pendingSide, SideMenu::Ch1Probe);
    MenuState.side = MenuState.pendingSide = SideMenu::None;
}

// With no menu current the painters leave the screen as it is.
TEST_F(MenuUpdate, ThePaintersDrawNothingWithoutACurrentMenu) {
    Menu_CloseAll();
    turn();
    turn();
    ASSERT_EQ(MenuState.bottom, BottomMenu::None);
    const std::vector<std::uint8_t> before(screenMemory.bytes().begin(), screenMemory.bytes().end());
    Menu_DrawBottomMenu();
    Menu_DrawSideMenu(0);
    EXPECT_TRUE(std::ranges::equal(before, screenMemory.bytes()));
}

TEST_F(MenuUpdate, KeysAskedForByNameWaitATurnAfterTheHighlightMoved) {
    ASSERT_EQ(MenuState.bottom, BottomMenu::Acquire);
    Menu_SetSelectedBottomKey(2);
    Menu_RequestBottomItemRedraw(6);
    Menu_RequestSideItemRedraw(0);
    turn();
    EXPECT_FALSE(MenuRequests.test(MenuRequest::SelectionChanged));
    EXPECT_TRUE(MenuRequests.test(MenuRequest::RedrawBottomKeys | MenuRequest::RedrawSideItems));
    EXPECT_NE(BottomKeyRedrawMask, 0u);
    turn();
    EXPECT_FALSE(MenuRequests.test(MenuRequest::RedrawBottomKeys) || MenuRequests.test(MenuRequest::RedrawSideItems));
    EXPECT_EQ(BottomKeyRedrawMask | SideItemRedrawMask, 0u);

    // Without a move of the highlight they are served in the turn that asked.
    Menu_RequestBottomItemRedraw(6);
    Menu_RequestBottomItemRedraw(40);  // no such key: marks nothing
    turn();
    EXPECT_FALSE(MenuRequests.test(MenuRequest::RedrawBottomKeys));
}

// What a closed window uncovered is painted again, the bottom keys beside the panels included.
TEST_F(MenuUpdate, AScreenRedrawAsksForTheSevenBottomKeys) {
    for (const ScreenRedraw mode : {ScreenRedraw::Everything, ScreenRedraw::WithoutDialogs}) {
        Menu_CancelRequests();
        Gui_RequestScreenRedraw(mode);
        EXPECT_TRUE(MenuRequests.test(MenuRequest::RedrawBottomKeys));
        EXPECT_EQ(BottomKeyRedrawMask, 0x7Fu);
        turn();
        EXPECT_EQ(BottomKeyRedrawMask, 0u);
    }
}

// The field menu gives the knob to the field in force each time it is shown, also after a remote command chose the
// field; a field without a line number leaves the knob nothing to do.
TEST_F(MenuUpdate, TheVideoFieldMenuGivesTheKnobToTheFieldInForce) {
    const TriggerSettings saved = Trigger;
    Trigger.videoStandard = VideoStandard::Ntsc;
    Trigger.videoField = VideoField::Odd;
    Menu_Open(BottomMenu::TriggerVideo);
    turn();
    Menu_DispatchKey(MenuKind::Bottom, Index(MenuState.bottom), 4);
    turn();
    ASSERT_EQ(MenuState.side, SideMenu::VideoTriggerOn);
    EXPECT_EQ(Menu_KnobKey(), 1);

    Trigger.videoField = VideoField::Even;
    Menu_NoteChange();
    turn();
    EXPECT_EQ(Menu_KnobKey(), 2);

    Trigger.videoField = VideoField::AllLines;
    Menu_NoteChange();
    turn();
    EXPECT_EQ(Menu_KnobKey(), 4);
    const auto lines = std::pair{Trigger.videoLine1, Trigger.videoLine2};
    Menu_DispatchKnob(-1);
    EXPECT_EQ(std::pair(Trigger.videoLine1, Trigger.videoLine2), lines);
    Trigger = saved;
}

// The Ethernet page lights the knob's LED while the knob edits its addresses, that is while DHCP is off.
TEST_F(MenuUpdate, TheEthernetPageLightsTheEditLedWhileItsAddressesAreEdited) {
    const auto dhcp = LanSettings.dhcp;
    for (const bool on : {false, true}) {
        LanSettings.dhcp = on;
        Menu_GoToSideMenu(SideMenu::Ethernet);
        turn();
        ASSERT_EQ(MenuState.side, SideMenu::Ethernet);
        EXPECT_EQ(Key_IsLedOn(Led::Variable), !on) << "DHCP " << on;
        Menu_RequestSideMenuClose();
        turn();
        EXPECT_FALSE(Key_IsLedOn(Led::Variable));
    }
    LanSettings.dhcp = dhcp;
}

// The knob's LED is lit in the menus whose knob edits a value, the cursor menus, and dark where the knob moves the
// picture, as in the zoom menu.
TEST_F(MenuUpdate, TheKnobLedIsLitOnlyWhereTheKnobEditsAValue) {
    const std::pair<BottomMenu, bool> cases[] = {{BottomMenu::CursorH, true},
                                                 {BottomMenu::Zoom, false},
                                                 {BottomMenu::CursorHV, true},
                                                 {BottomMenu::Acquire, false}};
    for (const auto& [menu, lit] : cases) {
        SCOPED_TRACE(static_cast<int>(menu));
        Menu_Open(menu);
        turn();
        ASSERT_EQ(MenuState.bottom, menu);
        EXPECT_EQ(Key_IsLedOn(Led::Variable), lit);
    }
}

// Each key of the zoom menu that is drawn hands the knob back to the main position, unless the time per division has
// it.
TEST_F(MenuUpdate, DrawingTheZoomMenuKeepsTheKnobOnPositionOrScale) {
    Menu_Open(BottomMenu::Zoom);
    turn();
    ASSERT_EQ(MenuState.bottom, BottomMenu::Zoom);
    const std::pair<int, int> cases[] = {{3, 1}, {4, 1}, {5, 1}, {2, 2}, {1, 1}};
    for (const auto& [before, after] : cases) {
        MenuKeyState[BottomMenu::Zoom].knobKey = before;
        Menu_RequestBottomItemRedraw(3);
        turn();
        EXPECT_EQ(MenuKeyState[BottomMenu::Zoom].knobKey, after) << "from key " << before;
    }
}

// A choice shared by several side keys asks for the key that lost its mark and the key that took it, and the bottom
// key that shows the choice where there is one; pressing the chosen key again asks for nothing.
TEST(MenuSideChoice, RedrawsTheTwoKeysWhoseMarkMovedAndNothingOnTheChosenKey) {
    struct Case {
        std::uint8_t before;
        int key, bottomKey;
        int result;  // the key on a change, else the bottom key
        std::uint32_t sideItems, bottomKeys;
    };
    const Case cases[] = {
        {.before = 0, .key = 3, .bottomKey = 0, .result = 3, .sideItems = 0b101, .bottomKeys = 0},
        {.before = 2, .key = 2, .bottomKey = 4, .result = 2, .sideItems = 0b110, .bottomKeys = 0b1000},
        {.before = 1, .key = 2, .bottomKey = 4, .result = 4, .sideItems = 0, .bottomKeys = 0},
        {.before = 1, .key = 2, .bottomKey = 0, .result = 0, .sideItems = 0, .bottomKeys = 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        Menu_CancelRequests();
        std::uint8_t setting = c.before;
        EXPECT_EQ(Menu_SelectSideChoice(c.bottomKey, setting, c.key), c.result);
        EXPECT_EQ(setting, c.key - 1);
        EXPECT_EQ(SideItemRedrawMask, c.sideItems);
        EXPECT_EQ(BottomKeyRedrawMask, c.bottomKeys);
        EXPECT_EQ(MenuRequests.test(MenuRequest::RedrawSideItems), c.sideItems != 0);
    }
    Menu_CancelRequests();
}

// A key that steps its setting wraps after the last value; a side key is drawn again, a bottom key is highlighted.
TEST(MenuCycleKey, StepsRoundAndShowsTheKeyThatWasPressed) {
    MenuState = {};
    MenuState.bottom = BottomMenu::Zoom;
    MenuKeyState[BottomMenu::Zoom] = {};
    Menu_CancelRequests();
    std::uint8_t toggle = 0;
    EXPECT_EQ(Menu_CycleKeyValue(true, toggle, std::uint8_t{1}, 4), 4);
    EXPECT_EQ(toggle, 1);
    EXPECT_EQ(SideItemRedrawMask, 0b1000u);
    EXPECT_EQ(MenuKeyState[BottomMenu::Zoom].selectedKey, 0);
    Menu_CycleKeyValue(true, toggle, std::uint8_t{1}, 4);
    EXPECT_EQ(toggle, 0);

    Menu_CancelRequests();
    std::uint8_t three = 2;
    EXPECT_EQ(Menu_CycleKeyValue(false, three, std::uint8_t{2}, 3), 3);
    EXPECT_EQ(three, 0);
    EXPECT_EQ(SideItemRedrawMask, 0u);
    EXPECT_EQ(MenuKeyState[BottomMenu::Zoom].selectedKey, 3);
    MenuState = {};
    MenuKeyState[BottomMenu::Zoom] = {};
    Menu_CancelRequests();
}

// The rows of an open list: a text alone is centred in the list; a key's label variant stands at the left of its row,
// as the language's label picture where there is one, of which only the ink is drawn.
TEST_F(MenuUpdate, ListRowsPlaceTextsAndLabelVariantsByTheirKind) {
    constexpr int Width = 125, Height = 22, LabelLeft = 8, NarrowCentre = 57, CellWidth = 8;
    std::array<GrPixel, Width * Height> row{}, expected{};
    DrawableId rowPixmap = GrNewPixmap(Width, Height, row);
    DrawableId expectedPixmap = GrNewPixmap(Width, Height, expected);
    const GrPixel white = ToPixel(Colour::White);
    struct Ink {
        int left = Width, right = -1, top = Height, bottom = -1;
    };
    const auto inkOf = [&] {
        Ink ink;
        for (int y = 0; y < Height; ++y)
            for (int x = 0; x < Width; ++x)
                if (row[static_cast<std::size_t>(y * Width + x)] == white)
                    ink = {std::min(ink.left, x), std::max(ink.right, x), std::min(ink.top, y),
                           std::max(ink.bottom, y)};
        return ink;
    };
    const auto openList = [](BottomMenu menu, int bottomKey, int sideKey) {
        if (MenuState.bottom != menu) Menu_Open(menu);
        turn();
        Menu_BottomKeyAction(menu, bottomKey);
        turn();
        Menu_SideKeyAction(MenuState.side, sideKey);
        turn();
        return Menu_ShownListKey() == sideKey;
    };
    constexpr int EntryTop = 1;  // of the row's box at 0

    // The average counts are texts: "256" stands in the middle of the narrow list. The mode is chosen already, so the
    // press opens its list.
    const AcquireMode mode = std::exchange(Acquire.mode, AcquireMode::Average);
    ASSERT_TRUE(openList(BottomMenu::Acquire, 1, 3));
    // The bridge to the key is drawn with the list: black, with a white line down its middle.
    const auto screenAt = [](int x, int y) {
        std::vector<GrPixel> pixel(1);
        GrReadArea(DrawableId::Root, x, y, 1, 1, pixel);
        return pixel[0];
    };
    constexpr int MarkerLeft = 657, MarkerMiddle = SideKeyTop(3) + 30;
    EXPECT_EQ(screenAt(MarkerLeft + 1, MarkerMiddle), ToPixel(Colour::Black));
    EXPECT_EQ(screenAt(MarkerLeft + 3, MarkerMiddle), white);
    EXPECT_FALSE(MenuRequests.test(MenuRequest::DrawListMarker));
    Menu_DrawListEntry(rowPixmap, 3, 0, EntryTop);
    const Ink count = inkOf();
    ASSERT_GE(count.right, 0);
    EXPECT_NEAR((count.left + count.right) / 2.0, NarrowCentre, CellWidth);
    row.fill({});
    Menu_DrawListEntry(rowPixmap, 3, 8, EntryTop);
    EXPECT_EQ(inkOf().right, -1) << "a row past the eight counts draws nothing";
    Acquire.mode = mode;
    Menu_CloseAll();
    turn();

    // The bus types are the type key's label variants, from the left of the row.
    ASSERT_TRUE(openList(BottomMenu::Bus1Uart, 1, 1));
    EXPECT_EQ(Menu_GetListItemLabel(0).text, "UART");
    EXPECT_EQ(Menu_GetListItemLabel(0).image, nullptr);
    row.fill({});
    Menu_DrawListEntry(rowPixmap, 1, 0, EntryTop);
    Menu_DrawLine(expectedPixmap, MenuFonts().front(), LabelLeft, EntryTop - 1 + 10, "UART", Colour::White);
    EXPECT_EQ(row, expected);

    // With a label picture of "UART", its ink (x 10..60 of rows 20..30 of a 110 x 58 key) is what the row shows.
    const TemporaryRoot root;
    std::vector<std::uint8_t> file{'B', 'M'};
    for (const std::uint32_t word : {0u, 0u, 62u, 40u, 110u, 58u, 0x10001u, 0u, 0u, 0u, 0u, 0u, 0u, 0u, 0xFFFFFFu})
        for (int shift = 0; shift < 32; shift += 8) file.push_back(static_cast<std::uint8_t>(word >> shift));
    file.resize(62 + 58 * 16, 0xFF);
    for (int y = 20; y <= 30; ++y)
        for (int x = 10; x <= 60; ++x) file[62 + (57 - y) * 16 + x / 8] &= static_cast<std::uint8_t>(~(0x80 >> x % 8));
    ASSERT_TRUE(platform::MakeFolders(LabelFolder) &&
                platform::WriteFile(std::string(LabelFolder) + "/uart.bmp", file));
    Menu_NoteMenuBitmap("uart.bmp");
    ASSERT_TRUE(Menu_LoadMenuBitmap("uart.bmp"));
    ASSERT_NE(Menu_GetListItemLabel(0).image, nullptr);
    row.fill({});
    Menu_DrawListEntry(rowPixmap, 1, 0, EntryTop);
    const Ink picture = inkOf();
    // The measured ink box keeps a margin of two columns and a row.
    EXPECT_EQ(picture.left, LabelLeft + 2);
    EXPECT_EQ(picture.right, LabelLeft + 2 + 50);
    EXPECT_EQ(picture.top, EntryTop + 1);
    EXPECT_EQ(picture.bottom, EntryTop + 1 + 10);
    Menu_LoadMenuBitmaps(Language::English);
    Gui_DestroyWindow(rowPixmap);
    Gui_DestroyWindow(expectedPixmap);
}

// The rows of the setup/hold inputs: the input at the picture's place, 34 columns before the text position (57) that
// the list gives the trigger's painters, and its role 50 behind it.
TEST_F(MenuUpdate, TheTriggerListRowsPlaceTheirColumnsFromTheTextPosition) {
    constexpr int Width = 180, Height = 22, EntryTop = 1, Picture = 57 - 34, Role = 57 + 50;
    std::array<GrPixel, Width * Height> row{}, expected{};
    DrawableId rowPixmap = GrNewPixmap(Width, Height, row);
    DrawableId expectedPixmap = GrNewPixmap(Width, Height, expected);
    Trigger = {};
    Trigger.type = TriggerType::SetupHold;
    Menu_Open(BottomMenu::TriggerSetupHold);
    turn();
    Menu_BottomKeyAction(BottomMenu::TriggerSetupHold, 2);
    turn();
    Menu_SideKeyAction(MenuState.side, 1);
    turn();
    ASSERT_EQ(Menu_ShownListKey(), 1);
    for (const auto& [entry, input, role] : {std::tuple{0, "CH1", "Clock"}, std::tuple{1, "CH2", "Not Use"}}) {
        SCOPED_TRACE(input);
        row.fill({});
        expected.fill({});
        Menu_DrawListEntry(rowPixmap, 1, entry, EntryTop);
        const int middle = EntryTop - 1 + 10;
        Menu_DrawLine(expectedPixmap, MenuFonts().front(), Picture, middle, input, Colour::White);
        Menu_DrawLine(expectedPixmap, MenuFonts().front(), Role, middle, role, Colour::White);
        EXPECT_EQ(row, expected);
    }

    // A digital channel of the source list is its source box, 46 columns behind the text position.
    Trigger = {};
    const int fitted = LaChannelCount.exchange(8);
    row.fill({});
    expected.fill({});
    constexpr int D2Row = 7;  // after CH1-CH4 and AC Line, D0 and D1
    Trig_DrawSourceEntry({rowPixmap, 5, 0, Width - 10, Height - 2, false, false}, D2Row);
    Gui_DrawSourceBox(expectedPixmap, 2, 57 + 46, 0 + 2);
    EXPECT_EQ(row, expected);
    LaChannelCount = fitted;
    Gui_DestroyWindow(rowPixmap);
    Gui_DestroyWindow(expectedPixmap);
}

}  // namespace

namespace {

// A new sample rate paints the acquire menu's last key again even when its face looks the same, since the rate may
// have been drawn over it meanwhile.
TEST_F(MenuUpdate, ANewSampleRatePaintsTheAcquireMenusLastKeyAgain) {
    constexpr int Width = 110, Height = 58, Key = BottomKeyCount;
    const DrawableId window = BottomKeyWindows[Key - 1];
    std::array<GrPixel, Width * Height> painted{}, shown{};
    GrReadArea(window, 0, 0, Width, Height, painted);
    Gui_FillBox(window, Colour::Red, {0, 0, Width, Height});

    PanelPaintFlags.raise(Panel::SampleRateKey);
    turn();
    GrReadArea(window, 0, 0, Width, Height, shown);
    EXPECT_EQ(shown, painted);
    EXPECT_FALSE(PanelPaintFlags.test(Panel::SampleRateKey));
}

// A switch asked for under the help viewer takes the shown menu down at once; the new one comes on the first turn after
// the viewer closed.
TEST_F(MenuUpdate, ASwitchUnderTheHelpViewerClosesAtOnceAndOpensOnceItClosed) {
    const TemporaryRoot root;
    Help_Open();
    turn();
    ASSERT_TRUE(Help_IsOpen());
    Menu_Open(BottomMenu::Measure);
    turn();
    EXPECT_EQ(MenuState.bottom, BottomMenu::None);
    EXPECT_EQ(MenuState.pendingBottom, BottomMenu::Measure);
    turn();
    EXPECT_EQ(MenuState.bottom, BottomMenu::None);
    Help_Close();
    turn();
    EXPECT_EQ(MenuState.bottom, BottomMenu::Measure);
    EXPECT_FALSE(MenuRequests.test(MenuRequest::OpenBottom));
}

// A side menu opened under the help viewer (by a remote command) takes effect at once and is shown when the viewer
// closes, with the menu that it belongs to.
TEST_F(MenuUpdate, ASideMenuOpenedUnderTheHelpViewerComesUpWhenItCloses) {
    const TemporaryRoot root;
    constexpr SideMenu Unused{115};
    Menu_Register(SideMenuDef{.id = Unused, .keys = {{{.label = "Key"}}}});
    Menu_Open(BottomMenu::Measure);
    turn();
    Help_Open();
    turn();
    MenuKeyState[BottomMenu::Measure].selectedKey = 2;
    MenuState.pendingSide = Unused;
    Menu_RequestSideMenuOpen();
    turn();
    EXPECT_EQ(MenuState.side, Unused);
    EXPECT_EQ(MenuKeyState[BottomMenu::Measure].side, Unused);
    Help_Close();
    turn();
    EXPECT_EQ(MenuState.bottom, BottomMenu::Measure);
    EXPECT_EQ(MenuState.side, Unused);
    Menu_CloseAll();
    turn();
    Menu_Register(SideMenuDef{.id = Unused});
}

// The QR page is drawn once into a window with no pixmap: what closed over it asks for it again, while it is shown.
TEST_F(MenuUpdate, AScreenRedrawDrawsTheQrPageAgainWhileItIsShown) {
    constexpr GrXy OnGridLine{140, 210};  // the line between the page's two rows of codes
    const auto shownColour = [at = OnGridLine] {
        std::array<GrPixel, 1> pixel{};
        GrReadArea(DrawableId::Root, at.x, at.y, 1, 1, pixel);
        return pixel[0];
    };
    MenuState.bottom = BottomMenu::Utility;
    MenuState.pendingSide = SideMenu::QrCode;
    App_QrWatchPage();
    App_QrServiceDraw();
    const GrPixel grid = shownColour();

    // A window over the page goes, and leaves the screen's background there.
    const auto coverAndUncover = [] {
        DrawableId cover = GrNewWindowEx(DrawableId::Root, {100, 150, 200, 100}, Colour::Red);
        GrMapWindow(cover);
        Gui_DestroyWindow(cover);
    };
    coverAndUncover();
    ASSERT_NE(shownColour(), grid);
    Gui_RequestScreenRedraw(ScreenRedraw::WithoutDialogs);
    App_QrServiceDraw();
    EXPECT_EQ(shownColour(), grid);

    // Once the page is left, nothing draws it.
    MenuState.pendingSide = SideMenu::None;
    App_QrWatchPage();
    App_QrServiceClose();
    coverAndUncover();
    const GrPixel uncovered = shownColour();
    Gui_RequestScreenRedraw();
    App_QrServiceDraw();
    EXPECT_EQ(shownColour(), uncovered);
    MenuState.bottom = BottomMenu::Acquire;
}

// The generator's windows beside the arbitrary editor are asked for again when only a side menu closed over them;
// under other menus such a close leaves them alone.
TEST_F(MenuUpdate, ASideMenuClosingUnderTheArbitraryEditorAsksForTheGeneratorsWindows) {
    const struct {
        BottomMenu menu;
        bool asked;
    } cases[] = {{BottomMenu::ArbitraryCh1, true}, {BottomMenu::ArbitraryCh2, true}, {BottomMenu::Acquire, false}};
    for (const auto& [menu, asked] : cases) {
        MenuState.bottom = menu;
        AwgPanelRequest.take();
        Gui_RequestScreenRedraw(ScreenRedraw::WithoutDialogs);
        EXPECT_EQ(AwgPanelRequest.test(AwgPanel::TitleOutput1 | AwgPanel::TitleOutput2), asked) << Index(menu);
    }
    AwgPanelRequest.take();
    MenuState.bottom = BottomMenu::Acquire;
}

// A bottom menu that comes back with the list of a number open gives that number the limits of the moment before its
// list is built, as a spectrum frequency's follow the span.
TEST_F(MenuUpdate, ARestoredListOfANumberTakesItsLimitsBeforeItOpens) {
    static constexpr SideMenu Unused{115};
    static bool limitsBeforeList = false;
    static int limitUpdates = 0;
    limitsBeforeList = false;
    limitUpdates = 0;
    static double seconds = 1e-3;
    static ValueEntryRecord entry = TimeEntry(
        "Holdoff", [] { return seconds; }, [](double value) { seconds = value; });
    entry.updateLimits = [](ValueEntryRecord&) {
        if (limitUpdates++ == 0) limitsBeforeList = !Menu_IsListShown();
    };
    Menu_Register(SideMenuDef{.id = Unused, .keys = {{{.entry = &entry}}}});
    MenuKeyState[BottomMenu::Measure] = {.selectedKey = 1, .side = Unused, .listKey = 1};
    Menu_Open(BottomMenu::Measure);
    turn();
    EXPECT_EQ(MenuState.side, Unused);
    EXPECT_GT(limitUpdates, 0);
    EXPECT_TRUE(limitsBeforeList);
    Menu_CloseAll();
    turn();
    Menu_Register(SideMenuDef{.id = Unused});
}

// A list wider than 300 pixels reached over the measurement bar: when it closes, the bar is painted again whole.
TEST_F(MenuUpdate, AWideListHasTheWidePanelsPaintedAgainWhenItCloses) {
    static constexpr SideMenu Unused{115};
    const auto listOf = [](int width) {
        MenuList list = FixedList(
            {"one", "two"}, [] { return 0; }, [](int) {});
        list.width = [width] { return width; };
        return MenuItemRecord{.label = "List", .list = std::move(list)};
    };
    Menu_Register(SideMenuDef{.id = Unused, .keys = {{listOf(300), listOf(301)}}});
    for (const auto& [key, wide] : {std::pair{1, false}, std::pair{2, true}}) {
        SCOPED_TRACE(key);
        MenuKeyState[BottomMenu::Measure] = {.selectedKey = 1, .side = Unused, .listKey = key};
        Menu_Open(BottomMenu::Measure);
        turn();
        ASSERT_TRUE(Menu_IsListShown());
        Disp_WidePanelRedraw.take();
        Menu_RequestListClose();
        turn();
        EXPECT_FALSE(Menu_IsListShown());
        EXPECT_EQ(Disp_WidePanelRedraw.test(WidePanel::UnderWideList), wide);
        PanelPaintFlags.take();
        Disp_ExpandShownPanelsRequest();
        EXPECT_EQ(PanelPaintFlags.test(Panel::MeasBars), wide);
        EXPECT_FALSE(Disp_WidePanelRedraw.any());
        Menu_CloseAll();
        turn();
    }
    Menu_Register(SideMenuDef{.id = Unused});
}

// A list is as wide as its menu's table says, and wider where a text needs it, as a translation may: a row whose text
// runs past the table's width widens the list, here beyond the 300 pixels after which the panels under it are
// painted again when it closes.
TEST_F(MenuUpdate, AListWidensForATextLongerThanItsWidth) {
    static constexpr SideMenu Unused{115};
    const std::string longText(60, 'W');
    MenuList list = FixedList(
        {"one", longText}, [] { return 0; }, [](int) {});
    list.width = [] { return 115; };
    Menu_Register(SideMenuDef{.id = Unused, .keys = {{MenuItemRecord{.label = "List", .list = std::move(list)}}}});
    MenuKeyState[BottomMenu::Measure] = {.selectedKey = 1, .side = Unused, .listKey = 1};
    Menu_Open(BottomMenu::Measure);
    turn();
    ASSERT_TRUE(Menu_IsListShown());
    Disp_WidePanelRedraw.take();
    Menu_RequestListClose();
    turn();
    EXPECT_TRUE(Disp_WidePanelRedraw.test(WidePanel::UnderWideList));
    Disp_WidePanelRedraw.take();
    Menu_CloseAll();
    turn();
    Menu_Register(SideMenuDef{.id = Unused});
}

// The trigger box beside the bar is painted again when a bottom menu is put up, also the one already shown, and not
// when the bar is only brought up to date.
TEST_F(MenuUpdate, PuttingUpABottomMenuRepaintsTheTriggerBox) {
    PanelPaintFlags.take();
    Menu_NoteChange();
    turn();
    EXPECT_FALSE(PanelPaintFlags.test(Panel::Trigger)) << "brought up to date";
    for (const BottomMenu menu : {BottomMenu::Acquire, BottomMenu::Measure}) {
        Menu_Open(menu);
        turn();
        EXPECT_TRUE(PanelPaintFlags.take().test(Panel::Trigger)) << static_cast<int>(menu);
    }
    MenuState.pendingBottom = BottomMenu::Measure;
    Menu_RequestBottomMenuSwitch();
    turn();
    EXPECT_TRUE(PanelPaintFlags.take().test(Panel::Trigger)) << "switched to the menu shown";
}

// Opening a list moves its key out towards it and puts the list up at once; closing it puts the key back and has the
// measurement bar filled again. A list is closed by its own key only: closing another key's list, or key 0, leaves
// the open one shown.
TEST_F(MenuUpdate, OpeningAListMovesItsKeyAndOnlyItsOwnKeyClosesIt) {
    static constexpr SideMenu Unused{115};
    const MenuList rows = FixedList(
        {"a", "b", "c"}, [] { return 0; }, [](int) {});
    Menu_Register(SideMenuDef{.id = Unused, .keys = {{{.list = rows}, {.list = rows}, {.list = rows}}}});
    MenuKeyState[BottomMenu::Measure] = {.selectedKey = 1, .side = Unused};
    Menu_Open(BottomMenu::Measure);
    turn();
    const DrawableId key3 = SideItemWindows[2];
    ASSERT_EQ(Gui_GetWindowInfo(key3, WindowInfo::X), SideKeyLeft);

    ASSERT_TRUE(Menu_OpenSideList(3));
    EXPECT_EQ(Gui_GetWindowInfo(key3, WindowInfo::X), SideKeyLeft - ListKeyShift);
    for (const int other : {0, 2}) {
        Menu_CloseSideList(other);
        EXPECT_EQ(Menu_ShownListKey(), 3) << other;
        EXPECT_EQ(Gui_GetWindowInfo(key3, WindowInfo::X), SideKeyLeft - ListKeyShift) << other;
    }
    MeasBarRefillFlag = false;
    Menu_CloseSideList(3);
    EXPECT_FALSE(Menu_IsListShown());
    EXPECT_EQ(Gui_GetWindowInfo(key3, WindowInfo::X), SideKeyLeft);
    EXPECT_TRUE(MeasBarRefillFlag) << "the measurement bar that the list reached over is filled again";
    Menu_CloseAll();
    turn();
    Menu_Register(SideMenuDef{.id = Unused});
}

// A flashed key keeps its highlight for 200 ms, the turn waiting with it, and loses it in the same turn; a drop
// request takes it off at once.
TEST_F(MenuUpdate, AFlashedKeyLosesItsHighlightAfterTwoHundredMilliseconds) {
    auto& keys = Menu_CurrentKeyState();
    keys.selectedKey = 2;
    MenuRequests.raise(MenuRequest::FlashKey);
    const platform::Duration start = platform::Now();
    turn();
    EXPECT_GE(platform::Now() - start, 200ms);
    EXPECT_EQ(keys.selectedKey, 0);
    EXPECT_FALSE(MenuRequests.test(MenuRequest::FlashKey | MenuRequest::DropKeyHighlight));

    keys.selectedKey = 3;
    MenuRequests.raise(MenuRequest::DropKeyHighlight);
    turn();
    EXPECT_EQ(keys.selectedKey, 0);
    EXPECT_FALSE(MenuRequests.test(MenuRequest::DropKeyHighlight));
}

// A side menu opened while a key flashes belongs to the selected key, which keeps its highlight.
TEST_F(MenuUpdate, AFlashEndingOverAnOpenSideMenuLeavesItsKeyHighlighted) {
    constexpr SideMenu Unused{115};
    Menu_Register(SideMenuDef{.id = Unused, .keys = {{{.label = "Key"}}}});
    MenuKeyState[BottomMenu::Measure] = {.selectedKey = 2, .side = Unused};
    MenuRequests.raise(MenuRequest::FlashKey);
    Menu_Open(BottomMenu::Measure);
    turn();
    ASSERT_EQ(MenuState.side, Unused);
    EXPECT_EQ(MenuKeyState[BottomMenu::Measure].selectedKey, 2);
    EXPECT_FALSE(MenuRequests.test(MenuRequest::DropKeyHighlight));
    Menu_CloseAll();
    turn();
    Menu_Register(SideMenuDef{.id = Unused});
}

}  // namespace

namespace {

// A long list that turns to another page shows its rows light, the current one edged in white; a move of the knob
// within that page paints the two rows of the move as the list opened, and leaves the others light.
TEST_F(MenuUpdate, AListTurnedToAnotherPageIsLightUntilTheKnobMovesOverItsRows) {
    constexpr SideMenu Unused{115};
    constexpr int Entries = 30;
    static int index = 0;
    Menu_Register(SideMenuDef{.id = Unused,
                              .keys = {{{.label = "long",
                                         .list = {.count = [] { return Entries; },
                                                  .index = [] { return index; },
                                                  .text = [](int row) { return std::to_string(row); },
                                                  .choose = [](int row) { index = row; }}}}}});
    Menu_RegisterKey(BottomMenu::Acquire, 1, {.label = "long", .opens = Unused});
    Menu_BottomKeyAction(BottomMenu::Acquire, 1);
    turn();
    index = Menu_ListPageOf(Entries, 0).entries - 1;  // the last entry of the first page
    Menu_SideKeyAction(Unused, 1);
    turn();
    ASSERT_EQ(Menu_ShownListKey(), 1);

    // The list of key 1 with 18 rows stands at the bottom of the column: the box of row r is 5 pixels into the
    // window, and its two outlines are the two columns left of it.
    const GrBox window = Menu_ListBox(1, ListPageRows, 115);
    const auto boxOf = [&](int row) {
        std::array<GrPixel, 1> pixel{};
        GrReadArea(DrawableId::Root, window.x + 7, window.y + 5 + 22 * row + 3, 1, 1, pixel);
        return pixel[0];
    };
    const auto edgeOf = [&](int row) {
        std::array<GrPixel, 1> pixel{};
        GrReadArea(DrawableId::Root, window.x + 4, window.y + 5 + 22 * row + 10, 1, 1, pixel);
        return pixel[0];
    };
    const GrPixel dark = ToPixel(Colour::DarkGrey), light = ToPixel(Rgb(200, 200, 200)),
                  blue = ToPixel(Colour::ValueBlue), cyan = ToPixel(Rgb(0, 255, 255)), white = ToPixel(Colour::White),
                  orange = ToPixel(Colour::FrameOrange);
    const int last = index;
    EXPECT_EQ(boxOf(0), dark);
    EXPECT_EQ(boxOf(last), blue);
    EXPECT_EQ(edgeOf(last), cyan);

    // Onto the second page: its up arrow, then entries 17, 18, ...
    Menu_DispatchKnob(1);
    ASSERT_TRUE(MenuRequests.test(MenuRequest::RedrawListPage));
    turn();
    EXPECT_EQ(index, last + 1);
    for (const int row : {0, 2, 5, ListPageRows - 1}) {
        EXPECT_EQ(boxOf(row), light) << row;
        EXPECT_EQ(edgeOf(row), orange) << row;
    }
    EXPECT_EQ(boxOf(1), blue);
    EXPECT_EQ(edgeOf(1), white);

    Menu_DispatchKnob(1);
    ASSERT_FALSE(MenuRequests.test(MenuRequest::RedrawListPage));
    turn();
    EXPECT_EQ(boxOf(1), dark);
    EXPECT_EQ(boxOf(2), blue);
    EXPECT_EQ(edgeOf(2), cyan);
    EXPECT_EQ(boxOf(5), light);

    Menu_CloseAll();
    turn();
    Menu_Register(SideMenuDef{.id = Unused});
}

}  // namespace

namespace {

// A list is as wide as its menu and key make it; a text that would not fit in that width widens it just enough to
// show it whole. The frame's orange left edge, three pixels into the window, shows the width.
TEST_F(MenuUpdate, AListKeepsItsWidthUnlessATextWouldBeCut) {
    constexpr SideMenu Unused{115};
    const std::string longText = "an entry with a much longer text";
    const MenuList shortRows = FixedList(
        {"a", "b", "c"}, [] { return 0; }, [](int) {});
    const MenuList longRows = FixedList(
        {"a", longText}, [] { return 0; }, [](int) {});
    Menu_Register(SideMenuDef{.id = Unused, .keys = {{{.list = shortRows}, {.list = longRows}}}});
    MenuKeyState[BottomMenu::Measure] = {.selectedKey = 1, .side = Unused};
    Menu_Open(BottomMenu::Measure);
    turn();
    const auto pixelAt = [](int x, int y) {
        std::array<GrPixel, 1> pixel{};
        GrReadArea(DrawableId::Root, x, y, 1, 1, pixel);
        return pixel[0];
    };
    const GrPixel dark = ToPixel(Colour::DarkGrey), orange = ToPixel(Colour::FrameOrange);
    const int textWidth = Menu_LineWidth(MenuFonts().front(), longText);
    ASSERT_GT(textWidth, 115);
    struct Case {
        int key, rows, width;
    };
    for (const Case c : {Case{1, 3, 115}, Case{2, 2, textWidth + 4}}) {
        ASSERT_TRUE(Menu_OpenSideList(c.key)) << c.key;
        const GrBox window = Menu_ListBox(c.key, c.rows, c.width);
        const int middle = window.y + 5 + 22 + 10;  // of the second row, which is not the current one
        EXPECT_EQ(pixelAt(window.x + 2, middle), dark) << c.key;
        EXPECT_EQ(pixelAt(window.x + 3, middle), orange) << c.key;
        EXPECT_EQ(pixelAt(window.x + window.width - 4, middle), orange) << c.key;
        Menu_CloseSideList(c.key);
    }
    Menu_CloseAll();
    turn();
    Menu_Register(SideMenuDef{.id = Unused});
}

}  // namespace
