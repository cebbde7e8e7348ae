// Switching between the views of the screen, with no acquisition thread.
#include "scope/ui/views.h"

#include <gtest/gtest.h>

#include <array>
#include <initializer_list>
#include <tuple>
#include <utility>
#include <vector>

#include "base/casts.h"
#include "platform/board/board.h"
#include "scope/acq/acquire_menu.h"
#include "scope/acq/display_mode.h"
#include "scope/acq/handshake.h"
#include "scope/autoset/autoset.h"
#include "scope/bus/decode_windows.h"
#include "scope/cursor/cursor_settings.h"
#include "scope/display/display_settings.h"
#include "scope/display/redraw.h"
#include "scope/horizontal/acquire_settings.h"
#include "scope/horizontal/horizontal_settings.h"
#include "scope/horizontal/run_state.h"
#include "scope/math/math_settings.h"
#include "scope/math/spectrum_menus.h"
#include "scope/math/spectrum_process.h"
#include "scope/math/spectrum_settings.h"
#include "scope/measure/measure_lists.h"
#include "scope/measure/measure_menus.h"
#include "scope/measure/measure_settings.h"
#include "scope/search/search_settings.h"
#include "scope/search/search_setup.h"
#include "scope/storage/setup/bus_settings.h"
#include "scope/trigger/trigger_menus.h"
#include "scope/trigger/trigger_settings.h"
#include "scope/ui/menu.h"
#include "scope/ui/menu_state.h"
#include "scope/ui/menu_tables.h"
#include "scope/ui/split_windows.h"
#include "scope/ui/value_entry.h"
#include "scope/vertical/channel_settings.h"
#include "scope/vertical/draw_order.h"
#include "scope/vertical/filter.h"
#include "sim/board.h"
#include "unit/soft_tick.h"

