// Which cursor set the keys and the knob work on, and how its lines move.
#include <gtest/gtest.h>

#include <limits>

#include "scope/cursor/cursor.h"
#include "scope/display/display_settings.h"
#include "scope/horizontal/horizontal_settings.h"

namespace {

// The settings, the display mode and the cursor sets are globals, so they go back to their
// defaults both before and after each test. The exact positions expected below rest on that start.
// MainTimebase and ZoomTimebase are not reset here.
struct CursorSets_ : testing::Test {
    void SetUp() override {
        DisplaySettings = {};
        DisplayModeState = DisplayMode::Normal;
        Cursor_InitLines();
    }
    void TearDown() override {
        DisplaySettings = {};
        DisplayModeState = DisplayMode::Normal;
        Cursor_InitLines();
    }
};

TEST_F(CursorSets_, EachLayoutHasItsOwnSet) {
    Cursor_SelectActiveSet();
    EXPECT_EQ(ActiveCursorSet, &CursorSets.main);

    DisplaySettings.displayLayout = DisplayLayout::FourWindows;
    DisplaySettings.selectedWaveWindow[OfFourWindows] = 2;
    Cursor_SelectActiveSet();
    EXPECT_EQ(ActiveCursorSet, &CursorSets.split[2]);
    EXPECT_EQ(ActiveCursorSet->window, WindowKind::Quad);

    DisplaySettings.displayLayout = DisplayLayout::TwoWindows;
    DisplaySettings.splitWindowSource = {TraceSource::Ch3, TraceSource::Ref2};
    DisplaySettings.selectedWaveWindow[OfTwoWindows] = 1;
    Cursor_SelectActiveSet();
    EXPECT_EQ(ActiveCursorSet, &CursorSets.split[1]) << "a reference uses the set of its slot";

    // The layout has to go back to a single window first, so that the zoom mode alone decides the
    // set.
    DisplaySettings.displayLayout = DisplayLayout::Single;
    DisplayModeState = DisplayMode::Zoom;
    Cursor_SelectActiveSet();
    EXPECT_EQ(ActiveCursorSet, &CursorSets.zoomOverview);
    MainTimebase.zoomFocus = 1;  // the knobs work on the zoom window
    Cursor_SelectActiveSet();
    // The fixture does not restore this field, so it is cleared at once. The set already chosen
    // stays active, because the choice changes only at the next selection.
    MainTimebase.zoomFocus = 0;
    EXPECT_EQ(ActiveCursorSet, &CursorSets.lower);
    EXPECT_EQ(CursorRecord.timePosA, CursorSets.lower.timePosA);
}

TEST_F(CursorSets_, ATurnMovesTwoLinesTogetherOnlyAsFarAsBothCanGo) {
    Cursor_SelectActiveSet();
    CursorSet& set = *ActiveCursorSet;
    set.mode = CursorMode::TimeAndLevel;
    const int distance = set.timePosB - set.timePosA;
    // A negative turn raises the time positions. The pair starts at 250 and 750, so line B stops
    // at 1000 after 250 points and line A must stop with it at 500.
    Cursor_TurnSelected(-5000);  // both time lines, far to the right
    EXPECT_EQ(set.timePosB, 1000);
    EXPECT_EQ(set.timePosB - set.timePosA, distance);
    Cursor_TurnSelected(std::numeric_limits<int>::max());
    EXPECT_EQ(set.timePosA, 1);
    EXPECT_EQ(set.timePosB - set.timePosA, distance);

    Cursor_CycleKnobLineV(BottomMenu::CursorHV, 2);  // the level lines, both
    const int rows = set.levelPosB - set.levelPosA;
    // The level lines move the other way: a positive turn raises their rows. From 100 and 300,
    // line B reaches 399 first and holds line A at 199.
    Cursor_TurnSelected(5000);
    EXPECT_EQ(std::max(set.levelPosA, set.levelPosB), 399) << "the last row";
    EXPECT_EQ(set.levelPosB - set.levelPosA, rows);
}

TEST_F(CursorSets_, TheKnobMovesThePickedLinesWithinTheWindow) {
    Cursor_SelectActiveSet();
    CursorSet& set = *ActiveCursorSet;
    set.mode = CursorMode::TimeAndLevel;
    Cursor_MoveSelected(-100);  // both time lines, to the right
    EXPECT_EQ(set.timePosA, 350);
    EXPECT_EQ(set.timePosB, 850);
    // Unlike a turn, this move limits each line on its own, so the distance may shrink: A goes
    // from 350 to 850, while B would reach 1350 and stops at 1000.
    Cursor_MoveSelected(-500);
    EXPECT_EQ(set.timePosB, 1000) << "the last point";
    // Taking this step from 850 gives a result beyond the range of int, so the limit must hold for
    // such steps too.
    Cursor_MoveSelected(std::numeric_limits<int>::min() + 2);  // a remote target far off the window
    EXPECT_EQ(set.timePosA, 1000);
    Cursor_MoveSelected(std::numeric_limits<int>::max());
    EXPECT_EQ(set.timePosA, 1);
    EXPECT_EQ(set.timePosB, 1);

    Cursor_CycleKnobLineV(BottomMenu::CursorHV, 2);  // the level lines, both
    Cursor_CycleKnobLineV(BottomMenu::CursorHV, 2);  // only line 1
    EXPECT_EQ(set.levelLine, CursorLine::First);
    Cursor_MoveSelected(30);
    EXPECT_EQ(set.levelPosA, 130);
    EXPECT_EQ(set.levelPosB, 300);
    Cursor_MoveSelected(std::numeric_limits<int>::max());
    EXPECT_EQ(set.levelPosA, 399) << "the last row";
    EXPECT_TRUE(Cursor_HasRequest());
    // The moves leave a request pending, and one update consumes it.
    Cursor_UpdateLines();
    EXPECT_FALSE(Cursor_HasRequest());
    Cursor_UpdateLines();  // idle
    EXPECT_FALSE(Cursor_HasRequest());
}

TEST_F(CursorSets_, TheZoomWindowsCursorsKeepTheirInstantsWhenTheZoomScaleChanges) {
    ZoomTimebase.position = 0;
    CursorSets.lower.timePosA = 400;  // one division left of the centre
    CursorSets.lower.timePosB = 550;
    // Distances from the centre at 500 shrink by 2/5: 400 lies 100 before it and lands 40 before,
    // at 460; 550 lies 50 after it and lands 20 after, at 520.
    Cursor_RescaleForZoom(10, 11);  // 2 us/div to 5 us/div
    EXPECT_EQ(CursorSets.lower.timePosA, 460);
    EXPECT_EQ(CursorSets.lower.timePosB, 520);
}

TEST_F(CursorSets_, DigitalAndBusSourcesTakeOnlyTheTimeLines) {
    Cursor_SelectActiveSet();
    Cursor_SetSource(CursorSource::Bus1);
    // The source is set first, so this asks for level lines on a bus already chosen, and the mode
    // falls back to time.
    Cursor_SetMode(CursorMode::TimeAndLevel);
    EXPECT_EQ(ActiveCursorSet->mode, CursorMode::Time);
}

}  // namespace
