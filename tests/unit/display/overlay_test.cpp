// The markers on the real windows and grids, in every layout, including those that no key reaches without an option.
#include "scope/display/overlay/overlay.h"

#include <gtest/gtest.h>

#include <array>
#include <span>
#include <string>
#include <string_view>

#include "base/casts.h"
#include "base/soft_timer.h"
#include "scope/bus/bus_trigger.h"
#include "scope/cursor/cursor.h"
#include "scope/display/display_hardware.h"
#include "scope/display/display_menus.h"
#include "scope/display/glyphs.h"
#include "scope/display/interface_colours.h"
#include "scope/display/layout.h"
#include "scope/display/overlay/event_marks.h"
#include "scope/display/overlay/footprint.h"
#include "scope/display/overlay/geometry.h"
#include "scope/display/overlay/level_markers.h"
#include "scope/display/overlay/position_markers.h"
#include "scope/display/overlay/spectrum_marker.h"
#include "scope/display/overlay/top_markers.h"
#include "scope/display/overlay/xy_markers.h"
#include "scope/display/overlay/zoom_marker.h"
#include "scope/display/redraw.h"
#include "scope/horizontal/run_state.h"
#include "scope/hw/presence.h"
#include "scope/la/la_move.h"
#include "scope/math/math_settings.h"
#include "scope/math/spectrum_settings.h"
#include "scope/search/search_results.h"
#include "scope/search/search_settings.h"
#include "scope/storage/save_settings.h"
#include "scope/storage/setup/bus_settings.h"
#include "scope/storage/setup/la_settings.h"
#include "scope/storage/setup_image.h"
#include "scope/storage/waveform_record.h"
#include "scope/trigger/trigger_settings.h"
#include "scope/ui/gui.h"
#include "scope/ui/menu_state.h"
#include "scope/ui/split_windows.h"
#include "scope/vertical/draw_order.h"
#include "unit/screen_in_memory.h"
#include "unit/soft_tick.h"

namespace {

constexpr GrPixel Orange = ToPixel(Rgb(255, 65, 0));
constexpr GrPixel Green = ToPixel(Rgb(0, 255, 0));
constexpr GrPixel Yellow = ToPixel(Colour::Channel1);

constexpr Flags<OverlayRefresh> AllMarkers = OverlayRefresh::TriggerLevel | OverlayRefresh::TriggerPosition |
                                             OverlayRefresh::PositionMarkers | OverlayRefresh::SearchMarks |
                                             OverlayRefresh::SpectrumLevel;

struct Arrangement {
    const char* name;
    DisplayMode mode;
    DisplayLayout layout = DisplayLayout::Single;
};

std::vector<GrPixel>& Screen = ScreenInMemory();

// The UI turn's services of the markers: the roll-mode watch, then the refresh.
void Serve(Flags<OverlayRefresh> requests = {}) {
    OverlayRefreshBits.raise(requests);
    Ovl_FollowRollMode();
    Ovl_ServiceDisplayRefresh();
}

// A turn of the UI thread as far as the lines go: the close pass looks at their show time, then the overlays are
// refreshed.
void Turn() {
    Ovl_ServiceLevelLines();
    Serve();
}

void LetLinesTimeOut() {
    for (int tick = 0; tick < 5 * TicksPerSecond; ++tick) TickTimersOnce();
    Turn();
}

GrPixel PixelAt(DrawableId window, int x, int y) {
    GrPixel pixel = 0;
    GrReadArea(window, x, y, 1, 1, {&pixel, 1});
    return pixel;
}

class Overlays : public testing::Test {
protected:
    static void SetUpTestSuite() {
        OpenScreenInMemory();
        Gui_CreateWindows();
        Ovl_AllocZoomMarker();
    }
    void SetUp() override { Setup_UnpackDefaults(); }
    void TearDown() override {
        Setup_UnpackDefaults();
        SearchState = {};
    }

    static void arrange(DisplayMode mode, DisplayLayout layout = DisplayLayout::Single) {
        DisplayModeState = mode;
        DisplaySettings.displayLayout = layout;
        Ovl_SetZoomMarkerGeometry(10, 500, 100, 60);
        Disp_ApplyLayout(Disp_CurrentLayoutCode());
        Disp_ApplyMarkerStrips(Disp_CurrentLayoutCode());
        // as after every change of layout
        Ovl_RefreshAllEdgeMarkers();
        Ovl_RefreshSplitTriggerStrips();
        Ovl_DrawTriggerLevelMarker();
        Ovl_RefreshZoomMarker();
        Serve(AllMarkers);
        LetLinesTimeOut();
    }

