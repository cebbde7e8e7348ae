// What a decode row looks like: the idle lines over the trace's columns only, a frame's edges with its inside
// see-through, and the fields that a decoder found wrong in the error colour.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/kit/kit.h"
#include "scope/bus/decode_view.h"
#include "scope/bus/event_table.h"
#include "scope/search/screen_mapping.h"
#include "scope/storage/setup/bus_settings.h"
#include "scope/ui/gui.h"
#include "unit/screen_in_memory.h"

namespace {

constexpr int RowWidth = 750, RowHeight = 25;
constexpr int RecordLength = 1000;  // one sample a display point across the row
constexpr GrPixel SeeThrough = ToPixel(SeeThroughColour);
constexpr GrPixel Idle = ToPixel(Rgb(153, 0, 153));
constexpr GrPixel Yellow = ToPixel(Rgb(255, 255, 0));  // the row of a line on CH1
constexpr GrPixel ErrorRed = ToPixel(Rgb(128, 0, 0));
constexpr GrPixel Field = ToPixel(Rgb(153, 0, 153));  // a LIN checksum that matches
constexpr GrPixel Cyan = ToPixel(Rgb(0, 255, 255));   // the row of an I2C bus with SDA on CH2

std::vector<GrPixel>& Screen = ScreenInMemory();

class DecodeRows : public testing::Test {
protected:
    static void SetUpTestSuite() { OpenScreenInMemory(); }
    void SetUp() override {
        passes_ = SearchScreenPasses;
        spans_ = BusTraceSpans;
        uart_ = BusUartParams;
        // The zoom pass places sample s at s - 500 points: the record lies across the row as it is.
        SearchScreenPasses[1] = {.valid = true, .expansion = 1, .shift = 0};
        BusTraceSpans[0][1] = {100, 600};
        BusUartParams.tx[0] = OptionalBusLine::Ch1;
        BusUartParams.packetView[0] = 0;
        canvas_ = GrNewPixmap(RowWidth, RowHeight);
    }
    void TearDown() override {
        GrDestroyWindow(canvas_);
        SearchScreenPasses = passes_;
        BusTraceSpans = spans_;
        BusUartParams = uart_;
    }
    GrPixel at(int x, int y) const {
        GrPixel pixel = 0;
        GrReadArea(canvas_, x, y, 1, 1, {&pixel, 1});
        return pixel;
    }
    void draw(BusType type, std::vector<BusSegment> segments) {
        result_.type = type;
        result_.length = RecordLength;
        result_.segments[0] = std::move(segments);
        Bus_DrawZoomRow(canvas_, result_, 0, 0);
    }