namespace {

// A four-channel board with the menus and no acquisition thread; the settings that a test changes come back after it.
class Views : public ::testing::Test {
protected:
    void SetUp() override {
        static sim::Board board{4};  // it stays installed after the test
        platform::InstallBoard(board);
        Acq_BecomeServer();
        Menu_RegisterAll();
    }
    void TearDown() override {
        MainTimebase = timebase_;
        Trigger = trigger_;
        MeasSelection = selection_;
        MeasOptions = options_;
        DisplaySettings = display_;
        Channels = channels_;
    }
    // Only the first `count` channels on.
    static void ShowChannelsBelow(int count) {
        for (int channel = 0; channel < MaxChannels; ++channel) Channels[channel].display = channel < count;
    }
    // The Full Screen key of the split-window menu, which is shown.
    static void PressFullScreen() {
        MenuState.bottom = BottomMenu::SplitWindows;
        Menu_SplitFullScreenKey();
        MenuState = {};
    }

private:
    const HorizontalSettings timebase_ = MainTimebase;
    const TriggerSettings trigger_ = Trigger;
    const decltype(MeasSelection) selection_ = MeasSelection;
    const decltype(MeasOptions) options_ = MeasOptions;
    const decltype(DisplaySettings) display_ = DisplaySettings;
    const decltype(Channels) channels_ = Channels;
};

// The XY view ends autoranging, as a change by hand does. The autoset's snapshot outlives it: Undo goes back to the
// setup of before the run, as after any change, and again when it is pressed again.
TEST_F(Views, TheAutosetUndoOutlivesTheXyView) {
    MainTimebase.index = 20;
    Autoset_SaveUndo();
    for (const bool throughXy : {false, true}) {
        SCOPED_TRACE(throughXy ? "through the XY view" : "straight");
        MainTimebase.index = 12;
        if (throughXy) {
            AutorangeOn = true;
            Menu_EnterXYView(SideMenu::None, 0);
            EXPECT_FALSE(AutorangeOn);
            Menu_LeaveXYView(SideMenu::None, 0);
        }
        Autoset_Undo();
        EXPECT_EQ(MainTimebase.index, 20);
    }
}

// Only the XY key (or a command that stands for it) takes the view away from the spectrum's menu, a script decoder's
// bus menu and bus decoding; an application's switch leaves them, and the Off key does nothing while XY is off.
TEST_F(Views, TheXyKeyAloneTurnsTheBusesOffAndResetsTheOptionKey) {
    const BusDecodeRecord buses = BusDecodeSettings;
    for (const int key : {0, XyOnKey}) {
        SCOPED_TRACE(key);
        BusDecodeSettings.on[0] = 1;
        MenuState.optionKeyMenu = BottomMenu::Spectrum;
        MenuState.applicationKeyMenu = BottomMenu::Bus2Script;
        Menu_EnterXYView(SideMenu::XY, key);
        ASSERT_EQ(DisplayModeState, DisplayMode::Xy);
        EXPECT_EQ(Bus_IsOn(0), key == 0);
        EXPECT_EQ(MenuState.optionKeyMenu, key == 0 ? BottomMenu::Spectrum : BottomMenu::Options);
        EXPECT_EQ(MenuState.applicationKeyMenu, key == 0 ? BottomMenu::Bus2Script : BottomMenu::Options);
        Menu_LeaveXYView(SideMenu::XY, XyOffKey);
        ASSERT_EQ(DisplayModeState, DisplayMode::Normal);
    }
    // The Off key leaves another view as it is; an application's switch back to the normal view does not ask.
    for (const int key : {XyOffKey, 0}) {
        DisplayModeState = DisplayMode::Zoom;
        Menu_LeaveXYView(SideMenu::XY, key);
        EXPECT_EQ(DisplayModeState, key == XyOffKey ? DisplayMode::Zoom : DisplayMode::Normal) << key;
    }
    DisplayModeState = DisplayMode::Normal;
    BusDecodeSettings = buses;
    MenuState = {};
}

// A long record held in the zoom view stays held in XY: the board reads the whole record beside the zoom window's
// readout, so XY can show it and the acquisition is not started again for it.
TEST_F(Views, XyFromAHeldZoomKeepsTheLongRecordHeld) {
    const AcquireSettings acquire = Acquire;
    Acquire.recordLength = RecordLength::Points1M;
    RunState = RunMode::Stopped;
    DisplayModeState = DisplayMode::Zoom;
    Menu_EnterXYView(SideMenu::XY, XyOnKey);
    EXPECT_EQ(DisplayModeState, DisplayMode::Xy);
    EXPECT_TRUE(Hor_IsStopped());
    Menu_LeaveXYView(SideMenu::XY, XyOffKey);
    RunState = RunMode::Running;
    Acquire = acquire;
}

// The XY view takes over the sources of the two split windows: a later split shows the channels of the XY pair,
// whichever channels the windows showed before.
TEST_F(Views, TheXyViewGivesTheSplitWindowsItsChannels) {
    for (int channel = 0; channel < MaxChannels; ++channel) Channels[channel].display = channel == 2;
    DisplaySettings.splitWindowSource = {TraceSource::Ch1, TraceSource::None};
    Menu_EnterXYView(SideMenu::None, 0);
    Menu_LeaveXYView(SideMenu::None, 0);
    EXPECT_EQ(DisplaySettings.splitWindowSource[0], TraceSource::Ch3);
    EXPECT_EQ(DisplaySettings.splitWindowSource[1], TraceSource::Ch4);
}

// A window that waits for its single shot goes on waiting for it on the full screen, in normal sweep; the slots
// give theirs up.
TEST_F(Views, AWindowTakenToTheFullScreenKeepsItsSingleShot) {
    ShowChannelsBelow(2);
    Menu_EnterSplitWindows(false);
    ASSERT_EQ(DisplaySettings.displayLayout, DisplayLayout::TwoWindows);
    for (TriggerSettings& record : TriggerChannelRecords) {
        record.sequenceFlags = SingleArmed;
        record.sweep = Sweep::Auto;
    }
    DisplaySettings.selectedTrace = TraceSource::Ch2;
    PressFullScreen();
    EXPECT_EQ(DisplaySettings.displayLayout, DisplayLayout::Single);
    EXPECT_TRUE(Trigger.sequenceFlags & SingleArmed);
    EXPECT_EQ(Trigger.sweep, Sweep::Normal);
    for (const TriggerSettings& record : TriggerChannelRecords) EXPECT_FALSE(record.sequenceFlags & SingleArmed);
}

// Splitting picks the window that the layout remembers, with its source, and puts the buses' rows back in the single
// window's places before it switches them off.
TEST_F(Views, SplittingPicksTheRememberedWindowAndLeavesTheBusZoomLayout) {
    const auto bus = BusDecodeSettings;
    ShowChannelsBelow(4);
    DisplaySettings.selectedTrace = TraceSource::Ch1;
    DisplaySettings.selectedWaveWindow[OfFourWindows] = 2;
    BusZoomLayout = true;
    Menu_EnterSplitWindows(false);
    ASSERT_EQ(DisplaySettings.displayLayout, DisplayLayout::FourWindows);
    EXPECT_EQ(DisplaySettings.selectedTrace, TraceSource::Ch3);
    EXPECT_FALSE(BusZoomLayout);
    PressFullScreen();
    BusDecodeSettings = bus;
}

// Split from a trigger menu, the picked window's trigger is the one the menus edit, and the bottom menu becomes the
// menu of its type.
TEST_F(Views, SplittingFromATriggerMenuShowsTheMenuOfThePickedWindowsType) {
    const auto records = TriggerChannelRecords;
    ShowChannelsBelow(2);
    for (TriggerSettings& record : TriggerChannelRecords) record.type = TriggerType::PulseWidth;
    MenuState.bottom = MenuState.pendingBottom = BottomMenu::TriggerEdge;
    Menu_EnterSplitWindows(false);
    ASSERT_EQ(DisplaySettings.displayLayout, DisplayLayout::TwoWindows);
    EXPECT_EQ(Trigger.type, TriggerType::PulseWidth);
    EXPECT_EQ(MenuState.bottom, Trig_MenuOfType(TriggerType::PulseWidth));
    EXPECT_EQ(MenuState.pendingBottom, Trig_MenuOfType(TriggerType::PulseWidth));
    PressFullScreen();
    TriggerChannelRecords = records;
}

// The Full Screen key works in its own menu: elsewhere it only brings that menu up, and the join that follows gives the
// single window its own settings back, not those of the window picked at the press.
TEST_F(Views, TheFullScreenKeyAwayFromItsMenuOnlyBringsTheMenuUp) {
    ShowChannelsBelow(2);
    Menu_EnterSplitWindows(false);
    ASSERT_EQ(DisplaySettings.displayLayout, DisplayLayout::TwoWindows);
    for (TriggerSettings& record : TriggerChannelRecords) record.sequenceFlags = SingleArmed;
    DisplaySettings.selectedTrace = TraceSource::Ch2;
    MenuState.bottom = BottomMenu::Acquire;
    Menu_SplitFullScreenKey();
    EXPECT_EQ(DisplaySettings.displayLayout, DisplayLayout::TwoWindows);
    EXPECT_EQ(MenuState.pendingBottom, BottomMenu::SplitWindows);

    MenuState.bottom = BottomMenu::SplitWindows;
    Menu_ToggleSplitWindows();
    MenuState = {};
    ASSERT_EQ(DisplaySettings.displayLayout, DisplayLayout::Single);
    EXPECT_FALSE(Trigger.sequenceFlags & SingleArmed) << "the single window's own trigger, not the picked window's";
}

// The full screen brings back the drawing order that the single window had, whatever was raised while split, and its
// front shown trace becomes the selected one.
TEST_F(Views, TheFullScreenBringsBackTheSingleWindowsDrawingOrder) {
    const TraceOrderRecord order = LiveTraceOrder;
    ShowChannelsBelow(2);
    LiveTraceOrder.channelOrder.bits = 0b11'10'00'01;  // CH2 in front
    Menu_EnterSplitWindows(false);
    ASSERT_EQ(DisplaySettings.displayLayout, DisplayLayout::TwoWindows);
    LiveTraceOrder.channelOrder.bits = 0b11'10'01'00;
    Chan_UpdateTraceOrder();
    MenuState.bottom = BottomMenu::SplitWindows;
    Menu_ToggleSplitWindows();
    MenuState = {};
    ASSERT_EQ(DisplaySettings.displayLayout, DisplayLayout::Single);
    EXPECT_EQ(LiveTraceOrder.channelOrder.bits, 0b11'10'00'01);
    EXPECT_EQ(TraceOrder.front(), TraceSource::Ch2);
    EXPECT_EQ(DisplaySettings.selectedTrace, TraceSource::Ch2);
    LiveTraceOrder = order;
    Chan_UpdateTraceOrder();
}

// The single window and the split layouts each keep their own statistics switch: splitting the screen brings the
// split layouts' state, the full screen gives the single window's back, whatever was switched in between.
TEST_F(Views, TheSingleWindowAndTheSplitLayoutsKeepTheirOwnStatistics) {
    ShowChannelsBelow(2);
    ASSERT_TRUE(MeasList_Add(MeasSelection.main, MeasListEntry{}));
    MeasOptions.statisticsOn = MeasOptions.statisticsOnSingle = 1;
    MeasOptions.statisticsOnSplit = 0;

    Menu_EnterSplitWindows(false);
    EXPECT_FALSE(MeasOptions.statisticsOn);
    Menu_MeasStatisticsKey(SideMenu::MeasureStatistics, StatisticsKey::Switch);
    EXPECT_TRUE(MeasOptions.statisticsOn);
    EXPECT_TRUE(MeasOptions.statisticsOnSplit);
    EXPECT_TRUE(MeasOptions.statisticsOnSingle);

    DisplaySettings.selectedTrace = TraceSource::Ch1;
    PressFullScreen();
    ASSERT_EQ(DisplaySettings.displayLayout, DisplayLayout::Single);
    EXPECT_TRUE(MeasOptions.statisticsOn);
    Menu_MeasStatisticsKey(SideMenu::MeasureStatistics, StatisticsKey::Switch);
    EXPECT_FALSE(MeasOptions.statisticsOnSingle);

    Menu_EnterSplitWindows(false);
    EXPECT_TRUE(MeasOptions.statisticsOn);
    DisplaySettings.selectedTrace = TraceSource::Ch1;
    PressFullScreen();
    EXPECT_FALSE(MeasOptions.statisticsOn);
}

// In the split layouts the windows' channels keep the measurements: one of them is enough to switch statistics on,
// and without any the switch is refused.
TEST_F(Views, StatisticsGoOnInTheSplitLayoutsByAWindowsMeasurement) {
    ShowChannelsBelow(2);
    MeasList_Clear(MeasSelection.main);
    for (MeasList& list : MeasSelection.channels) MeasList_Clear(list);
    MeasOptions.statisticsOn = MeasOptions.statisticsOnSingle = MeasOptions.statisticsOnSplit = 0;
    Menu_EnterSplitWindows(false);
    ASSERT_EQ(DisplaySettings.displayLayout, DisplayLayout::TwoWindows);

    Menu_MeasStatisticsKey(SideMenu::MeasureStatistics, StatisticsKey::Switch);
    EXPECT_FALSE(MeasOptions.statisticsOn) << "nothing is measured";

    ASSERT_TRUE(MeasList_Add(MeasSelection.channels[0], MeasListEntry{}));
    Menu_MeasStatisticsKey(SideMenu::MeasureStatistics, StatisticsKey::Switch);
    EXPECT_TRUE(MeasOptions.statisticsOn);
    EXPECT_TRUE(MeasOptions.statisticsOnSplit);

    DisplaySettings.selectedTrace = TraceSource::Ch1;
    PressFullScreen();
}

// A change made through a menu reaches the picked window's slot only in what that menu edits; the levels reach every
// slot whatever the menu.
TEST_F(Views, APickedWindowKeepsOnlyWhatTheMenuOfTheChangeEdits) {
    struct Case {
        BottomMenu menu;
        bool storesAcquisition;
        bool storesTrigger;
    };
    const Case cases[] = {
        {BottomMenu::Acquire, true, false},        {BottomMenu::TriggerEdge, false, true},
        {BottomMenu::TriggerTimeout, false, true}, {BottomMenu::TriggerDelay, false, false},
        {BottomMenu::Display, false, false},
    };
    const auto acquire = Acquire;
    ShowChannelsBelow(2);
    Menu_EnterSplitWindows(false);
    ASSERT_TRUE(Menu_PickWaveWindow(1));
    const int slot = Menu_GetModeChannel();
    ASSERT_EQ(slot, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.menu));
        Menu_LoadModeSlotSettings(BottomMenu::None);
        const AcquireSettings slotAcquire = WindowAcquire[slot];
        const TriggerSettings slotTrigger = TriggerChannelRecords[slot];
        Acquire.mode = slotAcquire.mode == AcquireMode::PeakDetect ? AcquireMode::Sample : AcquireMode::PeakDetect;
        Trigger.coupling = slotTrigger.coupling == TriggerCoupling::Ac ? TriggerCoupling::Dc : TriggerCoupling::Ac;
        Trigger.level[0] = slotTrigger.level[0] + 7;

        Menu_StoreModeSlotSettings(c.menu);
        EXPECT_EQ(WindowAcquire[slot].mode, c.storesAcquisition ? Acquire.mode : slotAcquire.mode);
        EXPECT_EQ(TriggerChannelRecords[slot].coupling, c.storesTrigger ? Trigger.coupling : slotTrigger.coupling);
        for (const TriggerSettings& record : TriggerChannelRecords) EXPECT_EQ(record.level[0], Trigger.level[0]);
    }
    PressFullScreen();
    Acquire = acquire;
}