    // A one-level search on CH1 at the centre, in one window.
    static void ArrangeSearchLine() {
        Channels[0].position = 0;
        SearchSettings = {};
        SearchSettings.on = 1;
        SearchSettings.level[0] = 40;
        arrange(DisplayMode::Normal);
    }
    // Whether the search's level line stands across the window where it was last drawn.
    static bool SearchLineShown() {
        const int row = LevelMarkerState.searchDrawnRow[0];
        int count = 0;
        for (int x = 100; x < 600; ++x) count += PixelAt(MainWaveWindow, x, row) == Yellow;
        return count == 500;
    }
};

// The table's grids are regenerated from once the display has drawn them in the graticule colour.
TEST_F(Overlays, DrawingAGridMakesItUsableForTheMarkers) {
    arrange(DisplayMode::Normal);
    EXPECT_TRUE(Disp_GridOf(MainWaveWindow)->usable());
    GridImage grid = GraticuleImage(GridShape::Quad, GraticuleType::Grid);
    grid.markNotRecoloured();
    Disp_DrawGrid(MainWaveWindow, grid, 0, 0);
    EXPECT_TRUE(grid.usable());
}

// In the one-window layout every display mode but the normal one puts the level one row lower, also the spectrum and
// FFT views that fill the screen; level 40 codes above the ground is 80 rows above the centre at the main scale.
TEST_F(Overlays, TheViewsBesideTheNormalOnePlaceTheLevelOneRowLower) {
    Channels[0].position = 50;
    Trigger.level[0] = -10;
    MathSettings.fftViewLayout = FftViewLayout::FullScreen;
    SpectrumSettings.splitView = 0;
    for (const auto& [mode, row] : {std::pair{DisplayMode::Normal, 120}, std::pair{DisplayMode::Zoom, 96},
                                    std::pair{DisplayMode::Fft, 121}, std::pair{DisplayMode::Spectrum, 121}}) {
        DisplayModeState = mode;
        Ovl_PlaceTriggerLevelMarkers();
        EXPECT_EQ(LevelMarkerState.drawPlace[0].y, row) << static_cast<int>(mode);
    }
}

TEST_F(Overlays, MarkersPointAtTheirLevelsAndPositions) {
    Channels[0].position = 50;
    Trigger.level[0] = -10;
    MainTimebase.position = 100;
    ZoomTimebase.position = -200;

    arrange(DisplayMode::Normal);
    EXPECT_EQ(PixelAt(MainWaveWindow, 743, 120), Yellow);
    EXPECT_NE(PixelAt(MainWaveWindow, 742, 120), Yellow);
    EXPECT_EQ(PixelAt(MainWaveWindow, 300, 7), Orange);
    EXPECT_EQ(PixelAt(MainWaveWindow, 375, 8), Orange);
    EXPECT_EQ(PixelAt(SingleStripWindow, 18, 100), Yellow);

    arrange(DisplayMode::Zoom);
    EXPECT_EQ(PixelAt(ZoomWaveWindow, 743, 96), Yellow);
    EXPECT_EQ(PixelAt(OverviewWindow, 743, 24), Yellow);
    EXPECT_EQ(PixelAt(ZoomWaveWindow, 525, 7), Orange);
    EXPECT_EQ(PixelAt(ZoomStripWindow, 18, 79), Yellow);
    EXPECT_EQ(PixelAt(OverviewWindow, 337, 40), Green);
    EXPECT_EQ(PixelAt(OverviewWindow, 412, 40), Green);

    arrange(DisplayMode::Xy);
    EXPECT_EQ(PixelAt(XyWaveWindow, 240, 2), Yellow);
    EXPECT_NE(PixelAt(OverviewWindow, 337, 40), Green);
    // The time view of XY and of the split FFT view is the 80-row overview: the level marker stands there, at the
    // overview's scale, and not at the rows of a full-height window that it does not have.
    EXPECT_EQ(PixelAt(OverviewWindow, 743, 24), Yellow);
    MathSettings.fftViewLayout = FftViewLayout::Split;
    arrange(DisplayMode::Fft);
    EXPECT_EQ(PixelAt(OverviewWindow, 743, 24), Yellow);
    EXPECT_NE(PixelAt(ZoomWaveWindow, 743, 96), Yellow);
    MathSettings.fftViewLayout = FftViewLayout::Unset;

    // The walk of the order stops one place before its end: the marker of an X source drawn behind every other trace
    // is left out.
    const TraceList order = TraceOrder;
    std::ranges::rotate(TraceOrder, TraceOrder.begin() + 1);
    ASSERT_EQ(TraceOrder.back(), TraceSource::Ch1);
    arrange(DisplayMode::Xy);
    Ovl_Erase(OverlayId::XyCh1);
    ASSERT_NE(PixelAt(XyWaveWindow, 240, 2), Yellow);
    Ovl_RedrawAll();
    EXPECT_NE(PixelAt(XyWaveWindow, 240, 2), Yellow);
    TraceOrder = order;
    Ovl_RedrawAll();
    EXPECT_EQ(PixelAt(XyWaveWindow, 240, 2), Yellow);
}

TEST_F(Overlays, CoordinatesAreKeptInTheRangeOfTheirLayout) {
    struct Case {
        DisplayMode mode;
        FftViewLayout fft;
        OverlayElement element;
        int coordinate, limited;
        DisplayLayout layout = DisplayLayout::Single;
    };
    using enum OverlayElement;
    for (const auto& [mode, fft, element, coordinate, limited, layout] : {
             Case{DisplayMode::Normal, FftViewLayout::Split, LevelRow, -5, 1},
             Case{DisplayMode::Normal, FftViewLayout::Split, LevelRow, 400, 399},
             Case{DisplayMode::Normal, FftViewLayout::Split, LevelRow, 250, 250},
             Case{DisplayMode::Xy, FftViewLayout::Split, LevelRow, 400, 319},
             Case{DisplayMode::Xy, FftViewLayout::Split, FullHeightRow, 400, 399},
             Case{DisplayMode::Normal, FftViewLayout::Split, PositionRow, 0, 6},
             Case{DisplayMode::Zoom, FftViewLayout::Split, PositionRow, 0, 4},
             Case{DisplayMode::Fft, FftViewLayout::FullScreen, PositionRow, 400, 394},
             Case{DisplayMode::Fft, FftViewLayout::Unset, PositionRow, 400, 314},
             Case{DisplayMode::Fft, FftViewLayout::Unset, LevelRow, 400, 399},
             Case{DisplayMode::Normal, FftViewLayout::Split, TopMarkerColumn, 800, 749},
             Case{DisplayMode::Split, FftViewLayout::Split, LevelRow, 300, 239, DisplayLayout::TwoWindows},
             Case{DisplayMode::Split, FftViewLayout::Split, TopMarkerColumn, 500, 374, DisplayLayout::FourWindows},
             Case{DisplayMode::Split, FftViewLayout::Split, OverviewLevelRow, 50, 0, DisplayLayout::TwoWindows},
             Case{DisplayMode::Split, FftViewLayout::Split, OverviewPositionRow, 50, 0, DisplayLayout::FourWindows},
         }) {
        DisplayModeState = mode;
        DisplaySettings.displayLayout = layout;
        MathSettings.fftViewLayout = fft;
        EXPECT_EQ(Ovl_GetElementGeometry(element, coordinate), limited)
            << static_cast<int>(mode) << " " << static_cast<int>(layout) << " " << static_cast<int>(element) << " "
            << coordinate;
    }
    DisplayModeState = DisplayMode::Normal;
    DisplaySettings.displayLayout = DisplayLayout::Single;
}

// Marker A and B by trigger type: the two levels of runt and rise/fall, the two stages of delay. A channel that is
// off keeps its marker in the single window only.
// A trace's lowest row is that of its window. The FFT view, until it is known to fill the screen, narrows the position
// markers' rows and not the window.
TEST_F(Overlays, ATracesLowestRowIsThatOfItsWindow) {
    struct Case {
        DisplayMode mode;
        FftViewLayout fft;
        DisplayLayout layout;
        int lowestRow;
    };
    for (const auto& [mode, fft, layout, lowestRow] : {
             Case{DisplayMode::Normal, FftViewLayout::Unset, DisplayLayout::Single, 394},
             Case{DisplayMode::Fft, FftViewLayout::Unset, DisplayLayout::Single, 394},
             Case{DisplayMode::Fft, FftViewLayout::Split, DisplayLayout::Single, 314},
             Case{DisplayMode::Zoom, FftViewLayout::Unset, DisplayLayout::Single, 314},
             Case{DisplayMode::Xy, FftViewLayout::Unset, DisplayLayout::Single, 314},
             Case{DisplayMode::Split, FftViewLayout::Unset, DisplayLayout::FourWindows, 234},
         }) {
        DisplayModeState = mode;
        DisplaySettings.displayLayout = layout;
        MathSettings.fftViewLayout = fft;
        const TraceGeometry geometry = Ovl_GetTraceGeometry(TraceSource::Ch1);
        EXPECT_EQ(geometry.lowestRow, lowestRow)
            << static_cast<int>(mode) << " " << static_cast<int>(fft) << " " << static_cast<int>(layout);
        // The strip width and the highest row do not follow the layout.
        EXPECT_EQ(geometry.stripWidth, 16);
        EXPECT_EQ(geometry.highestRow, 6);
    }
    DisplayModeState = DisplayMode::Normal;
    DisplaySettings.displayLayout = DisplayLayout::Single;
}

// Of two windows, the first belongs to what it shows by name and the second to every other trace; of four, each
// channel and reference has its own and nothing else has one.
TEST_F(Overlays, ATraceGetsTheStripOfTheSplitWindowThatHoldsIt) {
    DisplaySettings.splitWindowSource = {TraceSource::Ch2, TraceSource::Ch1};
    arrange(DisplayMode::Split, DisplayLayout::TwoWindows);
    ASSERT_NE(DualStripWindow[0], DualStripWindow[1]);
    for (const auto& [source, window] : {std::pair{TraceSource::Ch2, 0}, std::pair{TraceSource::Ch1, 1},
                                         std::pair{TraceSource::Ch3, 1}, std::pair{TraceSource::Math, 1}})
        EXPECT_EQ(Ovl_GetTraceGeometry(source).strip, DualStripWindow[window]) << static_cast<int>(source);
    arrange(DisplayMode::Split, DisplayLayout::FourWindows);
    EXPECT_EQ(Ovl_GetTraceGeometry(TraceSource::Ch3).strip, QuadStripWindow[2]);
    EXPECT_EQ(Ovl_GetTraceGeometry(TraceSource::Math).strip, DrawableId::None);
    arrange(DisplayMode::Normal);
}

// A top-edge triangle at either end of the window keeps the half that fits; the window's centre mark, an open V one
// row lower, comes with it.
TEST_F(Overlays, ATopMarkerAtTheEdgeOfTheWindowKeepsTheHalfThatFits) {
    struct Case {
        int column;
        std::array<GrXy, 3> corners;  // inside the marker
        GrXy outside;
    };
    arrange(DisplayMode::Normal);
    OverlayTarget = MainWaveWindow;
    for (const Case& c :
         {Case{375, {{{369, 1}, {375, 7}, {381, 1}}}, {375, 9}}, Case{3, {{{1, 1}, {3, 7}, {9, 1}}}, {10, 1}},
          Case{1, {{{1, 1}, {7, 7}, {7, 1}}}, {8, 1}}, Case{749, {{{743, 1}, {743, 7}, {749, 1}}}, {742, 1}}}) {
        Ovl_RestoreGrid(MainWaveWindow, {0, 0, 750, 10});
        TopMarkerPlaces[Index(TopMarker::TriggerPosition)].x = c.column;
        Ovl_PaintTopMarker(TopMarker::TriggerPosition);
        for (const GrXy corner : c.corners)
            EXPECT_EQ(PixelAt(MainWaveWindow, corner.x, corner.y), Orange) << c.column << ": " << corner.x;
        EXPECT_NE(PixelAt(MainWaveWindow, c.outside.x, c.outside.y), Orange) << c.column;
        for (const GrXy v : {GrXy{375, 8}, GrXy{368, 1}, GrXy{382, 1}})
            EXPECT_EQ(PixelAt(MainWaveWindow, v.x, v.y), Orange) << c.column << ": " << v.x;
    }
    Ovl_RestoreGrid(MainWaveWindow, {0, 0, 750, 10});
}

// With the search on, its marks take the top edge of the zoom display: neither the overview's centre nor the lower
// window's centre is marked, and the zoom window and the two trigger positions are.
TEST_F(Overlays, TheSearchMarksTakeTheCentresOfTheZoomDisplaysTopEdge) {
    MainTimebase.position = 0;
    ZoomTimebase.position = -200;
    const auto centresMarked = [] {
        return std::pair{PixelAt(OverviewWindow, 375, 8) == Orange, PixelAt(ZoomWaveWindow, 375, 4) == Green};
    };
    arrange(DisplayMode::Zoom);
    EXPECT_EQ(centresMarked(), std::pair(true, true));
    SearchSettings.on = true;
    arrange(DisplayMode::Zoom);
    EXPECT_EQ(centresMarked(), std::pair(false, false));
    EXPECT_EQ(PixelAt(ZoomWaveWindow, 525, 4), Orange);
    SearchSettings.on = false;
}

TEST_F(Overlays, EachTriggerTypeMarksTheLevelsOfItsChannels) {
    using enum TriggerSource;
    struct Case {
        TriggerType type;
        TriggerSource source, firstStage;
        int a, b;
        bool single, split;
    };
    Trigger.level = TriggerMainRecord.level = {10, 20, 30, 40};
    Trigger.lowLevel = {-1, -2, -3, -4};
    TriggerFirstStage.level = {110, 120, 130, 140};
    Channels[1].display = 0;  // CH1 is on
    for (const auto& [type, source, firstStage, a, b, single, split] : {
             Case{TriggerType::Edge, Ch1, Ch1, 10, 10, true, true},
             Case{TriggerType::Edge, Ch2, Ch1, 20, 20, true, false},
             Case{TriggerType::Timeout, Ext, Ch1, 0, 0, false, false},
             Case{TriggerType::Runt, Ch1, Ch2, 10, -1, true, true},
             Case{TriggerType::RiseFall, Ch2, Ch1, 20, -2, true, false},
             Case{TriggerType::Delay, Ch2, Ch1, 20, 110, true, true},
             Case{TriggerType::Delay, Ext, Ch3, 0, 130, true, false},
             Case{TriggerType::SetupHold, Ch1, Ch1, 10, 10, false, false},
             Case{TriggerType::Logic, Ch2, Ch1, 20, 20, false, false},
             Case{TriggerType::Logic, Ext, Ch1, 0, 0, false, false},
         }) {
        Trigger.type = type;
        Trigger.source = source;
        TriggerFirstStage.source = firstStage;
        const std::string name =
            std::to_string(static_cast<int>(type)) + " " + std::to_string(static_cast<int>(source));
        EXPECT_EQ(Ovl_GetTriggerLevel(0), a) << name;
        EXPECT_EQ(Ovl_GetTriggerLevel(1), b) << name;
        DisplaySettings.displayLayout = DisplayLayout::Single;
        EXPECT_EQ(Ovl_IsTriggerLevelMarkerShown(), single) << name;
        DisplaySettings.displayLayout = DisplayLayout::TwoWindows;
        EXPECT_EQ(Ovl_IsTriggerLevelMarkerShown(), split) << name;
    }
    DisplaySettings.displayLayout = DisplayLayout::Single;
    TriggerFirstStage = {};
}

// In one window the delay type's stages are drawn one by one: a stage of no channel is neither painted nor recorded.
TEST_F(Overlays, TheOneWindowDrawPaintsAndRecordsEachDelayStageOfAChannel) {
    using enum TriggerSource;
    constexpr GrPixel Cyan = ToPixel(Colour::Channel2);
    constexpr DrawnTriggerRecord Earlier{TriggerType::Edge, Line, Line};
    struct Case {
        TriggerSource source, firstStage;
        bool yellow, cyan;
        DrawnTriggerRecord recorded;
    };
    Channels[1].display = 1;
    Channels[0].position = Channels[1].position = 0;
    Trigger.type = TriggerType::Delay;
    Trigger.level[0] = 0;             // stage A of CH1 on the centre row
    TriggerFirstStage.level[1] = 40;  // stage B of CH2, 80 rows above it
    for (const auto& [source, firstStage, yellow, cyan, recorded] :
         {Case{Ch1, Ch2, true, true, {TriggerType::Delay, Ch1, Ch2}},
          Case{Ext, Ch2, false, true, {TriggerType::Delay, Line, Ch2}},
          Case{Ch1, Ext, true, false, {TriggerType::Delay, Ch1, Line}}}) {
        Trigger.source = source;
        TriggerFirstStage.source = firstStage;
        arrange(DisplayMode::Normal);
        Ovl_EraseTriggerLevelMarkers();
        DrawnTriggerSettings = Earlier;
        Ovl_DrawTriggerLevelMarkerSingle();
        const int name = static_cast<int>(source) * 10 + static_cast<int>(firstStage);
        EXPECT_EQ(PixelAt(MainWaveWindow, 743, 200) == Yellow, yellow) << name;
        EXPECT_EQ(PixelAt(MainWaveWindow, 743, 120) == Cyan, cyan) << name;
        EXPECT_EQ(DrawnTriggerSettings, recorded) << name;
    }
    TriggerFirstStage = {};
}

// When the trigger leaves its channels, the update of the places of no channel keeps the grid under the marker last
// drawn, so that a restore takes that marker away.
TEST_F(Overlays, MovingToASourceOfNoChannelKeepsTheGridUnderTheLastMarker) {
    Channels[0].position = Trigger.level[0] = 0;
    arrange(DisplayMode::Normal);
    Trigger.level[0] = 40;
    Serve(OverlayRefresh::TriggerLevel);
    ASSERT_EQ(PixelAt(MainWaveWindow, 743, 120), Yellow);

    Trigger.source = TriggerSource::Ext;
    Ovl_UpdateLevelMarkersNoChannel();
    Ovl_RestoreLevelMarker(0);
    EXPECT_NE(PixelAt(MainWaveWindow, 743, 120), Yellow);
}

// The search's line stands at the source's level, and at both levels of the runt and rise/fall searches. The logic
// search has the first source's level and the bus search that of the channel its bus is timed by, and neither draws a
// line; nor does a source without levels, which has none.
TEST_F(Overlays, TheSearchLevelsAreThoseOfItsSourceAndType) {
    struct Case {
        SearchType type;
        SearchSource source;
        int a, b;
        bool line;
    };
    SearchSettings.level = {12, 0, 5, 0, 0, 0, 33};
    SearchSettings.lowLevel[0] = -7;
    BusEditedThreshold = 2;
    for (const auto& [type, source, a, b, line] : {Case{SearchType::Edge, SearchSource::Ch1, 12, 12, true},
                                                   Case{SearchType::Runt, SearchSource::Ch1, 12, -7, true},
                                                   Case{SearchType::PulseWidth, SearchSource::Math, 33, 33, true},
                                                   Case{SearchType::Edge, SearchSource::Ref1, 0, 0, true},
                                                   Case{SearchType::Logic, SearchSource::Ch3, 12, 12, false},
                                                   Case{SearchType::Bus, SearchSource::Ch1, 5, 5, false}}) {
        SearchSettings.type = type;
        SearchSettings.source = source;
        EXPECT_EQ(Ovl_HasSearchLevel(), line) << static_cast<int>(type);
        EXPECT_EQ(Ovl_GetSearchLevel(0), a) << static_cast<int>(type);
        EXPECT_EQ(Ovl_GetSearchLevel(1), b) << static_cast<int>(type);
    }
    SearchSettings = {};
    BusEditedThreshold = 0;
}

// The legend of four traces lies beyond an arrow's foot and under a tag, but on a tag so low in the strip that the
// window would cut it off; the strip under the time window is shorter.
TEST_F(Overlays, TheSpectrumLevelMarkerTakesTheFormOfWhereTheLevelLies) {
    constexpr GrPixel Amber = ToPixel(Colour::Spectrum);
    struct Case {
        int split;
        std::int16_t position;
        GrXy rim, legendEdge, beyondLegend;
    };
    SpectrumSettings.traceShown = {1, 1, 1, 1};
    for (const auto& [split, position, rim, legendEdge, beyondLegend] : {
             Case{0, 100, {3, 12}, {10, 60}, {10, 61}},
             Case{0, 0, {0, 200}, {10, 247}, {10, 248}},
             Case{0, -90, {0, 380}, {10, 333}, {10, 332}},
             Case{0, -100, {3, 385}, {10, 338}, {10, 337}},
             Case{1, -100, {3, 305}, {10, 259}, {10, 258}},
         }) {
        SpectrumSettings.splitView = static_cast<std::uint8_t>(split);
        SpectrumSettings.position = position;
        arrange(DisplayMode::Spectrum);
        EXPECT_EQ(PixelAt(SpectrumStripWindow, rim.x, rim.y), Amber) << split << " " << position;
        // under the waveform window the strip's rows lie below those of that window's strip in the pixmap
        EXPECT_EQ(PixelAt(Gui_Pixmap20x426, rim.x, rim.y + (split ? 104 : 0)), Amber) << split << " " << position;
        EXPECT_EQ(PixelAt(SpectrumStripWindow, legendEdge.x, legendEdge.y), Amber) << split << " " << position;
        EXPECT_NE(PixelAt(SpectrumStripWindow, beyondLegend.x, beyondLegend.y), Amber) << split << " " << position;
    }
}

// Painting the marker at a row shows the strip window that its geometry names, whoever paints it.
TEST_F(Overlays, PaintingTheSpectrumMarkerShowsItsStrip) {
    SpectrumSettings.splitView = 0;
    arrange(DisplayMode::Spectrum);
    GrUnmapWindow(SpectrumStripWindow);
    ASSERT_FALSE(GrGetWindowInfo(SpectrumStripWindow).mapped);
    Ovl_PaintSpectrumMarker(200);
    EXPECT_TRUE(GrGetWindowInfo(SpectrumStripWindow).mapped);
}

// Under an overview a channel on the top row still has its tag, a reference already an arrow.
TEST_F(Overlays, AtTheLowerWindowsTopRowAReferenceTurnsIntoAnArrowFirst) {
    const GrPixel white = ToPixel(SourceColour(TraceSource::Ref1));
    SaveRecallSettings.refShown[0] = 1;
    struct Case {
        std::int16_t position;  // 96 puts the marker on row 6 of the lower window, 95 on row 7
        bool arrow;
    };
    for (const auto [position, arrow] : {Case{95, false}, Case{96, true}}) {
        RefRecords[0].verticalPosition = position;
        arrange(DisplayMode::Zoom);
        EXPECT_EQ(PixelAt(ZoomStripWindow, 0, 5) == white, !arrow) << position;
        EXPECT_EQ(PixelAt(ZoomStripWindow, 7, 12) == white, arrow) << position;
    }
}

// In the split layouts the trigger level stands in the window of the trigger's channel, whatever trace is selected,
// and only while that channel is on.
TEST_F(Overlays, TheSplitLayoutsShowTheTriggerLevelInTheWindowOfItsChannel) {
    Channels[0].position = Trigger.level[0] = 0;
    Channels[1].display = SaveRecallSettings.refShown[0] = 1;
    DisplaySettings.splitWindowSource = {TraceSource::Ch1, TraceSource::Ch2};
    arrange(DisplayMode::Split, DisplayLayout::TwoWindows);
    ASSERT_EQ(PixelAt(DualWaveWindow[0], 743, 120), Yellow);

    // The windows' own draw marks the level only while a channel is the selected trace.
    for (const auto& [selected, marked] : {std::pair{TraceSource::Ch2, true}, std::pair{TraceSource::Ref1, false}}) {
        DisplaySettings.selectedTrace = selected;
        // as after a new selection of window, which draws the frames anew
        Ovl_RefreshSplitTriggerStrips();
        Ovl_DrawTriggerLevelMarker();
        EXPECT_EQ(PixelAt(DualWaveWindow[0], 743, 120) == Yellow, marked) << static_cast<int>(selected);
        EXPECT_NE(PixelAt(DualWaveWindow[1], 743, 120), Yellow);
    }
    DisplaySettings.selectedTrace = TraceSource::Ch1;
    Ovl_DrawTriggerLevelMarker();

    Channels[0].display = 0;
    Serve(OverlayRefresh::TriggerLevel);
    EXPECT_NE(PixelAt(DualWaveWindow[0], 743, 120), Yellow) << "the channel is off";
}

// The delay type's two stages may trigger on two channels. In the split layouts each stage's marker stands in the
// window of its own channel, at that channel's level and position, not in the first stage's window.
TEST_F(Overlays, TheSplitLayoutsShowEachDelayStageInTheWindowOfItsChannel) {
    using enum TriggerSource;
    constexpr GrPixel Cyan = ToPixel(Colour::Channel2);
    Channels[1].display = 1;
    Channels[0].position = Channels[1].position = 0;
    Trigger.type = TriggerType::Delay;
    Trigger.source = Ch1;
    TriggerFirstStage.source = Ch2;
    Trigger.level[0] = 0;                               // stage A of CH1 on the centre row
    TriggerFirstStage.level[1] = 25;                    // stage B of CH2, 30 rows above it
    TriggerFirstStage.level[0] = Trigger.level[1] = 0;  // what the first source's window would show for stage B
    DisplaySettings.splitWindowSource = {TraceSource::Ch1, TraceSource::Ch2};
    arrange(DisplayMode::Split, DisplayLayout::TwoWindows);
    Ovl_RefreshSplitTriggerStrips();
    Ovl_DrawTriggerLevelMarker();
    EXPECT_EQ(PixelAt(DualWaveWindow[0], 743, 120), Yellow);
    EXPECT_EQ(PixelAt(DualWaveWindow[1], 743, 90), Cyan);
    for (int row = 80; row <= 125; ++row) EXPECT_NE(PixelAt(DualWaveWindow[0], 743, row), Cyan) << row;
    Trigger.type = TriggerType::Edge;
    TriggerFirstStage = {};
}

// A recalled setup may move the trigger to another channel and change the old one's level at once: the split strip
// refresh takes the old marker away where it was drawn, not where the old channel's new level would put it.
TEST_F(Overlays, ASplitWindowLosesTheOldMarkerWhenItsLevelChangedWithTheTriggerSource) {
    Channels[0].position = Channels[1].position = Trigger.level[0] = Trigger.level[1] = 0;
    Channels[1].display = 1;
    DisplaySettings.splitWindowSource = {TraceSource::Ch1, TraceSource::Ch2};
    arrange(DisplayMode::Split, DisplayLayout::TwoWindows);
    ASSERT_EQ(PixelAt(DualWaveWindow[0], 743, 120), Yellow);

    Trigger.level[0] = 40;
    Trigger.source = TriggerSource::Ch2;
    Ovl_RefreshSplitTriggerStrips();
    Ovl_DrawTriggerLevelMarker();
    for (const int row : {120, 72}) EXPECT_NE(PixelAt(DualWaveWindow[0], 743, row), Yellow) << row;
    EXPECT_EQ(PixelAt(DualWaveWindow[1], 743, 120), ToPixel(Colour::Channel2));
}

// The split layouts' own draw marks the trigger position of every window. While no window with a channel on is picked
// the horizontal knobs move none, and a refresh of the trigger position leaves the marks alone; picking one lets it
// move them.
TEST_F(Overlays, TheSplitLayoutsRefreshTriggerPositionsOnlyWhileAWindowIsPicked) {
    constexpr int Centre = 187, Moved = Centre - 75, InsideTriangle = 4;  // 200 points later: 75 columns left
    Channels[0].display = Channels[1].display = 1;
    const auto markedAt = [](int column) { return PixelAt(QuadWaveWindow[1], column, InsideTriangle) == Orange; };
    DisplaySettings.selectedWaveWindow[OfFourWindows] = NoWaveWindow;
    arrange(DisplayMode::Split, DisplayLayout::FourWindows);
    ASSERT_TRUE(markedAt(Centre));

    WindowTimebases[1].position = 200;
    Serve(OverlayRefresh::TriggerPosition);
    EXPECT_TRUE(markedAt(Centre));
    EXPECT_FALSE(markedAt(Moved));
    DisplaySettings.selectedWaveWindow[OfFourWindows] = 1;
    Serve(OverlayRefresh::TriggerPosition);
    EXPECT_FALSE(markedAt(Centre));
    EXPECT_TRUE(markedAt(Moved));
}

// The two-window draw marks the top edge of both windows and brings back both windows' cursors; a trigger channel that
// neither window shows has its level marked in none.
TEST_F(Overlays, ATriggerChannelInNoSplitWindowHasNoLevelMarker) {
    constexpr int InsideTriangle = 4;
    const GrPixel cyan = ToPixel(Colour::Channel2);
    Channels[1].display = Channels[2].display = 1;
    Channels[1].position = Trigger.level[1] = 0;
    DisplaySettings.splitWindowSource = {TraceSource::Ch1, TraceSource::Ch3};
    for (const auto& [source, marked] : {std::pair{TriggerSource::Ch2, false}, std::pair{TriggerSource::Ch1, true}}) {
        Trigger.source = source;
        arrange(DisplayMode::Split, DisplayLayout::TwoWindows);
        CursorReadoutWindow = -1;
        Ovl_DrawTriggerLevelMarker();
        EXPECT_EQ(CursorReadoutWindow, 1) << "the cursors of both windows, the lower one last";
        for (const DrawableId window : DualWaveWindow) {
            EXPECT_EQ(PixelAt(window, 375, InsideTriangle), Orange);
            EXPECT_NE(PixelAt(window, 743, 120), cyan);
        }
        EXPECT_EQ(PixelAt(DualWaveWindow[0], 743, 120) == Yellow, marked) << static_cast<int>(source);
    }
}

// The level markers record the trigger they were drawn for. A trigger without a marker is recorded as it stands; a
// split layout records only the type and source of one of no channel, and keeps the record while the trigger's
// channel is off.
TEST_F(Overlays, TheLevelMarkersRecordTheTriggerTheyWereDrawnFor) {
    using enum TriggerSource;
    constexpr DrawnTriggerRecord Earlier{TriggerType::Timeout, Line, Line};
    struct Case {
        DisplayLayout layout;
        TriggerType type;
        TriggerSource source;
        DrawnTriggerRecord recorded;
    };
    Channels[1].display = 1;
    Channels[2].display = 0;
    TriggerFirstStage.source = Ch2;
    for (const auto& [layout, type, source, recorded] :
         {Case{DisplayLayout::Single, TriggerType::Edge, Ch2, {TriggerType::Edge, Ch2, Line}},
          Case{DisplayLayout::Single, TriggerType::Delay, Ch1, {TriggerType::Delay, Ch1, Ch2}},
          Case{DisplayLayout::Single, TriggerType::Edge, Ext, {TriggerType::Edge, Ext, Ch2}},
          Case{DisplayLayout::FourWindows, TriggerType::Edge, Ext, {TriggerType::Edge, Ext, Line}},
          Case{DisplayLayout::FourWindows, TriggerType::Edge, Ch3, Earlier}}) {
        Trigger.type = type;
        Trigger.source = source;
        arrange(DisplayMode::Normal, layout);
        DrawnTriggerSettings = Earlier;
        Serve(OverlayRefresh::TriggerLevel);
        EXPECT_EQ(DrawnTriggerSettings, recorded) << static_cast<int>(layout) << " " << static_cast<int>(source);
    }
}

// The two-window draw records what each window showed; the strip refresh after it takes the marks off those windows,
// so a window that has lost its trace since keeps none.
TEST_F(Overlays, TheTwoWindowMarksGoFromAWindowThatLostItsTrace) {
    constexpr int InsideTriangle = 4;
    Channels[1].display = 1;
    DisplaySettings.splitWindowSource = {TraceSource::Ch1, TraceSource::Ch2};
    arrange(DisplayMode::Split, DisplayLayout::TwoWindows);
    EXPECT_EQ(SplitMarkerSource, DisplaySettings.splitWindowSource);
    EXPECT_EQ(LevelMarkerState.dualMarkerWindow, (std::array{TraceSource::Ch1, TraceSource::None}));
    ASSERT_EQ(PixelAt(DualWaveWindow[1], 375, InsideTriangle), Orange);

    DisplaySettings.splitWindowSource[1] = TraceSource::None;
    Ovl_RefreshSplitTriggerStrips();
    Ovl_DrawTriggerLevelMarker();
    EXPECT_NE(PixelAt(DualWaveWindow[1], 375, InsideTriangle), Orange);
    EXPECT_EQ(PixelAt(DualWaveWindow[0], 375, InsideTriangle), Orange);
    EXPECT_EQ(SplitMarkerSource[1], TraceSource::None);
}

// The split layouts keep the grid under each window's trigger position with the column it was kept at, and in two
// windows which channel's grid goes back into which window; the strip refresh of two windows keeps that of every
// channel, shown or not. A channel moved 200 points later is kept 150 columns left in two windows, 75 in four.
TEST_F(Overlays, TheSplitLayoutsKeepTheColumnOfEachTriggerPosition) {
    Channels[1].display = Channels[2].display = 1;
    WindowTimebases[2].position = 200;
    WindowTimebases[3].position = -200;
    DisplaySettings.splitWindowSource = {TraceSource::Ch3, TraceSource::Ch2};
    arrange(DisplayMode::Split, DisplayLayout::TwoWindows);
    EXPECT_EQ(SplitTopChannel, (std::array{2, 1}));
    EXPECT_EQ(SplitTopColumn, (std::array{375, 375, 375 - 150, 375 + 150}));

    arrange(DisplayMode::Split, DisplayLayout::FourWindows);
    EXPECT_EQ(QuadTopColumn[1], 187);
    EXPECT_EQ(QuadTopColumn[2], 187 - 75);
}

// In four windows the strip refresh takes the marks off the window of a channel that is off now, whether the channel
// was on as the layout was entered or was switched on and marked later.
TEST_F(Overlays, TheFourWindowMarksGoFromTheWindowOfAChannelSwitchedOff) {
    constexpr int InsideTriangle = 4, Centre = 187;
    for (const bool onAtEntry : {true, false}) {
        SCOPED_TRACE(onAtEntry);
        Setup_UnpackDefaults();
        Channels[1].display = onAtEntry;
        DisplaySettings.displayLayout = DisplayLayout::FourWindows;
        Menu_NoteQuadEntry();
        arrange(DisplayMode::Split, DisplayLayout::FourWindows);
        Channels[1].display = 1;
        Ovl_RefreshSplitTriggerStrips();
        Ovl_DrawTriggerLevelMarker();
        ASSERT_EQ(PixelAt(QuadWaveWindow[1], Centre, InsideTriangle), Orange);

        Channels[1].display = 0;
        Ovl_RefreshSplitTriggerStrips();
        Ovl_DrawTriggerLevelMarker();
        EXPECT_NE(PixelAt(QuadWaveWindow[1], Centre, InsideTriangle), Orange);
        EXPECT_EQ(PixelAt(QuadWaveWindow[0], Centre, InsideTriangle), Orange);
    }
}

// After the trigger moved to another channel, the strip refresh takes the old marker from the window it was drawn in,
// even where that channel's trace moved along with the change, and the draw puts the new one into its own window.
TEST_F(Overlays, TheStripRefreshTakesTheOldTriggersMarkerFromWhereItWasDrawn) {
    constexpr GrPixel Cyan = ToPixel(Colour::Channel2);
    struct Case {
        DisplayLayout layout;
        std::span<DrawableId> windows;
        GrXy tip;  // of a marker at level 0 with its channel at 0
    };
    for (const auto& [layout, windows, tip] : {Case{DisplayLayout::TwoWindows, DualWaveWindow, {743, 120}},
                                               Case{DisplayLayout::FourWindows, QuadWaveWindow, {368, 120}}}) {
        Setup_UnpackDefaults();
        Channels[1].display = 1;
        DisplaySettings.splitWindowSource = {TraceSource::Ch1, TraceSource::Ch2};
        arrange(DisplayMode::Split, layout);
        ASSERT_EQ(PixelAt(windows[0], tip.x, tip.y), Yellow) << static_cast<int>(layout);

        Trigger.source = TriggerSource::Ch2;
        Channels[0].position = 60;
        Ovl_RefreshSplitTriggerStrips();
        EXPECT_NE(PixelAt(windows[0], tip.x, tip.y), Yellow) << static_cast<int>(layout);
        EXPECT_NE(PixelAt(windows[0], tip.x + 6, tip.y - 6), Yellow) << static_cast<int>(layout);
        Ovl_DrawTriggerLevelMarker();
        EXPECT_NE(PixelAt(windows[0], tip.x, tip.y), Yellow) << static_cast<int>(layout);
        EXPECT_EQ(PixelAt(windows[1], tip.x, tip.y), Cyan) << static_cast<int>(layout);
    }
}

// The split layouts' own draw records where it painted the level marker, so that the next erase takes it from there.
TEST_F(Overlays, ASplitDrawRecordsWhereItPaintedTheLevelMarker) {
    struct Case {
        DisplayLayout layout;
        std::span<DrawableId> windows;
        int tipColumn;
    };
    for (const auto& [layout, windows, tipColumn] : {Case{DisplayLayout::TwoWindows, DualWaveWindow, 743},
                                                     Case{DisplayLayout::FourWindows, QuadWaveWindow, 368}}) {
        Setup_UnpackDefaults();
        Channels[0].position = Trigger.level[0] = 0;
        DisplaySettings.splitWindowSource = {TraceSource::Ch1, TraceSource::None};
        arrange(DisplayMode::Split, layout);
        const DrawableId window = windows[0];
        Trigger.level[0] = 40;  // 48 rows above the centre row 120
        Ovl_DrawTriggerLevelMarker();
        ASSERT_EQ(PixelAt(window, tipColumn, 72), Yellow) << static_cast<int>(layout);
        EXPECT_EQ(LevelMarkerState.drawnRow[0], 72) << static_cast<int>(layout);
        Ovl_EraseTriggerLevelMarkers();
        EXPECT_NE(PixelAt(window, tipColumn, 72), Yellow) << static_cast<int>(layout);
    }
}

// The level marker object notes, in two windows, which one it drew the marker in: the one that shows the trigger's
// channel.
TEST_F(Overlays, TheLevelObjectNotesTheDualWindowItDrewIn) {
    Channels[0].position = Trigger.level[0] = 0;
    for (const int shownIn : {0, 1}) {
        DisplaySettings.splitWindowSource = {TraceSource::Ch2, TraceSource::Ch2};
        ClampedAt(DisplaySettings.splitWindowSource, shownIn) = TraceSource::Ch1;
        arrange(DisplayMode::Split, DisplayLayout::TwoWindows);
        LevelMarkerState.dualMarkerWindow = {TraceSource::None, TraceSource::None};
        Ovl_RedrawAll();
        std::array<TraceSource, 2> expected{TraceSource::None, TraceSource::None};
        ClampedAt(expected, shownIn) = TraceSource::Ch1;
        EXPECT_EQ(LevelMarkerState.dualMarkerWindow, expected) << shownIn;
    }
}

// The external input's level marker is never painted, but in a split window its place follows the level: three rows
// a step above the centre row, limited like any other, except while the setup-and-hold or the digital pattern menu is
// open, when it takes the first channel's level at the window's scale. The single window keeps it at the first
// channel's level.
TEST_F(Overlays, InASplitWindowTheExternalLevelStandsThreeRowsAStep) {
    Channels[0].position = 0;
    Trigger.level[0] = 20;  // row 160 of the single window, 96 of a split one
    struct Case {
        DisplayLayout layout;
        int level;
        MarkerPlace place;
        BottomMenu menu = BottomMenu::None;
    };
    Trigger.source = TriggerSource::Ext;
    for (const auto& [layout, level, place, menu] :
         {Case{DisplayLayout::TwoWindows, 10, {.x = 743, .y = 90}},
          Case{DisplayLayout::FourWindows, -10, {.x = 368, .y = 150}},
          Case{DisplayLayout::TwoWindows, 100, {.x = 743, .y = 1}},
          Case{DisplayLayout::TwoWindows, 10, {.x = 743, .y = 96}, BottomMenu::TriggerSetupHold},
          Case{DisplayLayout::FourWindows, 10, {.x = 368, .y = 96}, BottomMenu::TriggerLogic},
          Case{DisplayLayout::TwoWindows, 10, {.x = 743, .y = 90}, BottomMenu::TriggerEdge},
          Case{DisplayLayout::Single, 10, {.x = 743, .y = 160}}}) {
        Trigger.extLevel = level;
        MenuState.pendingBottom = menu;
        arrange(layout == DisplayLayout::Single ? DisplayMode::Normal : DisplayMode::Split, layout);
        Ovl_PlaceTriggerLevelMarkers();
        EXPECT_EQ(LevelMarkerState.drawPlace[0].x, place.x) << static_cast<int>(layout) << " " << level;
        EXPECT_EQ(LevelMarkerState.drawPlace[0].y, place.y) << static_cast<int>(layout) << " " << level;
    }
    MenuState.pendingBottom = BottomMenu::None;
}

// A marker whose source is no channel takes the row of the first channel's level and is not painted; under the delay
// type the stage that is a channel keeps its own row and its marker.
TEST_F(Overlays, AMarkerOfNoChannelStandsAtTheFirstChannelsLevel) {
    const GrPixel cyan = ToPixel(Colour::Channel2);
    Channels[0].position = Channels[1].position = 0;
    Channels[1].display = 1;
    Trigger.level[0] = 40;            // row 120
    TriggerFirstStage.level[1] = 20;  // row 160
    TriggerFirstStage.source = TriggerSource::Ch2;
    Trigger.source = TriggerSource::Ext;
    struct Case {
        TriggerType type;
        int rowB;
    };
    for (const auto [type, rowB] : {Case{TriggerType::Edge, 120}, Case{TriggerType::Delay, 160}}) {
        Trigger.type = type;
        arrange(DisplayMode::Normal);
        EXPECT_EQ(LevelMarkerState.drawnRow[0], 120) << static_cast<int>(type);
        EXPECT_EQ(LevelMarkerState.drawnRow[1], rowB) << static_cast<int>(type);
        EXPECT_NE(PixelAt(MainWaveWindow, 743, 120), Yellow) << static_cast<int>(type);
        EXPECT_EQ(PixelAt(MainWaveWindow, 743, 160) == cyan, type == TriggerType::Delay);
    }
}

// In the one-window layouts the layout's draw leaves the bus trigger's threshold to the overlay object: it marks the
// trigger position alone.
TEST_F(Overlays, TheLayoutsDrawMarksNoBusThresholdInOneWindow) {
    constexpr int InsideTriangle = 4;
    Channels[0].position = Trigger.level[0] = 0;
    arrange(DisplayMode::Normal);
    for (const auto& [type, marked] : {std::pair{TriggerType::Bus, false}, std::pair{TriggerType::Edge, true}}) {
        Trigger.type = type;
        Ovl_Erase(OverlayId::TriggerLevel);
        Ovl_Erase(OverlayId::TriggerPosition);
        ASSERT_NE(PixelAt(MainWaveWindow, 743, 200), Yellow);
        Ovl_DrawTriggerLevelMarker();
        EXPECT_EQ(PixelAt(MainWaveWindow, 743, 200) == Yellow, marked) << static_cast<int>(type);
        EXPECT_EQ(PixelAt(MainWaveWindow, 375, InsideTriangle), Orange);
    }
}

// The layout's draw paints the level where the settings put it now, and leaves the place recorded as drawn to the
// object's update: a draw between a level change and its refresh must not make the refresh forget the old marker.
TEST_F(Overlays, ADrawBeforeTheRefreshLeavesNoOldLevelMarker) {
    Channels[0].position = Trigger.level[0] = 0;
    arrange(DisplayMode::Normal);
    ASSERT_EQ(PixelAt(MainWaveWindow, 743, 200), Yellow);
    Trigger.level[0] = 40;
    Ovl_DrawTriggerLevelMarker();
    Serve(OverlayRefresh::TriggerLevel);
    LetLinesTimeOut();
    EXPECT_NE(PixelAt(MainWaveWindow, 743, 200), Yellow);
    EXPECT_EQ(PixelAt(MainWaveWindow, 743, 120), Yellow);
}

// A knob that moves the trace under the level marker while its line is off asks the next drawing to clear the old
// place first, so a marker moved without an erase leaves nothing behind; the drawing takes the request.
TEST_F(Overlays, AMarkerMovedWithItsLineOffLeavesItsOldPlaceAtTheNextDrawing) {
    for (const bool asked : {false, true}) {
        Channels[0].position = Trigger.level[0] = 0;
        arrange(DisplayMode::Normal);
        Ovl_Erase(OverlayId::TriggerLevel);  // keeps the grid under the marker where it stands
        Ovl_RedrawAll();
        ASSERT_EQ(PixelAt(MainWaveWindow, 743, 200), Yellow);
        Channels[0].position = 40;
        Ovl_Update(OverlayId::TriggerLevel);
        if (asked) MarkerFlags.raise(MarkerFlag::OldLevelMarkerErase);
        Ovl_RedrawAll();
        EXPECT_EQ(PixelAt(MainWaveWindow, 743, 120), Yellow);
        EXPECT_EQ(PixelAt(MainWaveWindow, 743, 200) == Yellow, !asked);
        EXPECT_FALSE(MarkerFlags.test(MarkerFlag::OldLevelMarkerErase));
    }
}

// Under the overview the level marker stands in two windows at two scales; a draw of it alone moves both.
TEST_F(Overlays, UnderAnOverviewTheLevelDrawPlacesTheMarkersAnew) {
    Channels[0].position = Trigger.level[0] = 0;
    arrange(DisplayMode::Zoom);
    ASSERT_EQ(PixelAt(ZoomWaveWindow, 743, 160), Yellow);
    Trigger.level[0] = 25;
    Ovl_DrawTriggerLevelMarker();
    EXPECT_NE(PixelAt(ZoomWaveWindow, 743, 160), Yellow);
    EXPECT_EQ(PixelAt(ZoomWaveWindow, 743, 120), Yellow);
}

// After a channel's position step in a split layout only the trigger channel's window gets its cursors back, and
// only when it is not the selected one, whose cursors the step brings back itself. The draw after that brings back
// every window's.
TEST_F(Overlays, APositionStepInASplitLayoutBringsBackOnlyTheCursorsItLeftOut) {
    constexpr int None = -1;
    Channels[0].display = Channels[1].display = 1;
    Trigger.source = TriggerSource::Ch2;
    DisplaySettings.splitWindowSource = {TraceSource::Ch1, TraceSource::Ch2};
    struct Case {
        DisplayLayout layout;
        TraceSource selected;
        int broughtBack;  // the last window whose cursors came back
    };
    for (const auto [layout, selected, broughtBack] :
         {Case{DisplayLayout::TwoWindows, TraceSource::Ch1, 1}, Case{DisplayLayout::TwoWindows, TraceSource::Ch2, None},
          Case{DisplayLayout::FourWindows, TraceSource::Ch1, 1},
          Case{DisplayLayout::FourWindows, TraceSource::Ch2, None}}) {
        arrange(DisplayMode::Split, layout);
        DisplaySettings.selectedTrace = selected;
        CursorReadoutWindow = None;
        MarkerPositionStepFlag = true;
        Ovl_RefreshTriggerLevelMarker();
        EXPECT_EQ(CursorReadoutWindow, broughtBack) << static_cast<int>(layout) << " " << static_cast<int>(selected);
        EXPECT_FALSE(MarkerPositionStepFlag);

        CursorReadoutWindow = None;
        Ovl_RefreshTriggerLevelMarker();
        EXPECT_EQ(CursorReadoutWindow, 1) << "the next draw brings back every window's, the last one last";
    }
}

// A window's cursors switched off go with everything over the waveforms, and the rest comes back: the trigger level
// stands in the other window again.
TEST_F(Overlays, SwitchingOffAWindowsCursorsBringsBackTheOtherMarkers) {
    Channels[0].display = Channels[1].display = 1;
    Channels[0].position = Trigger.level[0] = 0;
    DisplaySettings.splitWindowSource = {TraceSource::Ch1, TraceSource::Ch2};
    arrange(DisplayMode::Split, DisplayLayout::TwoWindows);
    CursorSet& set = CursorSets.split[1];
    set.mode = CursorMode::Time;
    set.window = WindowKind::Dual;
    set.timePosA = 200;
    set.timePosB = 800;
    Cursor_ActivateWindowSet(1);
    const auto linesIn = [](DrawableId window) {
        int count = 0;
        for (int x = 0; x < 751; ++x) count += PixelAt(window, x, 120) == Orange;
        return count;
    };
    ASSERT_EQ(linesIn(DualWaveWindow[1]), 2);
    Cursor_SwitchOffWindowSet(1);
    EXPECT_EQ(set.mode, CursorMode::Off);
    EXPECT_EQ(linesIn(DualWaveWindow[1]), 0);
    EXPECT_EQ(PixelAt(DualWaveWindow[0], 743, 120), Yellow);
}

// The marker of an XY pair's X source points at its column from the plot's top edge; the channels' painter paints
// nothing for another source or outside the XY view.
TEST_F(Overlays, TheXyChannelMarkerPointsAtItsColumn) {
    Channels[0].position = 0;
    arrange(DisplayMode::Xy);
    // The highest row of the tag has its point alone.
    int tip = 0;
    while (tip < 10 && PixelAt(XyWaveWindow, 160, tip) != Yellow) ++tip;
    ASSERT_LT(tip, 10) << "a centred channel's tag points at column 160";
    EXPECT_NE(PixelAt(XyWaveWindow, 159, tip), Yellow);
    EXPECT_NE(PixelAt(XyWaveWindow, 161, tip), Yellow);
    EXPECT_EQ(PixelAt(XyWaveWindow, 159, tip + 1), Yellow);
    const GrPixel clear = PixelAt(XyWaveWindow, 60, 10);
    Ovl_PaintXyChannelMarker({.row = 259}, TraceSource::Ch2);
    Ovl_PaintXyChannelMarker({.row = 259}, TraceSource::Ref1);
    EXPECT_EQ(PixelAt(XyWaveWindow, 60, 10), clear);
    Ovl_PaintXyChannelMarker({.row = 259}, TraceSource::Ch1);
    EXPECT_NE(PixelAt(XyWaveWindow, 60, 10), clear);
    Ovl_RestoreGrid(XyWaveWindow, {40, 0, 40, 25});
    DisplayModeState = DisplayMode::Normal;
    Ovl_PaintXyChannelMarker({.row = 259}, TraceSource::Ch1);
    EXPECT_EQ(PixelAt(XyWaveWindow, 60, 10), clear);
}

// The marker object of an X source draws nothing while the source is off, and its marker comes with it.
TEST_F(Overlays, AnXySourceThatIsOffHasNoMarker) {
    Channels[0].position = 0;
    Channels[0].display = 0;
    arrange(DisplayMode::Xy);
    for (int row = 0; row < 10; ++row) EXPECT_NE(PixelAt(XyWaveWindow, 160, row), Yellow) << row;
    Channels[0].display = 1;
    arrange(DisplayMode::Xy);
    int tip = 0;
    while (tip < 10 && PixelAt(XyWaveWindow, 160, tip) != Yellow) ++tip;
    EXPECT_LT(tip, 10);
}

// A source beyond either edge of the plot lies on its side at that edge, its point on the arrow's middle row.
// A hidden reference keeps the block of the place where its marker was drawn: moved while hidden, its erase still
// takes the marker along from where it stood.
TEST_F(Overlays, AHiddenReferenceKeepsTheBlockOfItsLastMarker) {
    SaveRecallSettings.refShown[0] = 1;
    RefRecords[0].verticalPosition = 60;
    arrange(DisplayMode::Xy);
    constexpr GrXy Inside{256, 12};  // a pixel of its tag
    const GrPixel bare = Ovl_ExpandGrid(*Disp_GridOf(XyWaveWindow), {Inside.x, Inside.y, 1, 1}).front();
    ASSERT_NE(PixelAt(XyWaveWindow, Inside.x, Inside.y), bare);
    SaveRecallSettings.refShown[0] = 0;
    RefRecords[0].verticalPosition = -60;
    Ovl_Update(OverlayId::XyRef1);
    Ovl_Erase(OverlayId::XyRef1);
    EXPECT_EQ(PixelAt(XyWaveWindow, Inside.x, Inside.y), bare);
}

// While a pair's erase skip is set its erase leaves the marker where it is; the next composition of the strip in the
// XY view clears every skip, and the erase takes the marker away again.
TEST_F(Overlays, AnXyMarkerWhoseEraseIsSkippedStaysUntilTheStripIsComposed) {
    Channels[0].position = 0;
    arrange(DisplayMode::Xy);
    constexpr GrXy Inside{160, 12};  // a pixel of CH1's tag
    const GrPixel bare = Ovl_ExpandGrid(*Disp_GridOf(XyWaveWindow), {Inside.x, Inside.y, 1, 1}).front();
    ASSERT_NE(PixelAt(XyWaveWindow, Inside.x, Inside.y), bare);
    XyMarkerEraseSkip.fill(true);
    Ovl_Erase(OverlayId::XyCh1);
    EXPECT_NE(PixelAt(XyWaveWindow, Inside.x, Inside.y), bare);
    Ovl_DrawPositionMarkers();
    EXPECT_EQ(XyMarkerEraseSkip, (std::array<bool, 4>{}));
    Ovl_Erase(OverlayId::XyCh1);
    EXPECT_EQ(PixelAt(XyWaveWindow, Inside.x, Inside.y), bare);
}

TEST_F(Overlays, AnXyChannelMarkerBeyondAnEdgePointsAlongIt) {
    struct Case {
        int row;
        int tip, outside;  // columns of the point and of the next one past it
    };
    for (const Case c : {Case{4, 319, 320}, Case{314, 1, 0}}) {
        arrange(DisplayMode::Xy);
        Ovl_RestoreGrid(XyWaveWindow, {0, 0, 321, 25});
        const auto bare = [](int x, int y) { return PixelAt(XyWaveWindow, x, y); };
        const GrPixel tip = bare(c.tip, 7), above = bare(c.tip, 5), outside = bare(c.outside, 7);
        Ovl_PaintXyChannelMarker({.row = c.row}, TraceSource::Ch1);
        EXPECT_NE(PixelAt(XyWaveWindow, c.tip, 7), tip) << c.row;
        EXPECT_EQ(PixelAt(XyWaveWindow, c.outside, 7), outside) << c.row;
        // Only the point reaches that column.
        EXPECT_EQ(PixelAt(XyWaveWindow, c.tip, 5), above) << c.row;
    }
}

// A pair's marker goes with the grid kept where it was placed, also once its X source is off: a channel or a
// reference switched off in the XY view takes its marker along.
TEST_F(Overlays, AnXyMarkerOfASourceSwitchedOffGoesWithTheErase) {
    SaveRecallSettings.refShown[0] = 1;
    RefRecords[0].verticalPosition = 60;  // its tag clear of the channel's
    Channels[0].position = 0;
    arrange(DisplayMode::Xy);
    struct Case {
        OverlayId id;
        GrXy inside;  // a pixel of its tag
        void (*switchOff)();
    };
    for (const auto [id, inside, switchOff] :
         {Case{OverlayId::XyCh1, {160, 12}, [] { Channels[0].display = 0; }},
          Case{OverlayId::XyRef1, {256, 12}, [] { SaveRecallSettings.refShown[0] = 0; }}}) {
        const GridImage& grid = *Disp_GridOf(XyWaveWindow);
        const GrPixel bare = Ovl_ExpandGrid(grid, {inside.x, inside.y, 1, 1}).front();
        ASSERT_NE(PixelAt(XyWaveWindow, inside.x, inside.y), bare) << inside.x;
        switchOff();
        Ovl_Erase(id);
        EXPECT_EQ(PixelAt(XyWaveWindow, inside.x, inside.y), bare) << inside.x;
    }
}

TEST_F(Overlays, TheLevelLineStaysForFiveSecondsAndLeavesNoTrace) {
    arrange(DisplayMode::Normal);
    const auto before = Screen;
    Ovl_ShowTriggerLevel();
    Serve();
    for (int tick = 1; tick < 5 * TicksPerSecond; ++tick) TickTimersOnce();
    Turn();
    EXPECT_EQ(PixelAt(MainWaveWindow, 100, 200), Yellow);

    TickTimersOnce();
    Turn();
    EXPECT_TRUE(Screen == before);
}

// A change of the level while the source shows no marker leaves the line's five seconds to the first marker drawn.
TEST_F(Overlays, ALevelLineStartsItsTimeWithTheFirstMarkerDrawn) {
    arrange(DisplayMode::Normal);
    Trigger.source = TriggerSource::Ext;
    Ovl_ShowTriggerLevel();
    Serve();
    LetLinesTimeOut();

    Trigger.source = TriggerSource::Ch1;
    Serve(OverlayRefresh::TriggerLevel);
    Turn();
    EXPECT_EQ(PixelAt(MainWaveWindow, 100, 200), Yellow);
}

// The erase places the markers for the layout in force, but takes the old line away at the width it was drawn with:
// a switch from one window to four leaves no half of it.
TEST_F(Overlays, ALevelLineGoesWholeWhenTheLayoutNarrowsTheLines) {
    arrange(DisplayMode::Normal);
    Ovl_ShowTriggerLevel();
    Serve();
    const int row = LevelMarkerState.drawnRow[0];
    ASSERT_EQ(PixelAt(MainWaveWindow, 600, row), Yellow);
    DisplaySettings.displayLayout = DisplayLayout::FourWindows;
    Ovl_EraseTriggerLevelMarkers();
    EXPECT_EQ(LevelMarkerState.lineWidth, 375);
    for (const int x : {100, 600}) EXPECT_NE(PixelAt(MainWaveWindow, x, row), Yellow) << x;
    DisplaySettings.displayLayout = DisplayLayout::Single;
}

// The search line goes when its time is up, also while the trace rolls and no erase of the overlays comes before the
// drawing; a new change of the level brings it back for another five seconds.
TEST_F(Overlays, TheSearchLineGoesWhenItsTimeIsUpEvenWhileRolling) {
    ArrangeSearchLine();
    for (const bool rolling : {false, true}) {
        Ovl_ShowSearchLevels();
        Turn();
        ASSERT_TRUE(SearchLineShown()) << rolling;
        MainTimebase.roll = rolling;
        Turn();
        for (int tick = 1; tick < 5 * TicksPerSecond; ++tick) TickTimersOnce();
        Turn();
        EXPECT_TRUE(SearchLineShown()) << rolling;
        TickTimersOnce();
        Turn();
        EXPECT_FALSE(SearchLineShown()) << rolling;
        EXPECT_FALSE(MarkerFlags.test(MarkerFlag::SearchLineErase));
    }
    SearchSettings = {};
}

// A move of the search level asks for each of the two lines once. A drawing takes one request, A's before B's; a line
// that was taken away is not drawn again until the next move.
TEST_F(Overlays, ASearchLineIsDrawnOnceForEachMove) {
    ArrangeSearchLine();
    const auto redraw = [] {
        Ovl_EraseSearchLevelMarkers();
        Ovl_DrawSearchLevelMarkers();
    };
    Ovl_ShowSearchLevels();
    Turn();
    ASSERT_TRUE(SearchLineShown());
    EXPECT_FALSE(MarkerFlags.test(MarkerFlag::SearchLineAMoved));
    EXPECT_TRUE(MarkerFlags.test(MarkerFlag::SearchLineBMoved));  // a one-level search draws no line B
    redraw();
    EXPECT_TRUE(SearchLineShown());
    redraw();
    EXPECT_FALSE(SearchLineShown());
    Ovl_ShowSearchLevels();
    Turn();
    EXPECT_TRUE(SearchLineShown());
    SearchSettings = {};
}

// A spectrum or FFT that fills the screen shows no trigger marker, and takes none away: what it drew where the main
// window had its level marker stays.
TEST_F(Overlays, AFullScreenSpectrumNeitherDrawsNorErasesTriggerMarkers) {
    constexpr GrColour Drawn = Rgb(10, 20, 30);
    SpectrumSettings.splitView = 0;
    MathSettings.fftViewLayout = FftViewLayout::FullScreen;
    for (const DisplayMode mode : {DisplayMode::Spectrum, DisplayMode::Fft}) {
        arrange(mode);
        const int x = LevelMarkerState.drawnColumn[0] + 3, y = LevelMarkerState.drawnRow[0];
        Gui_FillBox(MainWaveWindow, Drawn, {x, y, 1, 1});
        const auto before = Screen;
        Ovl_ShowTriggerLevel();
        Serve(OverlayRefresh::TriggerLevel | OverlayRefresh::TriggerPosition);
        EXPECT_EQ(PixelAt(MainWaveWindow, x, y), ToPixel(Drawn)) << static_cast<int>(mode);
        EXPECT_TRUE(Screen == before) << static_cast<int>(mode);
    }
}

// Only a spectrum without its waveform window and the FFT in its full-screen layout keep the position-marker strip as
// it is; the FFT view of no chosen layout still has its waveform rows, and its strip is composed.
TEST_F(Overlays, OnlyAFullScreenFrequencyViewLeavesThePositionStripAlone) {
    constexpr GrColour Drawn = Rgb(10, 20, 30);
    struct Case {
        DisplayMode mode;
        std::uint8_t spectrumSplit;
        FftViewLayout fft;
        bool composed;
    };
    for (const auto& [mode, spectrumSplit, fft, composed] :
         {Case{DisplayMode::Spectrum, 0, FftViewLayout::Split, false},
          Case{DisplayMode::Spectrum, 1, FftViewLayout::FullScreen, true},
          Case{DisplayMode::Fft, 0, FftViewLayout::FullScreen, false},
          Case{DisplayMode::Fft, 0, FftViewLayout::Split, true},
          Case{DisplayMode::Fft, 0, FftViewLayout::Unset, true}}) {
        SpectrumSettings.splitView = spectrumSplit;
        MathSettings.fftViewLayout = fft;
        DisplayModeState = mode;
        Gui_FillBox(Gui_Pixmap20x426, Drawn, {0, 0, 20, 506});
        Ovl_DrawPositionMarkers();
        EXPECT_EQ(PixelAt(Gui_Pixmap20x426, 0, 0) != ToPixel(Drawn), composed)
            << static_cast<int>(mode) << " " << static_cast<int>(fft);
    }
    SpectrumSettings.splitView = 0;
    MathSettings.fftViewLayout = FftViewLayout::Unset;
    DisplayModeState = DisplayMode::Normal;
}

// While the trace rolls the level marker is taken away once, when rolling starts, and left alone after that.
TEST_F(Overlays, ARollingTraceHasTriggerMarkersOnlyWhileStopped) {
    arrange(DisplayMode::Normal);
    const auto before = Screen;
    MainTimebase.roll = 1;
    Ovl_Erase(OverlayId::TriggerLevel);  // before the refresh has seen the trace roll
    EXPECT_EQ(PixelAt(MainWaveWindow, 746, 199), Yellow);
    Serve();
    EXPECT_NE(PixelAt(MainWaveWindow, 746, 199), Yellow);
    EXPECT_FALSE(MarkerFlags.test(MarkerFlag::RollErase));
    EXPECT_NE(PixelAt(MainWaveWindow, 374, 3), Orange);
    // The centre mark goes with the grid that belongs under it: painted over in black, it would stay while rolling.
    constexpr GrBox centreMark{367, 1, 17, 9};
    std::vector<GrPixel> underCentre(17 * 9);
    GrReadArea(MainWaveWindow, centreMark.x, centreMark.y, centreMark.width, centreMark.height, underCentre);
    EXPECT_EQ(underCentre, Ovl_ExpandGrid(*Disp_GridOf(MainWaveWindow), centreMark));

    RunState = RunMode::Stopped;
    Serve();
    EXPECT_TRUE(Screen == before);
}

// A graticule-intensity step takes the grid to its new grey at once, without waiting for a re-layout, and the trigger
// level marker stands over it again.
TEST_F(Overlays, TheGraticuleIntensityKnobRecoloursTheGridAtOnce) {
    for (const DisplayLayout layout : {DisplayLayout::Single, DisplayLayout::FourWindows}) {
        SCOPED_TRACE(static_cast<int>(layout));
        Disp_UpdateGraticuleColour();  // the grey of the intensity in force
        arrange(layout == DisplayLayout::Single ? DisplayMode::Normal : DisplayMode::Split, layout);
        // the split layouts' windows are made again
        const auto window = [layout] { return layout == DisplayLayout::Single ? MainWaveWindow : QuadWaveWindow[0]; };
        const GrPixel oldGrey = PixelAt(window(), 0, 0);
        const int before = DisplaySettings.graticuleIntensity;
        MenuState.bottom = MenuState.pendingBottom = BottomMenu::Display;
        MenuState.side = MenuState.pendingSide = SideMenu::Intensity;
        Menu_SetKnobKey(DisplayMenuKey::GraticuleIntensity);
        LayoutRequestFlags.clear(LayoutRequest::Grids);

        Disp_DisplayMenuKnob(-1);
        EXPECT_EQ(DisplaySettings.graticuleIntensity, before + 10);
        EXPECT_NE(PixelAt(window(), 0, 0), oldGrey);
        EXPECT_EQ(PixelAt(window(), 0, 0), ToPixel(GraticuleColour));
        EXPECT_FALSE(LayoutRequestFlags.test(LayoutRequest::Grids));
        if (layout == DisplayLayout::Single) {
            EXPECT_EQ(PixelAt(MainWaveWindow, 746, 199), Yellow);
        }
    }
}

// While the trace rolls, the one-window layout's draw after a change of layout leaves the top edge without a trigger
// position, as the overlay object does; the split layouts mark each window's trigger position all the same.
TEST_F(Overlays, OnlyTheOneWindowDrawLeavesOutTheTriggerPositionWhileRolling) {
    constexpr int InsideTriangle = 4;
    MainTimebase.roll = 1;
    arrange(DisplayMode::Normal);
    EXPECT_NE(PixelAt(MainWaveWindow, 374, 3), Orange);
    Ovl_DrawTriggerLevelMarker();
    EXPECT_NE(PixelAt(MainWaveWindow, 374, 3), Orange);

    arrange(DisplayMode::Split, DisplayLayout::TwoWindows);
    Ovl_DrawTriggerLevelMarker();
    EXPECT_EQ(PixelAt(DualWaveWindow[0], 375, InsideTriangle), Orange);
    arrange(DisplayMode::Split, DisplayLayout::FourWindows);
    Ovl_DrawTriggerLevelMarker();
    EXPECT_EQ(PixelAt(QuadWaveWindow[0], 187, InsideTriangle), Orange);
}

// The refresh itself does nothing while no redraw is asked for, even as rolling starts: the roll-mode watch of the
// turn asks for the trigger markers' redraw, once for each change.
TEST_F(Overlays, RollingStartAndEndAskForTheTriggerMarkers) {
    arrange(DisplayMode::Normal);
    const auto before = Screen;
    MainTimebase.roll = 1;
    Ovl_ServiceDisplayRefresh();
    EXPECT_TRUE(Screen == before);
    EXPECT_FALSE(OverlayRefreshBits.any());
    for (const bool rolling : {true, false}) {
        Ovl_FollowRollMode();
        EXPECT_TRUE(OverlayRefreshBits.test(OverlayRefresh::TriggerLevel)) << rolling;
        EXPECT_TRUE(OverlayRefreshBits.test(OverlayRefresh::TriggerPosition)) << rolling;
        EXPECT_EQ(MarkerFlags.test(MarkerFlag::RollErase), rolling);
        Ovl_ServiceDisplayRefresh();
        Ovl_FollowRollMode();
        EXPECT_FALSE(OverlayRefreshBits.any()) << rolling;
        MainTimebase.roll = 0;
    }
}

// A1 lies over A2 where their tags meet, unless the analog-view menu is editing A2. Both stand at row 200 here; the
// body of a selected tag is purple, that of another one dark.
// Composing the strip in the XY view brings each pair's marker on the plot's top edge up to date: a channel
// switched off takes its pair's marker along, and switched on again brings it back.
TEST_F(Overlays, TheXyStripTakesThePairsTopEdgeMarkerAlong) {
    Channels[0].position = 0;
    arrange(DisplayMode::Xy);
    const auto tagShown = [] {
        for (int row = 0; row < 10; ++row)
            if (PixelAt(XyWaveWindow, 160, row) == Yellow) return true;
        return false;
    };
    ASSERT_TRUE(tagShown());
    Channels[0].display = 0;
    Ovl_DrawPositionMarkers();
    EXPECT_FALSE(tagShown());
    Channels[0].display = 1;
    Ovl_DrawPositionMarkers();
    EXPECT_TRUE(tagShown());
}

// Each strip window receives its own part of the composed strip: a channel's tag appears beside the window that shows
// the channel, at its row, and in no other strip window of the layout. A spectrum that fills the screen leaves the
// strip as it was.
TEST_F(Overlays, EachStripWindowReceivesItsPartOfTheStrip) {
    constexpr GrPixel Cyan = ToPixel(Colour::Channel2);
    const auto tagRows = [](DrawableId strip, GrPixel colour) {
        std::vector<int> rows;
        const GrWindowInfo info = GrGetWindowInfo(strip);
        for (int y = 0; y < info.height; ++y)
            for (int x = 0; x < info.width; ++x)
                if (PixelAt(strip, x, y) == colour) {
                    rows.push_back(y);
                    break;
                }
        return rows;
    };
    const auto spansRow = [&](DrawableId strip, GrPixel colour, int row) {
        const std::vector<int> rows = tagRows(strip, colour);
        return !rows.empty() && rows.front() < row && rows.back() > row;
    };
    struct Case {
        const char* name;
        DisplayLayout layout;
        DrawableId* own;
        std::vector<DrawableId*> others;
        int row;  // of channel 2 at position 0 in its window
    };
    Channels[1].display = 1;
    Channels[1].position = 0;
    DisplaySettings.splitWindowSource = {TraceSource::Ch1, TraceSource::Ch2};
    for (const Case& c : {
             Case{"two windows", DisplayLayout::TwoWindows, &DualStripWindow[1], {&DualStripWindow[0]}, 120},
             Case{"four windows",
                  DisplayLayout::FourWindows,
                  &QuadStripWindow[1],
                  {&QuadStripWindow[0], &QuadStripWindow[2], &QuadStripWindow[3]},
                  120},
         }) {
        SCOPED_TRACE(c.name);
        Channels[0].display = 0;  // the tag of channel 1 would stand in another window at the same row
        arrange(DisplayMode::Split, c.layout);
        EXPECT_TRUE(spansRow(*c.own, Cyan, c.row));
        for (const DrawableId* other : c.others) EXPECT_TRUE(tagRows(*other, Cyan).empty());
    }

    arrange(DisplayMode::Zoom);
    EXPECT_TRUE(spansRow(ZoomStripWindow, Cyan, 159));
    EXPECT_TRUE(spansRow(OverviewStripWindow, Cyan, 40 + 3));

    // The full-screen spectrum view: the strip keeps what it showed, also once the channel moved.
    arrange(DisplayMode::Normal);
    const std::vector<int> before = tagRows(SingleStripWindow, Cyan);
    ASSERT_FALSE(before.empty());
    DisplayModeState = DisplayMode::Spectrum;
    SpectrumSettings.splitView = 0;
    Channels[1].position = 50;
    Ovl_DrawPositionMarkers();
    EXPECT_EQ(tagRows(SingleStripWindow, Cyan), before);
}

// A source beyond its window keeps the clamped row, not the end of the strip that its arrow is moved to: in the zoom
// state the lower window's arrows stand one row further in than the range of the rows.
TEST_F(Overlays, TheStripKeepsEachMarkersClampedRow) {
    struct Case {
        DisplayMode mode;
        std::int32_t position;
        std::int32_t row;
    };
    for (const auto [mode, position, row] :
         {Case{DisplayMode::Normal, 1000, 6}, Case{DisplayMode::Normal, -1000, 394}, Case{DisplayMode::Normal, 0, 200},
          Case{DisplayMode::Zoom, 1000, 4}, Case{DisplayMode::Zoom, -1000, 314}}) {
        SCOPED_TRACE(position);
        Channels[0].display = 1;
        Channels[0].position = position;
        PositionMarkerY.fill(-1);
        arrange(mode);
        Ovl_DrawPositionMarkers();
        EXPECT_EQ(PositionMarkerY[0], row);
        EXPECT_EQ(PositionMarkerY[Index(TraceSource::Ref1)], -1);  // not shown, so not painted
    }
}

// Every composition outside the frequency views has the digital labels drawn again, with no digital channel on as
// well, so that the labels of channels switched off go.
TEST_F(Overlays, ComposingTheStripRedrawsTheDigitalLabels) {
    MathSettings.fftViewLayout = FftViewLayout::Split;
    for (const auto& [mode, redrawn] : {std::pair{DisplayMode::Normal, true}, std::pair{DisplayMode::Zoom, true},
                                        std::pair{DisplayMode::Fft, false}}) {
        SCOPED_TRACE(static_cast<int>(mode));
        arrange(mode);
        OverlayRefreshBits.clear(OverlayRefresh::DigitalLabels);
        Ovl_DrawPositionMarkers();
        EXPECT_EQ(OverlayRefreshBits.test(OverlayRefresh::DigitalLabels), redrawn);
    }
}

// In select mode the strip shows the menu's choice only: what the move mode's blink left selected goes as the strip
// is composed, and a group chosen in the menu has its channels selected again.
TEST_F(Overlays, InSelectModeTheStripKeepsOnlyTheMenusChoiceSelected) {
    const bool hadModule = HwPresence.laModule.exchange(true);
    const int hadChannels = LaChannelCount.exchange(16);
    struct Case {
        std::uint16_t choice;  // of the menu: a channel, or a group's code
        bool secondStaysSelected;
    };
    for (const auto [choice, secondStaysSelected] :
         {Case{3, false}, Case{static_cast<std::uint16_t>(DigitalGroupCode(2, 1)), true}}) {
        Setup_UnpackDefaults();
        LaSettingsBlock.channels[1].on = LaSettingsBlock.channels[2].on = 1;
        LaSettingsBlock.channels[1].selected = LaSelected;  // by the blink of the move mode
        LaSettingsBlock.displayMode = LaDisplayMode::Select;
        LaSettingsBlock.selectedItem = choice;
        Ovl_DrawPositionMarkers();
        EXPECT_EQ(LaSettingsBlock.channels[1].selected == LaSelected, secondStaysSelected) << choice;
    }
    LaChannelCount = hadChannels;
    HwPresence.laModule = hadModule;
}

TEST_F(Overlays, TheAnalogViewBeingEditedHasItsTagOnTop) {
    const GrPixel purple = ToPixel(Rgb(153, 0, 153));
    const bool hadModule = HwPresence.laModule.exchange(true);
    struct Case {
        bool menuOpen;
        int view;  // selected in the menu, and the selected trace
        bool purpleOnTop;
    };
    for (const auto [menuOpen, view, purpleOnTop] : {Case{true, 1, true}, Case{true, 0, true}, Case{false, 1, false}}) {
        Setup_UnpackDefaults();
        LaSettingsBlock.viewOn = {1, 1};
        LaSettingsBlock.viewPosition = {100, 100};
        LaSettingsBlock.selectedView = static_cast<std::uint8_t>(view);
        DisplaySettings.selectedTrace = AnalogViewSource(view);
        MenuState.side = menuOpen ? SideMenu::DigitalAnalogView : SideMenu::None;
        arrange(DisplayMode::Normal);
        EXPECT_EQ(PixelAt(SingleStripWindow, 12, 195) == purple, purpleOnTop) << menuOpen << " A" << view + 1;
    }
    MenuState.side = SideMenu::None;
    HwPresence.laModule = hadModule;
}

// A bus's tag stands by its decode rows, never as an arrow: in the single window 5 rows above a lone decode row or
// between the two rows of a two-line bus (8 below the first for B1, 9 for B2), kept to rows 13 to 387.
TEST_F(Overlays, ABusTagStandsByItsDecodeRowsWithinItsLimits) {
    for (int n = 0; n < MaxChannels; ++n) Channels[n].display = 0;
    MathSettings.shown = 0;
    DisplaySettings.selectedTrace = TraceSource::Ch1;
    constexpr GrPixel Purple = ToPixel(Rgb(153, 0, 153));
    constexpr int TipColumn = 19;
    const auto tipRow = [] {
        for (int y = 0; y < 401; ++y)
            if (PixelAt(SingleStripWindow, TipColumn, y) == Purple) return y;
        return -1;
    };
    struct Case {
        int bus;
        BusType type;
        int decodeRow;
        int tip;
    };
    for (const auto& [bus, type, decodeRow, tip] :
         {Case{0, BusType::Uart, 200, 208}, Case{1, BusType::Uart, 200, 209}, Case{0, BusType::Can, 200, 195},
          Case{0, BusType::Uart, 2, 13}, Case{1, BusType::Can, 500, 387}}) {
        SCOPED_TRACE(testing::Message() << "B" << bus + 1 << " at " << decodeRow);
        const auto b = static_cast<std::size_t>(bus);
        BusDecodeSettings.on = {};
        BusDecodeSettings.on[b] = 1;
        BusDecodeSettings.protocol[b].type = type;
        BusDecodeSettings.rows[b].main = static_cast<std::int16_t>(decodeRow);
        arrange(DisplayMode::Normal);
        EXPECT_EQ(tipRow(), tip);
    }
}

TEST(MenuCurrency, AMenuAskedForWhileNoneIsCurrentOwnsTheView) {
    const MenuStateRecord kept = MenuState;
    struct Case {
        BottomMenu current, pending, asked;
        MenuCurrency answer;
        bool triggerMenu;
    };
    for (const auto [current, pending, asked, answer, triggerMenu] : {
             Case{BottomMenu::TriggerRunt, BottomMenu::TriggerRunt, BottomMenu::TriggerRunt, MenuCurrency::Current,
                  true},
             Case{BottomMenu::None, BottomMenu::TriggerRunt, BottomMenu::TriggerRunt, MenuCurrency::OwnsView, true},
             Case{BottomMenu::None, BottomMenu::TriggerRiseFall, BottomMenu::TriggerRunt, MenuCurrency::No, true},
             Case{BottomMenu::TriggerEdge, BottomMenu::TriggerRunt, BottomMenu::TriggerRunt, MenuCurrency::No, false},
             Case{BottomMenu::None, BottomMenu::None, BottomMenu::None, MenuCurrency::No, false},
         }) {
        MenuState.bottom = current;
        MenuState.pendingBottom = pending;
        EXPECT_EQ(Ovl_IsMenuCurrent(asked), answer) << Index(current) << " " << Index(pending);
        EXPECT_EQ(Ovl_IsTriggerMenuCurrent(), triggerMenu) << Index(current) << " " << Index(pending);
    }
    // A side menu asked for while none is current owns the view as a bottom menu does.
    MenuState.side = SideMenu::None;
    MenuState.pendingSide = SideMenu::DigitalAnalogView;
    EXPECT_EQ(Ovl_IsMenuCurrent(SideMenu::DigitalAnalogView), MenuCurrency::OwnsView);
    MenuState.pendingSide = SideMenu::None;
    EXPECT_EQ(Ovl_IsMenuCurrent(SideMenu::DigitalAnalogView), MenuCurrency::No);
    MenuState.side = SideMenu::DigitalAnalogView;
    EXPECT_EQ(Ovl_IsMenuCurrent(SideMenu::DigitalAnalogView), MenuCurrency::Current);
    MenuState = kept;
}

// The table has nineteen objects: a larger id names none of them, and a mask keeps only their bits.
TEST_F(Overlays, TheManagerKnowsNineteenObjectsOnly) {
    SaveRecallSettings.refShown[2] = 1;
    arrange(DisplayMode::Xy);
    const auto before = Screen;
    Ovl_Erase(static_cast<OverlayId>(OverlayObjectCount));
    Ovl_Update(static_cast<OverlayId>(OverlayObjectCount));
    EXPECT_TRUE(Screen == before);

    const OverlayMask enabled = Ovl_GetEnabledMask();
    Ovl_SetEnabledMask(~OverlayMask{0});
    EXPECT_EQ(Ovl_GetEnabledMask(), (OverlayMask{1} << OverlayObjectCount) - 1);
    Ovl_SetEnabledMask(enabled);
}

// One XY axis marker is brought up to date on its own, in the scope's XY view only: a pair whose X source is off
// loses it.
TEST_F(Overlays, AnXyAxisMarkerIsRefreshedOnlyInTheScopesXyView) {
    Channels[0].position = 0;
    arrange(DisplayMode::Xy);
    ASSERT_EQ(PixelAt(XyWaveWindow, 160, 2), Yellow);
    Channels[0].display = 0;
    ViewCode = View::TrendFull;
    Ovl_RefreshXyAxisMarker(OverlayId::XyCh1);
    EXPECT_EQ(PixelAt(XyWaveWindow, 160, 2), Yellow);
    ViewCode = View::Scope;
    Ovl_RefreshXyAxisMarker(OverlayId::XyCh1);
    EXPECT_NE(PixelAt(XyWaveWindow, 160, 2), Yellow);
}

// A redraw of the trigger markers from the refresh pass composes the strip of search marks under the top edge anew,
// so the marks move with it, also when their own request comes in the same turn and is then not served again.
TEST_F(Overlays, ARedrawOfTheTriggerMarkersTakesTheSearchMarksAlong) {
    constexpr GrPixel White = ToPixel(Colour::White);
    constexpr int Tip = 10;  // the row of an event's point
    SearchSettings.on = 1;
    SearchState.events = {.main = {-100}};
    arrange(DisplayMode::Normal);
    ASSERT_EQ(PixelAt(MainWaveWindow, 300, Tip), White);
    int from = 300, to = 450;
    for (const auto requests :
         {Flags<OverlayRefresh>(OverlayRefresh::TriggerLevel), Flags<OverlayRefresh>(OverlayRefresh::TriggerPosition),
          OverlayRefresh::TriggerLevel | OverlayRefresh::SearchMarks}) {
        SearchState.events = {.main = {static_cast<float>(to) / 0.75f - 500}};
        Serve(requests);
        EXPECT_NE(PixelAt(MainWaveWindow, from, Tip), White) << requests.bits();
        EXPECT_EQ(PixelAt(MainWaveWindow, to, Tip), White) << requests.bits();
        EXPECT_FALSE(OverlayRefreshBits.any());
        std::swap(from, to);
    }
}

// The buffers that keep the grid under the marks get their room as the UI thread starts: composing the strip again and
// again writes into the same memory.
TEST_F(Overlays, TheStripIsKeptInTheBufferGivenAtStart) {
    Ovl_AllocMarkerBuffers();
    const GrPixel* const given = EventStripBuffer[0].pixels.data();
    ASSERT_NE(given, nullptr);
    SearchSettings.on = 1;
    SearchState.events = {.main = {-100}};
    arrange(DisplayMode::Normal);
    for (const float event : {100.0f, -300.0f}) {
        SearchState.events = {.main = {event}};
        Serve(OverlayRefresh::SearchMarks);
        EXPECT_EQ(EventStripBuffer[0].pixels.size(), 751u * 12u);
        EXPECT_EQ(EventStripBuffer[0].pixels.data(), given) << event;
    }
}

// The strip of search marks is composed before the markers are drawn again: a level marker that reaches into the
// strip keeps its top when only the marks move.
TEST_F(Overlays, NewSearchMarksLeaveALevelMarkerInTheStripWhole) {
    constexpr GrPixel White = ToPixel(Colour::White);
    Channels[0].position = 0;
    Trigger.level[0] = 97;  // row 6
    SearchSettings.on = 1;
    SearchState.events = {.main = {-100}};
    arrange(DisplayMode::Normal);
    ASSERT_EQ(PixelAt(MainWaveWindow, 747, 4), Yellow);
    SearchState.events = {.main = {100}};
    Serve(OverlayRefresh::SearchMarks);
    EXPECT_EQ(PixelAt(MainWaveWindow, 747, 4), Yellow);
    EXPECT_EQ(PixelAt(MainWaveWindow, 450, 10), White);
    EXPECT_NE(PixelAt(MainWaveWindow, 300, 10), White);
}

// Switching the search off takes its marks off the top strip and gives the top edge its trigger marker back, in one
// pass.
TEST_F(Overlays, SwitchingTheSearchOffClearsTheTopStripInOnePass) {
    SearchSettings.on = 1;
    SearchState.events = {.main = {-100}};
    arrange(DisplayMode::Normal);
    ASSERT_EQ(PixelAt(MainWaveWindow, 300, 10), ToPixel(Colour::White));
    SearchSettings.on = 0;
    Serve(OverlayRefresh::SearchSwitched);
    EXPECT_NE(PixelAt(MainWaveWindow, 300, 10), ToPixel(Colour::White));
    EXPECT_EQ(PixelAt(MainWaveWindow, 375, 8), Orange);
    EXPECT_FALSE(OverlayRefreshBits.any());
}

// In the zoom layout the arrows of an analog view at either end of the strips take the places of a channel's.
TEST_F(Overlays, TheArrowsOfAnAnalogViewStandWhereAChannelsDo) {
    const bool hadModule = HwPresence.laModule;
    // The arrow's edges row by row; the labels inside differ, a view's standing letter above digit.
    const auto outline = [](DrawableId strip, int firstRow) {
        const GrPixel background = PixelAt(strip, 0, 40);  // mid-strip, where neither marker lies
        std::string text;
        for (int y = firstRow; y < firstRow + 8; ++y) {
            std::string row(20, '.');
            const auto marked = [&](int x) { return PixelAt(strip, x, y) != background; };
            int first = 0, last = 19;
            while (first < 20 && !marked(first)) ++first;
            while (last >= first && !marked(last)) --last;
            if (first < 20) row[first] = row[last] = '#';
            text += row;
        }
        return text;
    };
    struct Case {
        std::int32_t channelPosition;
        std::int16_t viewPosition;
        const DrawableId* strip;  // the layout creates the windows anew
        int firstRow;
    };
    for (const auto& [channelPosition, viewPosition, strip, firstRow] : {
             Case{1000, 0, &ZoomStripWindow, 0},       // above the lower window
             Case{-1000, 199, &ZoomStripWindow, 313},  // below it
             Case{1000, 0, &OverviewStripWindow, 0},   // above the overview
             Case{-1000, 199, &OverviewStripWindow, 77},
         }) {
        Setup_UnpackDefaults();
        DisplaySettings.selectedTrace = TraceSource::Ref4;  // neither is selected: both are outlines
        for (int n = 1; n < MaxChannels; ++n) Channels[n].display = 0;
        Channels[0].position = channelPosition;
        arrange(DisplayMode::Zoom);
        const std::string channel = outline(*strip, firstRow);

        Channels[0].display = 0;
        HwPresence.laModule = true;
        LaSettingsBlock.viewOn = {1, 0};
        LaSettingsBlock.viewPosition = {viewPosition, 0};
        arrange(DisplayMode::Zoom);
        EXPECT_EQ(outline(*strip, firstRow), channel) << viewPosition << " from row " << firstRow;
        HwPresence.laModule = hadModule;
    }
}

TEST(ZoomBracket, IsKeptInRangeAndItsTicksNeverOverlap) {
    EXPECT_EQ(MakeZoomMarkerGeometry(10, 500, 100, 60), (ZoomMarkerGeometry{10, 450, 549, 500, 100, 60, {5, 5, 5, 5}}));
    EXPECT_EQ(MakeZoomMarkerGeometry(10, 500, 12, 60), (ZoomMarkerGeometry{10, 494, 505, 500, 12, 60, {5, 5, 5, 5}}));
    EXPECT_EQ(MakeZoomMarkerGeometry(10, 500, 11, 60), (ZoomMarkerGeometry{10, 495, 505, 500, 11, 60, {5, 5, 4, 4}}));
    EXPECT_EQ(MakeZoomMarkerGeometry(0, 2500, 1, 200), (ZoomMarkerGeometry{1, 997, 2000, 2000, 4, 98, {1, 1, 1, 1}}));
    EXPECT_EQ(MakeZoomMarkerGeometry(0, 2500, 1, 200).offset(), -1500);
    // One value changed keeps the others.
    Ovl_SetZoomMarkerGeometry(10, 500, 100, 60);
    Ovl_SetZoomMarkerField(ZoomMarkerField::Width, 11);
    EXPECT_EQ(Ovl_QueryWaveArea(), MakeZoomMarkerGeometry(10, 500, 11, 60));
    Ovl_SetZoomMarkerField(ZoomMarkerField::Top, 20);
    Ovl_SetZoomMarkerField(ZoomMarkerField::Centre, 300);
    Ovl_SetZoomMarkerField(ZoomMarkerField::Height, 40);
    EXPECT_EQ(Ovl_QueryWaveArea(), MakeZoomMarkerGeometry(20, 300, 11, 40));
    for (const int other : {1, 2, 4, 7}) Ovl_SetZoomMarkerField(static_cast<ZoomMarkerField>(other), 700);
    EXPECT_EQ(Ovl_QueryWaveArea(), MakeZoomMarkerGeometry(20, 300, 11, 40));
}

// The bracket moves at once, and its triangle on the top edge with the trigger-position refresh: never two of them.
TEST_F(Overlays, TheZoomBracketMovesAndItsTriangleFollowsWithThePositionRefresh) {
    MainTimebase.position = 200;  // the trigger's own triangle out of the way
    arrange(DisplayMode::Zoom);   // the bracket covers 450..549, columns 337 and 412
    const auto before = Screen;
    Ovl_MoveZoomMarker(500);
    EXPECT_TRUE(Screen == before);

    Ovl_MoveZoomMarker(700);  // 650..749, columns 487 and 562; the triangle from 375 to 525
    for (const int column : {337, 412}) EXPECT_NE(PixelAt(OverviewWindow, column, 40), Green) << column;
    for (const int column : {487, 562}) EXPECT_EQ(PixelAt(OverviewWindow, column, 40), Green) << column;
    EXPECT_EQ(PixelAt(OverviewWindow, 375, 4), Green);
    EXPECT_NE(PixelAt(OverviewWindow, 525, 4), Green);
    Serve(OverlayRefresh::TriggerPosition);
    EXPECT_NE(PixelAt(OverviewWindow, 375, 4), Green);
    EXPECT_EQ(PixelAt(OverviewWindow, 525, 4), Green);
}

TEST(ZoomBracket, FillsThePixelsItAsksFor) {
    std::array<GrPixel, 4> pixels{9, 9, 9, 9};
    Ovl_FillPixels(pixels, 7, 2);
    EXPECT_EQ(pixels, (std::array<GrPixel, 4>{7, 7, 0, 0}));
    Ovl_FillPixels(pixels, 5);
    EXPECT_EQ(pixels, (std::array<GrPixel, 4>{5, 5, 5, 5}));
}

// A narrow bracket, 495..505 with ticks of 5 at the left and 4 at the right, asked one value at a time.
TEST(ZoomBracket, AnswersForEachOfItsValues) {
    Ovl_SetZoomMarkerGeometry(20, 500, 11, 40);
    using enum ZoomAreaValue;
    for (const auto& [value, expected] : std::to_array<std::pair<ZoomAreaValue, int>>({
             {Centre, 500},
             {Left, 495},
             {Right, 505},
             {Top, 20},
             {Bottom, 59},
             {Width, 11},
             {Height, 40},
             {LeftTopTickStart, 496},
             {LeftBottomTickStart, 496},
             {LeftTopTickEnd, 500},
             {LeftBottomTickEnd, 500},
             {RightTopTickStart, 501},
             {RightBottomTickStart, 501},
             {RightTopTickEnd, 504},
             {RightBottomTickEnd, 504},
             {LeftTopTick, 5},
             {LeftBottomTick, 5},
             {RightTopTick, 4},
             {RightBottomTick, 4},
         }))
        EXPECT_EQ(Ovl_QueryWaveArea(value), expected) << static_cast<int>(value);
    Ovl_SetZoomMarkerGeometry(10, 500, 100, 60);
}

// A row of a window from x0 on: '#' in `ink`, '.' anything else.
std::string RowOf(DrawableId window, int y, int x0, int width, GrPixel ink) {
    std::string text;
    for (int x = x0; x < x0 + width; ++x) text += PixelAt(window, x, y) == ink ? '#' : '.';
    return text;
}

// A bracket taller than 60 rows, here 75 of the overview's 80, is drawn and taken away whole: its lines' buffers hold
// every row of the highest bracket.
TEST_F(Overlays, ATallZoomBracketIsDrawnAndErasedWhole) {
    constexpr int Bottom = 75;
    arrange(DisplayMode::Zoom);
    Ovl_Erase(OverlayId::ZoomBracket);
    Ovl_SetZoomMarkerGeometry(1, 500, 100, Bottom);  // columns 337 and 412
    Ovl_Update(OverlayId::ZoomBracket);
    const GrPixel gridBelow = PixelAt(OverviewWindow, 337, Bottom);
    Ovl_DrawZoomMarker();
    for (const int row : {1, 60, 61, Bottom}) {
        EXPECT_EQ(PixelAt(OverviewWindow, 337, row), Green) << row;
        EXPECT_EQ(PixelAt(OverviewWindow, 412, row), Green) << row;
    }
    for (const int row : {1, Bottom}) {  // the ticks, five pixels inside each line
        EXPECT_EQ(RowOf(OverviewWindow, row, 337, 7, Green), "######.") << row;
        EXPECT_EQ(RowOf(OverviewWindow, row, 406, 7, Green), ".######") << row;
    }
    Ovl_EraseZoomMarker();
    EXPECT_EQ(PixelAt(OverviewWindow, 337, Bottom), gridBelow);
    EXPECT_NE(PixelAt(OverviewWindow, 412, Bottom), Green);
}

// An event is a filled triangle pointing down from the strip's row 1, a mark in the list its closed outline.
TEST_F(Overlays, SearchEventsAndMarksAreTrianglesOnTheTopStrip) {
    constexpr GrPixel White = ToPixel(Colour::White);
    SearchSettings.on = 1;
    SearchState.events = {.main = {-100}};  // column 300
    SearchState.marks = {.main = {100}};    // column 450
    arrange(DisplayMode::Normal);
    constexpr std::array<std::string_view, 11> Event{"###########", ".#########.", ".#########.", "..#######..",
                                                     "..#######..", "...#####...", "...#####...", "....###....",
                                                     "....###....", ".....#.....", ".....#....."};
    constexpr std::array<std::string_view, 11> Mark{"###########", "#.........#", ".#.......#.", ".#.......#.",
                                                    "..#.....#..", "..#.....#..", "...#...#...", "...#...#...",
                                                    "....#.#....", "....###....", ".....#....."};
    for (int row = 0; row < 11; ++row) {
        EXPECT_EQ(RowOf(MainWaveWindow, 1 + row, 295, 11, White), Event.at(row)) << row;
        EXPECT_EQ(RowOf(MainWaveWindow, 1 + row, 445, 11, White), Mark.at(row)) << row;
    }
}

// At the left edge an event's rows stop at column 0; of a mark's sides only those right of column 0 are painted,
// while its top row still reaches it.
TEST_F(Overlays, MarksAtTheLeftEdgeAreCutAtColumnZero) {
    constexpr GrPixel White = ToPixel(Colour::White);
    constexpr std::array<std::string_view, 11> EventAt3{"#########..", "########...", "########...", "#######....",
                                                        "#######....", ".#####.....", ".#####.....", "..###......",
                                                        "..###......", "...#.......", "...#......."};
    constexpr std::array<std::string_view, 11> MarkAt2{"########...", ".......#...", "......#....", "......#....",
                                                       ".....#.....", ".....#.....", "....#......", "....#......",
                                                       ".#.#.......", ".###.......", "..#........"};
    SearchSettings.on = 1;
    SearchState.events = {.main = {-496}};  // column 3
    arrange(DisplayMode::Normal);
    for (int row = 0; row < 11; ++row) EXPECT_EQ(RowOf(MainWaveWindow, 1 + row, 0, 11, White), EventAt3.at(row)) << row;

    SearchState.events = {};
    SearchState.marks = {.main = {-497}};  // column 2
    Serve(OverlayRefresh::SearchMarks);
    for (int row = 0; row < 11; ++row) EXPECT_EQ(RowOf(MainWaveWindow, 1 + row, 0, 11, White), MarkAt2.at(row)) << row;
}

// The zoom display composes its two strips in one pixmap, the overview's above the lower window's, and copies each
// into its window. The selected one of each list is green.
TEST_F(Overlays, TheZoomDisplaysStripsAreComposedOneAboveTheOther) {
    constexpr GrPixel White = ToPixel(Colour::White);
    constexpr int Tip = 10;
    SearchSettings.on = 1;
    SearchState.events = {.main = {-100, 0}, .zoomed = {100}};  // columns 300 and 375; 450
    SearchState.currentMark = 2;
    arrange(DisplayMode::Zoom);
    Serve(OverlayRefresh::SearchMarks);
    EXPECT_EQ(PixelAt(OverviewWindow, 300, Tip), White);
    EXPECT_EQ(PixelAt(OverviewWindow, 375, Tip), Green);
    EXPECT_NE(PixelAt(OverviewWindow, 450, Tip), White);
    EXPECT_EQ(PixelAt(ZoomWaveWindow, 450, Tip), White);
    EXPECT_NE(PixelAt(ZoomWaveWindow, 300, Tip), White);
    EXPECT_EQ(PixelAt(Gui_Pixmap751x24, 375, Tip), Green);
    EXPECT_EQ(PixelAt(Gui_Pixmap751x24, 450, 12 + Tip), White);
    EXPECT_NE(PixelAt(Gui_Pixmap751x24, 450, Tip), White);

    SearchState.currentMark = 0;
    Serve(OverlayRefresh::SearchMarks);
    EXPECT_EQ(PixelAt(OverviewWindow, 375, Tip), White);
}

// A position maps to 0.75 pixels a point from the left edge; the right edge itself is past the last column.
TEST_F(Overlays, AnEventsColumnIsItsPositionFromTheLeftEdge) {
    struct Case {
        float position;
        int column;
    };
    for (const auto [position, column] : {Case{-500, 0}, Case{0, 375}, Case{498.6f, 748}, Case{500, 750}}) {
        SearchState.events = {.main = {position}};
        EXPECT_EQ(Ovl_GetEventMarkColumn(EventList::Events, 0, EventEntry::Own), column) << position;
        EXPECT_EQ(EventMarkCursor.x, column) << position;
    }
    SearchSettings.on = 1;
    SearchState.events = {.main = {500}};
    arrange(DisplayMode::Normal);
    EXPECT_NE(PixelAt(MainWaveWindow, 749, 1), ToPixel(Colour::White));
}

// An erase puts the grid back where the marker was last recorded as drawn, whatever the settings say by then, and in
// the window that it was drawn in: the trigger channel's window of a split layout may have gone meanwhile.
TEST_F(Overlays, AnEraseTakesTheMarkerFromWhereItWasDrawn) {
    struct Case {
        const char* name;
        DisplayMode mode;
        DisplayLayout layout;
        DrawableId* window;
        GrXy tip;  // of the marker at level 40 with the channel at 0
    };
    Trigger.level[0] = 40;
    for (const auto& [name, mode, layout, window, tip] :
         {Case{"normal", DisplayMode::Normal, DisplayLayout::Single, &MainWaveWindow, {743, 120}},
          Case{"zoom", DisplayMode::Zoom, DisplayLayout::Single, &ZoomWaveWindow, {743, 96}},
          Case{"four windows", DisplayMode::Split, DisplayLayout::FourWindows, &QuadWaveWindow[0], {368, 72}}}) {
        Channels[0].display = 1;
        Channels[0].position = 0;
        arrange(mode, layout);
        ASSERT_EQ(PixelAt(*window, tip.x, tip.y), Yellow) << name;
        EXPECT_EQ(LevelMarkerState.drawnRow[0], tip.y) << name;
        EXPECT_EQ(LevelMarkerState.drawnColumn[0], tip.x) << name;

        Channels[0].position = 60;
        Channels[0].display = 0;
        Ovl_Erase(OverlayId::TriggerLevel);
        EXPECT_NE(PixelAt(*window, tip.x, tip.y), Yellow) << name;
        EXPECT_NE(PixelAt(*window, tip.x + 6, tip.y), Yellow) << name;
    }
}

// The top-edge markers go with the grid kept under them when they were placed, also after the position moved on.
TEST_F(Overlays, TheTopEdgeMarkersGoWhereTheyWereKept) {
    MainTimebase.position = 100;
    arrange(DisplayMode::Normal);
    ASSERT_EQ(PixelAt(MainWaveWindow, 300, 7), Orange);
    MainTimebase.position = -100;
    Ovl_Erase(OverlayId::TriggerPosition);
    for (const GrXy pixel : {GrXy{300, 7}, GrXy{294, 1}, GrXy{306, 1}, GrXy{375, 8}, GrXy{368, 1}})
        EXPECT_NE(PixelAt(MainWaveWindow, pixel.x, pixel.y), Orange) << pixel.x << "," << pixel.y;
}

// In one window the centre mark is painted over in black where it stands, whatever was drawn there since.
TEST_F(Overlays, TheCentreMarkIsPaintedOverInBlackInOneWindow) {
    MainTimebase.position = 100;  // the trigger position's triangle away from the centre
    arrange(DisplayMode::Normal);
    ASSERT_EQ(PixelAt(MainWaveWindow, 375, 8), Orange);
    GrSetGCForeground(Gui_GcDraw, Colour::Channel1);
    GrFillRect(MainWaveWindow, Gui_GcDraw, 360, 0, 30, 12);
    Ovl_Erase(OverlayId::TriggerPosition);
    for (const GrXy pixel : {GrXy{375, 8}, GrXy{368, 1}, GrXy{382, 1}, GrXy{371, 4}})
        EXPECT_EQ(PixelAt(MainWaveWindow, pixel.x, pixel.y), ToPixel(Colour::Black)) << pixel.x << "," << pixel.y;
    EXPECT_EQ(PixelAt(MainWaveWindow, 375, 1), Yellow);  // inside the V: not the mark's
}

// With the search on, the strip of search marks takes the top edge: the top-edge markers are not erased by their
// own handler but go as the strip is composed anew under them. A split layout has no such strip, so there the
// handler still takes them away.
TEST_F(Overlays, WithTheSearchOnTheStripTakesTheTopEdgeMarkersAway) {
    SearchSettings.on = 1;
    arrange(DisplayMode::Normal);
    ASSERT_EQ(PixelAt(MainWaveWindow, 375, 7), Orange);
    MainTimebase.position = 100;
    Ovl_Erase(OverlayId::TriggerPosition);
    EXPECT_EQ(PixelAt(MainWaveWindow, 375, 7), Orange);
    Serve(OverlayRefresh::TriggerPosition);
    EXPECT_NE(PixelAt(MainWaveWindow, 375, 7), Orange);
    EXPECT_EQ(PixelAt(MainWaveWindow, 300, 7), Orange);

    arrange(DisplayMode::Split, DisplayLayout::FourWindows);
    ASSERT_EQ(PixelAt(QuadWaveWindow[0], 187, 7), Orange);
    Ovl_Erase(OverlayId::TriggerPosition);
    EXPECT_NE(PixelAt(QuadWaveWindow[0], 187, 7), Orange);
}

// The quarter-size marker in the overview keeps its lower corner six rows below the unlimited quarter row.
TEST_F(Overlays, TheOverviewLevelMarkerIsFlattenedAtTheTop) {
    struct Case {
        std::int32_t level;  // 150 puts the lower window's row above the top (row 1, quarter row 0); 95 on row 8
        int lowestRow;
    };
    Channels[0].position = 0;
    for (const auto [level, lowestRow] : {Case{150, 6}, Case{95, 8}}) {
        Trigger.level[0] = level;
        arrange(DisplayMode::Zoom);
        EXPECT_EQ(PixelAt(OverviewWindow, 749, lowestRow), Yellow) << level;
        EXPECT_NE(PixelAt(OverviewWindow, 749, lowestRow + 1), Yellow) << level;
    }
}

class OverlaysInEveryLayout : public Overlays, public testing::WithParamInterface<Arrangement> {
protected:
    static void switchEverythingOn() {
        const bool twoWindows = GetParam().layout == DisplayLayout::TwoWindows;
        for (int n = 0; n < (twoWindows ? 2 : MaxChannels); ++n)
            Channels[n].display = SaveRecallSettings.refShown[n] = 1;
        DisplaySettings.splitWindowSource = {TraceSource::Ch1, TraceSource::Ch2};
        MathSettings.shown = SearchSettings.on = 1;
        MathSettings.fftViewLayout = FftViewLayout::Split;
        SpectrumSettings.splitView = 1;
        SpectrumSettings.traceShown = {1, 1, 1, 1};
        BusDecodeSettings.on = {1, 1};
        Trigger.type = TriggerType::Runt;
        SearchSettings.type = SearchType::Runt;
    }

