// Segmented memory on the running instrument: capturing a burst of pulses, browsing it and its time stamps.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "base/text.h"
#include "system/channel_trace.h"
#include "system/instrument.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::string> LinesOf(const fs::path& file) {
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::vector<fs::path> CsvFilesIn(const std::string& folder) {
    std::vector<fs::path> files;
    if (!fs::is_directory(folder)) return files;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().extension() == ".csv" || entry.path().extension() == ".CSV") files.push_back(entry.path());
    }
    return files;
}

class SegmentsTest : public ::testing::Test {
protected:
    void SetUp() override {
        scope.sim("signal CH1 pulse freq=1e3 vpp=0.4 duty=5");  // far slower than a record, so none is missed
        scope.scpi().set("SEGMents:TOTalnum 100;:SEGMents:STATe ON");
    }

    bool captured(int segments) {
        return Eventually([&] {
            return scope.scpi().errorOf("SEGMents:CURRent SETTOMAX") == 0 &&
                   scope.scpi().number("SEGMents:CURRent?") == segments;
        });
    }

    Instrument scope;
};

TEST_F(SegmentsTest, SingleCapturesTheCountAndStopsWithStampsOnePeriodApart) {
    EXPECT_EQ(scope.scpi().errorOf("SEGMents:CURRent?"), -221);  // still running
    scope.press("singleseq");
    ASSERT_TRUE(captured(100));
    EXPECT_EQ(scope.scpi().query("SEGMents:TOTalnum?"), "1.000E+02");
    for (const int segment : {1, 2, 37, 100}) {
        scope.scpi().set("SEGMents:CURRent " + std::to_string(segment));
        EXPECT_EQ(scope.scpi().number("SEGMents:CURRent?"), segment);
        EXPECT_NEAR(scope.scpi().number("SEGMents:TIMe?"), (segment - 1) * 1e-3, 1e-6) << segment;
    }
    // Beyond the captured ones, and below the first.
    scope.scpi().set("SEGMents:CURRent 5000");
    EXPECT_EQ(scope.scpi().number("SEGMents:CURRent?"), 100);
    scope.scpi().set("SEGMents:CURRent 0");
    EXPECT_EQ(scope.scpi().number("SEGMents:CURRent?"), 1);
    EXPECT_TRUE(scope.shows("Stop"));
}

TEST_F(SegmentsTest, RunKeepsCapturingUntilStopped) {
    scope.press("singleseq");
    ASSERT_TRUE(captured(100));
    scope.press("acquire bmenu6 bmenu4 rmenu3");  // the information window counts the captured segments
    scope.texts();
    scope.press("runstop");  // runs on over the ring, counting from nothing again
    // A count below 100 drawn, and the full count drawn after it, in one batch of texts or in a later one.
    bool refilling = false, full = false;
    const auto refilled = [&] {
        for (const std::string& text : scope.texts()) {
            if (text.find(" / ") == std::string::npos) continue;
            full = text.find("/ 100") != std::string::npos;
            refilling = refilling || !full;
        }
        return refilling && full;
    };
    // A fast machine, or a test that waited for the processor, may see only the refilled ring.
    if (!Eventually(refilled, 3s)) {
        ASSERT_TRUE(refilling ? Eventually(refilled) : full || scope.shows("/ 100"));
    }
    EXPECT_EQ(scope.scpi().errorOf("SEGMents:TOTalnum 10"), -221);
    scope.press("runstop");
    ASSERT_TRUE(captured(100));
    // Running, the instrument arms each segment anew, and a busy one misses pulses between them: the stamps are whole
    // periods apart, one at the least.
    double before = 0;
    for (int segment = 2; segment <= 100; ++segment) {
        scope.scpi().set("SEGMents:CURRent " + std::to_string(segment));
        const double stamp = scope.scpi().number("SEGMents:TIMe?");
        const double periods = (stamp - before) / 1e-3;
        EXPECT_GE(periods, 1 - 1e-3) << segment;
        EXPECT_NEAR(periods, std::round(periods), 1e-3) << segment;
        before = stamp;
    }
}

