// The record overview bar as it is painted: when it is shown, the colour of its view rectangle, and the basis that
// the settings give it.
#include "scope/display/record_bar.h"

#include <gtest/gtest.h>

#include <vector>

#include "scope/core/view_code.h"
#include "scope/display/display_settings.h"
#include "scope/display/interface_colours.h"
#include "scope/display/redraw.h"
#include "scope/horizontal/horizontal_settings.h"
#include "scope/horizontal/run_state.h"
#include "scope/storage/setup/bus_settings.h"
#include "scope/storage/setup_image.h"
#include "scope/ui/gui.h"
#include "unit/screen_in_memory.h"

namespace {

constexpr GrBox Bar{323, 0, 151, 15};
constexpr int ViewBottomRow = 11;  // of the view rectangle; the trigger mark covers its top

std::vector<GrPixel>& Screen = ScreenInMemory();

class RecordBarPaint : public testing::Test {
protected:
    static void SetUpTestSuite() {
        OpenScreenInMemory();
        Gui_CreateWindows();
    }
    void SetUp() override {
        Setup_UnpackDefaults();
        RecordBarFlags.clear();
        Panel_DestroyRecordBar();
        Gui_FillBox(DrawableId::Root, Colour::Red, Bar);
    }
    void TearDown() override {
        Panel_DestroyRecordBar();
        Setup_UnpackDefaults();
        RunState = RunMode::Running;
    }

    static void paint() {
        RecordBarFlags.raise(RecordBar::Refresh);
        Panel_PaintRecordBar();
    }

    // The pixels of the bar's row that show the given colour.
    static int countInRow(int row, GrColour colour) {
        std::vector<GrPixel> pixels(Bar.width);
        GrReadArea(DrawableId::Root, Bar.x, Bar.y + row, Bar.width, 1, pixels);
        return static_cast<int>(std::ranges::count(pixels, ToPixel(colour)));
    }
};

// A dim graticule colour would be lost on the black bar: below 40 % the view rectangle is grey.
TEST_F(RecordBarPaint, TheViewRectangleIsGreyUnderADimGraticule) {
    GraticuleColour = Rgb(126, 126, 126);
    const GrColour grey = Rgb(100, 100, 100);
    for (const auto& [intensity, colour] : {std::pair{30, grey}, std::pair{40, GraticuleColour}}) {
        DisplaySettings.graticuleIntensity = static_cast<std::int8_t>(intensity);
        paint();
        EXPECT_GT(countInRow(ViewBottomRow, colour), 1) << intensity;
        EXPECT_EQ(countInRow(ViewBottomRow, colour == grey ? GraticuleColour : grey), 0) << intensity;
    }
}

// While a rolling acquisition runs the bar goes, with every request; stopped, the next request brings it back.
TEST_F(RecordBarPaint, ARunningRollGoesWithoutTheBar) {
    MainTimebase.roll = 1;
    paint();
    EXPECT_EQ(countInRow(0, Colour::FrameOrange), 0);
    EXPECT_FALSE(RecordBarFlags.load().any());
    RunState = RunMode::Stopped;
    paint();
    EXPECT_GT(countInRow(0, Colour::FrameOrange), 100);
}

// With no channel on, a channel source has no record to show: the bar goes by the settings, and the record counts as
// old until the next one.
TEST_F(RecordBarPaint, WithNoChannelOnTheBasisIsTheSettings) {
    for (auto& channel : Channels) channel.display = 0;
    RecordFreshFlag = true;
    RecordBarFlags.raise(RecordBar::PickBasis);
    Panel_PickRecordBarBasis();
    EXPECT_TRUE(RecordBarFlags.test(RecordBar::FromSettings));
    EXPECT_FALSE(RecordBarFlags.test(RecordBar::FromRecord));
    EXPECT_FALSE(RecordFreshFlag);
}

TEST(RecordBarSource, ABusIsDigitalByItsInputsOrAsAParallelBus) {
    BusDecodeSettings = {};
    BusDecodeSettings.sourceKind = {BusSourceKind::Digital, BusSourceKind::Analog};
    DisplaySettings.selectedTrace = TraceSource::Ch1;
    EXPECT_EQ(Panel_IsDigitalBusSelected(), -1);
    DisplaySettings.selectedTrace = TraceSource::Bus1;
    EXPECT_EQ(Panel_IsDigitalBusSelected(), 1);
    DisplaySettings.selectedTrace = TraceSource::Bus2;
    EXPECT_EQ(Panel_IsDigitalBusSelected(), 0);
    BusDecodeSettings.protocol[1].type = BusType::Parallel;
    EXPECT_EQ(Panel_IsDigitalBusSelected(), 1);
    BusDecodeSettings = {};
    DisplaySettings = {};
}

}  // namespace