// The spectrum view keeps the selected trace, shown or not, and puts the cursors on it; a selection that names no
// trace becomes the first shown trace, or the normal trace with none shown.
TEST_F(Views, TheSpectrumViewPutsTheCursorsOnTheSelectedTrace) {
    using enum SpectrumTraceKind;
    struct Case {
        int selected;
        std::array<std::uint8_t, SpectrumTraceCount> shown;
        SpectrumTraceKind expected;
    };
    const Case cases[] = {
        {Index(MaxHold), {1, 0, 0, 0}, MaxHold},
        {Index(Average), {1, 1, 1, 1}, Average},
        {7, {0, 0, 1, 1}, MinHold},
        {7, {0, 0, 0, 0}, Normal},
    };
    const SpectrumSettingsRecord spectrum = SpectrumSettings;
    Spec_InitLiveState();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.selected);
        SpectrumSettings.selectedTrace = static_cast<SpectrumTraceKind>(c.selected);
        SpectrumSettings.traceShown = c.shown;
        SpecEditState->selectedTrace = static_cast<std::uint8_t>((Index(c.expected) + 1) % SpectrumTraceCount);
        Menu_EnterSpectrumView();
        EXPECT_EQ(SpectrumSettings.selectedTrace, c.expected);
        EXPECT_EQ(Spec_GetEditSelectedTrace(), c.expected);  // the edited state follows
        EXPECT_EQ(ActiveCursorSet->source, Nth(CursorSource::SpectrumNormal, Index(c.expected)));
        Menu_LeaveSpectrumView();
    }
    SpectrumSettings = spectrum;
}