TEST_F(SegmentsTest, TheLargestCountIsCapturedAndBrowsed) {
    scope.scpi().set("SEGMents:STATe OFF;:SEGMents:TOTalnum SETTOMAX");
    const int most = static_cast<int>(scope.scpi().number("SEGMents:TOTalnum?"));
    scope.scpi().set("SEGMents:STATe ON");
    EXPECT_GT(most, 100);
    scope.press("singleseq");
    ASSERT_TRUE(captured(most));
    scope.scpi().set("SEGMents:CURRent SETTOMIN");
    EXPECT_EQ(scope.scpi().number("SEGMents:CURRent?"), 1);
    scope.scpi().set("SEGMents:CURRent " + std::to_string(most));
    EXPECT_NEAR(scope.scpi().number("SEGMents:TIMe?"), (most - 1) * 1e-3, 0.01);  // four digits
}

// Segments are stored as sampled: the timebase goes no faster than the record samples without interpolation (100
// ns/div for the 1000 points of a segment), by the knob or when a capture starts; without segments it goes on.
TEST_F(SegmentsTest, TheTimebaseStopsWhereSegmentsWouldBeInterpolated) {
    for (int step = 0; step < 8; ++step) scope.turn("horzscale", 1);  // faster
    EXPECT_TRUE(Eventually([&] { return scope.scpi().query("TIMebase:SCALe?") == "1.000E-07"; }))
        << scope.scpi().query("TIMebase:SCALe?");
    scope.scpi().set("SEGMents:STATe OFF");
    scope.turn("horzscale", 1);
    EXPECT_TRUE(Eventually([&] { return scope.scpi().query("TIMebase:SCALe?") == "5.000E-08"; }));
    scope.scpi().set("SEGMents:STATe ON");
    scope.press("runstop");  // stop, and run again: the capture starts at the fastest timebase that segments allow
    scope.press("runstop");
    EXPECT_TRUE(Eventually([&] { return scope.scpi().query("TIMebase:SCALe?") == "1.000E-07"; }))
        << scope.scpi().query("TIMebase:SCALe?");
}

// A zoom window faster than the samples interpolates a stored segment as it does a live record: at 5 ns/div the 5 MHz
// sine rises through the trigger over the whole window, 2.8 divisions in all. Drawn without interpolation, the samples
// of a microsecond would be squeezed into those 50 ns, five whole periods.
TEST(SegmentsZoom, AnInterpolatingZoomWindowShowsTheSegmentAtItsOwnTimebase) {
    Instrument scope;
    scope.sim("signal CH1 sine freq=5e6 vpp=0.4");
    scope.scpi().set("TIMebase:SCALe 1e-7;:TIMebase:MODe WINDow");
    ASSERT_TRUE(Eventually([&] { return scope.scpi().query("TIMebase:MODe?") == "WINDOW"; }));
    ASSERT_TRUE(Eventually([&] {
        scope.scpi().set("TIMebase:WINDow:SCALe 5e-9");
        return scope.scpi().query("TIMebase:WINDow:SCALe?") == "5.000E-09";
    }));
    scope.scpi().set("SEGMents:TOTalnum 10;:SEGMents:STATe ON");

    // The rows of the zoom window's trace over its two leftmost divisions, counted up from its centre line; a division
    // has 40 rows and 75 columns.
    constexpr int CentreX = 399, CentreY = 259, Reach = 155;
    const auto leftEdge = [&] {
        const Picture screen = scope.screenshot();
        std::optional<TraceExtent> extent;
        for (int row = Reach; row >= -Reach; --row) {
            for (int column = -370; column <= -225; ++column) {
                if (IsCh1Colour(screen.at(CentreX + column, CentreY - row))) extent = {extent ? extent->top : row, row};
            }
        }
        return extent;
    };
    std::optional<TraceExtent> seen;
    // -1.41 to -0.90 divisions of the sine, with dither.
    EXPECT_TRUE(Eventually([&] {
        seen = leftEdge();
        return seen && seen->top < -20 && seen->bottom > -75;
    })) << (seen ? seen->top : 0)
        << ".." << (seen ? seen->bottom : 0);
}

