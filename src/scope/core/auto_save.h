// How often the settings backup follows the changes: a change is backed up in the next turn of the UI thread, but
// never in the first turns after power-on, and two backups lie a fixed number of turns apart.
#pragma once

inline constexpr int TurnsBeforeFirstBackup = 50;
inline constexpr int TurnsBetweenBackups = 400;

struct AutoSaveCountdown {
    int turnsLeft = TurnsBeforeFirstBackup;
};

// One turn of the countdown. True when this turn is to back the settings up, which restarts the count; a calibration
// holds a change back until it has ended.
bool Sys_AutoSaveTurn(AutoSaveCountdown& countdown, bool settingsChanged, bool calibrating);
