#include "scope/hw/rtc.h"

#include <optional>

#include "base/month_names.h"
#include "base/text.h"
#include "platform/board/board.h"
#include "platform/board/nodes.h"

namespace {

platform::Device* Hw_OpenRtc() {
    for (const std::string_view path : {platform::RtcDevice, std::string_view("/dev/misc/rtc"), {"/dev/rtc0"}}) {
        if (platform::Device* rtc = platform::OpenDevice(path)) return rtc;
    }
    return nullptr;
}

std::optional<std::tm> ReadClock() {
    platform::Device* rtc = Hw_OpenRtc();
    platform::RtcTime time{};
    if (!rtc || rtc->requestWith(platform::RtcReadRequest, time) < 0) return std::nullopt;
    return std::tm{time.second, time.minute,  time.hour,    time.day, time.month,
                   time.year,   time.weekday, time.yearDay, -1};
}

}  // namespace

std::time_t Hw_ReadRtc(std::tm& time) {
    const std::optional<std::tm> clock = ReadClock();
    if (!clock) {
        time = {};
        std::tm zero{};
        return std::mktime(&zero);
    }
    // The clock keeps local time; mktime completes the caller's fields, summer time included.
    time = *clock;
    return std::mktime(&time);
}

std::string Hw_HeaderClockText() {
    std::tm now{};
    Hw_ReadRtc(now);
    int year = now.tm_year + TmYearBase;
    if (year < FirstClockYear || year > LastClockYear) year = FirstClockYear;
    return Format("%.2d-%s-%.2d %.2d:%.2d:%.2d", now.tm_mday, std::string(MonthAbbreviation(now.tm_mon)).c_str(),
                  year % 100, now.tm_hour, now.tm_min, now.tm_sec);
}

void Hw_GetLocalTime(std::tm& time) {
    const std::time_t now = platform::TheSystem().time();
    localtime_r(&now, &time);
}

bool Hw_WriteRtcTm(std::tm time, bool asUtc) { return Hw_WriteRtcTime(std::mktime(&time), asUtc); }

bool Hw_WriteRtcTime(std::time_t time, bool asUtc) {
    platform::Device* rtc = Hw_OpenRtc();
    std::tm fields{};
    if (!rtc || !(asUtc ? gmtime_r : localtime_r)(&time, &fields)) return false;
    platform::RtcTime record{fields.tm_sec,  fields.tm_min,  fields.tm_hour,
                             fields.tm_mday, fields.tm_mon,  fields.tm_year,
                             fields.tm_wday, fields.tm_yday, 0};
    return rtc->requestWith(platform::RtcSetRequest, record) >= 0;
}

bool Hw_SyncRtcFromSystemTime(bool asUtc) { return Hw_WriteRtcTime(platform::TheSystem().time(), asUtc); }

namespace {

// The C library's zone, as the kernel takes it: minutes west of Greenwich, an hour less while summer time is kept.
int LocalMinutesWest() {
    constexpr int SecondsPerMinute = 60, MinutesPerHour = 60;
    tzset();
    return static_cast<int>(timezone / SecondsPerMinute) - (daylight ? MinutesPerHour : 0);
}

}  // namespace

bool Hw_SyncSystemTimeFromRtc() {
    auto time = ReadClock();
    if (!time) return false;
    platform::System& system = platform::TheSystem();
    if (!system.setTime(std::mktime(&*time))) return false;
    // The zone only stamps file times; a system that declines it has its clock set all the same.
    system.setTimeZone(LocalMinutesWest());
    return true;
}