// The statistics of 100 segments of a pulse train whose width is 5 us and period 20 us.
class SegmentStatisticsTest : public ::testing::Test {
protected:
    void SetUp() override {
        scope.sim("signal CH1 pulse freq=50e3 vpp=0.4 duty=25");
        scope.texts();
        scope.press("measurement bmenu1 rmenu2");  // the time items
        scope.turn("variable", -1);                // Period
        scope.press("select");
        ASSERT_TRUE(scope.shows("Period"));
        scope.press("measurement");
        scope.scpi().set("SEGMents:TOTalnum 100;:SEGMents:STATe ON");
        scope.press("singleseq");
        ASSERT_TRUE(Eventually([&] {
            return scope.scpi().errorOf("SEGMents:CURRent SETTOMAX") == 0 &&
                   scope.scpi().number("SEGMents:CURRent?") == 100;
        }));
    }

    Instrument scope;
};

TEST_F(SegmentStatisticsTest, ThePlotAndTheTableAgreeWithTheSignal) {
    scope.scpi().set("SEGMents:MEASure:MODe PLOT");
    EXPECT_EQ(scope.scpi().query("SEGMents:MEASure:MODe?"), "PLOT");
    ASSERT_TRUE(scope.shows("Measured: 100"));
    EXPECT_TRUE(scope.shows("Unmeasured: 0"));
    // Numbers are cut, not rounded: a mean a hair below 20 us reads 19.99.
    EXPECT_TRUE(scope.shows("Mean: 20.00us", 5s) || scope.shows("Mean: 19.99us", 1s));
    // The period varies by a few samples at most, either side of 20 us.
    EXPECT_THAT(scope.scpi().query("SEGMents:MEASure:PLOT:RESults?"),
                testing::MatchesRegex("MAX,(19\\.9.|20\\.0.)us;MIN,(19\\.9.|20\\.0.)us;MEAN,(20\\.00|19\\.99)us;"
                                      "Bin Statistics,1 of 10;.*Measured,100;Unmeasured,0;"
                                      "Bin Range,(19\\.9.|20\\.0.)us~(19\\.9.|20\\.0.)us;"));
    scope.scpi().set("SEGMents:MEASure:PLOT:DIVide 30");
    EXPECT_EQ(scope.scpi().query("SEGMents:MEASure:PLOT:DIVide?"), "2.000E+01");  // as every number of these

    scope.scpi().set("SEGMents:MEASure:MODe TABle");
    ASSERT_TRUE(scope.shows("Segment Summary"));
    EXPECT_TRUE(scope.shows("Period"));
    EXPECT_TRUE(scope.shows("  15"));  // fifteen rows in view
    scope.scpi().set("SEGMents:MEASure:TABle:SELect 40");
    EXPECT_EQ(scope.scpi().number("SEGMents:MEASure:TABle:SELect?"), 40);
    EXPECT_TRUE(scope.shows("  40"));
    EXPECT_EQ(scope.scpi().errorOf("SEGMents:MEASure:TABle:SOURce CH5"), -224);

    // Numbers far outside the lists stop at their ends.
    for (const char* path :
         {"SEGMents:MEASure:TABle:SELect", "SEGMents:MEASure:PLOT:SELect", "SEGMents:MEASure:PLOT:SOURce"}) {
        scope.scpi().set(std::string(path) + " -2147483648");
        EXPECT_EQ(scope.scpi().number(std::string(path) + "?"), 1) << path;
    }
    scope.scpi().set("SEGMents:MEASure:TABle:SELect 2147483647");
    EXPECT_EQ(scope.scpi().number("SEGMents:MEASure:TABle:SELect?"), 100);
}