// The value entries of the grid start from the settings that the view opens with, not from what they held before.
TEST_F(Views, TheSpectrumViewHandsItsGridToTheValueEntries) {
    Spec_InitLiveState();
    ValueEntryRecord& span = Spec_SpanEntry();
    span.current = -1;
    Menu_EnterSpectrumView();
    EXPECT_EQ(span.current, static_cast<double>(SpectrumSettings.span));
    Menu_LeaveSpectrumView();
    MenuState = {};
}

// A search that stays on when the spectrum view is left looks at the math waveform, and its source list shows that.
TEST_F(Views, LeavingTheSpectrumViewPointsTheSearchListAtMath) {
    const SearchSettingsRecord search = SearchSettings;
    Spec_InitLiveState();
    for (const bool on : {false, true}) {
        SCOPED_TRACE(on);
        SearchSettings.on = on;
        SearchSettings.source = SearchSource::Ch2;
        SearchSettings.sourceListPosition = static_cast<std::uint8_t>(Search_SourceListPosition(SearchSource::Ch2));
        Menu_EnterSpectrumView();
        Menu_LeaveSpectrumView();
        EXPECT_EQ(SearchSettings.source, on ? SearchSource::Math : SearchSource::Ch2);
        EXPECT_EQ(SearchSettings.sourceListPosition, Search_SourceListPosition(SearchSettings.source));
        SearchSettings = search;
    }
    MenuState = {};
}

