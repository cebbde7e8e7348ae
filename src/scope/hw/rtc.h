// The battery-backed calendar clock, which keeps local time.
#pragma once

#include <ctime>

// All zero when the clock cannot be read. Returns the same time as a calendar time.
std::time_t Hw_ReadRtc(std::tm& time);
// The system's clock, in local time.
std::tm Hw_GetLocalTime();

// Fields that are out of range carry over, as in mktime.
bool Hw_WriteRtcTm(std::tm time, bool asUtc = false);
bool Hw_WriteRtcTime(std::time_t time, bool asUtc = false);

bool Hw_SyncRtcFromSystemTime(bool asUtc = false);
bool Hw_SyncSystemTimeFromRtc();
