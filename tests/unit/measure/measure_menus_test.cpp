// The measurement menus, worked with their keys, and the rows their lists take.
#include "scope/measure/measure_menus.h"

#include <gtest/gtest.h>

#include "scope/acq/handshake.h"
#include "scope/core/function_keys.h"
#include "scope/display/display_settings.h"
#include "scope/hw/presence.h"
#include "scope/measure/item_names.h"
#include "scope/measure/measure.h"
#include "scope/measure/measure_lists.h"
#include "scope/measure/measure_settings.h"
#include "scope/ui/gui.h"
#include "scope/ui/language.h"
#include "scope/ui/menu.h"
#include "scope/ui/menu_state.h"
#include "scope/ui/menu_tables.h"
#include "scope/ui/menu_text.h"
#include "scope/vertical/channel_settings.h"

namespace {

constexpr int RemoveAllKey = 5;

struct MeasureRemoveMenu : testing::Test {
    void SetUp() override {
        Acq_BecomeServer();
        Menu_RegisterAll();
        Menu_ResetAllMenuStates();
        MenuState = {.bottom = BottomMenu::Measure, .side = SideMenu::MeasureRemove};
        DisplaySettings.displayLayout = DisplayLayout::TwoWindows;
        DisplaySettings.splitWindowSource = {TraceSource::Ch1, TraceSource::Ch2};
        MeasSelection = {};
    }
    void TearDown() override {
        MeasSelection = {};
        DisplaySettings = {};
        MenuState = {};
        Menu_ResetAllMenuStates();
    }
    static void Fill(int channel, int count) {
        MeasList& list = MeasSelection.channels[static_cast<std::size_t>(channel)];
        list.capacity = 4;
        for (int slot = 0; slot < count; ++slot) MeasList_Add(list, {.source = MeasSource::Ch1, .slot = slot});
    }
};

// Remove All empties the picked window's list and offers the first key's list where it still has entries.
TEST_F(MeasureRemoveMenu, RemoveAllEmptiesThePickedWindowAndOpensTheFirstList) {
    struct Case {
        int pickedWindow, firstCount, secondCount;
        int firstAfter, secondAfter, listKeyAfter;
    };
    for (const Case c : {Case{1, 1, 2, 1, 0, 1}, Case{0, 2, 1, 0, 1, 0}}) {
        SetUp();
        DisplaySettings.selectedWaveWindow[OfTwoWindows] = static_cast<std::uint8_t>(c.pickedWindow);
        Fill(0, c.firstCount);
        Fill(1, c.secondCount);
        Menu_CurrentKeyState().listKey = 2;  // a list was open

        Menu_SideKeyAction(SideMenu::MeasureRemove, RemoveAllKey);
        EXPECT_EQ(MeasSelection.channels[0].count, c.firstAfter) << c.pickedWindow;
        EXPECT_EQ(MeasSelection.channels[1].count, c.secondAfter) << c.pickedWindow;
        EXPECT_EQ(Menu_ListKey(), c.listKeyAfter) << c.pickedWindow;
    }
}

// A key greys while its window's list is empty, and always where the layout has no such window, though it is left
// out there; Remove All greys while the list that it would empty is.
TEST_F(MeasureRemoveMenu, AKeyGreysWhereItHasNoListToRemoveFrom) {
    struct Case {
        DisplayLayout layout;
        int entries;
        std::array<bool, 5> greyed;
    };
    for (const Case c : {Case{DisplayLayout::Single, 1, {false, true, true, true, false}},
                         Case{DisplayLayout::Single, 0, {true, true, true, true, true}},
                         Case{DisplayLayout::TwoWindows, 1, {false, false, true, true, false}},
                         Case{DisplayLayout::TwoWindows, 0, {true, true, true, true, true}}}) {
        SetUp();
        DisplaySettings.displayLayout = c.layout;
        MeasSelection.main.capacity = 4;
        for (int slot = 0; slot < c.entries; ++slot) MeasList_Add(MeasSelection.main, {.source = MeasSource::Ch1});
        Fill(0, c.entries);
        Fill(1, c.entries);
        for (int key = 1; key <= RemoveAllKey; ++key) {
            EXPECT_EQ(Menu_IsSideItemGreyed(key), c.greyed[static_cast<std::size_t>(key - 1)])
                << static_cast<int>(c.layout) << " with " << c.entries << ", key " << key;
        }
    }
    // A window whose default source is not a channel has no list of its own, whatever the channel's list holds.
    SetUp();
    DisplaySettings.splitWindowSource = {TraceSource::Ch1, TraceSource::Ref1};
    DisplaySettings.selectedWaveWindow[OfTwoWindows] = 1;
    Fill(0, 1);
    Fill(1, 1);
    EXPECT_FALSE(Menu_IsSideItemGreyed(1));
    EXPECT_TRUE(Menu_IsSideItemGreyed(2));
    EXPECT_TRUE(Menu_IsSideItemGreyed(RemoveAllKey));
}

// In four windows Remove All follows the picked window, whichever list was opened last.
TEST_F(MeasureRemoveMenu, RemoveAllOfFourWindowsGreysByThePickedWindow) {
    const auto channels = Channels;
    for (ChannelSettings& channel : Channels) channel.display = 1;
    DisplaySettings.displayLayout = DisplayLayout::FourWindows;
    Fill(2, 1);
    Menu_SideKeyAction(SideMenu::MeasureRemove, 3);  // the third window's list, which has an entry
    DisplaySettings.selectedWaveWindow[OfFourWindows] = 0;
    EXPECT_TRUE(Menu_IsSideItemGreyed(RemoveAllKey));
    DisplaySettings.selectedWaveWindow[OfFourWindows] = 2;
    EXPECT_FALSE(Menu_IsSideItemGreyed(RemoveAllKey));
    Menu_SideKeyAction(SideMenu::MeasureRemove, RemoveAllKey);
    EXPECT_EQ(MeasSelection.channels[2].count, 0);
    Channels = channels;
}

// An item set from a remote command goes to the single window's list; the split layouts' lists are the menus' own.
TEST_F(MeasureRemoveMenu, ARemoteItemGoesToTheSingleWindowOnly) {
    const auto set = [](bool on) {
        Menu_SetMeasurementItem(on, MeasItemId::PeakToPeak, 2, MeasItemGroup::Amplitude, MeasSource::Ch1,
                                MeasSource::None);
    };
    set(true);
    EXPECT_EQ(MeasSelection.main.count, 0) << "split";
    DisplaySettings.displayLayout = DisplayLayout::Single;
    set(true);
    EXPECT_EQ(MeasSelection.main.count, 1);
    DisplaySettings.displayLayout = DisplayLayout::FourWindows;
    set(false);
    EXPECT_EQ(MeasSelection.main.count, 1) << "split";
}

// A remote item for a slot that the full single-window list holds replaces the item of that slot; a remote removal
// leaves the remove list's choice on an entry that is left.
TEST_F(MeasureRemoveMenu, RemoteItemsTakeTheirSlotInPlaceAndKeepTheRemoveChoiceOnTheList) {
    DisplaySettings.displayLayout = DisplayLayout::Single;
    for (int slot = 0; slot < MeasSlotCount; ++slot)
        Menu_SetMeasurementItem(true, MeasItemId::PeakToPeak, slot, MeasItemGroup::Amplitude, MeasSource::Ch1,
                                MeasSource::None);
    ASSERT_EQ(MeasSelection.main.count, MeasSlotCount);
    Menu_SetMeasurementItem(true, MeasItemId::Max, 3, MeasItemGroup::Amplitude, MeasSource::Ch2, MeasSource::Ch3);
    EXPECT_EQ(MeasSelection.main.count, MeasSlotCount);
    const MeasListEntry* slot3 = MeasList_FindById(MeasSelection.main, 3);
    ASSERT_NE(slot3, nullptr);
    EXPECT_EQ(slot3->item, MeasItemId::Max);
    EXPECT_EQ(slot3->source, MeasSource::Ch2);
    EXPECT_EQ(slot3->secondSource, MeasSource::None) << "no second source outside the pairs";
    EXPECT_EQ(slot3->itemIndex, std::ranges::find(Meas_GroupItems(MeasItemGroup::Amplitude), MeasItemId::Max) -
                                    Meas_GroupItems(MeasItemGroup::Amplitude).begin());
    // A digital source's time item takes its place in the digital time list.
    Menu_SetMeasurementItem(true, MeasItemId::DigitalPeriod, 4, MeasItemGroup::Time, MeasSource::D0, MeasSource::Ch2);
    const MeasListEntry* slot4 = MeasList_FindById(MeasSelection.main, 4);
    ASSERT_NE(slot4, nullptr);
    EXPECT_EQ(slot4->itemIndex, 1);
    EXPECT_EQ(slot4->secondSource, MeasSource::None);
    int position = 0;
    EXPECT_TRUE(MeasList_FindById(MeasSelection.main, 2, &position));
    EXPECT_EQ(position, 2) << "the other slots stay in order";

    // Removing the last entries from outside keeps the remove list's choice on an entry that is left.
    const MenuList& removable = Menu_KeyOf(SideMenu::MeasureRemove, 1).list;
    removable.choose(MeasSlotCount - 1);
    for (const int slot : {7, 6, 5}) Menu_SetMeasurementItem(false, {}, slot, {}, MeasSource::None, MeasSource::None);
    EXPECT_EQ(removable.count(), MeasSlotCount - 3);
    EXPECT_EQ(removable.index(), MeasSlotCount - 4);
    removable.choose(0);
}

// Each key of the high-low menu sets its method, the last one the default; the reference levels' mid key hands the
// knob between the two mid levels, and the last key gives every level its default.
TEST_F(MeasureRemoveMenu, TheHighLowAndReferenceLevelKeysSetWhatTheyName) {
    const MeasLiveOptions options = MeasOptions;
    const MeasRefLevelsRecord levels = MeasRefLevels;
    MenuState.side = SideMenu::MeasureHighLow;
    for (const auto& [key, method] : {std::pair{2, MeasTopBaseMethod::Histogram},
                                      {3, MeasTopBaseMethod::MinMax},
                                      {1, MeasTopBaseMethod::Auto},
                                      {3, MeasTopBaseMethod::MinMax},
                                      {4, MeasTopBaseMethod::Auto}}) {
        Menu_SideKeyAction(SideMenu::MeasureHighLow, key);
        EXPECT_EQ(MeasOptions.topBaseMethod, method) << key;
    }

    MenuState.side = SideMenu::MeasureRefLevels;
    const MeasRefLevelsRecord defaults;
    MeasRefLevels.mid = MeasRefLevels.mid2 = 400;
    constexpr int High = 2, Mid = 3, Defaults = 5;
    const auto turn = [](int key) { Menu_SetMeasRefLevel(10, key, false); };
    Menu_SideKeyAction(SideMenu::MeasureRefLevels, High);
    EXPECT_EQ(Menu_KnobKey(), High);
    Menu_SideKeyAction(SideMenu::MeasureRefLevels, Mid);
    turn(Mid);
    EXPECT_EQ(MeasRefLevels.mid, 390);
    Menu_SideKeyAction(SideMenu::MeasureRefLevels, Mid);  // on to the mid level of source 2
    turn(Mid);
    EXPECT_EQ(MeasRefLevels.mid2, 390);
    MeasRefLevels.mode = 1;  // levels in another unit than percent keep theirs
    Menu_SideKeyAction(SideMenu::MeasureRefLevels, Defaults);
    EXPECT_EQ(MeasRefLevels.mid, 390);
    MeasRefLevels.mode = 0;
    Menu_SideKeyAction(SideMenu::MeasureRefLevels, Defaults);
    EXPECT_EQ(MeasRefLevels.mid, defaults.mid);
    EXPECT_EQ(MeasRefLevels.mid2, defaults.mid2);
    MeasRefLevels = levels;
    MeasOptions = options;
}

// A handler given another menu than its own changes nothing: a key routed to the wrong menu leaves the settings alone.
TEST_F(MeasureRemoveMenu, AHandlerActsOnlyForItsOwnMenu) {
    const MeasLiveOptions options = MeasOptions;
    const MeasRefLevelsRecord levels = MeasRefLevels;
    MeasRefLevels.high = 700;
    Menu_MeasHighLowKey(SideMenu::MeasureGating, 2);
    EXPECT_EQ(MeasOptions.topBaseMethod, options.topBaseMethod);
    Menu_MeasRefLevelsKey(SideMenu::MeasureHighLow, 5);
    EXPECT_EQ(MeasRefLevels.high, 700);
    Menu_MeasHighLowKey(SideMenu::MeasureHighLow, 2);  // and its own menu's key still acts
    EXPECT_EQ(MeasOptions.topBaseMethod, MeasTopBaseMethod::Histogram);
    MeasRefLevels = levels;
    MeasOptions = options;
}

// Select adds the item of the open list and leaves the list open for the next one; with statistics on the list is
// taken down and opened again over the table, which takes a row for the new item. A full list says so and adds nothing.
TEST_F(MeasureRemoveMenu, SelectAddsTheListsItemAndKeepsTheListOpen) {
    const MeasLiveOptions options = MeasOptions;
    DisplaySettings.displayLayout = DisplayLayout::Single;
    MenuState.side = SideMenu::MeasureAdd;
    MeasOptions.statisticsOn = 0;
    Menu_CurrentKeyState().listKey = 1;
    const auto select = [] {
        Menu_CancelRequests();
        MenuCloseRequests.clear();
        Menu_SelectKeyAction();
    };
    select();
    EXPECT_EQ(MeasSelection.main.count, 1);
    EXPECT_FALSE(MenuCloseRequests.test(MenuCloseRequest::List));
    EXPECT_EQ(MeasSelection.main.entries[0].secondSource, MeasSource::None);
    EXPECT_EQ(MeasSlotSettings.list.entries[0].secondSource, MeasSource::Ch2) << "the slot's record names a source";
    MeasOptions.statisticsOn = 1;
    select();
    EXPECT_EQ(MeasSelection.main.count, 2);
    EXPECT_EQ(Menu_KeyOf(SideMenu::MeasureRemove, 1).list.index(), 1) << "the remove list opens on the newest";
    EXPECT_TRUE(MenuCloseRequests.test(MenuCloseRequest::List));
    EXPECT_TRUE(MenuRequests.test(MenuRequest::OpenList));
    while (MeasSelection.main.count < MeasSlotCount) select();
    select();
    EXPECT_EQ(MeasSelection.main.count, MeasSlotCount) << "a ninth item";
    EXPECT_FALSE(MenuRequests.test(MenuRequest::OpenList));
    Menu_CancelRequests();
    MenuCloseRequests.clear();
    MeasOptions = options;
}

// Select removes the chosen entry and opens the list again while entries are left; the last one closes it and takes
// the statistics off in both layouts.
TEST_F(MeasureRemoveMenu, SelectRemovesTheChosenEntryAndReopensTheListWhileAnyAreLeft) {
    const MeasLiveOptions options = MeasOptions;
    DisplaySettings.displayLayout = DisplayLayout::Single;
    MeasSelection.main.capacity = MeasSlotCount;
    for (int slot = 0; slot < 2; ++slot) MeasList_Add(MeasSelection.main, {.source = MeasSource::Ch1, .slot = slot});
    MeasOptions.statisticsOn = MeasOptions.statisticsOnSingle = MeasOptions.statisticsOnSplit = 1;
    Menu_CurrentKeyState().listKey = 1;
    Menu_KeyOf(SideMenu::MeasureRemove, 1).list.choose(0);
    for (const int left : {1, 0}) {
        Menu_CancelRequests();
        Menu_SelectKeyAction();
        EXPECT_EQ(MeasSelection.main.count, left);
        EXPECT_EQ(MenuRequests.test(MenuRequest::OpenList), left > 0) << left;
    }
    EXPECT_FALSE(MeasOptions.statisticsOn || MeasOptions.statisticsOnSingle || MeasOptions.statisticsOnSplit);
    Menu_CancelRequests();
    MenuCloseRequests.clear();
    MeasOptions = options;
}

bool SideItemRedrawn(int key) { return (SideItemRedrawMask & (1u << (key - 1))) != 0; }
bool BottomKeyRedrawn(int key) { return (BottomKeyRedrawMask & (1u << (key - 1))) != 0; }

// The gating, statistics and display-all keys ask for the bottom key and the side items that show what they set; a
// press on the gating already chosen asks for nothing.
TEST_F(MeasureRemoveMenu, TheOptionKeysRedrawTheKeysThatShowThem) {
    const MeasLiveOptions options = MeasOptions;
    DisplaySettings.displayLayout = DisplayLayout::Single;
    constexpr int Gating = 3, DisplayAll = 4, ScreenKey = 2;

    MenuState.side = SideMenu::MeasureGating;
    MeasOptions.gating = MeasGatingMode::Off;
    Menu_CancelRequests();
    Menu_SideKeyAction(SideMenu::MeasureGating, ScreenKey);
    EXPECT_EQ(MeasOptions.gating, MeasGatingMode::Screen);
    EXPECT_TRUE(BottomKeyRedrawn(Gating));
    for (int key = 1; key <= 3; ++key) EXPECT_TRUE(SideItemRedrawn(key)) << key;
    Menu_CancelRequests();
    Menu_SideKeyAction(SideMenu::MeasureGating, ScreenKey);
    EXPECT_EQ(SideItemRedrawMask, 0u);

    // Statistics take the summary's place: its source goes off and its list closes.
    MenuState.side = SideMenu::MeasureStatistics;
    MeasList_Add(MeasSelection.main, {.source = MeasSource::Ch1, .slot = 0, .item = MeasItemId::PeakToPeak});
    MeasOptions.statisticsOn = 0;
    MeasSelection.summarySource = MeasSource::Ch2;
    Menu_CancelRequests();
    MenuCloseRequests.clear();
    Menu_SideKeyAction(SideMenu::MeasureStatistics, 1);
    EXPECT_TRUE(MeasOptions.statisticsOn);
    EXPECT_EQ(MeasSelection.summarySource, MeasSource::None);
    EXPECT_TRUE(MenuCloseRequests.test(MenuCloseRequest::List));
    EXPECT_TRUE(BottomKeyRedrawn(DisplayAll));
    EXPECT_TRUE(SideItemRedrawn(1));
    Menu_CancelRequests();
    Menu_SideKeyAction(SideMenu::MeasureStatistics, 1);
    EXPECT_FALSE(MeasOptions.statisticsOn);
    EXPECT_TRUE(SideItemRedrawn(1));

    // The knob on the number of samples: one a turn, within 2..1000.
    Menu_SetKnobKey(2);
    MeasSelection.statisticsWeighting = 999;
    Menu_CancelRequests();
    Menu_DispatchKnob(-3);
    EXPECT_EQ(MeasSelection.statisticsWeighting, 1000);
    EXPECT_TRUE(SideItemRedrawn(2));
    Menu_CancelRequests();
    Menu_DispatchKnob(-1);
    EXPECT_EQ(MeasSelection.statisticsWeighting, 1000);
    EXPECT_FALSE(SideItemRedrawn(2));

    // Display all from off starts with CH1; off again clears it, and a second off does nothing.
    MenuState.side = SideMenu::MeasureDisplayAll;
    Menu_CancelRequests();
    Menu_SideKeyAction(SideMenu::MeasureDisplayAll, 1);
    EXPECT_EQ(MeasSelection.summarySource, MeasSource::Ch1);
    EXPECT_EQ(MeasSelection.summaryListSelection, 0);
    EXPECT_TRUE(BottomKeyRedrawn(DisplayAll) && SideItemRedrawn(1));
    Menu_SideKeyAction(SideMenu::MeasureDisplayAll, 5);
    EXPECT_EQ(MeasSelection.summarySource, MeasSource::None);
    Menu_CancelRequests();
    Menu_SideKeyAction(SideMenu::MeasureDisplayAll, 5);
    EXPECT_FALSE(BottomKeyRedrawn(DisplayAll));
    Menu_CancelRequests();
    MeasOptions = options;
}

}  // namespace