// A square wave of 1 kHz puts one edge in the 100 us of each segment, so no segment has a period: the plot has
// nothing to show but the count, and its extremes read "?".
TEST(SegmentStatistics, WithoutAValueInAnySegmentThePlotReadsQuestionMarks) {
    Instrument scope;
    scope.sim("signal CH1 square freq=1e3 vpp=0.4");
    scope.texts();
    scope.press("measurement bmenu1 rmenu2");  // the time items
    scope.turn("variable", -1);                // Period
    scope.press("select");
    ASSERT_TRUE(scope.shows("Period"));
    scope.press("measurement");
    scope.scpi().set("SEGMents:TOTalnum 10;:SEGMents:STATe ON");
    scope.press("singleseq");
    ASSERT_TRUE(Eventually([&] {
        return scope.scpi().errorOf("SEGMents:CURRent SETTOMAX") == 0 && scope.scpi().number("SEGMents:CURRent?") == 10;
    }));
    scope.scpi().set("SEGMents:MEASure:MODe PLOT");
    ASSERT_TRUE(scope.shows("Unmeasured: 10"));
    const std::string results = scope.scpi().query("SEGMents:MEASure:PLOT:RESults?");
    EXPECT_THAT(results, testing::StartsWith("MAX,?;MIN,?;MEAN,?;"));
    EXPECT_THAT(results, testing::EndsWith("Bin Range,?~?;"));
    // The one bar of such a histogram covers the whole range at 100 %, and the row of bars ends with it: the window
    // lies at (35, 20), bar i at x 41 + 36 i in it, from y 61 to 261.
    constexpr Rgb BarOlive{132, 130, 0};  // (130, 130, 0) as the 16-bit screen holds it
    constexpr Rgb WindowGrey{66, 65, 66};
    const Picture picture = scope.screenshot();
    EXPECT_EQ(picture.at(35 + 41 + 13, 20 + 70), BarOlive);
    for (const int bar : {1, 2, 9}) EXPECT_EQ(picture.at(35 + 41 + 36 * bar + 13, 20 + 250), WindowGrey) << bar;
}

// The leftmost column in rows y0..y1 of x0..x1 that holds a pixel of that colour; -1 when none does.
int LeftmostOf(const Picture& picture, Rgb colour, int x0, int x1, int y0, int y1) {
    for (int x = x0; x <= x1; ++x) {
        for (int y = y0; y <= y1; ++y) {
            if (picture.at(x, y) == colour) return x;
        }
    }
    return -1;
}

TEST_F(SegmentStatisticsTest, BothViewsCarryTheChannelsTagAndStandOverTheBars) {
    // The window lies at (35, 20); the tag of the table's channel at (120, 10) in it, that of the plot's source at
    // (250, 10), each before its title text.
    constexpr Rgb Ch1Colour{255, 207, 0};
    constexpr Rgb WindowGrey{66, 65, 66};  // as the 16-bit screen holds it
    scope.scpi().set("SEGMents:MEASure:MODe TABle");
    ASSERT_TRUE(scope.shows("Segment Summary"));
    EXPECT_TRUE(Eventually([&] { return LeftmostOf(scope.screenshot(), Ch1Colour, 100, 200, 28, 46) == 155; }));
    scope.scpi().set("SEGMents:MEASure:MODe PLOT");
    ASSERT_TRUE(scope.shows("Segment Plot:"));
    // Over the measurement bar, which runs along the foot of the waveform area under the window's status line.
    EXPECT_TRUE(Eventually([&] {
        const Picture picture = scope.screenshot();
        return LeftmostOf(picture, Ch1Colour, 230, 300, 28, 46) == 285 && picture.at(600, 375) == WindowGrey;
    }));
}

