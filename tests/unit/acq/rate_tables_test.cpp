#include "scope/acq/rate_tables.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "scope/horizontal/horizontal_settings.h"
#include "scope/horizontal/run_state.h"
#include "scope/hw/acq_images.h"
#include "scope/la/la_record.h"

namespace {

TEST(RateTables, PlansOfKnownSettings) {
    struct Case {
        int column, timebase;
        float rate, samplesPerPoint;
        int factor;
    };
    for (const Case& c : std::initializer_list<Case>{
             {0, 0, 1e9f, 0.01f, 1},   // 10M points at 1 ns/div
             {1, 0, 5e8f, 0.005f, 1},  // three channels halve the rate
             {0, 12, 1e9f, 100, 1},    // the record is longer than the screen
             {0, 18, 1e9f, 1000, 10},  // it just fills it
             {1, 17, 5e8f, 500, 5},    // 2.5 is no factor
             {2, 17, 2.5e8f, 250, 5},  // nor is 1.25
             {3, 30, 1e5f, 500, 20},   // zoom halves the readout
             {9, 20, 2e7f, 500, 2},    //
             {15, 12, 1e8f, 10, 1},    // the default setup
             {21, 8, 2e8f, 1, 1},      //
             {21, 36, 0.1f, 1, 1},     // the slowest of all
         }) {
        SCOPED_TRACE(testing::Message() << "column " << c.column << ", timebase " << c.timebase);
        EXPECT_EQ(Acq_LookupSampleRate(c.column, c.timebase), c.rate);
        EXPECT_EQ(Acq_SamplesPerPoint(c.column, c.timebase), c.samplesPerPoint);
        EXPECT_EQ(Acq_PreDecimation(c.column, c.timebase, c.timebase).factor, c.factor);
    }
}

TEST(RateTables, EveryPlanShowsItsTimebaseAndFitsItsReadout) {
    for (int column = 0; column < RecordColumnCount; ++column) {
        for (int timebase = 0; timebase < TimebaseCount; ++timebase) {
            const double samples = double{Acq_SamplesPerPoint(column, timebase)} * WindowPoints;
            const int factor = Acq_PreDecimation(column, timebase, timebase).factor;
            const double seconds = samples * factor / Acq_LookupSampleRate(column, timebase);
            EXPECT_NEAR(seconds / (10e-9 * static_cast<double>(NanosecondsPerDivision(timebase))), 1, 1e-6);
            EXPECT_LE(samples, Acq_ColumnReadoutLength(column));
            EXPECT_LE(factor * Acq_ColumnReadoutLength(column), Acq_ColumnMemoryLength(column));
        }
    }
}

TEST(RateTables, TheClockImagesMakeEveryRate) {
    for (int index = 1; index < RateCount; ++index) {
        Acq_ApplyRateIndex(index);
        EXPECT_NEAR(fpga::ClockRates[AcqCtrlImages.clockSelect] / AcqCtrlImages.clockDivider / RateTable[index], 1,
                    1e-6);
    }
}

// The clock each rate is divided from: the fastest rates from their own clocks, 25 and 2.5 MSa/s from 250 MHz, every
// other rate from 200 MHz; only 2 GSa/s interleaves.
TEST(RateTables, EachRateTakesItsClockAndDivider) {
    struct Case {
        int rateIndex, select;
        std::uint32_t divider;
        bool interleave, fullRate;
    };
    for (const Case& c : std::initializer_list<Case>{
             {0, 0, 1, true, true},
             {1, 0, 1, false, true},
             {2, 1, 1, false, true},
             {3, 2, 1, false, true},
             {4, 3, 1, false, false},
             {5, 3, 2, false, false},
             {7, 3, 5, false, false},
             {8, 2, 10, false, false},
             {13, 2, 100, false, false},
             {12, 3, 50, false, false},
             {42, 3, 2'000'000'000, false, false},
         }) {
        SCOPED_TRACE(c.rateIndex);
        Acq_ApplyRateIndex(c.rateIndex);
        EXPECT_EQ(AcqCtrlImages.clockSelect, c.select);
        EXPECT_EQ(AcqCtrlImages.clockDivider, c.divider);
        EXPECT_EQ(AcqCtrlImages.clockInterleave, c.interleave);
        EXPECT_EQ(AcqCtrlImages.control.test(AcqControl::FullRate), c.fullRate);
    }
}

TEST(RateTables, Texts) {
    EXPECT_EQ(Acq_RateText(0, 0, RateUnit::SamplesPerSecond), "1GSa/s");
    EXPECT_EQ(Acq_RateText(15, 18, RateUnit::Hertz), "1MHz");
    EXPECT_EQ(Acq_RateText(21, 36, RateUnit::SamplesPerSecond), "0.1Sa/s");
    EXPECT_EQ(Acq_FormatRate(500, RateUnit::SamplesPerSecond), "500Sa/s");
    EXPECT_EQ(Acq_FormatRate(2e4f, RateUnit::Hertz), "20KHz");
    EXPECT_EQ(Acq_FormatRate(0.5f, RateUnit::SamplesPerSecond), "0.5Sa/s");
    EXPECT_EQ(Acq_FormatRate(2.5e6f, RateUnit::SamplesPerSecond), "2.5MSa/s");
    EXPECT_EQ(Acq_FormatRate(2.5e3f, RateUnit::Hertz), "2.5KHz");
    EXPECT_EQ(Acq_FormatRate(1e9f, RateUnit::Hertz), "1GHz");
}

TEST(RateTables, SnappingTakesTheSmallestRateThatIsEnough) {
    const std::array<std::uint8_t, 3> list{1, 2, 5};  // 1G, 500M, 100M
    for (auto [value, place] : {std::pair{3e9f, 0}, {6e8f, 0}, {5e8f, 1}, {2e8f, 1}, {1.0f, 2}}) {
        EXPECT_EQ(Acq_SnapToTableValue(value, list, RateTable), place);
        EXPECT_EQ(value, RateTable[list[place]]);
    }
}

TEST(RateTables, ColumnsFallIntoTheirClasses) {
    struct Case {
        int column;
        RangeClass kind;
        int result;
    };
    for (const Case& c : std::initializer_list<Case>{
             {24, RangeClass::Decade, -1},       // no such column
             {24, RangeClass::HalfReadout, -1},  //
             {0, RangeClass::Decade, 5},         // 10M points
             {11, RangeClass::Decade, 6},        // 1M
             {23, RangeClass::Decade, 9},        // 1k
             {4, RangeClass::RateCeiling, 2},    // the middle of its triple
             {13, RangeClass::RangeGroup, 0},    //
             {6, RangeClass::RangeGroup, 1},     //
             {9, RangeClass::HalfReadout, 1},    // the second half of a six-group
             {17, RangeClass::HalfReadout, 0},   // a triple has no halves
         }) {
        SCOPED_TRACE(testing::Message() << "column " << c.column << ", kind " << static_cast<int>(c.kind));
        EXPECT_EQ(Acq_GetRangeClass(c.column, c.kind), c.result);
    }
}

TEST(RateTables, TheSegmentStreamOfAColumnIsThe1kColumnOfItsCeiling) {
    struct Case {
        int column;
        int code;
        int segmentColumn;
    };
    for (const Case& c : std::initializer_list<Case>{{0, 1, 21}, {4, 6, 22}, {14, 3, 23}, {21, 1, 21}}) {
        SCOPED_TRACE(c.column);
        const auto stream = Acq_SegmentStreamFor(c.column);
        ASSERT_TRUE(stream);
        EXPECT_EQ(stream->code, c.code);
        EXPECT_EQ(stream->column, c.segmentColumn);
    }
    EXPECT_FALSE(Acq_SegmentStreamFor(24));
    EXPECT_FALSE(Acq_SegmentStreamFor(-1));
}

TEST(RateTables, RateIndexesOfAColumnAreCopiedAsFarAsThereAreTimebases) {
    EXPECT_EQ(Acq_LookupSampleRate(2, 0), 2.5e8f);
    EXPECT_EQ(Acq_LookupSampleRate(18, 7), 5e8f);  // a 1k record leaves the full rate two rows later
    EXPECT_EQ(Acq_LookupSampleRate(18, 8), 2e8f);
    EXPECT_EQ(Acq_LookupSampleRate(18, 36), 0.1f);

    std::array<std::uint8_t, TimebaseCount + 3> indexes{};
    ASSERT_EQ(Acq_CopyRateIndexes(indexes, 0), TimebaseCount);
    EXPECT_EQ(indexes[0], 1);                   // 1 GSa/s
    EXPECT_EQ(indexes[TimebaseCount - 1], 30);  // 1 kSa/s
    EXPECT_EQ(indexes[TimebaseCount], 0);       // nothing past the last timebase
    EXPECT_EQ(Acq_CopyRateIndexes(std::span(indexes).first(5), 0), 5);
}

// The 10M record's thinning, by the timebase of the record and that of the window it is shown in: none while the
// window fits the readout, then 2, 5 and the whole ratio of memory to readout, 10. Each slower record timebase holds
// the window's first thinning back by one timebase.
TEST(RateTables, TheThinningOfALongRecordIsAStaircase) {
    struct Row {
        int timebase;
        int lastUnthinned;
    };
    for (const Row row : {Row{0, 15}, Row{18, 15}, Row{21, 18}, Row{36, 33}}) {
        for (int window = 0; window < TimebaseCount; ++window) {
            const int expected = window <= row.lastUnthinned       ? 0
                                 : window == row.lastUnthinned + 1 ? 1
                                 : window == row.lastUnthinned + 2 ? 3
                                                                   : 5;
            EXPECT_EQ(Acq_PreDecimation(0, row.timebase, window).index, expected) << row.timebase << " " << window;
        }
    }
    EXPECT_EQ(Acq_PreDecimation(0, 36, 36).factor, 10);
    // Records that the readout takes whole are never thinned.
    for (const int column : {6, 12, 18, 23}) EXPECT_EQ(Acq_PreDecimation(column, 0, TimebaseCount - 1).index, 0);
}

// Samples for each display point: a hundredth at 1 GSa/s on the fastest timebase; on the slowest as many as a
// thinned 10M or 1M record, or a whole 100k, 10k or 1k one, spreads over the window.
TEST(RateTables, SamplesPerPointOfTheFastestAndSlowestTimebases) {
    const std::array<float, 3> fastest{0.01f, 0.005f, 0.0025f};
    for (int column = 0; column < RecordColumnCount; ++column)
        EXPECT_FLOAT_EQ(Acq_SamplesPerPoint(column, 0), fastest[column % 3]) << column;
    const std::array<float, RecordColumnCount> slowest{1000, 1000, 1000, 500, 500, 500, 1000, 1000, 1000, 500, 500, 500,
                                                       100,  100,  100,  10,  10,  10,  1,    1,    1,    1,   1,   1};
    for (int column = 0; column < RecordColumnCount; ++column)
        EXPECT_FLOAT_EQ(Acq_SamplesPerPoint(column, TimebaseCount - 1), slowest[column]) << column;
}

// The fastest timebase at which no column interpolates any more: the one before it still does.
TEST(RateTables, FirstTimebaseIsTheFastestWithoutInterpolation) {
    for (int column = 0; column < RecordColumnCount; ++column) {
        const int first = Acq_FirstTimebaseFor(column);
        ASSERT_GE(first, 0) << column;
        EXPECT_GE(Acq_SamplesPerPoint(column, first), 1) << column;
        if (first > 0) {
            EXPECT_LT(Acq_SamplesPerPoint(column, first - 1), 1) << column;
        }
    }
    EXPECT_EQ(Acq_FirstTimebaseFor(RecordColumnCount), -1);
    EXPECT_EQ(Acq_FirstTimebaseFor(-1), -1);
}

// The rate of every timebase and column, worked out from what it is for: the fastest rate of the table that fills the
// whole memory no sooner than the screen's time, and no faster than the column's ceiling.
TEST(RateTables, EachRateFillsTheMemoryOverTheScreenUpToTheCeiling) {
    for (int column = 0; column < RecordColumnCount; ++column) {
        const double ceiling = RateTable[Acq_GetRangeClass(column, RangeClass::RateCeiling)];
        for (int timebase = 0; timebase < TimebaseCount; ++timebase) {
            const double screenSeconds =
                1e-9 * static_cast<double>(NanosecondsPerDivision(timebase)) * WindowPoints / PointsPerDivision;
            const double limit = std::min(ceiling, Acq_ColumnMemoryLength(column) / screenSeconds) * (1 + 1e-6);
            const auto fastest = std::ranges::find_if(RateTable, [limit](float rate) { return rate <= limit; });
            ASSERT_NE(fastest, RateTable.end());
            EXPECT_EQ(Acq_LookupSampleRate(column, timebase), *fastest)
                << "column " << column << ", timebase " << timebase;
        }
    }
}

// The record overview bar scales a record by the ratio and factor at 100 s/div, where the whole memory is one window.
TEST(RateTables, AtAHundredSecondsADivisionTheWholeMemoryIsOneWindow) {
    constexpr int HundredSecondsPerDiv = 33;
    for (int column = 0; column < RecordColumnCount; ++column) {
        const double samples = double{Acq_SamplesPerPoint(column, HundredSecondsPerDiv)} *
                               Acq_PreDecimation(column, HundredSecondsPerDiv, HundredSecondsPerDiv).factor *
                               WindowPoints;
        EXPECT_EQ(samples, Acq_ColumnMemoryLength(column)) << "column " << column;
        // The readout thinned so is the whole memory, which the zoom window's data limits take as the record.
        EXPECT_EQ(Acq_ColumnReadoutLength(column) *
                      Acq_PreDecimation(column, HundredSecondsPerDiv, HundredSecondsPerDiv).factor,
                  Acq_ColumnMemoryLength(column))
            << "column " << column;
    }
}

// Running, the rate is the plan's; stopped, that of the digital channels' last capture, which the plan may have left.
TEST(RateTables, TheStoppedRateIsThatOfTheDigitalChannelsLastCapture) {
    const auto savedRun = RunState.load();
    const int savedColumn = AcqCtrlImages.plannedColumn;
    const int savedTimebase = MainTimebase.index;
    const DigitalRecord savedRecord = LaMainRecord;
    AcqCtrlImages.plannedColumn = 0;
    MainTimebase.index = 0;
    LaMainRecord.sequence = 1;
    LaMainRecord.taken.column = 21;
    LaMainRecord.taken.timebaseIndex = 36;

    RunState = RunMode::Running;
    EXPECT_EQ(Acq_FormatSampleRate(), "1GSa/s");
    RunState = RunMode::Stopped;
    EXPECT_EQ(Acq_FormatSampleRate(), "0.1Sa/s");
    LaMainRecord.taken.timebaseIndex = 8;
    EXPECT_EQ(Acq_FormatSampleRate(), "200MSa/s");

    RunState = savedRun;
    AcqCtrlImages.plannedColumn = savedColumn;
    MainTimebase.index = savedTimebase;
    LaMainRecord = savedRecord;
}

}  // namespace
