// The horizontal position key: the main window back to 0 s, with the search marks going along.
#include <gtest/gtest.h>

#include "scope/acq/handshake.h"
#include "scope/acq/requests.h"
#include "scope/display/display_settings.h"
#include "scope/horizontal/horizontal_settings.h"
#include "scope/horizontal/position.h"
#include "scope/horizontal/run_state.h"
#include "scope/search/search_results.h"
#include "scope/search/search_settings.h"
#include "scope/trigger/trigger_settings.h"
#include "sim/board.h"

namespace {

struct Saved {
    HorizontalSettings timebase = MainTimebase;
    HorizontalRecord record = MainHorizontal;
    SearchResults search = SearchState;
    bool searchOn = SearchSettings.on;
    RunMode run = RunState;
    ~Saved() {
        MainTimebase = timebase;
        MainHorizontal = record;
        SearchState = search;
        SearchSettings.on = searchOn;
        RunState = run;
    }
};

// The marks stand at places in the record: when the screen moves back to the trigger by the position it had, they
// move the other way by as much. A rolling trace has no position, and the key leaves everything as it was.
TEST(PositionKey, ResetsTheMainWindowAndMovesTheSearchMarksAlong) {
    sim::Board board{4};
    platform::InstallBoard(board);
    Acq_BecomeServer();
    const Saved saved;
    const struct {
        bool rolling;
        std::int32_t position;
        float markAfter;
    } cases[] = {{false, 300, 400}, {false, -250, -150}, {false, 0, 100}, {true, 300, 100}};
    for (const auto& c : cases) {
        MainTimebase.displayMode = DisplayMode::Normal;
        MainTimebase.roll = c.rolling;
        RunState = RunMode::Running;
        Hor_SetPosition(MainTimebase, MainHorizontal, c.position);
        SearchSettings.on = true;
        SearchState.marks.main = {100};
        Hor_ResetPosition(BottomMenu::Acquire, NoSoftKey);
        EXPECT_EQ(MainTimebase.position, c.rolling ? c.position : 0) << c.position;
        EXPECT_EQ(SearchState.marks.main.at(0), c.markAfter) << c.position << (c.rolling ? " rolling" : "");
        if (!c.rolling) {
            EXPECT_EQ(MainHorizontal.savedPositions[MainTimebase.index], 0);
        }
    }
}

// In two windows the key resets the window of the picked channel, and only while the picked window shows a source.
TEST(PositionKey, ResetsThePickedWindowOfTwoOnlyWhenItShowsASource) {
    sim::Board board{4};
    platform::InstallBoard(board);
    Acq_BecomeServer();
    const Saved saved;
    const DisplaySettingsRecord display = DisplaySettings;
    const auto windows = WindowTimebases;
    const struct {
        TraceSource lower;
        std::int32_t ch2After;
    } cases[] = {{TraceSource::Ch2, 0}, {TraceSource::None, 200}};
    for (const auto& c : cases) {
        DisplaySettings.displayLayout = DisplayLayout::TwoWindows;
        DisplaySettings.splitWindowSource = {TraceSource::Ch1, c.lower};
        DisplaySettings.selectedWaveWindow[OfTwoWindows] = 1;
        DisplaySettings.selectedTrace = TraceSource::Ch2;
        WindowTimebases[0].position = 100;
        WindowTimebases[1].position = 200;
        Hor_ResetPosition(BottomMenu::Acquire, NoSoftKey);
        EXPECT_EQ(WindowTimebases[1].position, c.ch2After) << static_cast<int>(c.lower);
        EXPECT_EQ(WindowTimebases[0].position, 100) << "the other window keeps its position";
    }
    WindowTimebases = windows;
    DisplaySettings = display;
}

// A position names the record that it changed in the horizontal update mask: a split window's or, under alternate
// triggering, a channel's own record by its channel, the main window by channel 0.
TEST(PositionKey, APositionRaisesTheBitsOfItsWindowsRecord) {
    const Saved saved;
    const struct {
        DisplayLayout layout;
        bool alternate;
        int channel;
        std::uint16_t bits;
    } cases[] = {
        {DisplayLayout::Single, false, 2, 0x101},
        {DisplayLayout::FourWindows, false, 2, 0x404},
        {DisplayLayout::Single, true, 3, 0x808},
    };
    for (const auto& c : cases) {
        DisplaySettings.displayLayout = c.layout;
        Trigger.alternate = c.alternate;
        AcqTimebaseRequest.clear();
        Hor_SetPosition(MainTimebase, MainHorizontal, 50, c.channel);
        EXPECT_EQ(AcqTimebaseRequest.take().bits(), c.bits) << c.channel;
    }
    DisplaySettings.displayLayout = DisplayLayout::Single;
    Trigger.alternate = false;
}

}  // namespace