// The record-length menu boxes the key whose marker is 0: a choice marks its key alone, and a length set without the
// menu (autoset, a recalled setup) is marked when the menu is shown next.
TEST_F(Views, TheRecordLengthMenuBoxesTheMarkedLength) {
    const AcquireSettings acquire = Acquire;
    const SideMenuDef& menu = Menu_Definition(SideMenu::RecordLength);
    const auto boxed = [&menu] {
        std::vector<int> keys;
        for (int key = 1; key <= 5; ++key)
            if (menu.keys[static_cast<std::size_t>(key - 1)].chosen()) keys.push_back(key);
        return keys;
    };
    Acquire.recordLength = RecordLength::Points10k;
    Menu_MarkRecordLengths();

    Menu_SelectRecordLength(RecordLength::Points1M);
    EXPECT_EQ(RecordLengthMarkers, (std::array<std::uint8_t, 5>{1, 1, 1, 0, 1}));
    EXPECT_EQ(boxed(), std::vector<int>{4});

    Acquire.recordLength = RecordLength::Points1k;
    EXPECT_EQ(boxed(), std::vector<int>{4}) << "marked only by the menu's own steps";
    menu.opened();
    EXPECT_EQ(boxed(), std::vector<int>{1});
    Acquire = acquire;
    Menu_MarkRecordLengths();
}

}  // namespace