    DrawableId canvas_{};
    BusDecodeResult result_;

private:
    std::array<SearchPassMapping, 2> passes_;
    std::array<std::array<BusTraceSpan, 2>, 2> spans_;
    BusUartRecord uart_;
};

TEST_F(DecodeRows, IdleLinesCoverTheTraceAndAFrameHidesThemInside) {
    // A data field from column 150 to 300.
    draw(BusType::Uart, {{.start = 200, .end = 400, .kind = BusSegmentKind::UartData, .value = 0x41}});
    struct Case {
        int x, y;
        GrPixel pixel;
    };
    for (const Case& c : {Case{50, 12, SeeThrough},  // left of the trace
                          Case{120, 12, Idle}, Case{120, 14, Idle}, Case{120, 13, SeeThrough},
                          Case{650, 12, SeeThrough},                                             // right of it
                          Case{200, 0, Yellow}, Case{200, 1, Yellow}, Case{200, 2, SeeThrough},  // the top edge
                          Case{200, 12, SeeThrough},                                             // inside
                          Case{200, 22, Yellow}, Case{200, 23, Yellow},                          // the bottom edge
                          Case{150, 12, Yellow}, Case{302, 12, Yellow}})                         // the tips of its ends
        EXPECT_EQ(at(c.x, c.y), c.pixel) << c.x << "," << c.y;
}

TEST_F(DecodeRows, ALinChecksumThatDoesNotMatchIsDrawnInTheErrorColour) {
    draw(BusType::Lin, {{.start = 200, .end = 300, .kind = BusSegmentKind::LinChecksum, .value = 0x12},
                        {.start = 500,
                         .end = 600,
                         .kind = BusSegmentKind::LinChecksum,
                         .error = LinFieldError::Checksum,
                         .value = 0x34}});
    EXPECT_EQ(at(200, 0), Field);
    EXPECT_EQ(at(420, 0), ErrorRed);
}

TEST_F(DecodeRows, TheMissingAcknowledgeOfATenBitAddressSitsAtItsPlaceInTheFramesColour) {
    // An address from column 150 to 225, its missing acknowledge at column 300; a 7-bit address's flag stands apart,
    // three columns left of its place and in the error colour. The flag's fifth row is inked at its third column.
    struct Case {
        std::uint8_t bits;
        int flagColumn;
        GrPixel colour;
    };
    for (const Case& c : {Case{11, 300, Cyan}, Case{8, 297, ErrorRed}}) {
        draw(BusType::I2c, {{.start = 200, .end = 300, .kind = BusSegmentKind::I2cAddress, .bits = c.bits},
                            {.start = 400, .end = 400, .kind = BusSegmentKind::Error}});
        EXPECT_EQ(at(c.flagColumn + 2, 4), c.colour) << int{c.bits};
        EXPECT_EQ(at(c.flagColumn + 2 + (c.bits == 11 ? -3 : 3), 4), SeeThrough) << int{c.bits};
    }
}

TEST_F(DecodeRows, AnImportedAnnotationEndsThreeColumnsBeforeItsLastSample) {
    // A data byte of the external decoder from column 150 to 300: its left tip at 150, its right end at 297 with its
    // tip at 299.
    draw(BusType::CanFd, {{.start = 200, .end = 400, .kind = BusSegmentKind::AnnotationData}});
    EXPECT_EQ(at(150, 12), Cyan);
    EXPECT_EQ(at(299, 12), Cyan);
    EXPECT_EQ(at(302, 12), Idle);
}

// The zoom view places an element at its whole point, cut toward zero: half a point left of the centre is the
// centre, column 375, not column 374.
TEST_F(DecodeRows, TheZoomViewPlacesAnElementAtItsWholePoint) {
    constexpr GrPixel Mark = ToPixel(Rgb(255, 255, 255));
    SearchScreenPasses[1].shift = 0.5;
    draw(BusType::Uart, {{.start = 500, .end = 500, .kind = BusSegmentKind::Start}});
    EXPECT_EQ(at(375, 1), Mark);
    EXPECT_NE(at(374, 1), Mark);
}

class ParallelZoomRow : public DecodeRows {
protected:
    void SetUp() override {
        DecodeRows::SetUp();
        parallel_ = ParallelBusSettings;
        decode_ = BusDecodeSettings;
        digitalSpans_ = BusTraceSpans[1];
        BusDecodeSettings.protocol[0].type = BusType::Parallel;
        // Clocked by CH1, so that the row takes its colour.
        ParallelBusSettings.clockEdge[0] = 0;
        ParallelBusSettings.lines[0][20] = 0;
    }
    void TearDown() override {
        ParallelBusSettings = parallel_;
        BusDecodeSettings = decode_;
        BusTraceSpans[1] = digitalSpans_;
        DecodeRows::TearDown();
    }
    // Values 12 and 34 hex, the second from column 300 on, with the trace from column 100 to `lastColumn`.
    void drawTwoValues(int lastColumn) {
        BusTraceSpans[1][1] = {100, lastColumn};
        GrTakeDrawnTexts();
        draw(BusType::Parallel,
             {{.start = 0, .end = 399, .kind = BusSegmentKind::ParallelValue, .bits = 8, .value = 0x12},
              {.start = 400, .end = 999, .kind = BusSegmentKind::ParallelValue, .bits = 8, .value = 0x34}});
    }
    bool drew(std::uint32_t value) {
        const std::string text = Bus_FormatValue(8, value, ParallelBusSettings.format[0]);
        const std::vector<std::string> texts = GrTakeDrawnTexts();
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    }

private:
    ParallelBusRecord parallel_;
    BusDecodeRecord decode_;
    std::array<BusTraceSpan, 2> digitalSpans_;
};

TEST_F(ParallelZoomRow, IsOneFrameOverTheTraceThatClosesAndOpensAgainAtEachChange) {
    drawTwoValues(600);
    struct Case {
        int x, y;
        GrPixel pixel;
    };
    for (const Case& c : {Case{99, 0, SeeThrough}, Case{100, 0, Yellow}, Case{100, 23, Yellow},  // open at the left
                          Case{120, 12, SeeThrough},                                             // no idle lines inside
                          Case{297, 0, Yellow}, Case{298, 0, SeeThrough}, Case{299, 12, Yellow},  // ">" at 297
                          Case{300, 12, Yellow}, Case{301, 0, SeeThrough}, Case{302, 0, Yellow},  // "<" at 300
                          Case{600, 0, Yellow}, Case{600, 12, SeeThrough}, Case{602, 0, SeeThrough}})
        EXPECT_EQ(at(c.x, c.y), c.pixel) << c.x << "," << c.y;
}

TEST_F(ParallelZoomRow, TheLastValueIsWrittenUpToTheTracesLastColumn) {
    // Up to column 600 the second value has room for its text; up to column 310 it has not, though the record
    // goes on.
    drawTwoValues(600);
    EXPECT_TRUE(drew(0x34));
    drawTwoValues(310);
    EXPECT_FALSE(drew(0x34));
}

}  // namespace
