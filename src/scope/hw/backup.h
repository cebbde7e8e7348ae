// The settings backup in the FRAM, which brings the instrument back after power-off as it was left.
#pragma once

// Stores the settings in force. A backup that cannot be stored is logged and leaves the previous one in place.
void BackupStatus();

// Loads and applies the backup. An FRAM that holds none, or a damaged stream, leaves the settings as they are; a backup
// with a wrong sum gives the factory images.
void Hw_RestoreBackupStatus();

// For a key held at power-on: spoils the backup, so that the restore falls back to the defaults, after keeping a copy
// for diagnosis. False, with the backup untouched, when the copy cannot be written.
bool ReLoadDefaultSetup();