// The record length of the zoom view is fixed by an average and by math over a rolling record; an FFT fixes it only
// where the board does not read the whole record beside the zoom window's readout, and this board does.
TEST_F(Views, TheZoomViewFixesTheRecordLengthForAnAverageAndForRollingMath) {
    const AcquireSettings acquire = Acquire;
    const MathSettingsRecord math = MathSettings;
    const DisplayMode mode = DisplayModeState;
    struct Case {
        DisplayMode view;
        bool fft, average, roll, fixed;
    };
    for (const Case c :
         {Case{DisplayMode::Zoom, true, false, false, false}, Case{DisplayMode::Zoom, false, true, false, true},
          Case{DisplayMode::Normal, false, true, false, false}, Case{DisplayMode::Normal, true, false, true, true}}) {
        DisplayModeState = c.view;
        MathSettings.shown = c.fft;
        MathSettings.type = MathType::Fft;
        Acquire.mode = c.average ? AcquireMode::Average : AcquireMode::Sample;
        MainTimebase.roll = c.roll;
        EXPECT_EQ(Menu_IsZoomLengthFixed(), c.fixed) << c.fft << c.average << c.roll;
    }
    Acquire = acquire;
    MathSettings = math;
    DisplayModeState = mode;
}

// A filter fixes the record length whether its channel is shown or not: the hidden channel is filtered too.
TEST_F(Views, AFilterOfAHiddenChannelFixesTheRecordLength) {
    const AcquireSettings acquire = Acquire;
    const ChannelFilters filters = Filters.channels;
    Acquire.mode = AcquireMode::Sample;
    ShowChannelsBelow(1);
    Filters.channels = {};
    ASSERT_FALSE(Menu_IsRecordLengthFixed());
    Filters.channels[2].enabled = true;
    Chan_UpdateFilterActiveFlag();
    EXPECT_TRUE(Menu_IsRecordLengthFixed());
    Filters.channels = filters;
    Acquire = acquire;
}

// A new view is painted whole, the clock with it: the clock then waits a second before its next repaint, whether the
// zoom key, a change of layout or of the display mode brought the view.
TEST_F(Views, TheClockWaitsASecondAfterTheRepaintOfANewView) {
    const auto runClockOut = [] {
        for (int tick = 0; tick < TicksPerSecond; ++tick) TickTimersOnce();
    };
    const auto clockDue = [] {
        PanelPaintFlags.clear(Panel::DateTime);
        Disp_TickDateTime();
        return PanelPaintFlags.test(Panel::DateTime);
    };
    const AcquireSettings acquire = Acquire;
    Acquire.recordLength = RecordLength::Points10k;
    for (const auto& [name, change] :
         std::initializer_list<std::pair<const char*, void (*)()>>{{"zoom key", Menu_ZoomKey},
                                                                   {"zoom left", Menu_ZoomOff},
                                                                   {"layout", Menu_RefreshAfterLayoutChange},
                                                                   {"display mode", Menu_ResetAfterModeChange}}) {
        SCOPED_TRACE(name);
        runClockOut();
        change();
        EXPECT_FALSE(clockDue());
        runClockOut();
        EXPECT_TRUE(clockDue());
    }
    EXPECT_EQ(DisplayModeState, DisplayMode::Normal);
    Acquire = acquire;
    MenuState = {};
}

