// The supply's correction factors, one per setting of each output, and their file PWRCAL.dat.
#pragma once

#include <array>
#include <cstdint>
#include <string>

inline constexpr int PsuSettingCount = 41;                     // 1.0 V to 5.0 V in tenths
inline constexpr int LowestSetting = 10, HighestSetting = 50;  // tenths of a volt

#pragma pack(push, 1)
struct PsuChannelCalibration {
    std::array<char, 20> status{};  // "[Success]" or "[Uncalibrated]"
    std::array<float, PsuSettingCount> factors{};
};
struct PsuCalibrationRecord {
    std::array<PsuChannelCalibration, 2> channel{};
};
#pragma pack(pop)
static_assert(sizeof(PsuChannelCalibration) == 184 && sizeof(PsuCalibrationRecord) == 368);

inline PsuCalibrationRecord PsuCalibration;

PsuCalibrationRecord Psu_DefaultCalibration();
// A factor that is not finite and positive counts as 1.
float Psu_Factor(int output, int setting);
// Defaults, then what the file holds.
void Psu_LoadCalibration();
bool Psu_SaveCalibration();

// The calibration of both outputs against a bench meter of the ZML-T7xx family on the USB serial adapter. It holds
// the UI thread, prompting for the leads. False when the port could not be opened or set up.
bool Psu_Calibrate();
// The status of each output's factors, for the calibration menu.
std::string Psu_CalStatus(int output);
