// Where the decode rows place a decoded record's samples: the shown record's view, through the held copy's scale, in
// the main pass; and the span clamp that keeps texts of a frame crossing an edge on the screen.
#include "scope/search/screen_mapping.h"

#include <gtest/gtest.h>

#include "scope/acq/sample_record.h"
#include "scope/bus/bus_search.h"
#include "scope/bus/decode_view.h"
#include "scope/horizontal/horizontal_settings.h"
#include "scope/horizontal/run_state.h"
#include "scope/search/bus_marks.h"
#include "scope/vertical/channel_settings.h"

namespace {

constexpr int RecordLength = 10000;
constexpr int HeldLength = 1000;  // the decoded copy: one sample for every ten of the record

class ScreenMappingTest : public ::testing::Test {
protected:
    void SetUp() override {
        channel_ = Channels[0];
        record_ = AcqSampleRecords[0];
        Channels[0].display = 1;
        SampleRecord& record = AcqSampleRecords[0];
        record.sequence = 1;
        record.recordLength = RecordLength;
        record.windowState = DisplayMode::Normal;
    }
    void TearDown() override {
        Channels[0] = channel_;
        AcqSampleRecords[0] = record_;
        RunState = RunMode::Running;
        Search_UpdateScreenMapping();
    }
    static void Show(int start, int firstPoint, float samplesPerPoint) {
        Acq_SetMainView(AcqSampleRecords[0], {.start = start,
                                              .span = static_cast<int>(WindowPoints * samplesPerPoint),
                                              .firstPoint = firstPoint,
                                              .points = WindowPoints - firstPoint,
                                              .samplesPerPoint = samplesPerPoint});
        Search_UpdateScreenMapping();
    }

private:
    ChannelSettings channel_;
    SampleRecord record_;
};

TEST_F(ScreenMappingTest, PlacesHeldSamplesWhereTheShownRecordLiesAndFollowsAStoppedRecord) {
    struct Case {
        int start, firstPoint;
        float samplesPerPoint;
        double held, point;
    };
    const Case cases[] = {
        {0, 0, 10, 0, -500},         // the whole record across the screen
        {0, 0, 10, 500, 0},          // its middle at the centre
        {2000, 0, 4, 200, -500},     // zoomed in: record sample 2000 at the left edge
        {2000, 0, 4, 450, 125},      // and 4500 at 625 points from it
        {0, 250, 10, 0, -250},       // a record that begins a quarter in
        {5000, 0, 0.5f, 501, -480},  // interpolated: two points a sample
    };
    for (const Case& c : cases) {
        Show(c.start, c.firstPoint, c.samplesPerPoint);
        EXPECT_NEAR(Search_PointOf(0, c.held, HeldLength), c.point, 1e-3) << c.start << " " << c.held;
    }
    // Stopped, a turn of the scale moves the marks with the record and reports the change of scale.
    Show(0, 0, 10);
    RunState = RunMode::Stopped;
    Show(2000, 0, 5);
    EXPECT_NEAR(Search_PointOf(0, 450, HeldLength), 0, 1e-3);
    EXPECT_NEAR(Search_PositionScale, 2.0, 1e-6);
}

// A long record's decoded overview covers the whole record at a tenth of its rate, while the screen shows a readout of
// a part: decoded samples and search marks keep their time from the trigger point.
TEST_F(ScreenMappingTest, AnOverviewWiderThanTheShownReadoutIsPlacedByTimeFromTheTrigger) {
    SampleRecord& record = AcqSampleRecords[0];
    record.sampleRate = 1e9;
    record.place = {.first = -700, .step = 1};
    record.triggerSample = 300;  // 400 memory samples before the record's centre
    Show(0, 0, 1);
    BusDecodeResult overview;
    overview.length = 100000;
    overview.sampleRate = 1e8;
    overview.triggerSample = 50000;
    const auto map = Bus_ScreenMap(overview, false);
    ASSERT_TRUE(map);
    EXPECT_NEAR(Bus_PointOf(*map, 50000), 300 - 500, 1e-6);  // the trigger point
    EXPECT_NEAR(Bus_PointOf(*map, 50010), 400 - 500, 1e-6);  // 100 ns later
    EXPECT_NEAR(Bus_SampleAt(*map, -100), 50010, 1e-6);

    {
        const std::scoped_lock lock(BusSearchLock);
        BusSearchMarks = {
            .samples = {49990, 50000, 50070}, .length = 100000, .sampleRate = 1e8, .triggerSample = 50000};
    }
    EXPECT_EQ(Search_BusMarkSamples(record), (std::vector<int>{200, 300, 1000}));
    const std::scoped_lock lock(BusSearchLock);
    BusSearchMarks = {};
}

// In the zoom layout the zoom window's samples are a readout of their own; the decoded samples are placed by time, from
// the main window, its position and the two scales.
TEST_F(ScreenMappingTest, TheZoomPassPlacesSamplesByTheZoomWindowsScaleAndPosition) {
    const HorizontalSettings main = MainTimebase, zoom = ZoomTimebase;
    DisplayModeState = DisplayMode::Zoom;
    MainTimebase.index = ZoomTimebase.index + 6;  // 100 times the zoom window's time a division
    Acq_SetZoomView(AcqSampleRecords[0],
                    {.start = 123, .span = 10, .firstPoint = 0, .points = 1000, .samplesPerPoint = 0.01f});
    struct Case {
        int mainPosition, zoomPosition;
        double held, point;
    };
    const Case cases[] = {
        {0, 0, 500, 0},      // the middle of the record at the centre of both
        {0, 0, 501, 100},    // a main point right of it: one zoom division
        {0, 300, 503, 0},    // the zoom window 300 of its points right of the trigger
        {-2, 0, 500, -200},  // the main window moved two points
    };
    for (const Case& c : cases) {
        MainTimebase.position = c.mainPosition;
        ZoomTimebase.position = c.zoomPosition;
        Show(0, 0, 10);
        EXPECT_NEAR(Search_PointOf(1, c.held, HeldLength), c.point, 1e-3) << c.held << " " << c.zoomPosition;
    }
    MainTimebase = main;
    ZoomTimebase = zoom;
}

TEST_F(ScreenMappingTest, NothingShownGivesNoPlace) {
    Channels[0].display = 0;
    Search_UpdateScreenMapping();
    EXPECT_FALSE(SearchScreenPasses[0].valid);
}

TEST_F(ScreenMappingTest, TheRowsSpanTheColumnsOfTheShownTraceAndKeepThemWhileNoChannelIsShown) {
    const auto channels = Channels;
    for (std::size_t c = 1; c < Channels.size(); ++c) Channels[c].display = 0;
    Show(0, 0, 10);
    EXPECT_EQ(BusTraceSpans[0][0], (BusTraceSpan{0, 749}));
    Show(0, 400, 10);  // a roll record that has filled the right three fifths of the screen
    EXPECT_EQ(BusTraceSpans[0][0], (BusTraceSpan{300, 749}));
    Channels[0].display = 0;
    Show(0, 0, 10);
    EXPECT_EQ(BusTraceSpans[0][0], (BusTraceSpan{300, 749}));
    Channels = channels;
}

TEST(ClampSpan, KeepsASpanOnTheScreen) {
    struct Case {
        float start, end, wantStart, wantEnd;
    };
    for (const Case& c :
         {Case{-800, -100, -500, -100}, Case{100, 900, 100, 500}, Case{-600, 700, -500, 500}, Case{-10, 10, -10, 10}}) {
        float start = c.start, end = c.end;
        EXPECT_EQ(Bus_ClampSpan(start, end), c.wantStart);
        EXPECT_EQ(start, c.wantStart);
        EXPECT_EQ(end, c.wantEnd);
    }
}

// A point any distance off the screen gives a column off the row on its side, never one that wraps onto the row.
TEST(ColumnOfPoint, PointsFarOffTheScreenStayOffTheRowOnTheirSide) {
    EXPECT_EQ(Bus_ColumnOfPoint(-HalfWindowPoints), 0);
    EXPECT_EQ(Bus_ColumnOfPoint(HalfWindowPoints), WindowPixels);
    for (const double far : {1e8, 8.24e10, 1e300}) {
        EXPECT_EQ(Bus_ColumnOfPoint(-far), -FarColumn) << far;
        EXPECT_EQ(Bus_ColumnOfPoint(far), FarColumn) << far;
    }
}

}  // namespace