    // Every marker somewhere that depends on `amount`, from mid-screen to far beyond the edges.
    static void place(int amount) {
        for (int n = 0; n < MaxChannels; ++n) {
            Channels[n].position = amount + 15 * n;
            RefRecords[n].verticalPosition = static_cast<std::int16_t>(-amount - 15 * n - 15);
            WindowTimebases[n].position = 5 * amount;
        }
        MathSettings.position = MathSettings.fftPosition = SpectrumSettings.position =
            static_cast<std::int16_t>(amount + 70);
        Trigger.level[0] = SearchSettings.lowLevel[0] = amount / 2 + 20;
        Trigger.lowLevel[0] = SearchSettings.level[0] = -2 * amount - 20;
        MainTimebase.position = ZoomTimebase.position = 5 * amount;
        const auto at = static_cast<float>(amount);
        SearchState.events = {.main = {at - 400, at * 5 + 30}, .zoomed = {at - 100}};
        SearchState.marks = {.main = {at + 400}, .zoomed = {at + 100}};
        Ovl_MoveZoomMarker(500 + 4 * amount);
        Ovl_ShowTriggerLevel();
        Ovl_ShowSearchLevels();
        Serve(AllMarkers);
    }
};

TEST_P(OverlaysInEveryLayout, MovingAwayAndBackRestoresThePicture) {
    switchEverythingOn();
    arrange(GetParam().mode, GetParam().layout);
    place(0);
    LetLinesTimeOut();
    const auto before = Screen;

    for (const int amount : {3, -37, 64, 97, 100, 2000, -99, -2000}) {
        place(amount);
        ASSERT_FALSE(Screen == before) << amount;
    }
    place(0);
    LetLinesTimeOut();
    EXPECT_TRUE(Screen == before);
    EXPECT_FALSE(OverlayRefreshBits.any());
}

INSTANTIATE_TEST_SUITE_P(, OverlaysInEveryLayout,
                         testing::Values(Arrangement{"Normal", DisplayMode::Normal},
                                         Arrangement{"Zoom", DisplayMode::Zoom}, Arrangement{"Xy", DisplayMode::Xy},
                                         Arrangement{"Spectrum", DisplayMode::Spectrum},
                                         Arrangement{"Fft", DisplayMode::Fft},
                                         Arrangement{"TwoWindows", DisplayMode::Split, DisplayLayout::TwoWindows},
                                         Arrangement{"FourWindows", DisplayMode::Split, DisplayLayout::FourWindows}),
                         [](const auto& test) { return test.param.name; });

}  // namespace