// A title longer than the English one pushes the plot's tag along, so that the tag covers no letter of it: in Spanish
// "Gráfico de segmentos:" takes 21 cells of 8 pixels from x 140 of the window, and the tag follows 6 pixels later.
TEST_F(SegmentStatisticsTest, ALongTitleOfThePlotPushesItsTagAlong) {
    constexpr Rgb Ch1Colour{255, 207, 0};
    constexpr int SpanishRow = 7;  // in the language list
    scope.press("utility bmenu1 rmenu1");
    for (int row = 0; row < SpanishRow; ++row) scope.turn("variable", -1);
    scope.press("select");
    ASSERT_TRUE(scope.shows("Idioma"));
    scope.scpi().set("SEGMents:MEASure:MODe PLOT");
    ASSERT_TRUE(scope.shows("Gráfico de segmentos:"));
    EXPECT_TRUE(Eventually([&] { return LeftmostOf(scope.screenshot(), Ch1Colour, 230, 420, 28, 46) == 35 + 314; }));
}

// A move of the selection by the knob redraws only the body (the plot's bars and lines in its pixmap, the table's rows
// straight in the window), and what it leaves is what a whole new drawing of the view shows: nothing of the text or the
// highlight of the old selection remains.
TEST_F(SegmentStatisticsTest, AMovedSelectionLeavesWhatAWholeDrawingShows) {
    constexpr Rgb SelectedGrey{90, 89, 90};  // 88, 88, 88 as the 16-bit screen holds it
    const auto window = [&] { return scope.screenshot().crop(35, 20, 620, 400); };
    scope.scpi().set("SEGMents:MEASure:MODe PLOT");
    ASSERT_TRUE(scope.shows("Measured: 100"));  // every segment measured
    scope.press("bmenu4 rmenu2");               // Analyze Segments, Statistics
    struct Spot {
        int x, y;  // a pixel of the highlight of the first bin or row, in the window
    };
    for (const Spot first : {Spot{41 + 5, 265 + 5}, Spot{5 + 60, 135 - 12 + 7}}) {
        if (first.y != 270) scope.press("rmenu1");  // the table
        SCOPED_TRACE(first.y);
        scope.press("rmenu4");  // the knob on Select
        scope.turn("variable", 9);
        ASSERT_TRUE(Eventually([&] { return window().at(first.x, first.y) != SelectedGrey; }));
        scope.turn("variable", -9);
        ASSERT_TRUE(Eventually([&] { return window().at(first.x, first.y) == SelectedGrey; }));
        const Picture moved = window();
        scope.press("rmenu1");  // the other view, and back
        ASSERT_TRUE(Eventually([&] { return window() != moved; }));
        scope.press("rmenu1");
        EXPECT_TRUE(Eventually([&] { return window() == moved; }));
    }
}

TEST_F(SegmentStatisticsTest, TheSummaryFileHoldsALineForEverySegment) {
    scope.scpi().set("SEGMents:MEASure:MODe TABle");
    ASSERT_TRUE(scope.shows("Segment Summary"));
    ASSERT_TRUE(scope.shows("  15"));
    scope.scpi().set("SEGMents:MEASure:TABle:SAVe");
    const std::string folder = scope.path("/home/dso/Disk");
    ASSERT_TRUE(Eventually([&] { return !CsvFilesIn(folder).empty(); }));
    const std::vector<std::string> lines = LinesOf(folder + "/Segment_Result0000.csv");
    ASSERT_EQ(lines.size(), 103u);
    EXPECT_EQ(lines[1], "Segment Summary : CH1,\r");
    EXPECT_EQ(lines[2], "  Seg.,Time,Period  (s),\r");
    // One period, which varies by a few samples either side of 20 us.
    EXPECT_THAT(lines[3], testing::MatchesRegex(" +1,0\\.0+s,(19\\.9.|20\\.0.)u,\r"));
    EXPECT_THAT(lines[102], testing::StartsWith(" 100,"));
}

