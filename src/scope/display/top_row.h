// The readouts of the screen's top row: logo, record length, sample rate, date and time.
#pragma once

#include <ctime>
#include <string>
#include <string_view>

void Disp_PaintLogo();
void Disp_DestroyLogo();
void Disp_PaintRecordLength();
void Disp_DestroyRecordLength();
void Disp_PaintSampleRate();
void Disp_DestroySampleRate();
void Disp_PaintDateTime();
void Disp_DestroyDateTime();
// The clock is next painted a second from now: a repaint of the whole screen has just drawn it.
void Disp_DelayDateTimeRepaint();
// The local time as the clock last read it, so that what is stamped with it agrees with the screen; read now before the
// clock was first painted. Any thread.
std::tm Disp_LastClockTime();
// The calendar time as the UI turn last took it, every 200 of its turns. UI thread only.
inline std::time_t StartTimeClock = 0;

// A readout of fewer than 8 characters is padded with blanks to 8; an empty one stays empty.
std::string Disp_PadRateText(std::string_view text);
std::string Disp_PadPointsText(std::string_view text);

// Sets the real-time clock to the local time being set (Sys_DateTimeBeingSet), tells the user whether that worked
// and rebuilds the readout. A menu's key (`menu` or `key` not 0) sets whole minutes; 0, 0 keeps the seconds.
bool Disp_SetDateTime(int menu, int key);
// The system time takes the real-time clock's.
bool Disp_SyncClockFromRtc();