// Which channel the split layout in force has picked. Of two windows, the picked source names its slot's channel, a
// reference as well as a channel; with `second` the answer is the channel that the picked window shows. Of four,
// `second` asks for the picked channel only while it is on.
TEST_F(Views, TheSplitLayoutNamesThePickedChannel) {
    ShowChannelsBelow(2);
    DisplaySettings.displayLayout = DisplayLayout::Single;
    EXPECT_EQ(Menu_GetModeChannel(), -1);
    EXPECT_FALSE(Menu_IsModeSourceInvalid());

    DisplaySettings.displayLayout = DisplayLayout::TwoWindows;
    DisplaySettings.selectedWaveWindow[OfTwoWindows] = 1;
    DisplaySettings.splitWindowSource = {TraceSource::Ch1, TraceSource::Ch2};
    DisplaySettings.selectedTrace = ReferenceSource(2);
    EXPECT_EQ(Menu_GetModeChannel(), 2);  // REF3 stands in the slot of CH3
    EXPECT_EQ(Menu_GetModeChannel(true), 1);
    EXPECT_TRUE(Menu_IsModeSourceInvalid());  // CH3 is off
    DisplaySettings.selectedTrace = TraceSource::Ch4;
    EXPECT_FALSE(Menu_IsModeSourceInvalid());  // a picked channel is shown whether on or not

    DisplaySettings.displayLayout = DisplayLayout::FourWindows;
    DisplaySettings.selectedWaveWindow[OfFourWindows] = 2;
    EXPECT_EQ(Menu_GetModeChannel(), 2);
    EXPECT_EQ(Menu_GetModeChannel(true), -1);
    EXPECT_TRUE(Menu_IsModeSourceInvalid());
    DisplaySettings.selectedWaveWindow[OfFourWindows] = 1;
    EXPECT_EQ(Menu_GetModeChannel(true), 1);
    EXPECT_FALSE(Menu_IsModeSourceInvalid());
}

// After a change of mode, the selected window of a split layout hands its source to its cursor set, which is that
// of the channel or of the reference's slot.
TEST_F(Views, AfterAModeChangeTheSelectedWindowsCursorSetReadsItsSource) {
    const CursorSetTable sets = CursorSets;
    ShowChannelsBelow(2);
    DisplaySettings.displayLayout = DisplayLayout::TwoWindows;
    DisplaySettings.selectedWaveWindow[OfTwoWindows] = 1;
    for (const auto& [shown, set, source] :
         {std::tuple{TraceSource::Ch2, 1, CursorSource::Ch2}, {ReferenceSource(0), 0, CursorSource::Ref1}}) {
        CursorSets.split[static_cast<std::size_t>(set)].source = CursorSource::Math;
        DisplaySettings.splitWindowSource = {TraceSource::Ch1, shown};
        Menu_ResetAfterModeChange();
        EXPECT_EQ(DisplaySettings.selectedTrace, shown);
        EXPECT_EQ(CursorSets.split[static_cast<std::size_t>(set)].source, source) << set;
    }
    CursorSets = sets;
    MenuState = {};
}

// The traces that the spectrum view shows are those stored with its settings, whatever the edited state held before.
TEST_F(Views, TheSpectrumViewShowsTheStoredTraces) {
    Spec_InitLiveState();
    const SpectrumSettingsRecord spectrum = SpectrumSettings;
    SpecEditState->shownMask = 0b0010;
    SpectrumSettings.traceShown = {1, 0, 1, 1};
    Menu_EnterSpectrumView();
    EXPECT_EQ(SpecEditState->shownMask, 0b1101);
    ASSERT_EQ(SpecEditState->shownCount, 3);
    EXPECT_EQ(SpecEditState->shownList[1], 2);
    Menu_LeaveSpectrumView();
    SpectrumSettings = spectrum;
}

// After a change of layout the XY panel is asked to go in the normal view only; the XY view and the views with a
// window of their own leave it to their own layout.
TEST_F(Views, ALayoutChangeClosesTheXyPanelOnlyInTheNormalView) {
    const DisplayMode saved = DisplayModeState;
    for (const auto& [mode, closes] :
         std::initializer_list<std::pair<DisplayMode, bool>>{{DisplayMode::Normal, true},
                                                             {DisplayMode::Zoom, false},
                                                             {DisplayMode::Xy, false},
                                                             {DisplayMode::Spectrum, false},
                                                             {DisplayMode::Fft, false}}) {
        DisplayModeState = mode;
        WaveAreaRequestFlags.clear(WaveArea::CloseXyPanel);
        Menu_RefreshAfterLayoutChange();
        EXPECT_EQ(WaveAreaRequestFlags.test(WaveArea::CloseXyPanel), closes) << Index(mode);
    }
    WaveAreaRequestFlags.clear(WaveArea::CloseXyPanel);
    DisplayModeState = saved;
    MenuState = {};
}