TEST(SegmentSave, TwoSegmentsOfCh1GoToTheStick) {
    Instrument scope;
    scope.sim("signal CH1 pulse freq=1e3 vpp=0.4 duty=5");
    scope.texts();
    scope.sim("usb insert");
    ASSERT_TRUE(scope.shows("USB device detected"));
    scope.press("utility bmenu5");
    ASSERT_TRUE(scope.shows("Free:"));
    scope.press("rmenu1");       // the drive list
    scope.turn("variable", -1);  // to the stick
    ASSERT_TRUE(scope.shows("USB:/"));
    scope.scpi().set("SEGMents:TOTalnum 10;:SEGMents:STATe ON");
    scope.press("singleseq");
    ASSERT_TRUE(Eventually([&] {
        return scope.scpi().errorOf("SEGMents:CURRent SETTOMAX") == 0 && scope.scpi().number("SEGMents:CURRent?") == 10;
    }));
    scope.scpi().set("SEGMents:SAVe:SOURce CH1;:SEGMents:SAVe:SELect:END 3;:SEGMents:SAVe:SELect:STARt 2");
    scope.scpi().set("SAVe:WAVEform:FILEFormat DCSV;:SEGMents:SAVe");
    const std::string stick = scope.path("/mnt/usb");
    ASSERT_TRUE(Eventually([&] { return !CsvFilesIn(stick).empty(); }));
    const std::vector<std::string> lines = LinesOf(CsvFilesIn(stick).front());
    EXPECT_THAT(lines, testing::Contains("Source,CH1,\r"));
    const auto data = std::ranges::find(lines, "Waveform Data,,Segment Page,\r");
    ASSERT_NE(data, lines.end());
    const auto points = static_cast<std::size_t>(lines.end() - data - 1);
    ASSERT_EQ(points % 2, 0u);
    // The header of a save of the channel, with the length of both segments.
    EXPECT_THAT(lines, testing::Contains(Format("Memory Length,%zu,\r", points)));
    EXPECT_THAT(lines, testing::Contains("Mode,Detail,\r"));
    // Each segment begins with its number; the second starts one period, 1 ms, after the first.
    const std::string first = *(data + 1), second = *(data + 1 + points / 2);
    EXPECT_THAT(first, testing::EndsWith(",2,\r"));
    EXPECT_THAT(second, testing::EndsWith(",3,\r"));
    EXPECT_NEAR(std::stod(second) - std::stod(first), 1e-3, 1e-6);

    // The Fast form: the codes from the zero line, a blank column, and the numbers. A remote save with the LSF
    // choice saves it too, since segments are saved as CSV only.
    scope.scpi().set("SAVe:WAVEform:FILEFormat LSF;:SEGMents:SAVe");
    ASSERT_TRUE(Eventually([&] { return CsvFilesIn(stick).size() == 2; }));
    std::vector<fs::path> files = CsvFilesIn(stick);
    std::ranges::sort(files);  // the second number is the later file
    const std::vector<std::string> fast = LinesOf(files.back());
    EXPECT_THAT(fast, testing::Contains("Mode,Fast,\r"));
    const auto fastData = std::ranges::find(fast, "Waveform Data,,Segment Page,\r");
    ASSERT_NE(fastData, fast.end());
    EXPECT_THAT(*(fastData + 1), testing::MatchesRegex("-?[0-9]+, ,2,\r"));
    EXPECT_THAT(*(fastData + 2), testing::MatchesRegex("-?[0-9]+, ,\r"));

    // From the front panel the LSF choice becomes the Detail form as the segment save menu opens.
    scope.texts();
    scope.press("acquire bmenu6 bmenu5");  // Segments, Save Segments
    ASSERT_TRUE(scope.shows("Save Segments"));
    EXPECT_TRUE(Eventually([&] { return scope.scpi().query("SAVe:WAVEform:FILEFormat?") == "DCSV"; }));
}

}  // namespace