// With the logic module the first source may be a digital channel, shown as its box, which has only its five timings
// to measure, in a time list with its own choice; the second source stays analog. The knob over the open list walks it
// one entry a turn.
// An item row names item n of its group as listed for a first source: in the add menu the source chosen there, in
// the remove list the row's own. An item past the list draws nothing.
TEST(MeasureAddMenu, ItemRowsNameTheItemsListedForTheirSource) {
    Menu_RegisterAll();
    Gui_CreateGraphicsContexts();
    const auto source = MeasSourceChoice;
    const bool module = HwPresence.laModule;
    const int digital = LaChannelCount;
    HwPresence.laModule = true;
    LaChannelCount = 8;
    constexpr int Width = 240, Height = 20, Left = 8, TimeKey = 2;
    std::array<GrPixel, Width * Height> painted{}, expected{};
    DrawableId paintedPixmap = GrNewPixmap(Width, Height, painted);
    DrawableId expectedPixmap = GrNewPixmap(Width, Height, expected);
    const MenuCanvas row{paintedPixmap, 0, 0, Width, Height, false, false};
    // Whether the row shows the item's name as a row's text, from the left.
    const auto shows = [&](MeasItemId item) {
        expected.fill({});
        Menu_DrawLine(expectedPixmap, MenuFonts().front(), Left, Height / 2, Translate(Meas_ItemName(item)),
                      Colour::White);
        return painted == expected;
    };

    MenuState = {};
    MenuState.side = SideMenu::MeasureAdd;
    MeasSourceChoice.source = static_cast<MeasSource>(static_cast<int>(MeasSource::D0) + 3);
    const MenuList& times = Menu_KeyOf(SideMenu::MeasureAdd, TimeKey).list;
    ASSERT_TRUE(times.drawText);
    const std::span<const MeasItemId> analogTimes = Meas_GroupItems(MeasItemGroup::Time);
    int differing = 0;  // a row whose digital timing is not the analog item of the row
    while (differing < times.count() && Translate(Meas_ItemName(analogTimes[differing])) == times.text(differing))
        ++differing;
    ASSERT_LT(differing, times.count());
    painted.fill({});
    times.drawText(row, 0);
    EXPECT_TRUE(shows(MeasItemId::DigitalFrequency)) << "the digital source's first timing";

    MenuState.side = SideMenu::MeasureRemove;
    painted.fill({});
    Menu_DrawMeasItemLabel(row, differing, MeasSource::Ch1, MeasItemGroup::Time, Left);
    EXPECT_TRUE(shows(analogTimes[static_cast<std::size_t>(differing)])) << "the row's own analog source";
    painted.fill({});
    Menu_DrawMeasItemLabel(row, static_cast<int>(analogTimes.size()), MeasSource::Ch1, MeasItemGroup::Time, Left);
    EXPECT_EQ(std::ranges::count(painted, GrPixel{}), Width * Height);

    Gui_DestroyWindow(paintedPixmap);
    Gui_DestroyWindow(expectedPixmap);
    MenuState = {};
    MeasSourceChoice = source;
    LaChannelCount = digital;
    HwPresence.laModule = module;
}

