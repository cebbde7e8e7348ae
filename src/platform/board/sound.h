// The sound output, which speaks the Open Sound System's requests, and its volume control.
#pragma once

#include <cstdint>
#include <string_view>

namespace platform {

inline constexpr std::string_view SoundDevice = "/dev/dsp";

// Each but the first takes an int32 and leaves in it what the device chose.
inline constexpr std::uint32_t SoundSyncRequest = 0x5001;
inline constexpr std::uint32_t SoundSpeedRequest = 0xC0045002;
inline constexpr std::uint32_t SoundStereoRequest = 0xC0045003;
inline constexpr std::uint32_t SoundBlockSizeRequest = 0xC0045004;
inline constexpr std::uint32_t SoundSampleSizeRequest = 0xC0045005;

inline constexpr std::string_view AudioControlDevice = "/dev/audio_ctrl";
inline constexpr std::uint32_t AudioVolumeCommand = 1;  // 0 mutes; 27..63 are the ten levels

}  // namespace platform
