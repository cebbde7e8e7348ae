#include "scope/acq/placement.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

#include "scope/acq/rate_tables.h"
#include "scope/hw/streams.h"

namespace {

DisplayRecord Acquired(int column, int timebase, int position = 0, AcqLayout layout = AcqLayout::Normal) {
    return {.layoutCode = layout,
            .column = column,
            .timebaseIndex = timebase,
            .horizontalPosition = position,
            .preDecimation = Acq_PreDecimation(column, timebase, timebase).factor,
            .samplesPerPoint = Acq_SamplesPerPoint(column, timebase)};
}

// The record's stream holds one segment of `samples` samples, as a roll acquisition leaves it, until this goes.
class StoredRollSegment {
public:
    StoredRollSegment(const DisplayRecord& record, int samples) : stream_(Hw_GetStreamObject(record.column)) {
        if (stream_.records.empty()) Hw_CreateStreamObjects();
        kind_ = std::exchange(stream_.kind, StreamKind::Roll);
        const SegmentRecord segment{.step = 1, .length = samples};
        Hw_SetStreamSegmentRange(record.column, 0, 1, &segment);
    }
    ~StoredRollSegment() {
        stream_.kind = kind_;
        Hw_ClearSlot(stream_);
        for (SegmentRing& slot : stream_.slots) Hw_ClearSlot(slot);
    }
    StoredRollSegment(const StoredRollSegment&) = delete;
    StoredRollSegment& operator=(const StoredRollSegment&) = delete;

private:
    StreamObject& stream_;
    StreamKind kind_ = StreamKind::Normal;
};

ReadoutPlacement Place(DisplayRecord& record, const WindowPlan& window, int heldSamples) {
    std::optional<StoredRollSegment> stored;
    if (record.layoutCode == AcqLayout::Roll) stored.emplace(record, heldSamples);
    const ReadoutPlacement placement = record.layoutCode == AcqLayout::Roll
                                           ? Acq_PlanReadoutKind16(window, record, heldSamples)
                                           : Acq_PlanReadout(window, record, heldSamples);
    record.readout = {.step = static_cast<std::uint16_t>(placement.step), .length = placement.length};
    record.recordLength = placement.length;
    record.result = placement.result;
    Acq_PlanRecordExpansion(window, record);
    Acq_PlanDisplayWindow(window, record);
    return placement;
}

TEST(Placement, OverlapsOfATenThousandPointRecord) {
    struct Case {
        int timebase, position;
        Overlap overlap;
        WindowGeometry geometry;
    };
    for (const Case& c : std::initializer_list<Case>{
             {12, 0, Overlap::WindowInside, {0, 9999, 10, 0, 0, 749}},
             {12, -200, Overlap::WindowOverStart, {0, 7999, 10, 0, 150, 749}},
             {12, 200, Overlap::WindowOverEnd, {2000, 9999, 10, 0, 0, 599}},
             {11, 100, Overlap::WindowWellInside, {3000, 7999, 5, 0, 0, 749}},
             {13, 0, Overlap::RecordInside, {0, 9999, 20, 0, 188, 562}},
             {13, 500, Overlap::RecordOverLeft, {5000, 9999, 20, 0, 0, 187}},
             {13, -500, Overlap::RecordOverRight, {0, 5000, 20, 0, 562, 749}},
             // Through display points: the whole window, or the part of it that the record covers.
             {6, 0, Overlap::WindowWellInside, {0, 999, 1, 0, 0, 749}},
             {6, -49800, Overlap::WindowOverStart, {300, 999, 1, 0, 225, 749}},
             {6, 49800, Overlap::WindowOverEnd, {0, 699, 1, 0, 0, 524}},
             {12, 1000, Overlap::None, {0, 0, 10, 0, 0, 0}},
         }) {
        SCOPED_TRACE(testing::Message() << "timebase " << c.timebase << ", position " << c.position);
        DisplayRecord record = Acquired(15, 12);
        Place(record, {{c.timebase, c.position}, 10'000}, 10'000);
        EXPECT_EQ(record.result.overlap, c.overlap);
        EXPECT_EQ(record.window, c.geometry);
    }
}

// A wide record is counted from its own start, a narrow one from the start of the window; a record shown through
// its display points counts only the points that it covers.
TEST(Placement, TheWindowResultPutsRecordAndWindowOnOneAxis) {
    struct Case {
        int timebase, position;
        WindowResult result;
    };
    for (const Case& c : std::initializer_list<Case>{
             {12, -200, {Overlap::WindowOverStart, 0, 999, -200, 799, 1000, 10'000, 0}},
             {13, 100, {Overlap::RecordInside, 150, 649, 0, 999, 500, 10'000, 0}},
             {6, -49800, {Overlap::WindowOverStart, 300, 999, -300, 699, 700, 700, 0}},
         }) {
        SCOPED_TRACE(testing::Message() << "timebase " << c.timebase << ", position " << c.position);
        DisplayRecord record = Acquired(15, 12);
        Place(record, {{c.timebase, c.position}, 10'000}, 10'000);
        const WindowResult& r = record.result;
        EXPECT_EQ(r.overlap, c.result.overlap);
        EXPECT_EQ(std::tie(r.dataFirst, r.dataLast, r.windowFirst, r.windowLast, r.spanPoints, r.recordSamples),
                  std::tie(c.result.dataFirst, c.result.dataLast, c.result.windowFirst, c.result.windowLast,
                           c.result.spanPoints, c.result.recordSamples));
    }
}

// A roll record's placement classifies the window against the data at the end of the record's span and notes both on
// one axis: that of the span when it is wider than the window, else that of the window's 1000 points, in whose middle
// the record then lies.
TEST(Placement, ARollPlacementNotesHowTheWindowLiesOverTheData) {
    struct Case {
        int timebase, position;
        WindowResult result;
    };
    for (const Case& c : std::initializer_list<Case>{
             {12, 0, {Overlap::RecordInside, 700, 999, 0, 999, 1000, 10'000, 0}},
             {12, 800, {Overlap::RecordOverRight, 700, 999, 800, 1799, 1000, 10'000, 0}},
             {11, 0, {Overlap::RollWindowOverStart, 1400, 1999, 500, 1499, 2000, 10'000, 0}},
             {11, 700, {Overlap::RollDataInside, 1400, 1999, 1200, 2199, 2000, 10'000, 0}},
             {11, 1000, {Overlap::RollWindowOverEnd, 1400, 1999, 1500, 2499, 2000, 10'000, 0}},
         }) {
        SCOPED_TRACE(testing::Message() << "timebase " << c.timebase << ", position " << c.position);
        const ReadoutPlacement placement =
            Acq_PlanReadoutKind16({{c.timebase, c.position}, 10'000}, Acquired(15, 12, 0, AcqLayout::Roll), 3000);
        const WindowResult& r = placement.result;
        EXPECT_EQ(r.overlap, c.result.overlap);
        EXPECT_EQ(std::tie(r.dataFirst, r.dataLast, r.windowFirst, r.windowLast, r.spanPoints, r.recordSamples),
                  std::tie(c.result.dataFirst, c.result.dataLast, c.result.windowFirst, c.result.windowLast,
                           c.result.spanPoints, c.result.recordSamples));
    }
}

// A roll record is read at a sample a point at the least, whatever ratio its header carries: one below that places
// its readout as one of a sample a point would, and one above it does not.
TEST(Placement, ARollRecordIsReadAtASampleAPointAtTheLeast) {
    const WindowPlan window{{11, 300}, 10'000};
    const auto placeAt = [&window](float samplesPerPoint) {
        DisplayRecord record = Acquired(15, 12, 0, AcqLayout::Roll);
        record.samplesPerPoint = samplesPerPoint;
        return Acq_PlanReadoutKind16(window, record, 3000);
    };
    const auto readout = [](const ReadoutPlacement& p) {
        return std::tuple(p.length, p.first, p.result.overlap, p.result.dataFirst, p.result.spanPoints);
    };
    EXPECT_EQ(readout(placeAt(0.25f)), readout(placeAt(1)));
    EXPECT_NE(readout(placeAt(2)), readout(placeAt(1)));
}

// A window that shows nothing of the record reads nothing: its geometry is the first sample at the first pixel,
// wherever the samples read lie, and a roll record whose readout is still empty shows nothing wherever the window is.
TEST(Placement, AWindowThatMissesTheDataShowsNothing) {
    struct Case {
        const char* what;
        DisplayRecord record;
        WindowPlan window;
        int readLength, heldSamples;
        WindowGeometry geometry;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"far past a record read in part",
              Acquired(15, 12),
              {{12, 1000}, 10'000},
              5000,
              10'000,
              {0, 0, 10, 0, 0, 0}},
             {"an empty roll record",
              Acquired(15, 12, 0, AcqLayout::Roll),
              {{12, 0}, 10'000},
              0,
              0,
              {0, 0, 10, 0, 0, 0}},
             {"an empty roll record shown through points",
              Acquired(15, 12, 0, AcqLayout::Roll),
              {{6, 0}, 10'000},
              0,
              0,
              {0, 0, 1, 0, 0, 0}},
         }) {
        SCOPED_TRACE(c.what);
        DisplayRecord record = c.record;
        record.readout = {.step = 1, .length = c.readLength};
        const StoredRollSegment stored(record, c.heldSamples);
        Acq_PlanRecordExpansion(c.window, record);
        Acq_PlanDisplayWindow(c.window, record);
        EXPECT_EQ(record.window, c.geometry);
    }
}

// A roll record is placed over the samples that its stored segment holds; one whose segment is gone keeps the
// geometry and the result it had.
TEST(Placement, ARollRecordWithoutItsSegmentIsLeftAsItWas) {
    DisplayRecord record = Acquired(15, 12, 0, AcqLayout::Roll);
    record.readout = {.step = 1, .length = 3000};
    const WindowPlan window{{12, 0}, 10'000};
    Acq_PlanRecordExpansion(window, record);
    const WindowGeometry before{.firstSample = 7, .lastSample = 8, .stepWhole = 3, .firstPixel = 9, .lastPixel = 10};
    record.window = before;
    record.result.overlap = Overlap::RecordInside;
    {
        const StoredRollSegment stored(record, 3000);
        Acq_PlanDisplayWindow(window, record);
        EXPECT_NE(record.window, before);
    }
    record.window = before;
    Acq_PlanDisplayWindow(window, record);
    EXPECT_EQ(record.window, before);
    EXPECT_EQ(record.result.overlap, Overlap::RecordInside);
}

// A record of ten samples a point at 10 us/div: a window with a sample a point or more is shown through the samples
// themselves; a faster one spreads each sample over points, at most 500 at once and the rest after.
TEST(Placement, ASampleIsSpreadOverPointsOnlyWhereThereAreFewerThanPoints) {
    const struct {
        int timebase;
        float expansion, first, second;
    } cases[]{{12, 1, 1, 1}, {9, 1, 1, 1}, {8, 2, 2, 1}, {6, 10, 10, 1}, {0, 1000, 500, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.timebase);
        DisplayRecord record = Acquired(15, 12);
        record.expansion = record.firstExpansion = record.secondExpansion = 7;  // of an earlier window
        Place(record, {{c.timebase, 0}, 10'000}, 10'000);
        EXPECT_FLOAT_EQ(record.expansion, c.expansion);
        EXPECT_FLOAT_EQ(record.firstExpansion, c.first);
        EXPECT_FLOAT_EQ(record.secondExpansion, c.second);
    }
}

// A point never takes more samples than a readout holds: twenty samples a point from a readout of 19 become 19.
TEST(Placement, APointTakesAtMostAReadoutOfSamples) {
    for (const auto& [readoutLength, ratio] : {std::pair{19, 19}, {20, 20}, {10'000, 20}}) {
        SCOPED_TRACE(readoutLength);
        DisplayRecord record = Acquired(15, 12);
        record.readout = {.step = 1, .length = readoutLength};
        Acq_PlanRecordExpansion({{13, 0}, readoutLength}, record);
        EXPECT_FLOAT_EQ(record.shownRatio, static_cast<float>(ratio));
        EXPECT_EQ(record.wholeRatio, ratio);
    }
}

// Whatever the readout does, the first sample shown must be the one whose time belongs at the first column.
TEST(Placement, EverySampleIsShownAtItsTime) {
    struct Case {
        int column, timebase, position, readoutLength, heldSamples;
        AcqLayout layout;
    };
    for (const Case& c : std::initializer_list<Case>{
             {0, 18, 0, 1'000'000, 10'000'000, AcqLayout::Normal},
             {1, 17, 40, 1'000'000, 10'000'000, AcqLayout::Normal},
             {0, 21, -100, 500'000, 10'000'000, AcqLayout::Normal},  // zoomed after it was stopped
             {9, 18, 0, 1'000'000, 1'000'000, AcqLayout::Normal},    // and the other way round
             {15, 12, 0, 20'000, 10'000, AcqLayout::Normal},         // a record shorter than a readout
             {15, 24, 0, 10'000, 3000, AcqLayout::Roll},
             {15, 24, 0, 10'000, 400, AcqLayout::Roll},  // a window can cover all of its data
             {15, 24, 0, 1000, 400, AcqLayout::Roll},    // and a readout be longer than they are
             {0, 24, 0, 1'000'000, 7'000'000, AcqLayout::Roll},
         }) {
        for (int timebase = c.timebase - 9; timebase <= c.timebase + 3; ++timebase) {
            for (int position : {-200'000, -3000, -420, 0, 77, 450, 2400, 300'000}) {
                SCOPED_TRACE(testing::Message() << c.column << " " << timebase << " " << position);
                DisplayRecord record = Acquired(c.column, c.timebase, c.position, c.layout);
                const ReadoutPlacement read =
                    Place(record, {{timebase, position}, c.readoutLength, c.column}, c.heldSamples);
                const int depth = Acq_ColumnMemoryLength(c.column);
                ASSERT_GE(read.first, depth - c.heldSamples);
                ASSERT_LE(read.first + read.length * read.step, depth);
                if (record.result.overlap == Overlap::None || record.wholeRatio == 0) continue;

                const double rate = Acq_LookupSampleRate(c.column, c.timebase);
                const auto samplesPerPoint = [&](int index) { return rate * 1e-11 * NanosecondsPerDivision(index); };
                const auto pointOf = [&](int sample) {
                    const double inRecord = read.first + 1.0 * (sample - (c.readoutLength - read.length)) * read.step;
                    const double fromTrigger = inRecord - depth / 2 + c.position * samplesPerPoint(c.timebase);
                    return fromTrigger / samplesPerPoint(timebase) - position + 500;
                };
                EXPECT_NEAR(pointOf(record.window.firstSample) * 0.75, record.window.firstPixel, 2);
                EXPECT_NEAR(pointOf(record.window.lastSample + 1) * 0.75, record.window.lastPixel + 1, 2);
            }
        }
    }
}

// Where the main window shows a channel's record, worked out in display points. A record narrower than the window
// lies about its middle, one of a single point on point 499; a tail record ends at the right edge; a redrawn record
// lies where its window result puts it, and its window offset moves it.
TEST(Placement, TheMainWindowShowsARecordWhereItsPointsLie) {
    struct Case {
        const char* what;
        ChannelWindowInput record;
        int count;
        RecordView view;  // start, span, first point, points
    };
    const auto samples = [](int length, float ratio) { return ChannelWindowInput{.length = length, .ratio = ratio}; };
    const auto redrawn = [](float ratio, WindowResult result, int offset) {
        return ChannelWindowInput{
            .length = 10'000, .ratio = ratio, .redrawn = true, .result = result, .offset = offset};
    };
    const auto zoomScreen = [](ChannelWindowInput record) {
        record.zoomScreen = true;
        return record;
    };
    const auto tail = [](int held, float ratio) {
        return ChannelWindowInput{.length = 10'000, .held = held, .ratio = ratio, .tail = true};
    };
    for (const Case& c : std::initializer_list<Case>{
             {"as wide as the window", samples(10'000, 10), 10'000, {0, 10'000, 0, 1000}},
             {"wider: its middle", samples(10'000, 5), 10'000, {2500, 5000, 0, 1000}},
             {"narrower: about the middle", samples(10'000, 20), 10'000, {0, 10'000, 250, 500}},
             {"of one point",
              redrawn(10'000, {.overlap = Overlap::RecordInside, .spanPoints = 1}, 0),
              10'000,
              {0, 10'000, 499, 1}},
             {"of one point, moved",
              redrawn(10'000, {.overlap = Overlap::RecordInside, .spanPoints = 1}, 200),
              10'000,
              {0, 10'000, 299, 1}},
             {"of no point", redrawn(20'000, {.spanPoints = 0}, 0), 10'000, {0, 0, -1, 0}},
             {"narrower, moved over the left edge",
              redrawn(20, {.overlap = Overlap::RecordOverLeft, .spanPoints = 500}, 400),
              10'000,
              {3000, 7000, 0, 350}},
             {"wider, its start inside the window",
              redrawn(10, {.overlap = Overlap::WindowOverStart, .spanPoints = 1000}, -200),
              10'000,
              {0, 8000, 200, 800}},
             {"wider, over the window's end",
              redrawn(10, {.overlap = Overlap::WindowOverEnd, .spanPoints = 1000}, 300),
              10'000,
              {3000, 7000, 0, 700}},
             {"wider, its readout longer than the window",
              redrawn(10, {.overlap = Overlap::WindowWellInside, .spanPoints = 2000, .overshoot = 100}, 0),
              10'000,
              {1000, 10'000, 0, 1000}},
             {"in the zoom screen, a readout longer than the window is read from the middle of the record",
              zoomScreen(redrawn(5, {.overlap = Overlap::WindowWellInside, .spanPoints = 2000, .overshoot = 100}, 0)),
              10'000,
              {2500, 5000, 0, 1000}},
             {"in the zoom screen, even a record of no point has one",
              zoomScreen(redrawn(20'000, {.spanPoints = 0}, 0)),
              10'000,
              {0, 20'000, 499, 1}},
             {"a tail of 300 points", tail(3000, 10), 3000, {7000, 3000, 700, 300}},
             {"a full tail", tail(10'000, 5), 10'000, {5000, 5000, 0, 1000}},
             {"a redrawn tail inside the window",
              {.length = 10'000,
              .held = 3000,
              .ratio = 10,
              .tail = true,
              .redrawn = true,
              .result = {.overlap = Overlap::RecordInside, .dataFirst = 700, .dataLast = 999, .windowLast = 999}},
              3000,
              {7000, 3000, 700, 300}},
             {"a redrawn tail that nothing was read of",
              {.length = 10'000, .held = 3000, .ratio = 10, .tail = true, .redrawn = true, .nothingRead = true},
              3000,
              {0, 0, -1, 0}},
             {"through its display points",
              {.length = 10'000, .ratio = 0.5f, .throughPoints = true},
              1000,
              {0, 1000, 0, 1000}},
             {"through the points that a redrawn record covers",
              {.length = 10'000,
              .ratio = 0.5f,
              .throughPoints = true,
              .redrawn = true,
              .result =
                   {.overlap = Overlap::WindowOverStart, .dataFirst = 300, .spanPoints = 700, .recordSamples = 700}},
              700,
              {300, 700, 300, 700}},
         }) {
        SCOPED_TRACE(c.what);
        const ChannelWindow placed = Acq_PlaceChannelWindow(c.record);
        EXPECT_EQ(placed.count, c.count);
        const RecordView& v = placed.view;
        EXPECT_EQ(std::tie(v.start, v.span, v.firstPoint, v.points),
                  std::tie(c.view.start, c.view.span, c.view.firstPoint, c.view.points));
    }
}

// Where the zoom window shows a channel's zoom record, worked out in display points: a live record by where its
// readout lies, a redrawn one by its window result and offset, a record shown through its points by the points that
// it covers.
TEST(Placement, TheZoomWindowShowsARecordWhereItsPointsLie) {
    struct Case {
        const char* what;
        ZoomWindowInput zoom;
        RecordView view;  // start, span, first point, points
    };
    const auto live = [](std::int32_t first, std::int32_t last) {
        return ZoomWindowInput{.length = 10'000, .ratio = 10, .geometry = {.firstSample = first, .lastSample = last}};
    };
    const auto redrawn = [](float ratio, WindowResult result, int offset) {
        return ZoomWindowInput{.length = 10'000, .ratio = ratio, .redrawn = true, .result = result, .offset = offset};
    };
    for (const Case& c : std::initializer_list<Case>{
             {"a readout over the whole window", live(0, 9999), {0, 10'000, 0, 1000}},
             {"a readout of 400 points", live(2000, 5999), {2000, 4000, 200, 400}},
             {"redrawn, the window over the record's start",
              redrawn(10, {.overlap = Overlap::WindowOverStart, .spanPoints = 2000}, -800),
              {0, 7000, 300, 700}},
             {"redrawn roll, the window over its end",
              redrawn(10, {.overlap = Overlap::RollWindowOverEnd, .spanPoints = 2000}, 600),
              {1000, 9000, 0, 900}},
             {"redrawn, of one point",
              redrawn(10'000, {.overlap = Overlap::RecordInside, .spanPoints = 1}, 0),
              {0, 10'000, 499, 1}},
             {"redrawn, a class that a wide record cannot have",
              redrawn(10, {.overlap = Overlap::RecordInside, .spanPoints = 2000}, 0),
              {0, 0, -1, 0}},
             {"through the points it covers",
              {.length = 10'000,
              .ratio = 0.5f,
              .throughPoints = true,
              .geometry = {.firstSample = 300, .lastSample = 999}},
              {300, 700, 300, 700}},
         }) {
        SCOPED_TRACE(c.what);
        const RecordView v = Acq_PlaceZoomWindow(c.zoom);
        EXPECT_EQ(std::tie(v.start, v.span, v.firstPoint, v.points),
                  std::tie(c.view.start, c.view.span, c.view.firstPoint, c.view.points));
    }
}

TEST(Placement, InterpolationPutsTheTriggerOnItsPoint) {
    std::array<Code, InterpScratchSamples> scratch{};
    // A ramp of 10 codes a sample that crosses 128 a quarter of a sample before the middle sample.
    std::vector<Code> samples(2000);
    for (int i = 0; i < 2000; ++i) samples[i] = static_cast<Code>(std::lround(128 + 10 * (i - 999 + 0.25)));
    for (auto [num, den] : {std::pair{20, 1}, {25, 2}, {5, 2}, {1000, 1}}) {
        for (int shift : {-301, 0, 2, 444}) {
            InterpolationGrid grid{.num = num, .den = den};
            std::vector<Code> points(WindowPoints);
            ASSERT_TRUE(Acq_InterpolateWindow(samples, scratch, 0, shift, 1024, grid, points));
            EXPECT_NEAR(points[499 - shift], 128, 1 + 5.0 * den / num) << num << "/" << den << " " << shift;
        }
    }
    InterpolationGrid grid{.num = 2};
    std::vector<Code> points(WindowPoints);
    EXPECT_FALSE(Acq_InterpolateWindow(samples, scratch, 0, 5000, 0, grid, points));
}

// Worked by hand: the trigger's fraction rounded to points, the distance from the first point to the middle sample
// in 1/num of a sample, and a first point before the middle sample that borrows one more sample.
TEST(Placement, TheInterpolationStartsAtTheSampleBeforeItsFirstPoint) {
    const struct {
        InterpolationGrid grid;
        int shift, fraction;
        std::int64_t first;
        int phase;
    } cases[] = {
        {{.num = 10, .den = 1}, 0, 0, 150, 9},      // 499 points: 49 samples and 9 points
        {{.num = 5, .den = 2}, 0, 0, 0, 3},         // 998 fifths: 199 samples and 3 fifths
        {{.num = 5, .den = 1}, 600, 0, 220, 4},     // -101 points: -21 samples and 4 points
        {{.num = 25, .den = 2}, 0, 4095, 159, 22},  // the fraction is 12 points: 1022 / 25ths
        // The phase is the first point's place in 1/num of a sample, which the stepped interpolator takes; a count
        // of whole points left over would put it 1/5 of a sample off.
        {{.num = 5, .den = 4}, 496, 0, 197, 2},  // 3 points: 2 samples and 2 fifths
        {{.num = 5, .den = 4}, 502, 0, 202, 3},  // -3 points: -3 samples and 3 fifths
    };
    for (const auto& c : cases) {
        const InterpolationStart start = Acq_InterpolationStart(c.grid, c.shift, c.fraction, 400);
        EXPECT_EQ(start.firstSample, c.first) << c.grid.num << "/" << c.grid.den << " " << c.shift;
        EXPECT_EQ(start.phase, c.phase) << c.grid.num << "/" << c.grid.den << " " << c.shift;
    }
    EXPECT_EQ(Acq_ExpansionGrid(2.5f).num, 5);
    EXPECT_EQ(Acq_ExpansionGrid(2.5f).den, 2);
    EXPECT_EQ(Acq_ExpansionGrid(10).num, 10);
    EXPECT_EQ(Acq_ExpansionGrid(10).den, 1);
}

// A record of 10,000 samples at 10 a point, read 1000 at a time. A window wider in time than the record reads it
// from its middle; one narrower follows the window as far as the readout stays within the record, and the points
// beyond are the overshoot. With fewer samples than points the offset turns into samples at 2 points a sample, and
// the half point that is left over stays with the overshoot.
TEST(Placement, TheReadoutFollowsTheWindowWithinTheRecord) {
    struct Case {
        int timebase, position;
        int first, overshoot;
    };
    for (const Case& c : std::initializer_list<Case>{
             {11, 100, 5000, 0},         // 5 samples a point, within the record
             {11, 2000, 9000, 1100},     // past its end: held 900 points from the middle
             {11, -2000, 0, -1100},      // and before its start
             {13, 300, 4500, 300},       // 20 samples a point: the record spans 500 points, read from its middle
             {8, 101, 4550, 1},          // half a sample a point
             {8, 20'000, 9000, 11'000},  // held 9000 points from the middle
         }) {
        SCOPED_TRACE(testing::Message() << "timebase " << c.timebase << ", position " << c.position);
        const ReadoutPlacement read = Acq_PlanReadout({{c.timebase, c.position}, 1000}, Acquired(15, 12), 10'000);
        EXPECT_EQ(read.length, 1000);
        EXPECT_EQ(read.first, c.first);
        EXPECT_EQ(read.result.overshoot, c.overshoot);
    }
}

}  // namespace

// A record of 10,000 samples read 1000 at a time, at 5 points to 2 samples: the readout moves from the middle of the
// record by the window's offset, as far as the data allow.
TEST(Placement, AReadoutOfFewerSamplesThanPointsStaysWithinTheData) {
    struct Case {
        std::int64_t offset, emptyTail;
        std::int64_t samples, offsetAfter, length;
    };
    for (const Case& c : std::initializer_list<Case>{
             {100, 0, 40, 0, 1000},             // within the data: no points cut off, no remainder
             {101, 0, 40, 2, 1000},             // the remainder, in fifths of a sample
             {20'000, 0, 4500, 8750, 1000},     // the readout ends at the end of the record
             {-20'000, 0, -4500, -8750, 1000},  // and starts at its start
             {-100, 6000, 1500, -3850, 1000},   // it starts where the data start
             {-100, 9500, 4500, -10'100, 500},  // fewer data than a readout: all of them
             {100, 6000, 40, 0, 1000},          // after the middle only the end of the record limits it
         }) {
        SCOPED_TRACE(testing::Message() << "offset " << c.offset << ", empty " << c.emptyTail);
        std::int64_t offset = c.offset;
        std::int64_t length = 0;
        EXPECT_EQ(Acq_ClampFractionalOffset(offset, 5, 2, 1000, 10'000, c.emptyTail, length), c.samples);
        EXPECT_EQ(offset, c.offsetAfter);
        EXPECT_EQ(length, c.length);
    }
}