TEST(MeasureAddMenu, TheFirstSourceOffersTheModulesDigitalChannelsWithTheirTimings) {
    Menu_RegisterAll();
    const auto source = MeasSourceChoice;
    const auto items = MeasItemChoice;
    const bool module = HwPresence.laModule;
    const int digital = LaChannelCount;
    HwPresence.laModule = true;
    LaChannelCount = 8;
    constexpr int First = 4, Second = 5, TimeKey = 2, Analog = 5;  // CH1..CH4 and math
    const MenuList& firsts = Menu_KeyOf(SideMenu::MeasureAdd, First).list;
    const MenuList& times = Menu_KeyOf(SideMenu::MeasureAdd, TimeKey).list;
    EXPECT_EQ(firsts.count(), Analog + 8);
    EXPECT_EQ(Menu_KeyOf(SideMenu::MeasureAdd, Second).list.count(), Analog);
    const int analogTimes = times.count();

    MenuState = {};
    MenuState.side = SideMenu::MeasureAdd;
    Menu_ResetAllMenuStates();
    Menu_CurrentKeyState().listKey = First;
    MeasSourceChoice.source = MeasSource::Ch1;
    MeasItemChoice.timeItem = 7;
    for (int turn = 0; turn < Analog + 3; ++turn) Menu_DispatchKnob(5);
    EXPECT_EQ(MeasSourceChoice.source, static_cast<MeasSource>(static_cast<int>(MeasSource::D0) + 3));
    EXPECT_EQ(MeasSourceChoice.sourceListPosition, Analog + 3);
    EXPECT_EQ(firsts.text(Analog + 3), "") << "a digital channel is drawn as its box";
    EXPECT_EQ(times.count(), 5);
    EXPECT_EQ(times.index(), 0) << "the digital timings keep a choice of their own";
    MeasItemChoice.digitalTimeItem = 3;
    for (int turn = 0; turn < Analog + 3; ++turn) Menu_DispatchKnob(-1);
    EXPECT_EQ(MeasSourceChoice.source, MeasSource::Ch1);
    EXPECT_EQ(times.count(), analogTimes);
    EXPECT_EQ(times.index(), 7) << "the analog choice outlives a digital source";
    for (int turn = 0; turn < Analog; ++turn) Menu_DispatchKnob(1);
    EXPECT_EQ(times.index(), 3) << "and so does the digital one an analog source";
    for (int turn = 0; turn < Analog; ++turn) Menu_DispatchKnob(-1);
    Menu_DispatchKnob(-1);
    EXPECT_EQ(MeasSourceChoice.source, MeasSource::Ch1) << "the list does not wrap";
    Menu_CancelRequests();
    Menu_ResetAllMenuStates();
    MenuState = {};

    HwPresence.laModule = false;
    EXPECT_EQ(firsts.count(), Analog);
    LaChannelCount = digital;
    HwPresence.laModule = module;
    MeasItemChoice = items;
    MeasSourceChoice = source;
}

