#include <gtest/gtest.h>

#include <tuple>
#include <utility>

#include "scope/acq/handshake.h"
#include "scope/core/function_keys.h"
#include "scope/core/model.h"
#include "scope/core/ui_timers.h"
#include "scope/display/overlay/level_markers.h"
#include "scope/display/overlay/refresh.h"
#include "scope/horizontal/horizontal_settings.h"
#include "scope/horizontal/run_state.h"
#include "scope/search/search.h"
#include "scope/search/search_settings.h"
#include "scope/search/search_setup.h"
#include "scope/search/segment_save.h"
#include "scope/search/segment_settings.h"
#include "scope/search/segment_stats.h"
#include "scope/search/segment_views.h"
#include "scope/storage/save_settings.h"
#include "scope/storage/setup/la_trigger_settings.h"
#include "scope/trigger/search_level.h"
#include "scope/trigger/trigger_settings.h"
#include "scope/trigger/trigger_time.h"
#include "scope/ui/menu.h"
#include "scope/ui/menu_state.h"
#include "scope/ui/menu_tables.h"
#include "scope/vertical/channel_settings.h"
#include "scope/vertical/filter_settings.h"

namespace {

// The knob on the current segment moves it within the captured ones; while they play it turns the play its way.
TEST(SearchMenus, TheSegmentKnobStepsTheSegmentAndTurnsThePlay) {
    Acq_BecomeServer();
    Menu_RegisterAll();
    Menu_ResetAllMenuStates();
    MenuState = {.bottom = BottomMenu::Segments, .side = SideMenu::SelectSegments};
    Menu_SetKnobKey(1);
    const SegmentStatSettingsRecord saved = SegmentStatSettings;
    const RunMode run = RunState;
    RunState = RunMode::Stopped;
    SegmentStatSettings.on = 1;
    SegmentStatSettings.captured = SegmentStatSettings.total = 10;
    SegmentStatSettings.current = 5;
    SegmentStatSettings.playing = 1;
    SegmentStatSettings.playStep = 1;

    Menu_DispatchKnob(+1);  // a positive count lowers a value
    EXPECT_EQ(SegmentStatSettings.current, 4);
    EXPECT_EQ(SegmentStatSettings.playStep, 0) << "played backwards";
    Menu_DispatchKnob(-1);
    EXPECT_EQ(SegmentStatSettings.current, 5);
    EXPECT_EQ(SegmentStatSettings.playStep, 1);
    SegmentStatSettings.playing = 0;
    for (int turn = 0; turn < 20; ++turn) Menu_DispatchKnob(-1);
    EXPECT_EQ(SegmentStatSettings.current, 10) << "no further than the captured segments";
    EXPECT_EQ(SegmentStatSettings.playStep, 1);

    SegmentStatSettings = saved;
    RunState = run;
    MenuState = {};
    Menu_ResetAllMenuStates();
}

// Each step of the play shows the new segment and its time stamp on the keys of the segment selection.
TEST(SearchMenus, ThePlayRedrawsTheCurrentSegmentAndItsTimeStamp) {
    Acq_BecomeServer();
    MenuState = {.bottom = BottomMenu::Segments, .side = SideMenu::SelectSegments};
    const SegmentStatSettingsRecord saved = SegmentStatSettings;
    SegmentStatSettings.on = 1;
    SegmentStatSettings.captured = SegmentStatSettings.total = 10;
    SegmentStatSettings.current = 5;
    SegmentStatSettings.playing = 1;
    SegmentStatSettings.playStep = 1;
    SegmentPlayTimer.count = 0;
    SideItemRedrawMask = 0;

    Key_ServiceSegmentPlay();
    EXPECT_EQ(SegmentStatSettings.current, 6);
    EXPECT_EQ(SideItemRedrawMask, (1u << 0) | (1u << 2)) << "keys 1 and 3";

    SegmentStatSettings = saved;
    MenuState = {};
    SideItemRedrawMask = 0;
}

// The time of the search condition: a press opens its presets, the knob walks them, and with them closed it steps
// the time itself.
TEST(SearchMenus, TheTimeKeyOffersItsPresetsAndTheKnobWalksThem) {
    Menu_RegisterAll();
    MenuState = {.side = SideMenu::SearchWhen};
    Menu_ResetAllMenuStates();
    SearchSettings.timeLimit = 700;

    Menu_SideKeyAction(SideMenu::SearchWhen, 2);
    EXPECT_EQ(Menu_ListKey(), 2);
    EXPECT_EQ(Menu_GetListCount(2), 12);
    Menu_DispatchKnob(+1);
    EXPECT_EQ(SearchSettings.timeLimit, 4) << "the first preset, the minimum";
    Menu_DispatchKnob(+1);
    EXPECT_EQ(SearchSettings.timeLimit, 10);

    Menu_SideKeyAction(SideMenu::SearchWhen, 2);
    EXPECT_EQ(Menu_ListKey(), 0);
    Menu_DispatchKnob(-1);
    EXPECT_EQ(SearchSettings.timeLimit, Trig_StepTime(10, 1));

    MenuState = {};
    Menu_ResetAllMenuStates();
}

// Keys 4 and 5 of the search menu hand the set-up over to the trigger and back; a set-up with no counterpart greys
// its key, and the spectrum view greys both.
TEST(SearchMenus, TheCopyKeysAreGreyedForSetUpsWithoutCounterpart) {
    constexpr int ToTriggerKey = 4, FromTriggerKey = 5;
    struct Case {
        TriggerType triggerType;
        TriggerSource triggerSource;
        SearchType searchType;
        SearchSource searchSource;
        DisplayMode view;
        bool toTriggerGreyed, fromTriggerGreyed;
    };
    using enum TriggerType;
    const Case cases[] = {
        {Edge, TriggerSource::Ch1, SearchType::Edge, SearchSource::Ch1, DisplayMode::Normal, false, false},
        {Delay, TriggerSource::Ch1, SearchType::Edge, SearchSource::Ch1, DisplayMode::Normal, false, true},
        {Video, TriggerSource::Ch2, SearchType::Edge, SearchSource::Ch1, DisplayMode::Normal, false, true},
        {Timeout, TriggerSource::Ch1, SearchType::Edge, SearchSource::Ch1, DisplayMode::Normal, false, true},
        {Edge, TriggerSource::Ext, SearchType::Edge, SearchSource::Ch1, DisplayMode::Normal, false, true},
        {PulseWidth, TriggerSource::Line, SearchType::Edge, SearchSource::Ch1, DisplayMode::Normal, false, true},
        {Runt, TriggerSource::Ext, SearchType::Edge, SearchSource::Ch1, DisplayMode::Normal, false, false},
        {Edge, TriggerSource::Ch1, SearchType::FftPeak, SearchSource::Math, DisplayMode::Normal, true, false},
        {Edge, TriggerSource::Ch1, SearchType::Runt, SearchSource::Math, DisplayMode::Normal, true, false},
        {Edge, TriggerSource::Ch1, SearchType::Runt, SearchSource::Ch2, DisplayMode::Normal, false, false},
        {Edge, TriggerSource::Ch1, SearchType::Logic, SearchSource::Math, DisplayMode::Normal, false, false},
        {Edge, TriggerSource::Ch1, SearchType::Edge, SearchSource::Ch1, DisplayMode::Spectrum, true, true},
    };
    Menu_RegisterAll();
    MenuState = {.side = SideMenu::Search};
    const TriggerSettings trigger = Trigger;
    const SearchSettingsRecord search = SearchSettings;
    for (const Case& c : cases) {
        Trigger.type = c.triggerType;
        Trigger.source = c.triggerSource;
        SearchSettings.type = c.searchType;
        SearchSettings.source = c.searchSource;
        DisplayModeState = c.view;
        EXPECT_EQ(Menu_IsSideItemGreyed(ToTriggerKey), c.toTriggerGreyed)
            << "search type " << int(c.searchType) << " source " << int(c.searchSource) << " view " << int(c.view);
        EXPECT_EQ(Menu_IsSideItemGreyed(FromTriggerKey), c.fromTriggerGreyed)
            << "trigger type " << int(c.triggerType) << " source " << int(c.triggerSource) << " view " << int(c.view);
    }
    Trigger = trigger;
    SearchSettings = search;
    DisplayModeState = DisplayMode::Normal;
    MenuState = {};
}

// The threshold key of each search menu shows the level that its side menu sets, both levels where there are two.
TEST(SearchMenus, TheThresholdKeysShowTheSearchLevels) {
    Menu_RegisterAll();
    const SearchSettingsRecord search = SearchSettings;
    SearchSettings.source = SearchSource::Ch2;
    SearchSettings.level[1] = 40;
    SearchSettings.lowLevel[1] = -30;
    const std::string high = Search_FormatLevelText(SearchSource::Ch2, LevelKind::Main);
    const std::string low = Search_FormatLevelText(SearchSource::Ch2, LevelKind::Low);
    ASSERT_NE(high, low);

    EXPECT_EQ(Menu_KeyOf(BottomMenu::SearchEdge, 5).value(), high);
    EXPECT_EQ(Menu_KeyOf(BottomMenu::SearchPulseWidth, 6).value(), high);
    EXPECT_EQ(Menu_KeyOf(BottomMenu::SearchRunt, 6).value(), high + "\n" + low);
    EXPECT_EQ(Menu_KeyOf(BottomMenu::SearchRiseFall, 6).value(), high + "\n" + low);
    EXPECT_EQ(Menu_KeyOf(SideMenu::SearchThreshold, 1).value(), high) << "the side menu agrees";
    ASSERT_NE(Search_FormatLevelText(SearchSource::Math), high);
    for (const SideMenu method : {SideMenu::SearchPeakMethod, SideMenu::SpectrumPeakMethod})
        EXPECT_EQ(Menu_KeyOf(method, 2).value(), high) << "the level of the source, which the knob moves";

    SearchSettings.source = SearchSource::Math;
    EXPECT_EQ(Menu_KeyOf(BottomMenu::SearchFftPeak, 5).value(), Search_FormatLevelText(SearchSource::Math));
    SearchSettings = search;
}

// On the peak method page the level's knob shows the search lines; the peak count's knob takes them away, also a
// level change that no drawing has shown yet.
TEST(SearchMenus, ThePeakCountKnobTakesTheLevelLinesAway) {
    Menu_RegisterAll();
    const SearchSettingsRecord search = SearchSettings;
    const auto flags = MarkerFlags.load();
    SearchSettings.source = SearchSource::Ch1;
    for (const SideMenu method : {SideMenu::SearchPeakMethod, SideMenu::SpectrumPeakMethod}) {
        MenuState = {.bottom = BottomMenu::SearchFftPeak,
                     .side = method,
                     .pendingBottom = BottomMenu::SearchFftPeak,
                     .pendingSide = method};
        MarkerFlags.clear(MarkerFlag::SearchLevelChanged | MarkerFlag::SearchLineErase);
        MarkerFlags.raise(MarkerFlag::SearchLineShown);  // the lines of an earlier change stand
        Menu_SetKnobKey(2);
        Menu_DispatchKnob(-1);
        ASSERT_TRUE(MarkerFlags.test(MarkerFlag::SearchLevelChanged)) << static_cast<int>(method);

        Menu_SetKnobKey(1);
        Menu_DispatchKnob(-1);
        EXPECT_FALSE(MarkerFlags.test(MarkerFlag::SearchLevelChanged)) << static_cast<int>(method);
        Ovl_ServiceLevelLines();
        EXPECT_TRUE(MarkerFlags.test(MarkerFlag::SearchLineErase)) << static_cast<int>(method);
        EXPECT_FALSE(MarkerFlags.test(MarkerFlag::SearchLineShown)) << static_cast<int>(method);
    }
    MarkerFlags.store(flags);
    MenuState = {};
    Menu_ResetAllMenuStates();
    SearchSettings = search;
}

// The Info key of the peak menus switches the marks between places and readouts, selects itself and has the screen
// painted again, whose waveforms the readouts lie over; while the search is off it is greyed and does nothing.
TEST(SearchMenus, ThePeakInfoKeySwitchesTheMarksOnlyWhileTheSearchIsOn) {
    Acq_BecomeServer();
    Menu_RegisterAll();
    Menu_ResetAllMenuStates();
    const SearchSettingsRecord search = SearchSettings;
    for (const BottomMenu menu : {BottomMenu::SearchFftPeak, BottomMenu::SearchSpectrumPeak}) {
        MenuState = {.bottom = menu, .pendingBottom = menu};
        SearchSettings.peakInfo = PeakInfo::Mark;
        SearchSettings.on = 0;
        OverlayRefreshBits.clear(OverlayRefresh::AppCursors);
        Menu_TogglePeakStateInfo(menu, PeakInfoKey);
        EXPECT_EQ(SearchSettings.peakInfo, PeakInfo::Mark) << "greyed";
        EXPECT_EQ(MenuKeyState[menu].selectedKey, 0);
        EXPECT_FALSE(OverlayRefreshBits.test(OverlayRefresh::AppCursors));

        SearchSettings.on = 1;
        Menu_TogglePeakStateInfo(menu, PeakInfoKey);
        EXPECT_EQ(SearchSettings.peakInfo, PeakInfo::Peak);
        EXPECT_EQ(MenuKeyState[menu].selectedKey, PeakInfoKey);
        EXPECT_TRUE(OverlayRefreshBits.test(OverlayRefresh::AppCursors)) << "the screen is painted again";
        Menu_TogglePeakStateInfo(menu, PeakInfoKey);
        EXPECT_EQ(SearchSettings.peakInfo, PeakInfo::Mark);
    }
    SearchSettings = search;
    MenuState = {};
    Menu_ResetAllMenuStates();
}

// The logic search's pattern keys are greyed while the search is off; the condition's keys follow the clock entry.
TEST(SearchMenus, TheLogicSearchKeysAreGreyedWhileOffAndByTheClockEntry) {
    Menu_RegisterAll();
    MenuState = {.bottom = BottomMenu::SearchLogic, .pendingBottom = BottomMenu::SearchLogic};
    const LogicPatternSettings kept = LaSearchPattern;
    const bool wasOn = SearchSettings.on;
    struct Case {
        bool on, clock;
        std::array<bool, 5> greyed;  // keys 3 to 7
    };
    const Case cases[] = {
        {false, false, {true, true, true, true, true}},
        {false, true, {true, true, true, true, true}},
        {true, false, {false, false, false, false, true}},
        {true, true, {false, false, true, false, false}},
    };
    for (const Case& c : cases) {
        SearchSettings.on = c.on;
        LaSearchPattern.inputs.fill(DigitalInput::DontCare);
        if (c.clock) LaSearchPattern.inputs[0] = DigitalInput::ClockRising;
        EXPECT_FALSE(Menu_IsBottomKeyGreyed(1));
        for (int key = 3; key <= 7; ++key)
            EXPECT_EQ(Menu_IsBottomKeyGreyed(key), c.greyed[static_cast<std::size_t>(key - 3)])
                << "key " << key << (c.on ? " on" : " off") << (c.clock ? " with a clock" : "");
    }
    LaSearchPattern = kept;
    SearchSettings.on = wasOn;
    MenuState = {};
}

// The segment measurement menu is greyed while segments are being captured; with the statistics off only the view
// and off keys act, and the plot has no source to choose without a selected measurement.
TEST(SearchMenus, TheSegmentMeasurementKeysAreGreyedWhileCapturingOrOff) {
    Menu_RegisterAll();
    MenuState = {.side = SideMenu::SegmentMeasure, .pendingSide = SideMenu::SegmentMeasure};
    const auto kept = SegmentStatSettings;
    const RunMode run = RunState;
    struct Case {
        const char* what;
        bool running, statistics;
        SegmentView view;
        std::array<bool, 5> greyed;
    };
    const Case cases[] = {
        {"capturing", true, true, SegmentView::Table, {true, true, true, true, true}},
        {"stopped, table", false, true, SegmentView::Table, {false, false, false, false, false}},
        {"stopped, statistics off", false, false, SegmentView::Table, {false, false, true, true, true}},
    };
    for (const Case& c : cases) {
        SegmentStatSettings.on = 1;
        RunState = c.running ? RunMode::Running : RunMode::Stopped;
        SegmentStatSettings.statisticsOn = c.statistics;
        SegmentStatSettings.statisticsView = c.view;
        for (int key = 1; key <= 5; ++key)
            EXPECT_EQ(Menu_IsSideItemGreyed(key), c.greyed[static_cast<std::size_t>(key - 1)]) << c.what << " " << key;
    }
    // The plot's source is one of the selected measurements.
    SegmentStatSettings.statisticsView = SegmentView::Plot;
    EXPECT_EQ(Menu_IsSideItemGreyed(3), Seg_CountMeasItems() == 0);
    // Running without segmented memory is no capture of segments.
    SegmentStatSettings.on = 0;
    RunState = RunMode::Running;
    EXPECT_FALSE(Menu_IsSideItemGreyed(1));
    SegmentStatSettings = kept;
    RunState = run;
    MenuState = {};
}

// A moved row or new divisions repaint the Select and Divisions keys of the statistics menu, which serves that request
// itself; away from the menu the request is dropped, so that it does not wait for the next time the menu is shown.
TEST(SearchMenus, TheStatisticsMenuRepaintsItsSelectAndDivisionsKeysWhenTheSelectionMoves) {
    constexpr std::uint32_t SelectAndDivisions = (1u << 3) | (1u << 4);
    const auto kept = SegmentStatSettings;
    for (const bool inMenu : {true, false}) {
        MenuState = {.bottom = BottomMenu::Segments, .side = inMenu ? SideMenu::SegmentMeasure : SideMenu::None};
        SegmentStatSettings.statisticsOn = inMenu;
        SideItemRedrawMask = 0;
        SegmentStatRedrawFlags.clear();
        Seg_StepPlotDivisions(1);
        ASSERT_TRUE(SegmentStatRedrawFlags.test(SegmentStatRedraw::SideValues));
        Seg_ServeStatsMenuKeys();
        EXPECT_FALSE(SegmentStatRedrawFlags.test(SegmentStatRedraw::SideValues)) << inMenu;
        EXPECT_EQ(SideItemRedrawMask & SelectAndDivisions, inMenu ? SelectAndDivisions : 0u) << inMenu;
    }
    SegmentStatRedrawFlags.clear();
    SideItemRedrawMask = 0;
    SegmentStatSettings = kept;
    MenuState = {};
}

// While the source list of the segment measurement is open the knob steps the list alone: the key that had the knob
// is remembered when the list opens, and has it again when the list closes, by its key or by Select.
TEST(SearchMenus, TheSegmentMeasurementSourceListGivesTheKnobBackToTheKeyThatHadIt) {
    Menu_RegisterAll();
    MenuState = {.side = SideMenu::SegmentMeasure};
    const auto kept = SegmentStatSettings;
    const RunMode run = RunState;
    SegmentStatSettings.on = 1;
    SegmentStatSettings.statisticsOn = true;
    SegmentStatSettings.statisticsView = SegmentView::Table;
    RunState = RunMode::Stopped;
    constexpr int SourceKey = 3;
    for (const int had : {4, 5}) {
        Menu_SetKnobKey(had);
        Menu_SideKeyAction(SideMenu::SegmentMeasure, SourceKey);
        ASSERT_EQ(Menu_ListKey(), SourceKey);
        EXPECT_EQ(Menu_KnobKey(), 0) << had;
        had == 4 ? Menu_SideKeyAction(SideMenu::SegmentMeasure, SourceKey) : Menu_SelectKeyAction();
        EXPECT_EQ(Menu_ListKey(), 0) << had;
        EXPECT_EQ(Menu_KnobKey(), had);
    }
    Menu_CancelRequests();
    MenuCloseRequests.take();
    SegmentStatSettings = kept;
    RunState = run;
    Menu_ResetAllMenuStates();
    MenuState = {};
}

// The analysis menu of the segments: every key waits for the capture to end; the overlay needs an analog channel that
// is on, and the statistics a record that no channel filter went through.
TEST(SearchMenus, TheSegmentAnalysisKeysAreGreyedWhileCapturingWithoutChannelsOrThroughAFilter) {
    Menu_RegisterAll();
    MenuState = {.side = SideMenu::AnalyzeSegments, .pendingSide = SideMenu::AnalyzeSegments};
    const auto kept = SegmentStatSettings;
    const auto channels = Channels;
    const auto filters = Filters;
    const RunMode run = RunState;
    struct Case {
        const char* what;
        bool running, channelOn, filterOn;
        std::array<bool, 3> greyed;
    };
    const Case cases[] = {
        {"capturing", true, true, false, {true, true, true}},
        {"stopped", false, true, false, {false, false, false}},
        {"stopped, no channel on", false, false, false, {true, false, false}},
        {"stopped, a filter on", false, true, true, {false, true, false}},
    };
    for (const Case& c : cases) {
        SegmentStatSettings.on = 1;
        RunState = c.running ? RunMode::Running : RunMode::Stopped;
        for (ChannelSettings& channel : Channels) channel.display = 0;
        Channels[2].display = c.channelOn;
        for (auto& filter : Filters.channels) filter.enabled = 0;
        Filters.channels[1].enabled = c.filterOn;
        for (int key = 1; key <= 3; ++key)
            EXPECT_EQ(Menu_IsSideItemGreyed(key), c.greyed[static_cast<std::size_t>(key - 1)]) << c.what << " " << key;
    }
    SegmentStatSettings = kept;
    Channels = channels;
    Filters = filters;
    RunState = run;
    MenuState = {};
}

// The save menus of the segments take no key while segments are captured, the way back and the file utilities
// included; the file name on "To File" is never a key to press. Stopped, every key is free.
TEST(SearchMenus, TheSegmentSaveMenusGreyEveryKeyWhileCapturing) {
    Menu_RegisterAll();
    const auto kept = SegmentStatSettings;
    const RunMode run = RunState;
    SegmentStatSettings.on = 1;
    for (const SideMenu menu : {SideMenu::SaveSegments, SideMenu::SaveSegmentsRange}) {
        MenuState = {.side = menu, .pendingSide = menu};
        for (const bool running : {true, false}) {
            RunState = running ? RunMode::Running : RunMode::Stopped;
            for (int key = 1; key <= 5; ++key) {
                // The file key names the one file type that segments go to: it is always greyed.
                const bool toFile = menu == SideMenu::SaveSegments && key == 3;
                EXPECT_EQ(Menu_IsSideItemGreyed(key), running || toFile)
                    << static_cast<int>(menu) << " key " << key << (running ? " running" : " stopped");
            }
        }
    }
    SegmentStatSettings = kept;
    RunState = run;
    MenuState = {};
}

// The settings keep the source's row in the list beside its code: math follows the model's channels.
TEST(SearchMenus, TheSourceKeepsItsRowInTheList) {
    Acq_BecomeServer();
    const SearchSettingsRecord saved = SearchSettings;
    const int channels = Sys_AnalogChannelCount;
    for (const auto& [count, source, row] :
         {std::tuple{4, SearchSource::Ch2, 1}, std::tuple{4, SearchSource::Math, 4},
          std::tuple{2, SearchSource::Ch2, 1}, std::tuple{2, SearchSource::Math, 2}}) {
        Sys_AnalogChannelCount = count;
        SearchSettings.source = SearchSource::Ch1;
        Search_SelectSource(source);
        EXPECT_EQ(SearchSettings.sourceListPosition, row) << count << " channels, source " << static_cast<int>(source);
    }
    Sys_AnalogChannelCount = channels;
    SearchSettings = saved;
}

}  // namespace

