// The battery-backed calendar clock, which keeps local time.
#pragma once

#include <ctime>
#include <string>

// The years that the clock keeps; the texts of a time outside them show the first.
inline constexpr int FirstClockYear = 2022, LastClockYear = 2037;
inline constexpr int TmYearBase = 1900;  // the year that std::tm counts from

// All zero when the clock cannot be read. Returns the same time as a calendar time.
std::time_t Hw_ReadRtc(std::tm& time);
// The clock as the file and transfer headers show it: "29-Dec-26 07:05:09". A clock outside the years the instrument
// keeps shows its first year.
std::string Hw_HeaderClockText();
// The system's clock, in local time, into the caller's time.
void Hw_GetLocalTime(std::tm& time);

// Fields that are out of range carry over, as in mktime.
bool Hw_SetRtcTime(std::tm time, bool asUtc = false);
bool Hw_WriteRtcTime(std::time_t time, bool asUtc = false);

bool Hw_SyncRtcFromSystemTime(bool asUtc = false);
bool Hw_SyncSystemTimeFromRtc();
