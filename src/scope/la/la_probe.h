// The logic probe: its memory of 50 words on two serial buses, and the threshold converters of its pods.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "scope/storage/setup/la_settings.h"

// The identification that marks a probe made for this instrument; the model code is the part up to the first ']'.
inline constexpr std::string_view ProbeTagText = "[DSO-4LA][0100]";

inline constexpr int ProbeMemoryWords = 50;
inline constexpr int ProbeBlockBytes = 20;

// What the probe's memory holds, as last read.
struct ProbeCalibration {
    std::array<float, DigitalPodCount> podGain{1, 1, 1, 1};
    std::array<std::int16_t, DigitalPodCount> podOffset{1, 1, 1, 1};  // 10 mV
    std::array<std::uint8_t, ProbeBlockBytes> serial{};
    std::array<std::uint8_t, ProbeBlockBytes> tag{};
    std::uint16_t storedChecksum1 = 0;
    std::uint16_t storedChecksum2 = 0;
};
inline ProbeCalibration LaProbeCalibration;

// Words 0-24 are in the first memory, 25-49 in the second (a sixteen-channel probe's). None when the bus fails.
std::optional<std::uint16_t> La_ProbeReadWord(int word);
bool La_ProbeWriteWord(int word, std::uint16_t value);

// The converter code of a threshold: 2048 at 0 V, 102.4 codes a volt, within 1024..3072.
int La_ThresholdCode(double volts);
// False on a bus error.
bool La_WritePodThresholdDac(int pod, float volts);
// The pod's setting through its calibration.
float La_CalibratedPodVolts(int pod);
// The pod's converter at its setting through the calibration; false on a bus error.
bool La_ApplyPodThreshold(int pod);

// The blocks of the probe's memory, each in both memories of a sixteen-channel probe; the writes are false on a bus
// error. The pods' offsets and gains are in words 0-3 and 25-28, the checksums in words 14 and 39.
bool La_ProbeReadSerial();
bool La_ProbeWriteSerial();
bool La_ProbeReadTag();
bool La_ProbeWriteTag();
void La_ProbeReadChecksums();
bool La_ProbeWriteChecksums();
void La_ProbeReadPodCal();
bool La_ProbeWritePodCal();
// Puts the defaults in force for a memory whose checksum is off.
void La_CheckProbeChecksums();

// Kind 0: LA_Deskew.dat, kind 1: LA_Deskew_Offset.dat, kind 2: the probe's first memory, kind 3: its second.
std::uint16_t La_CalDataChecksum(int kind);
bool La_ProbeTagAccepted();
void La_EnableProbe(bool on);

// The test that the remote commands of the digital channels run first: the module is fitted and has channels.
bool ScpiCmd_LaPresent();
// A logic family of the THReshold command, ECL, TTL, CMOS5, CMOS3, CMOS2 or PECL in that order: its threshold in
// volts, and the preset that the group then holds; 0 V and nothing stored for any other.
float ScpiCmd_ThresholdPreset(int family, int group);
// Moves the four channels of the channel's group by hundredths of a volt, held to +-5 V, and the user's threshold with
// them, and writes the group's threshold to the probe.
void ScpiCmd_StepGroupThreshold(std::int16_t steps, int channel);