namespace {

// On the range page the knob moves the bound that was picked last, by its key or by a remote command.
TEST(SearchMenus, TheKnobMovesTheSaveBoundThatWasPicked) {
    Acq_BecomeServer();
    Menu_RegisterAll();
    Menu_ResetAllMenuStates();
    MenuState = {.bottom = BottomMenu::Segments, .side = SideMenu::SaveSegmentsRange};
    Menu_SetKnobKey(1);  // as the page opens
    const SegmentStatSettingsRecord saved = SegmentStatSettings;
    const auto savedRange = std::pair(SaveRecallSettings.segmentSaveStart, SaveRecallSettings.segmentSaveEnd);
    const RunMode run = RunState;
    RunState = RunMode::Stopped;
    SegmentStatSettings.on = 1;
    SegmentStatSettings.captured = 10;
    SaveRecallSettings.segmentSaveStart = 3;
    SaveRecallSettings.segmentSaveEnd = 8;

    Menu_SideKeyAction(SideMenu::SaveSegmentsRange, 2);
    Menu_DispatchKnob(-1);
    EXPECT_EQ(SaveRecallSettings.segmentSaveEnd, 9);
    EXPECT_EQ(SaveRecallSettings.segmentSaveStart, 3);
    Menu_SideKeyAction(SideMenu::SaveSegmentsRange, 1);
    Menu_DispatchKnob(-1);
    EXPECT_EQ(SaveRecallSettings.segmentSaveStart, 4);
    EXPECT_EQ(SaveRecallSettings.segmentSaveEnd, 9);
    Seg_SelectSaveBound(SaveBound::End);
    SideItemRedrawMask = 0;
    Menu_DispatchKnob(+1);
    EXPECT_EQ(SaveRecallSettings.segmentSaveEnd, 8);
    EXPECT_EQ(SideItemRedrawMask, 1u << 1) << "the end key shows its new value";
    // The presets move the bound with the knob too.
    Menu_SideKeyAction(SideMenu::SaveSegmentsRange, 4);
    EXPECT_EQ(SaveRecallSettings.segmentSaveEnd, 10);
    Menu_SideKeyAction(SideMenu::SaveSegmentsRange, 1);
    Menu_SideKeyAction(SideMenu::SaveSegmentsRange, 3);
    EXPECT_EQ(SaveRecallSettings.segmentSaveStart, 1);
    EXPECT_EQ(SaveRecallSettings.segmentSaveEnd, 10);
    // A bound picked while another page is shown, as a remote command picks it, leaves that page's knob alone.
    MenuState.side = SideMenu::SelectSegments;
    Menu_SetKnobKey(3);
    Seg_SelectSaveBound(SaveBound::End);
    EXPECT_EQ(Menu_KnobKey(), 3);
    EXPECT_FALSE(Seg_KnobSaveBound());

    std::tie(SaveRecallSettings.segmentSaveStart, SaveRecallSettings.segmentSaveEnd) = savedRange;
    SegmentStatSettings = saved;
    RunState = run;
    MenuState = {};
    Menu_ResetAllMenuStates();
}

}  // namespace
