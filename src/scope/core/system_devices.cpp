/*
 * Opens the audio or the watchdog device at each call and sends it one command; when the device
 * does not open, nothing is sent.
 */
#include "scope/core/system_devices.h"

#include "platform/board/board.h"
#include "platform/board/nodes.h"
#include "platform/board/sound.h"
#include "scope/display/display_settings.h"

void Sys_SetAudioLevel() {
    constexpr int LowestVolume = 27;
    constexpr int VolumePerLevel = 4;
    const int level = BeeperSettings.beeperLevel;
    if (platform::Device* device = platform::OpenDevice(platform::AudioControlDevice)) {
        // Level 3 gives 27 + 4 * 3 = 39; any negative level sends 0.
        device->command(platform::AudioVolumeCommand, level < 0 ? 0 : LowestVolume + VolumePerLevel * level);
    }
}

void Sys_WatchdogCommand() {
    std::int32_t option = 1;
    if (platform::Device* device = platform::OpenDevice(platform::WatchdogDevice)) {
        device->requestWith(platform::WatchdogRequest, option);
    }
}
