// Times of display points at a timebase, as the position readouts of channels, references and masks show them.
#include "scope/horizontal/position_text.h"

#include <gtest/gtest.h>

#include "scope/display/display_settings.h"

namespace {

TEST(PositionText, PointsAtATimebaseReadAsTheirRoundTime) {
    const struct {
        std::int64_t points;
        int timebaseIndex;
        const char* text;
    } cases[] = {
        {73, 0, "730.000ps"},     // a product of floats gives 729.999ps
        {-497, 1, "-9.94000ns"},  // and -9.93999ns
        {262, 3, "26.2000ns"},   {-1314, 12, "-131.400us"},
        {0, 20, "0.00000s"},     {250, 99, "2.50000ks"},  // an index out of the table counts as its nearer end
    };
    for (const auto& c : cases) EXPECT_EQ(Hor_PointsTimeText(c.points, c.timebaseIndex), c.text) << c.points;
}

// The readout of the main block by view: the position as a time, zoomed or not, and the course viewer's own text.
TEST(PositionText, ReadoutFollowsTheView) {
    HorizontalSettings settings;
    settings.index = 12;  // 10 us/div
    settings.position = 250;
    ZoomTimebase.position = 30;
    const struct {
        DisplayMode mode;
        const char* text;
    } cases[] = {
        {DisplayMode::Normal, "25.0000us"},
        {DisplayMode::Xy, "25.0000us"},
        {DisplayMode::Course, "HPositionDisp() error!"},
        {static_cast<DisplayMode>(3), "HPositionDisp() error!"},  // a mode that no view has, from a stored setup
        {static_cast<DisplayMode>(9), "HPositionDisp() error!"},
        {static_cast<DisplayMode>(1), "22.0000us"},  // the normal view's zoom window, 30 points after it
    };
    for (const auto& c : cases) {
        settings.displayMode = c.mode;
        HPositionDisp(settings, 0);
        EXPECT_EQ(HorPositionTexts[0], c.text) << static_cast<int>(c.mode);
    }
    ZoomTimebase.position = 0;
}

// On a split screen each window's block fills the readout of its channel; the main block, which has no window of its
// own there, leaves every readout as it is.
TEST(PositionText, SplitWindowsShowTheirOwnPositions) {
    DisplaySettings.displayLayout = DisplayLayout::TwoWindows;
    HorizontalSettings window;
    window.index = 12;
    window.position = -40;
    HPositionDisp(window, 1);
    EXPECT_EQ(HorPositionTexts[2], "-4.00000us");

    HorizontalSettings main = window;
    main.displayMode = DisplayMode::Split;
    main.position = 250;
    HorPositionTexts[0] = "kept";
    HPositionDisp(main, 1);
    EXPECT_EQ(HorPositionTexts[2], "-4.00000us");
    EXPECT_EQ(HorPositionTexts[0], "kept");
    DisplaySettings.displayLayout = DisplayLayout::Single;
}

// The zoom window's position: against the main window's in the normal view (and the spare modes that read as it), in
// the zoom view at the zoom window's own scale, and none in the other views.
TEST(PositionText, TheZoomedTimeIsFormedOnlyWhereThereIsAZoomWindow) {
    HorizontalSettings settings;
    settings.index = 12;  // 10 us/div
    settings.position = 250;
    ZoomTimebase.position = 30;
    ZoomTimebase.index = 9;  // 1 us/div
    const struct {
        int mode;
        std::optional<std::string> text;
    } cases[] = {{0, "22.0000us"},  {1, "22.0000us"},  {3, "22.0000us"},  {2, "2.50000us"},
                 {4, std::nullopt}, {5, std::nullopt}, {7, std::nullopt}, {8, std::nullopt}};
    for (const auto& c : cases) {
        settings.displayMode = static_cast<DisplayMode>(c.mode);
        EXPECT_EQ(Hor_FormatPositionTime(true, settings), c.text) << c.mode;
    }
    ZoomTimebase = {};
}

// A mode below 0 names no window, zoomed or not: no text is formed, and the readout says so.
TEST(PositionText, ANegativeModeFormsNoTime) {
    HorizontalSettings settings;
    settings.position = 250;
    settings.displayMode = static_cast<DisplayMode>(-1);
    EXPECT_EQ(Hor_FormatPositionTime(false, settings), std::nullopt);
    EXPECT_EQ(Hor_FormatPositionTime(true, settings), std::nullopt);
    HPositionDisp(settings, 0);
    EXPECT_EQ(HorPositionTexts[0], "HPositionDisp() error!");
}

}  // namespace