namespace {

// The split layouts' bars take a row each for two lists or more; a single list takes the lower row only when a
// channel before its own is shown, since that channel's window stands above.
TEST(MeasureReadoutRows, TheListsTakeTheRowsOfTheirWindows) {
    const auto channels = Channels;
    struct Case {
        const char* what;
        std::array<bool, 4> shown;
        std::array<bool, 4> listed;
        bool upper, lower;
    };
    const Case cases[] = {
        {"no list", {true, true, true, true}, {false, false, false, false}, false, false},
        {"CH1's list", {true, true, false, false}, {true, false, false, false}, true, false},
        {"CH2's list under CH1", {true, true, false, false}, {false, true, false, false}, false, true},
        {"CH2's list, CH1 off", {false, true, false, false}, {false, true, false, false}, true, false},
        {"CH4's list under CH3", {false, false, true, true}, {false, false, false, true}, false, true},
        {"CH4's list alone", {false, false, false, true}, {false, false, false, true}, true, false},
        {"two lists", {false, false, true, true}, {false, false, true, true}, true, true},
    };
    for (const Case& c : cases) {
        MeasListFlags.clear();
        MeasListFlags.raise(MeasBar::FirstWindow | MeasBar::SecondWindow);
        for (std::size_t channel = 0; channel < 4; ++channel) {
            Channels[channel].display = c.shown[channel];
            if (c.listed[channel]) MeasListFlags.raise(QuadWindowBars[channel]);
        }
        Menu_UpdateSplitReadoutRows();
        EXPECT_EQ(MeasListFlags.test(MeasBar::FirstWindow), c.upper) << c.what;
        EXPECT_EQ(MeasListFlags.test(MeasBar::SecondWindow), c.lower) << c.what;
    }

    // CH3 took the upper of two windows when CH1 went off, above CH2: its list's row is its window's.
    const DisplaySettingsRecord display = DisplaySettings;
    DisplaySettings.displayLayout = DisplayLayout::TwoWindows;
    DisplaySettings.splitWindowSource = {TraceSource::Ch3, TraceSource::Ch2};
    Channels[0].display = 0;
    Channels[1].display = Channels[2].display = 1;
    MeasListFlags.clear();
    MeasListFlags.raise(MeasBar::QuadWindow3);
    Menu_UpdateSplitReadoutRows();
    EXPECT_TRUE(MeasListFlags.test(MeasBar::FirstWindow));
    EXPECT_FALSE(MeasListFlags.test(MeasBar::SecondWindow));
    DisplaySettings = display;
    MeasListFlags.clear();
    Channels = channels;
}

// With the statistics on, the measurement key takes the summary away, also a choice left in its list after its Off key.
TEST_F(MeasureRemoveMenu, TheMeasurementKeyClearsTheSummaryForTheStatistics) {
    const MeasLiveOptions options = MeasOptions;
    DisplaySettings.displayLayout = DisplayLayout::Single;
    struct Case {
        MeasSource source;
        std::uint8_t selection;
        bool closes;
    };
    for (const Case& c : {Case{MeasSource::Ch2, 3, true}, Case{MeasSource::None, 0, true},
                          Case{MeasSource::None, MeasOptionsRecord{}.summaryListSelection, false}}) {
        MeasOptions.statisticsOn = 1;
        MeasSelection.summarySource = c.source;
        MeasSelection.summaryListSelection = c.selection;
        MeasSummaryFlags.clear();
        Key_MeasureAction();
        EXPECT_EQ(MeasSelection.summarySource, MeasSource::None);
        EXPECT_EQ(MeasSelection.summaryListSelection, MeasOptionsRecord{}.summaryListSelection);
        EXPECT_EQ(MeasSummaryFlags.test(MeasSummary::Close), c.closes) << static_cast<int>(c.selection);
    }
    MeasSummaryFlags.clear();
    MeasOptions = options;
}

}  // namespace
