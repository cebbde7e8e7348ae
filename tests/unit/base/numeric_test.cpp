/*
 * Checks the arithmetic helpers and the countdown timers. The helper tests run tables of inputs
 * against exact results, with the edges of each range among them. The timers share one list: a
 * timer joins it when it is made, and a tick lowers the running counts in it by one. Time passes
 * here only when a test ticks that list, so the timer tests do not depend on the clock.
 */
#include "base/numeric.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "base/soft_timer.h"
#include "unit/soft_tick.h"

namespace {

TEST(Numeric, TableSearchWorksInBothDirections) {
    const std::array<float, 5> rising{1, 2, 5, 10, 20};
    // The same steps mirrored, so an answer i in the rising table must be 4 - i here. An exact
    // hit, such as 5, gives its own index under either choice.
    const std::array<std::uint16_t, 5> falling{20, 10, 5, 2, 1};
    const std::tuple<float, TableChoice, int> cases[] = {
        {0, TableChoice::Larger, 0},  {99, TableChoice::Smaller, 4}, {5, TableChoice::Larger, 2},
        {5, TableChoice::Smaller, 2}, {6, TableChoice::Larger, 3},   {9, TableChoice::Smaller, 2},
        {7, TableChoice::Nearest, 2}, {8, TableChoice::Nearest, 3},
    };
    for (const auto& [value, choice, index] : cases) {
        EXPECT_EQ(Sys_FindTableIndex(value, rising, choice), index) << value;
        EXPECT_EQ(Sys_FindTableIndex(value, falling, choice), 4 - index) << value;
    }
    // The first two entries are equal and show no direction, so the search gives -1.
    EXPECT_EQ(Sys_FindTableIndex(1, std::array<float, 3>{1, 1, 2}), -1);
    // A table of two entries answers by the choice too, not always with its larger entry.
    const std::array<float, 2> pair{1, 2};
    EXPECT_EQ(Sys_FindTableIndex(1.2f, pair, TableChoice::Smaller), 0);
    EXPECT_EQ(Sys_FindTableIndex(1.2f, pair, TableChoice::Nearest), 0);
    EXPECT_EQ(Sys_FindTableIndex(1.2f, pair, TableChoice::Larger), 1);
}

// A turn has 4096 phases, and the other quarters mirror the first: 1984 is 64 short of the half
// turn and gives the same 6423 as phase 64, while 2112 is 64 past it and gives -6423. Phase 32
// gives 3212, half of 6423, on a straight line between the values at 0 and 64; the true sine would
// be about 3216.
TEST(Numeric, SineFoldsAQuarterWave) {
    const std::pair<unsigned, int> cases[] = {{0, 0},       {32, 3212},    {64, 6423},     {1024, 65535},
                                              {1984, 6423}, {2112, -6423}, {3072, -65535}, {4096, 0}};
    for (const auto& [phase, value] : cases) EXPECT_EQ(Sys_SineLookup(phase), value) << phase;
}

// The exact form repeats the high bits, so white stays white; the quick form leaves the low bits clear and converts
// whole groups of eight pixels only.
TEST(Numeric, ScreenRowsWidenTo24Bits) {
    // Nine pixels make one group of eight and one left over.
    std::vector<std::uint16_t> pixels(9, 0xFFFF);
    // The exact form gives 16 * 8 + 16 / 4 = 132 for red and 32 * 4 + 32 / 16 = 130 for green;
    // without the repeated bits both are 128.
    pixels[1] = 0x8410;  // R 16, G 32, B 16
    // The fill value 7 shows which bytes the quick form leaves alone: the last three, which belong
    // to the ninth pixel.
    std::vector<std::uint8_t> exact(27), quick(27, 7);
    Sys_Rgb565ToRgb888(exact, pixels);
    Sys_Rgb565ToRgb888Neon(quick, pixels);
    EXPECT_EQ((std::vector<std::uint8_t>(exact.begin(), exact.begin() + 6)),
              (std::vector<std::uint8_t>{255, 255, 255, 132, 130, 132}));
    EXPECT_EQ((std::vector<std::uint8_t>(quick.begin(), quick.begin() + 6)),
              (std::vector<std::uint8_t>{248, 252, 248, 128, 128, 128}));
    EXPECT_EQ((std::vector<std::uint8_t>(quick.begin() + 21, quick.end())),
              (std::vector<std::uint8_t>{248, 252, 248, 7, 7, 7}));

    // Seven pixels are less than a group, so nothing is written.
    std::vector<std::uint8_t> few(21, 7);
    Sys_Rgb565ToRgb888Neon(few, std::span(pixels).first(7));
    EXPECT_EQ(few, std::vector<std::uint8_t>(21, 7));
}

TEST(Numeric, DecimalExponentAndWholeNumbers) {
    // The exponent is rounded down, so 0.05 gives -2, and the sign of the value is ignored. Zero,
    // infinity and a value as small as 1e-11 give 0, so a 0 does not by itself mean a value from 1
    // to 10.
    const std::pair<double, int> exponents[] = {{0, 0},    {1e-11, 0}, {0.05, -2},  {0.5, -1},  {1, 0},
                                                {9.99, 0}, {10, 1},    {-12345, 4}, {1e11, 11}, {HUGE_VAL, 0}};
    for (const auto& [x, exponent] : exponents) EXPECT_EQ(Sys_DecimalExponent(x), exponent) << x;
    EXPECT_EQ(Sys_PowerOfTen(0), 1);
    EXPECT_EQ(Sys_PowerOfTen(11), 1e11);

    // Anything below 1 becomes 0 before the mode counts, even 0.9 rounded up. From 1 on, Nearest
    // takes a half upwards.
    const std::tuple<double, Rounding, double> roundings[] = {
        {0.9, Rounding::Up, 0},      {-3, Rounding::Up, 0},
        {2.5, Rounding::Nearest, 3}, {2.4, Rounding::Nearest, 2},
        {2.1, Rounding::Up, 3},      {2, Rounding::Up, 2},
        {2.9, Rounding::Down, 2},    {123456.5, Rounding::Nearest, 123457},
    };
    for (const auto& [x, mode, whole] : roundings) EXPECT_EQ(Sys_RoundByMode(x, mode), whole) << x;
}

// On a tie the second value is the result, which shows only in the sign of a zero.
TEST(Numeric, MagnitudeSmallerAndLargerKeepTheSecondOnATie) {
    EXPECT_EQ(Sys_AbsDouble(-2.5), 2.5);
    EXPECT_FALSE(std::signbit(Sys_AbsDouble(-0.0)));
    EXPECT_EQ(Sys_MinDouble(1, -3), -3);
    EXPECT_EQ(Sys_MaxDouble(1, -3), 1);
    // 0.0 and -0.0 compare equal, so EXPECT_EQ could not tell which of the two came back.
    EXPECT_TRUE(std::signbit(Sys_MinDouble(0.0, -0.0)));
    EXPECT_FALSE(std::signbit(Sys_MinDouble(-0.0, 0.0)));
    EXPECT_TRUE(std::signbit(Sys_MaxDouble(0.0, -0.0)));
}

TEST(Numeric, WordsBytesAndSamplesForLogarithms) {
    using Words = std::array<std::uint16_t, 4>;
    // The lowest 16 bits come first. Fractions are cut, and a negative value gives four zeros.
    EXPECT_EQ(Sys_SplitToWords16(20015998343868.0), (Words{0x9ABC, 0x5678, 0x1234, 0}));  // 0x123456789ABC
    EXPECT_EQ(Sys_SplitToWords16(281474976710661.0), (Words{5, 0, 0, 1}));                // 2^48 + 5
    EXPECT_EQ(Sys_SplitToWords16(3.7), (Words{3, 0, 0, 0}));
    EXPECT_EQ(Sys_SplitToWords16(-2), (Words{}));

    std::array<std::uint8_t, 4> previous{1, 2, 3, 4};
    // The first array is both the old state and the result: an unchanged byte becomes 0, a changed
    // one takes its new value. The last byte went from 4 to 0, so it reads 0 as well.
    Sys_ByteDelta(previous, std::array<std::uint8_t, 4>{1, 5, 3, 0});
    EXPECT_EQ(previous, (std::array<std::uint8_t, 4>{0, 5, 0, 0}));

    std::array<float, 3> floats{};
    Sys_Int16ToFloatClamped(floats, std::array<std::int16_t, 3>{-5, 0, 7});
    // The smallest normal float. Zero and negative samples are raised to it so that their
    // logarithm stays finite.
    constexpr float Smallest = 1.1754943508222875e-38f;
    EXPECT_EQ(floats, (std::array<float, 3>{Smallest, Smallest, 7}));
    // The value moves down one byte and its old low byte is ORed in: 0x56 | 0x78 = 0x7E.
    EXPECT_EQ(Sys_FoldHighBytes(0x12345678), 0x12347Eu);
}

TEST(Numeric, LeapYears) {
    // Months count from 0, so 1 is February. 2000 is a leap year because 400 divides it; 1900 is
    // not.
    EXPECT_EQ(Sys_DaysInMonth(2000, 1), 29);
    EXPECT_EQ(Sys_DaysInMonth(1900, 1), 28);
    EXPECT_EQ(Sys_DaysInMonth(2024, 2), 31);
}

TEST(SoftTimer, RunsOutOnceAndOnlyThenRestarts) {
    SoftTimer timer;
    SoftTimer withoutTimeOut{-20};
    EXPECT_TRUE(Timer_Start(timer, 2));
    TickTimersOnce();
    // A running timer refuses the new time and keeps its count. Had the 50 been loaded, the two
    // ticks below could not bring it to 0.
    EXPECT_FALSE(Timer_Start(timer, 50));
    EXPECT_FALSE(Timer_Expired(timer));
    TickTimersOnce();
    // One tick more than needed: the count stops at 0. A negative count is not ticked at all.
    TickTimersOnce();
    EXPECT_EQ(timer.count, 0);
    EXPECT_EQ(withoutTimeOut.count, -20);
}

TEST(SoftTimer, TicksOnlyOnAnAlarmAndOnceForAlarmsThatComeFasterThanTheLoop) {
    SoftTimer timer{5};
    // Without an alarm since the last pass, the tick does nothing. The two alarms below leave one
    // pending tick, which the next pass uses up, so 5 ends at 4.
    Timer_TickAll();
    EXPECT_EQ(timer.count, 5);
    Timer_OnAlarm();
    Timer_OnAlarm();
    Timer_TickAll();
    Timer_TickAll();
    EXPECT_EQ(timer.count, 4);
}

TEST(SoftTimer, AMadeTimerStartsExpiredAndIsTickedUntilFreed) {
    SoftTimer* const timer = Timer_New();
    ASSERT_NE(timer, nullptr);
    EXPECT_TRUE(Timer_Expired(*timer));
    EXPECT_TRUE(Timer_Start(*timer, 3));
    TickTimersOnce();
    EXPECT_EQ(timer->count, 2);
    Timer_Free(timer);
    // Freeing has to unlink the timer first, or this tick would write to released memory.
    TickTimersOnce();  // a freed timer is no longer in the list
    Timer_Free(nullptr);
}

// Freeing a timer from the middle or the end of the list keeps every other timer ticking, and one made afterwards too.
TEST(SoftTimer, FreeingAnyTimerLeavesTheOthersTicked) {
    SoftTimer* const first = Timer_New();
    SoftTimer* const middle = Timer_New();
    SoftTimer* const last = Timer_New();
    for (SoftTimer* timer : {first, middle, last}) timer->count = 10;
    Timer_Free(middle);
    TickTimersOnce();
    EXPECT_EQ(first->count, 9);
    EXPECT_EQ(last->count, 9);
    // The end of the list is now the first timer, and the next one made has to be linked behind
    // it.
    Timer_Free(last);
    SoftTimer* const later = Timer_New();
    later->count = 10;
    TickTimersOnce();
    EXPECT_EQ(first->count, 8);
    EXPECT_EQ(later->count, 9);
    Timer_Free(first);
    Timer_Free(later);
}

TEST(SoftTimer, ADifferenceBorrowsASecondForTheNanoseconds) {
    // The first time is subtracted from the second: 7.1 s - 5.9 s leaves 2 s and -800,000,000 ns,
    // and borrowing a second makes it 1 s and 200,000,000 ns.
    const std::timespec borrowed =
        Timer_Diff({.tv_sec = 5, .tv_nsec = 900'000'000}, {.tv_sec = 7, .tv_nsec = 100'000'000});
    EXPECT_EQ(borrowed.tv_sec, 1);
    EXPECT_EQ(borrowed.tv_nsec, 200'000'000);
    const std::timespec plain = Timer_Diff({.tv_sec = 5, .tv_nsec = 100}, {.tv_sec = 5, .tv_nsec = 100});
    EXPECT_EQ(plain.tv_sec, 0);
    EXPECT_EQ(plain.tv_nsec, 0);
}

}  // namespace
