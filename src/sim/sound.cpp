/*
 * Takes the place of the sound device and its volume control: requests set the sample format, and
 * write sleeps for as long as the samples would play. The bench command reads the same atomics, so
 * it can report while a write is still asleep.
 */
#include "sim/sound.h"

#include "base/byte_order.h"
#include "base/text.h"
#include "platform/board/sound.h"
#include "platform/clock.h"

namespace sim {
namespace {

constexpr int BlockSize = 4096;
constexpr int LowestRate = 4000;
constexpr int HighestRate = 48000;

}  // namespace

Sound::Sound(Board& board) {
    board.attach(platform::SoundDevice, *this);
    board.attach(platform::AudioControlDevice, *this);
    board.addCommand("sound", [this](Arguments arguments) {
        if (!arguments.empty()) return Error("usage: sound");
        return Ok(Format("volume=%u rate=%d bytes=%zu", volume_.load(), rate_.load(), bytesPlayed_.load()));
    });
}

int Sound::request(std::uint32_t code, std::span<std::uint8_t> argument) {
    if (argument.size() != sizeof(std::int32_t)) return -1;
    auto value = LoadLittleEndian<std::int32_t>(argument);
    switch (code) {
    case platform::SoundBlockSizeRequest: value = BlockSize; break;
    // The caller gets back what was granted: a request for 96000 stores and returns 48000.
    case platform::SoundSpeedRequest: value = rate_ = std::clamp(value, LowestRate, HighestRate); break;
    case platform::SoundStereoRequest: value = stereo_ = value != 0; break;
    case platform::SoundSampleSizeRequest: value = bits_ = value == 16 ? 16 : 8; break;
    default: return -1;
    }
    StoreLittleEndian(argument, value);
    return 0;
}

int Sound::command(std::uint32_t code, std::uint32_t value) {
    if (code == platform::AudioVolumeCommand) volume_ = value;
    // A sync has nothing left to wait for, since write returns after the playing time.
    return code == platform::AudioVolumeCommand || code == platform::SoundSyncRequest ? 0 : -1;
}

long Sound::write(std::span<const std::uint8_t> bytes, std::uint32_t /*position*/) {
    // At 8000 Hz, 8 bits and mono this is 8000, so 4096 bytes take 0.512 s.
    const long bytesPerSecond = long{rate_} * (bits_ / 8) * (stereo_ + 1);
    platform::Sleep(platform::Duration(1s) * std::ssize(bytes) / bytesPerSecond);
    bytesPlayed_ += bytes.size();
    return std::ssize(bytes);
}

}  // namespace sim
