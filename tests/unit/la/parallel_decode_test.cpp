// The parallel-bus decoder on counters, clocked and unclocked.
#include "scope/la/parallel_decode.h"

#include <gtest/gtest.h>

namespace {

// A count on bits 0-7 every four samples, with a clock on bit 8 that rises in the middle of each count.
std::vector<std::uint16_t> ClockedCounter(int counts) {
    std::vector<std::uint16_t> words;
    for (int count = 0; count < counts; ++count) {
        for (int phase = 0; phase < 4; ++phase)
            words.push_back(static_cast<std::uint16_t>((count & 0xFF) | (phase >= 2 ? 0x100 : 0)));
    }
    return words;
}

TEST(ParallelDecode, ClockedCounterGivesEveryCount) {
    const auto words = ClockedCounter(300);
    const auto rising = La_DecodeParallel(words, {.width = 8, .clockBit = 8, .clock = ParallelClock::Rise});
    ASSERT_EQ(rising.values.size(), 300u);
    for (int count = 0; count < 300; ++count) {
        EXPECT_EQ(rising.values[count].value, count & 0xFF);
        EXPECT_EQ(rising.values[count].start, 4 * count + 1);
    }
    // The falling edge comes at the change of count, where the next count is already there.
    const auto falling = La_DecodeParallel(words, {.width = 8, .clockBit = 8, .clock = ParallelClock::Fall});
    ASSERT_EQ(falling.values.size(), 299u);
    EXPECT_EQ(falling.values[0].value, 1);
    // Four bits wide: the count modulo 16.
    const auto narrow = La_DecodeParallel(words, {.width = 4, .clockBit = 8, .clock = ParallelClock::Rise});
    EXPECT_EQ(narrow.values[21].value, 21 % 16);
}

TEST(ParallelDecode, WithoutAClockEveryChangeIsAValue) {
    const auto words = ClockedCounter(40);
    const auto decode = La_DecodeParallel(words, {.width = 8});
    ASSERT_EQ(decode.values.size(), 40u);
    for (int count = 0; count < 40; ++count) EXPECT_EQ(decode.values[count].value, count);
    EXPECT_EQ(decode.values[5].start, 4 * 5 - 1);
}

TEST(ParallelDecode, StopsAtItsLimitAndRefusesAMissingClock) {
    const auto words = ClockedCounter(6000);
    const auto decode = La_DecodeParallel(words, {.width = 8});
    EXPECT_TRUE(decode.overflow);
    EXPECT_EQ(decode.values.size(), MostParallelValues);
    EXPECT_TRUE(La_DecodeParallel(words, {.width = 8, .clock = ParallelClock::Rise}).values.empty());
    EXPECT_TRUE(La_DecodeParallel(words, {.width = 8}, 1'000'000).values.empty());
}

}  // namespace
