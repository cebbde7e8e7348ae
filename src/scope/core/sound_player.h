// Plays a sound file: Creative Voice, PCM WAVE, or anything else as raw 8-bit mono samples at 8000 Hz.
#pragma once

#include <string>

#include "platform/board/board.h"

// Starts a playback thread, after the playback before it has ended. False when the path is no file.
bool Sys_PlaySoundFile(const std::string& path);

// Why a playback ended before the end of its file, and what the reason is about; no reason when nothing went wrong.
struct SoundFailure {
    enum class Subject { File, Device, None };
    std::string reason;
    Subject subject = Subject::File;
};

// The playback thread's work once the sound device is open: the file is streamed to the device, a block at a time,
// until it ends or a stop is asked for.
SoundFailure Sys_SoundPlayThrough(platform::Device& device, const std::string& path);

// The console's line for a failure: "/dev/dsp: ..." for the device, "FILE: ..." for the file, a refused block size
// as it stands.
std::string Sys_SoundFailureLine(const SoundFailure& failure, const std::string& path);

// Ends the playback before its next block.
void Sys_StopSound();
