/*
 * Checks how go/no-go templates are made and stored. An automatic template widens a trace by a
 * tolerance into an upper and a lower limit for each column. Reference data with several samples a
 * column is reduced to one limit a column, the lowest or the highest sample depending on the table
 * it is written to. The last test judges samples against a template that was never filled.
 */
#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "scope/apps/limits/gng_engine.h"
#include "scope/apps/limits/mask_limits.h"

namespace {

// The ratio is the number of samples a column. Temporary vectors passed here live until the end of
// the calling statement, so the result must be used within it.
ScreenSamples Screen(const std::vector<Code>& samples, float ratio) {
    return {.samples = samples, .ratio = ratio, .recordLength = static_cast<int>(samples.size())};
}

TEST(GngTemplates, ToleranceIsTwoAndAHalfCodesAPercentTruncated) {
    // 1 gives 2.5 codes and 1.1 gives 2.75; both are cut to 2, not rounded.
    EXPECT_EQ(Gng_ToleranceCodes(1), 2);
    EXPECT_EQ(Gng_ToleranceCodes(1.1f), 2);
    EXPECT_EQ(Gng_ToleranceCodes(0.4f), 1);
    EXPECT_EQ(Gng_ToleranceCodes(4), 10);
    EXPECT_EQ(Gng_ToleranceCodes(40), 100);
}

TEST(GngTemplates, AutoTemplateOfAFlatLineHasNoOpenEnds) {
    const ColumnLimits limits = Gng_AutoTemplate(Screen(std::vector<Code>(10'000, 128), 10), 10);
    // Column 1000 is checked although the 10'000 samples fill only columns 0 to 999: it must be
    // bounded too.
    for (const int column : {0, 5, 500, 995, 1000}) {
        EXPECT_EQ(limits.upper[column], 138) << column;
        EXPECT_EQ(limits.lower[column], 118) << column;
    }
    const ColumnLimits high = Gng_AutoTemplate(Screen(std::vector<Code>(1000, 250), 1), 10);
    EXPECT_EQ(high.upper[0], 255);
    EXPECT_EQ(high.lower[0], 240);
}

TEST(GngTemplates, WideningNearTheEndsUsesOnlyTheColumnsThereAre) {
    std::vector<Code> samples(1000, 100);
    samples[0] = 150;
    const ColumnLimits limits = Gng_AutoTemplate(Screen(samples, 1), 4);
    // The peak at column 0 has no columns to its left; to the right it reaches column 4 and ends
    // before 5.
    EXPECT_EQ(limits.upper[0], 154);
    EXPECT_EQ(limits.upper[4], 154);
    EXPECT_EQ(limits.upper[5], 104);
}

TEST(GngTemplates, ReducingKeepsTheLowestForTheUpperLimitAndTheHighestForTheLower) {
    std::vector<std::uint16_t> samples(2500);
    std::iota(samples.begin(), samples.end(), 0);
    // Each value tells its sample's index, so a limit shows which samples its group took. The 77
    // in column 1000 must survive, as the samples fill just 1000 columns.
    for (auto& sample : samples) sample %= 200;
    std::array<std::int16_t, LimitColumns> upper{}, lower{};
    upper[1000] = lower[1000] = 77;
    Limits_ReduceToColumns(2.5f, samples, true, upper);
    Limits_ReduceToColumns(2.5f, samples, false, lower);
    // Groups of 3 and 2 samples: 0-2, 3-4, 5-7 ...; the last column ends at sample 2499.
    EXPECT_EQ(upper[0], 0);
    EXPECT_EQ(lower[0], 2);
    EXPECT_EQ(upper[1], 3);
    EXPECT_EQ(lower[1], 4);
    EXPECT_EQ(lower[999], 2499 % 200);
    EXPECT_EQ(upper[1000], 77);

    std::vector<std::uint16_t> quarter(1250);
    std::iota(quarter.begin(), quarter.end(), 0);
    Limits_ReduceToColumns(1.25f, quarter, false, lower);
    EXPECT_EQ(lower[2], 2);
    EXPECT_EQ(lower[3], 4);  // samples 3 and 4
    // The last column takes samples 1248 and 1249, and the limit holds the low eight bits of the
    // highest, 225.
    EXPECT_EQ(lower[999], 1249 & 0xFF);
}

// Each set's own upper table keeps the lowest samples; the other set's upper table counts as any other table.
TEST(GngTemplates, EachSetReducesIntoItsOwnUpperTableByTheLowest) {
    std::vector<std::uint16_t> pairs(2000);
    for (std::size_t i = 0; i < pairs.size(); ++i) pairs[i] = i % 2 == 0 ? 100 : 140;
    // References to the global tables are needed, because the choice of lowest or highest depends
    // on which table is passed, not on its contents.
    auto& first = GngTemplates[0].limits;
    auto& second = GngTemplates[1].limits;
    Gng_CompressReferenceAdv(2, pairs, second.upper);
    Gng_CompressReferenceAdv(2, pairs, second.lower);
    Gng_CompressReferenceAdv(2, pairs, first.upper);
    EXPECT_EQ(second.upper[500], 100);
    EXPECT_EQ(second.lower[500], 140);
    EXPECT_EQ(first.upper[500], 140);
    Gng_CompressReference(2, pairs, first.upper);
    Gng_CompressReference(2, pairs, second.upper);
    EXPECT_EQ(first.upper[500], 100);
    EXPECT_EQ(second.upper[500], 140);
}

TEST(GngTemplates, ARunBeforeAnyTemplateFailsOnAnySampleAboveZero) {
    const ColumnLimits empty{};
    // Both limits are 0 in each column, so 1 lies above the band while 0 lies on its edge and
    // counts as inside.
    EXPECT_TRUE(Mask_LeavesBand(Screen(std::vector<Code>(1000, 1), 1), empty));
    EXPECT_FALSE(Mask_LeavesBand(Screen(std::vector<Code>(1000, 0), 1), empty));
}

}  // namespace
