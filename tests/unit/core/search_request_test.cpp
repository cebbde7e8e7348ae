// What a setting change asks of the search and the bus decoding.
#include "scope/core/search_request.h"

#include <gtest/gtest.h>

#include "base/casts.h"
#include "scope/acq/display_mode.h"
#include "scope/acq/handshake.h"
#include "scope/acq/status.h"
#include "scope/core/key_state.h"
#include "scope/core/knob_actions.h"
#include "scope/display/redraw.h"
#include "scope/horizontal/horizontal_settings.h"
#include "scope/horizontal/run_state.h"
#include "scope/search/search_settings.h"
#include "scope/storage/setup/bus_settings.h"
#include "sim/board.h"

namespace {

// Either bus decoding alone is enough for a change to ask for a new decode; with neither, and no search, nothing
// is asked.
TEST(SearchRequest, EitherBusAloneAsksForANewDecode) {
    RunState = RunMode::Running;
    SearchSettings.on = 0;
    for (const int bus : {0, 1}) {
        BusDecodeSettings.on = {};
        BusDecodeSettings.on[static_cast<std::size_t>(bus)] = 1;
        SearchDecodeRequest.clear();
        Sys_RequestSearchUpdate(SearchUpdate::Decode);
        EXPECT_TRUE(SearchDecodeRequest.test(SearchRequest::Decode)) << "bus " << bus + 1;
    }
    BusDecodeSettings.on = {};
    SearchDecodeRequest.clear();
    EXPECT_FALSE(Sys_RequestSearchUpdate(SearchUpdate::Both));
    EXPECT_FALSE(SearchDecodeRequest.test(SearchRequest::Decode));
    DecodePending = true;
}

// While running, a turn of TIME/DIV asks for a search update, unless the record on the screen has been redrawn and
// searched since the acquisition took it.
TEST(SearchRequest, TheTimebaseKnobAsksUnlessTheStoredRecordWasSearchedAlready) {
    sim::Board board{4};
    platform::InstallBoard(board);
    Acq_BecomeServer();  // no acquisition thread serves the passes that the knob asks for
    const HorizontalSettings timebase = MainTimebase;
    RunState = RunMode::Running;
    SearchSettings.on = 1;
    for (const bool held : {false, true}) {
        SearchHoldFlag = held;
        PanelPaintFlags.clear(Panel::SearchAndDecode);
        Key_HorizontalScaleKnob(1);
        EXPECT_EQ(PanelPaintFlags.test(Panel::SearchAndDecode), !held) << (held ? "held" : "not held");
    }
    SearchHoldFlag = false;
    SearchSettings.on = 0;
    MainTimebase = timebase;
    SearchDecodeRequest.clear();
    DecodePending = true;
}

// Roll mode hands the running record over to search and decoding; the hand-over stays while roll mode does, also
// once stopped, and ends with roll mode.
TEST(SearchRequest, TheTimebaseKnobMarksTheRollHandOverWhileRollModeRuns) {
    sim::Board board{4};
    platform::InstallBoard(board);
    Acq_BecomeServer();
    const HorizontalSettings timebase = MainTimebase;
    struct Step {
        bool roll;
        RunMode run;
        bool handedOver;
    };
    const Step steps[] = {
        {true, RunMode::Stopped, false},  // nothing runs, so nothing is handed over
        {true, RunMode::Running, true},
        {true, RunMode::Stopped, true},
        {false, RunMode::Running, false},
    };
    RollHandOver = {};
    constexpr int FastIndex = 10;
    for (const auto& [roll, run, handedOver] : steps) {
        // The time base rolls from its slow scales on.
        MainTimebase.index = static_cast<std::int8_t>(roll ? Hw_GetRollThresholdIndex() : FastIndex);
        RunState = run;
        Key_HorizontalScaleKnob(0);
        ASSERT_EQ(MainTimebase.roll != 0, roll);
        EXPECT_EQ(RollHandOver.search, handedOver) << roll << static_cast<int>(run);
        EXPECT_EQ(RollHandOver.decode, handedOver) << roll << static_cast<int>(run);
    }
    MainTimebase = timebase;
    RunState = RunMode::Running;
    SearchDecodeRequest.clear();
    DecodePending = true;
}

// Stopped, a move over the record makes a search follow at once where it has a source to search: a channel, the math
// trace, the digital channels for an edge or a pulse, a logic pattern or a bus. The others wait for the delay.
TEST(SearchRequest, AMoveOverTheRecordIsFollowedAtOnceByASearchWithASource) {
    sim::Board board{4};
    platform::InstallBoard(board);
    RunState = RunMode::Stopped;
    AcqStopFlags = false;
    BusDecodeSettings.on = {};
    SearchSettings.on = 1;
    LastKeyCode = Key::HorizontalPositionKnob;
    struct Case {
        SearchType type;
        SearchSource source;
        bool followed;
    };
    using enum SearchType;
    using enum SearchSource;
    for (const auto [type, source, followed] : {Case{Edge, Ch2, true},
                                                {RiseFall, Ch4, true},
                                                {Edge, Ext, false},
                                                {Runt, Ref1, false},
                                                {Edge, Math, true},
                                                {PulseWidth, D0, true},
                                                {Runt, D0, false},
                                                {Logic, Ext, true},
                                                {Bus, Line, true}}) {
        SearchSettings.type = type;
        SearchSettings.source = source;
        PanelPaintFlags.raise(Panel::SearchAndDecode);
        EXPECT_EQ(Sys_ServiceSearchRequest(), followed) << Index(type) << " on " << Index(source);
    }
    LastKeyCode = Key::None;
    SearchSettings = {};
    RunState = RunMode::Running;
    PanelPaintFlags.clear(Panel::SearchAndDecode);
    SearchDecodeRequest.clear();
    DecodePending = true;
}

}  // namespace
