// The temperature sensor, and the correction of the offset drift while the instrument warms up.
#pragma once

#include <atomic>
#include <cstdint>

#include "base/flags.h"

// A temperature code is a reading (1/32 degree) plus this.
inline constexpr int TemperatureCodeZero = 8192;

// 16 times a temperature code.
inline std::atomic<std::uint32_t> TemperatureNow{0};
inline std::atomic<std::uint32_t> TemperatureAtCal{0};

inline bool TemperatureAveraging = false;
inline std::uint16_t TemperatureSampleCount = 0;

enum class SensorFault : std::uint32_t {
    BadStatus = 0x01,
    OutOfRange = 0x02,
    Absent = 0x04,
    KeepsFailing = 0x08,
    WarmCaptured = 0x10,  // no fault: the calibration keeps this in the same word
};
// The sensor's status: its error bits, and whether the warm temperature has been taken.
inline FlagWord<SensorFault> SensorFaultBits;

// Reasons not to compensate.
enum class TempCompOff : std::uint8_t { WarmedUp = 0x01, SensorAbsent = 0x04, SensorFailing = 0x08 };
inline FlagWord<TempCompOff> TempCompOffFlags;

// Follows the stored switch, but is off while a calibration runs.
inline std::atomic<bool> TempCompActive{false};
// How long after the compensation's start time stamp the drift is compensated in full.
inline std::atomic<int> TcWindowMinutes{40};
// The start time stamp, in seconds of instrument time: taken at start, right after the table file is read.
inline std::atomic<double> TcStartSeconds{0};

// Busy: another thread is reading the sensor.
enum class SensorResult { Ok = 0, NoDevice = -1, Refused = -3, TooManyFailures = -4, BadReading = -5, Busy = -6 };

SensorResult Hw_ReadSensor(std::int16_t& reading);
SensorResult Hw_InitTemperature();
// Folds a reading into the running average, while TemperatureAveraging is on.
SensorResult Hw_AverageTemperature();
// Adds a reading to TemperatureNow, which is then a plain sum of TemperatureSampleCount codes.
SensorResult Hw_AccumulateTemperature();

// 1 during the window, then falling to 0 in 100 s.
float Hw_WarmupWeight();
// In converter codes at the channel's applied scale.
float Hw_TempDriftOffset(int channel);
