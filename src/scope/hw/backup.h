// The settings backup in the FRAM, which brings the instrument back after power-off as it was left.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <mutex>

#include "scope/storage/setup_apply.h"

// Taken by the backup while it compresses the settings and stores them, and by the reading of a waveform file from its
// read to its last sample, so that the two never run side by side.
inline std::mutex BackupLock;

// Stores the settings in force. A backup that cannot be stored is logged and leaves the previous one in place.
void BackupStatus();

// Loads and applies the backup. An FRAM that holds none, or a damaged stream, leaves the settings as they are, and
// nothing is applied (false); a backup with a wrong sum gives the factory images. After a calibration the language and
// the remote interfaces stay as they are now, whatever the backup holds.
bool Hw_RestoreBackupStatus(SetupOrigin origin = SetupOrigin::PowerOn);

// For a key held at power-on (`flag` SpoilBackup; any other does nothing): spoils the backup, so that the restore
// falls back to the defaults, after keeping a copy for diagnosis. BackupCopyFailed, with the backup untouched, when the
// copy cannot be written; else 0.
inline constexpr int SpoilBackup = 1;
inline constexpr int BackupCopyFailed = -1;
int ReLoadDefaultSetup(int flag);

// Service routines. The two with files overwrite the backup: the first writes a pattern of 8192 bytes to the FRAM and
// to /mnt/Write2.txt, the second copies what the FRAM holds to /mnt/Read2.txt. False when a transfer fails.
inline constexpr std::size_t FramTestWords = 1024;
bool Hw_FramTestWrite();                                     // 1024 bytes counting 0..255
std::array<std::uint32_t, FramTestWords> Hw_FramTestRead();  // a word a byte; zeros when the FRAM cannot be read
bool Hw_FramTestWriteFile();
bool Hw_FramTestReadFile();
