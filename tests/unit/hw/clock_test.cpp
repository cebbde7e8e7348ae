#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "platform/board/board.h"
#include "platform/board/nodes.h"
#include "scope/hw/rtc.h"
#include "sim/board.h"
#include "sim/operating_system.h"
#include "unit/temporary_root.h"

namespace {

class Clock : public testing::Test {
protected:
    Clock() { platform::InstallBoard(board); }

    TemporaryRoot root;
    sim::Board board{4};
    sim::OperatingSystem system{board};
};

TEST_F(Clock, TheSystemTakesTheCalendarClocksTime) {
    std::tm set{};
    set.tm_year = 2030 - TmYearBase;
    set.tm_mon = 5;
    set.tm_mday = 14;
    set.tm_hour = 9;
    ASSERT_TRUE(Hw_WriteRtcTm(set));
    ASSERT_TRUE(Hw_SyncSystemTimeFromRtc());

    std::tm read{};
    Hw_ReadRtc(read);
    EXPECT_EQ(read.tm_year, set.tm_year);
    EXPECT_EQ(read.tm_mday, 14);
    // The caller's time is completed as a calendar time: its weekday, day of the year and summer-time flag.
    EXPECT_EQ(read.tm_wday, 5);
    EXPECT_EQ(read.tm_yday, 164);
    EXPECT_GE(read.tm_isdst, 0);
    std::tm now{};
    Hw_GetLocalTime(now);
    EXPECT_EQ(now.tm_year, set.tm_year);
    EXPECT_EQ(now.tm_hour, 9);
}

// The time stamp of a waveform header: day, month name, two-digit year and time; a year the clock cannot have been
// set to stands as its first year.
TEST_F(Clock, TheHeaderStampTakesOnlyTheClocksYears) {
    const struct {
        int year;
        const char* stamp;
    } cases[] = {{2030, "14-Jun-30 09:05:07"},
                 {2037, "14-Jun-37 09:05:07"},
                 {2040, "14-Jun-22 09:05:07"},
                 {2021, "14-Jun-22 09:05:07"}};
    for (const auto& c : cases) {
        std::tm set{};
        set.tm_year = c.year - TmYearBase;
        set.tm_mon = 5;
        set.tm_mday = 14;
        set.tm_hour = 9;
        set.tm_min = 5;
        set.tm_sec = 7;
        ASSERT_TRUE(Hw_WriteRtcTm(set)) << c.year;
        // The clock runs on between the write and the read: on a busy machine a second may pass.
        const std::string stamp = Hw_HeaderClockText();
        const std::string expected = c.stamp;
        const std::string nextSecond = expected.substr(0, expected.size() - 2) + "08";
        EXPECT_TRUE(stamp == expected || stamp == nextSecond) << c.year << ": " << stamp;
    }
}

// A clock that cannot be read gives an all-zero time; the system's clock must not be set back to 1900 from it.
TEST_F(Clock, AClockThatCannotBeReadLeavesTheSystemsTime) {
    const std::time_t before = system.time();
    board.detach(platform::RtcDevice);
    EXPECT_FALSE(Hw_SyncSystemTimeFromRtc());
    EXPECT_GE(system.time(), before);
}

// Setting the date and time says whether the clock took it: without a clock, every way of writing it fails.
TEST_F(Clock, WritingAClockThatIsNotThereFails) {
    board.detach(platform::RtcDevice);
    std::tm now{};
    Hw_GetLocalTime(now);
    EXPECT_FALSE(Hw_WriteRtcTm(now));
    EXPECT_FALSE(Hw_WriteRtcTime(system.time(), true));
    EXPECT_FALSE(Hw_SyncRtcFromSystemTime());
}

// The kernel is given the C library's zone with the clock: minutes west, one hour less for a zone that keeps summer
// time, whatever the season. The PC's own zone is put back afterwards.
TEST_F(Clock, TheKernelTakesTheLocalZoneWithTheClock) {
    const char* pcZone = std::getenv("TZ");
    const std::optional<std::string> saved = pcZone ? std::optional<std::string>(pcZone) : std::nullopt;
    const struct {
        const char* zone;
        int minutesWest;
    } cases[] = {{"UTC0", 0}, {"EST5EDT", 240}, {"JST-9", -540}, {"IST-5:30", -330}};
    for (const auto& c : cases) {
        setenv("TZ", c.zone, 1);
        ASSERT_TRUE(Hw_SyncSystemTimeFromRtc()) << c.zone;
        EXPECT_EQ(system.timeZone(), c.minutesWest) << c.zone;
    }
    if (saved) {
        setenv("TZ", saved->c_str(), 1);
    } else {
        unsetenv("TZ");
    }
    tzset();
    EXPECT_FALSE(system.setTimeZone(24 * 60));
    EXPECT_EQ(system.timeZone(), -330);
}

}  // namespace
