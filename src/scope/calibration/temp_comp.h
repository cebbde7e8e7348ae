// The temperature compensation of the channel offsets and its calibration run. UI thread, except where noted.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "scope/ui/menu_ids.h"
#include "scope/vertical/channel_settings.h"

// Bit n: the 1 MOhm table compensates channel n; bit n + 4: the 50 ohm table does.
inline unsigned TcChannelMask = 0;
// The temperature accumulator once the instrument had warmed up; 0 until then.
inline std::uint32_t WarmTemperature = 0;

// A temperature calibration is to run at the next start. It is kept in the settings of CH1, which the settings
// backup carries over the power cycle; a default setup clears it. Only the backup's own request counts: a recalled
// setup keeps the instrument's mark, and any other value is no request.
inline constexpr std::uint32_t TempCalRequested = 0x4C41'4354;  // "TCAL"
inline std::uint32_t& TempCalPending() { return Channels[0].calibrationMark; }

// At start, after the table file is read.
void Cal_TcInit();
void Cal_TcSetReference();
// Every 35 UI turns: has the acquisition thread apply the offsets again while the compensation is on.
void Cal_TcPeriodicApply();
// Acquisition thread: ends the window ten minutes after the temperature passed 95 % of the calibrated rise.
void Cal_TcShortenWindow();
// -1 without a table; else whether `code` lies above `percent` of the table's rise.
int Cal_TcTempAbove(int percent, std::uint16_t code);
// Whether more than `seconds` have passed since the compensation's start time stamp.
bool Cal_SecondsSinceStartAbove(double seconds);
// The periodic look at the temperature: once the instrument has warmed up, it notes the warm temperature. True then.
bool Cal_TcSaveWarmTemp();
// At the end of every UI turn: runs a pending calibration.
void Cal_TcService();
// Every turn: the temperature calibration is disarmed once its side menu is no longer the current one.
void Cal_TcMenuGuard();

// The keys of the temperature page.
void Cal_TcArm();
void Cal_TcToggle();
bool Cal_TcArmed();

// Keys of the temperature menu: 1 arms the calibration, 2 switches the compensation, 4 deletes the table (extended
// service only); every key but 1 disarms. Key 2 of the factory self-calibration menu, which opens the phase page, makes
// the page's window. Keys of other menus, and every key below the service level, do nothing here.
void Cal_TcMenuKey(SideMenu menu, int key);
// The Select key, with the side menu it was pressed in: on the temperature page while armed, marks the calibration
// for the next start and waits for the power to go; anywhere else, or unarmed, nothing.
void Cal_StartTempCalibration(SideMenu menu);
// The state of the compensation for the system backup: `SensorFaultBits` (4 bytes, little-endian) and `TcChannelMask`
// (2 bytes), in "/var/tmp/SYSTEM/TCst". False when it could not be written.
inline constexpr std::string_view TcStatusFilePath = "/var/tmp/SYSTEM/TCst";
bool Cal_WriteTcStatusFile();
std::array<std::uint8_t, 6> Cal_TcStatusRecord();

std::string Cal_TcStatusText();
std::string Cal_TcStateText();
