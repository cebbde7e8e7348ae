/*
 * Copies the C library's broken-down time into the fixed-width record of a file header, and prints
 * such a record as one line of text.
 */
#include "scope/apps/view/app_file_header.h"

#include <cstdio>

#include "base/month_names.h"
#include "scope/hw/rtc.h"

namespace {

constexpr int YearsFrom = FirstClockYear - TmYearBase, YearsTo = LastClockYear - TmYearBase;  // as std::tm counts

}  // namespace

AppFileTime AppFile_TimeOf(const std::tm& time) {
    // `unused` is not named here and so keeps its default 0.
    return {.second = time.tm_sec,
            .minute = time.tm_min,
            .hour = time.tm_hour,
            .day = time.tm_mday,
            .month = time.tm_mon,
            .year = time.tm_year,
            .weekday = time.tm_wday,
            .yearDay = time.tm_yday,
            .daylight = time.tm_isdst,
            .utcOffset = static_cast<std::int32_t>(time.tm_gmtoff)};
}

AppFileTime AppFile_Now() {
    std::tm now{};
    Hw_GetLocalTime(now);
    return AppFile_TimeOf(now);
}

std::string AppFile_TimeText(AppFileTime& time) {
    if (time.year < YearsFrom || time.year > YearsTo) time.year = YearsFrom;
    std::array<char, 48> text{};
    const std::string_view month = MonthAbbreviation(time.month);
    // The month needs an explicit length, since a string_view need not end in a zero; adding
    // TmYearBase turns 122 back into 2022.
    std::snprintf(text.data(), text.size(), "%.2d %.*s %d %.2d:%.2d:%.2d", time.day, static_cast<int>(month.size()),
                  month.data(), time.year + TmYearBase, time.hour, time.minute, time.second);
    return text.data();
}
