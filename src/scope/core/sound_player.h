// Plays a sound file: Creative Voice, PCM WAVE, or anything else as raw 8-bit mono samples at 8000 Hz.
#pragma once

#include <atomic>
#include <cstdint>
#include <span>
#include <string>

#include "platform/board/board.h"

// Starts a playback thread, after the playback before it has ended. False when the path is no file.
bool Sys_PlaySoundFile(const std::string& path);

// Plays the content of a file until it ends or `stop` is set. Returns what went wrong; empty when nothing did.
std::string Sys_SoundPlayFile(std::span<const std::uint8_t> file, platform::Device& device,
                              const std::atomic<bool>& stop);

// Ends the playback at its next block.
void Sys_StopSound();
