// The meter's calibration constants and their file, DMMCAL.dat: 104 slots of zero offsets (counts) and gains (value
// of the range's unit per count), a continuity count, and the reference-junction temperature.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

inline constexpr int DmmCalSlotCount = 104;
inline constexpr std::size_t DmmCalFileBytes = 840;
inline constexpr const char* DmmCalPath = "/home/dso/DMMCAL.dat";
inline constexpr float LowestReferenceTemp = 0, HighestReferenceTemp = 50;

// Slots by what they hold. A DC range has a pair of zero offsets and a pair of gains, one for each sign.
namespace dmmslot {
inline constexpr int ContinuityCount = 0;
inline constexpr int OhmZero = 1;  // ranges 1..8
inline constexpr int OhmGain = 9;
inline constexpr int DcMvZeroPositive = 17, DcMvZeroNegative = 18;  // then the next range two slots on
inline constexpr int DcMvGainPositive = 21, DcMvGainNegative = 22;
inline constexpr int DcVZeroNegative = 25, DcVZeroPositive = 26;
inline constexpr int DcVGainPositive = 33, DcVGainNegative = 34;
inline constexpr int AcMvZero = 41, AcMvGain = 43;
inline constexpr int AcVZero = 45, AcVGain = 49;  // ranges 1..4
inline constexpr int AcMvDcZeroPositive = 53, AcMvDcZeroNegative = 54;
inline constexpr int AcMvDcGainPositive = 57, AcMvDcGainNegative = 58;
inline constexpr int DcMaZeroNegative = 77, DcMaZeroPositive = 78;
inline constexpr int DcMaGainPositive = 81, DcMaGainNegative = 82;
inline constexpr int DcAZeroNegative = 85, DcAZeroPositive = 86;
inline constexpr int DcAGainPositive = 87, DcAGainNegative = 88;
inline constexpr int AcMaZero = 89, AcMaGain = 91;
inline constexpr int AcAZero = 93, AcAGain = 94;
}  // namespace dmmslot

enum class DmmSlotType : std::uint8_t { Count64, Count32, Real };
DmmSlotType Dmm_SlotType(int slot);

// Every slot as a double; an integer slot holds a whole number.
struct DmmCalibrationRecord {
    std::array<double, DmmCalSlotCount> slots{};
    float referenceTemp = 0;
    std::array<std::uint8_t, 4> trailer{};  // not interpreted, written back as read
};
inline DmmCalibrationRecord DmmCalibration;

inline std::int32_t Dmm_CalZero(int slot) { return static_cast<std::int32_t>(DmmCalibration.slots[slot]); }
inline double Dmm_CalGain(int slot) { return DmmCalibration.slots[slot]; }

// The file's bytes and back. A short image replaces only the slots that it holds.
DmmCalibrationRecord Dmm_UnpackCalibration(std::span<const std::uint8_t> image, const DmmCalibrationRecord& before);
std::vector<std::uint8_t> Dmm_PackCalibration(const DmmCalibrationRecord& record);

// The file missing leaves the constants as they are. The reference temperature is held to 0..50.
void Dmm_LoadCalibration();
bool Dmm_SaveCalibration();
