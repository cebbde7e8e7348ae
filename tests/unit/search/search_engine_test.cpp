// The waveform search on records built sample by sample, and the peak picking on spectra.
#include "scope/search/search_engine.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "scope/search/peak_search.h"
#include "scope/search/search.h"

namespace {

// Records of sample codes with known edges, pulses and ramps go through Search_FindEvents, which
// answers with sample positions, and spectra with tones at known bins go through Search_FindPeaks.
// At 1 ns a sample, a width of 15 samples matches a time limit of 15e-9. The builder's methods
// return the builder, so a record reads as a chain of levels, with noise added last because it
// alters the samples already there. The random generators have fixed seeds, which keeps the data
// the same from run to run.
constexpr double SampleTime = 1e-9;
constexpr Code Low = 100, High = 160, Middle = 130;

// A record from runs of {level, samples}, with straight ramps of `ramp` samples between them and optional noise.
struct RecordBuilder {
    std::vector<Code> samples;
    int ramp = 0;

    // The ramp comes on top of count and starts from the last sample, so a run begins `ramp`
    // samples later than the counts alone suggest. The first run has no ramp, having nothing to
    // start from.
    RecordBuilder& hold(int level, int count) {
        if (!samples.empty() && ramp > 0) {
            const int from = samples.back();
            // Dividing by ramp + 1 keeps both end levels out of the ramp: from 100 to 160 in 4
            // samples gives 112, 124, 136 and 148.
            for (int i = 1; i <= ramp; ++i)
                samples.push_back(static_cast<Code>(from + (level - from) * i / (ramp + 1)));
        }
        samples.insert(samples.end(), static_cast<std::size_t>(count), static_cast<Code>(level));
        return *this;
    }
    RecordBuilder& noise(double rms) {
        std::mt19937 random(7);
        std::normal_distribution<double> normal(0, rms);
        for (Code& sample : samples) sample = static_cast<Code>(std::lround(sample + normal(random)));
        return *this;
    }
};

SearchCondition Edge(SearchSlope slope) { return {.type = SearchType::Edge, .slope = slope, .level = Middle}; }

TEST(SearchEngine, EdgesAtTheLevelOnceEachDespiteNoise) {
    RecordBuilder record{.ramp = 20};
    for (int i = 0; i < 5; ++i) record.hold(Low, 100).hold(High, 100);
    // The closing low gives the fifth high its falling edge; without it there would be four falls
    // and nine edges in all.
    record.hold(Low, 100).noise(1.5);
    EXPECT_EQ(Search_FindEvents(record.samples, Edge(SearchSlope::Rise), SampleTime).size(), 5u);
    EXPECT_EQ(Search_FindEvents(record.samples, Edge(SearchSlope::Fall), SampleTime).size(), 5u);
    const std::vector<int> either = Search_FindEvents(record.samples, Edge(SearchSlope::Either), SampleTime);
    ASSERT_EQ(either.size(), 10u);
    EXPECT_TRUE(std::is_sorted(either.begin(), either.end()));
    // The first rise crosses the level half way up its ramp.
    EXPECT_NEAR(either[0], 100 + 10, 4);
}

TEST(SearchEngine, AnEdgeNeedsToComeFromBeyondTheHysteresis) {
    RecordBuilder record;
    // There are no ramps, so the level changes at samples 10, 20, 30, 40 and 50. The dip at 20
    // goes only 2 codes below the level, too little for the return at 30 to count.
    record.hold(Low, 10).hold(Middle + 1, 10).hold(Middle - 2, 10).hold(Middle + 1, 10).hold(Low, 10).hold(High, 10);
    // The wobble around the level counts once; the rise from Low counts again.
    EXPECT_EQ(Search_FindEvents(record.samples, Edge(SearchSlope::Rise), SampleTime), (std::vector<int>{10, 50}));
}

// Three positive pulses of 10, 20 and 40 samples.
RecordBuilder Pulses() {
    RecordBuilder record;
    // The highs start at 50, 110 and 180 and end at 60, 130 and 220. A pulse is reported where it
    // ends, since its width is known only there.
    record.hold(Low, 50).hold(High, 10).hold(Low, 50).hold(High, 20).hold(Low, 50).hold(High, 40).hold(Low, 50);
    return record;
}

TEST(SearchEngine, PulseWidthConditions) {
    struct Case {
        SearchComparison comparison;
        double limit;
        SearchPolarity polarity;
        std::vector<int> events;
    };
    // For the 20-sample pulse, 20.5 ns is off by 0.5 with about 1 allowed, while 22 ns is off by 2
    // with 1.1 allowed.
    const Case cases[] = {
        {SearchComparison::MoreThan, 15e-9, SearchPolarity::Positive, {130, 220}},
        {SearchComparison::LessThan, 15e-9, SearchPolarity::Positive, {60}},
        {SearchComparison::Equal, 20.5e-9, SearchPolarity::Positive, {130}},  // within 5 %
        {SearchComparison::Equal, 22e-9, SearchPolarity::Positive, {}},
        {SearchComparison::Unequal, 20e-9, SearchPolarity::Positive, {60, 220}},
        // The low stretches between them; the first and the last low are not whole pulses.
        {SearchComparison::MoreThan, 4e-9, SearchPolarity::Negative, {110, 180}},
    };
    for (const Case& c : cases) {
        const SearchCondition condition{.type = SearchType::PulseWidth,
                                        .polarity = c.polarity,
                                        .comparison = c.comparison,
                                        .timeLimit = c.limit,
                                        .level = Middle};
        EXPECT_EQ(Search_FindEvents(Pulses().samples, condition, SampleTime), c.events) << c.limit;
    }
}

// Full swings, a positive runt and a negative runt; levels at 115 and 145.
RecordBuilder Runts() {
    RecordBuilder record{.ramp = 4};
    // The first stretch at Middle is entered from Low and left to Low, so it passes 115 but not
    // 145; the second does the same from High, passing 145 but not 115. The full swings cross both
    // levels and are no runts.
    record.hold(Low, 30).hold(High, 30).hold(Low, 30).hold(Middle, 20).hold(Low, 30).hold(High, 30).hold(Middle, 20);
    record.hold(High, 30).hold(Low, 30);
    return record;
}

TEST(SearchEngine, RuntsByPolarityAndWidth) {
    const auto find = [](SearchPolarity polarity, SearchComparison comparison, double limit) {
        const SearchCondition condition{.type = SearchType::Runt,
                                        .polarity = polarity,
                                        .comparison = comparison,
                                        .timeLimit = limit,
                                        .level = 145,
                                        .lowLevel = 115};
        return Search_FindEvents(Runts().samples, condition, SampleTime).size();
    };
    // Each runt spans its 20 samples and two ramp samples on either side, about 24 ns, which lies
    // between the limits of 4 and 40 ns.
    EXPECT_EQ(find(SearchPolarity::Positive, SearchComparison::MoreThan, 4e-9), 1u);
    EXPECT_EQ(find(SearchPolarity::Negative, SearchComparison::MoreThan, 4e-9), 1u);
    EXPECT_EQ(find(SearchPolarity::Either, SearchComparison::MoreThan, 4e-9), 2u);
    EXPECT_EQ(find(SearchPolarity::Either, SearchComparison::MoreThan, 40e-9), 0u);
}

TEST(SearchEngine, TransitionTimesBetweenTheTwoLevels) {
    // Rises fast, slow, fast and falls slow, slow, fast; the levels at 115 and 145, given the other way round.
    RecordBuilder record{.ramp = 4};
    record.hold(Low, 30).hold(High, 30);
    // A new ramp length applies to the holds that follow; the samples already in the record stay
    // as they are.
    record.ramp = 40;
    record.hold(Low, 30).hold(High, 30).hold(Low, 30);
    record.ramp = 4;
    record.hold(High, 30).hold(Low, 30);
    record.noise(1);
    const auto find = [&](SearchSlope slope, SearchComparison comparison) {
        const SearchCondition condition{.type = SearchType::RiseFall,
                                        .slope = slope,
                                        .comparison = comparison,
                                        .timeLimit = 10e-9,
                                        .level = 115,
                                        .lowLevel = 145};
        return Search_FindEvents(record.samples, condition, SampleTime).size();
    };
    // Between the levels lie 30 codes. A short ramp climbs 12 codes a sample and needs about 2.5
    // ns, a long one about 1.5 codes a sample and needs about 20 ns, so the limit of 10 ns
    // separates them even with the noise.
    EXPECT_EQ(find(SearchSlope::Rise, SearchComparison::MoreThan), 1u);
    EXPECT_EQ(find(SearchSlope::Rise, SearchComparison::LessThan), 2u);
    EXPECT_EQ(find(SearchSlope::Fall, SearchComparison::MoreThan), 2u);
    EXPECT_EQ(find(SearchSlope::Either, SearchComparison::MoreThan), 3u);
    EXPECT_EQ(find(SearchSlope::Either, SearchComparison::LessThan), 3u);
}

TEST(SearchEngine, EmptyAndFlatRecordsHaveNoEvents) {
    EXPECT_TRUE(Search_FindEvents({}, Edge(SearchSlope::Either), SampleTime).empty());
    RecordBuilder flat;
    // The flat record lies exactly on the search level, yet it never comes from beyond the
    // hysteresis and so has no edge.
    flat.hold(Middle, 100);
    EXPECT_TRUE(Search_FindEvents(flat.samples, Edge(SearchSlope::Either), SampleTime).empty());
}

// A spectrum in dB of tones at the given bins over a noise floor with ripple.
std::vector<float> Spectrum(std::initializer_list<std::pair<int, float>> tones) {
    std::vector<float> spectrum(512);
    std::mt19937 random(3);
    std::uniform_real_distribution<float> ripple(-3, 3);
    for (float& bin : spectrum) bin = -80 + ripple(random);
    for (const auto& [bin, level] : tones) {
        // A tone falls by 12 dB a bin over four bins on each side, and the floor stays where it is
        // higher. The index is not checked, so a tone's bin must lie between 4 and 507.
        for (int i = -4; i <= 4; ++i) spectrum[bin + i] = std::max(spectrum[bin + i], level - 12.0f * std::abs(i));
    }
    return spectrum;
}

TEST(PeakSearch, HighestPeaksFirstAndLevelPeaksByFrequency) {
    const std::vector<float> spectrum = Spectrum({{50, -20}, {200, -6}, {400, -30}});
    // The floor runs from -83 to -77 dB, so its ripple rises by 6 dB at most and stays under the
    // prominence of 10.
    PeakQuery query{.method = PeakMethod::MaxPeaks, .count = 3, .prominence = 10};
    std::vector<Peak> peaks = Search_FindPeaks(spectrum, query);
    ASSERT_EQ(peaks.size(), 3u);
    EXPECT_EQ(peaks[0].bin, 200);
    EXPECT_EQ(peaks[1].bin, 50);
    EXPECT_EQ(peaks[2].bin, 400);
    EXPECT_FLOAT_EQ(peaks[0].value, -6);

    query.count = 2;
    EXPECT_EQ(Search_FindPeaks(spectrum, query).size(), 2u);
    query.count = 10;  // the ripple of the floor is no peak
    EXPECT_EQ(Search_FindPeaks(spectrum, query).size(), 3u);

    // The whole query is replaced, so the count of 10 does not carry over. The tone at -30 dB
    // stays below the level, and the other two come in order of bin, though the second is the
    // higher.
    query = {.method = PeakMethod::Level, .level = -25, .prominence = 10};
    peaks = Search_FindPeaks(spectrum, query);
    ASSERT_EQ(peaks.size(), 2u);
    EXPECT_EQ(peaks[0].bin, 50);
    EXPECT_EQ(peaks[1].bin, 200);
}

}  // namespace

// The remote list: a header, then a row a peak ended by ";", and rows that would take it past its size left out.
TEST(PeakList, RowsFollowTheHeaderAndStopShortOfTheListsSize) {
    const std::array peaks{PeakEntry{1000, -25.0f}, PeakEntry{2.5e6, 0.5f}};
    EXPECT_EQ(Search_FormatPeakList(peaks), "No.,Frequency,Value;1,1.000000E+03,-2.500E+01;2,2.500000E+06,5.000E-01;");
    EXPECT_EQ(Search_FormatPeakList({}), "No.,Frequency,Value;");

    // The same peak is repeated, so the rows differ in length only by the digits of their number.
    const std::vector<PeakEntry> many(60'000, PeakEntry{1000, -25.0f});
    const std::string list = Search_FormatPeakList(many);
    EXPECT_LE(list.size(), LongestPeakList);
    // A row with a five-digit number has 30 characters, so a list that stops only when the next
    // row no longer fits ends less than 40 short of the limit.
    EXPECT_GT(list.size(), LongestPeakList - 40);
    // The last row is whole: the list is not cut in the middle of one.
    EXPECT_TRUE(list.ends_with(";"));
}
