/*
 * Paces the settings backup; a change reported during the countdown is not remembered, so the
 * caller must keep reporting it.
 */
#include "scope/core/auto_save.h"

bool Sys_AutoSaveTurn(AutoSaveCountdown& countdown, bool settingsChanged, bool calibrating) {
    if (countdown.turnsLeft > 0) {
        --countdown.turnsLeft;
        return false;
    }
    if (!settingsChanged || calibrating) return false;
    countdown.turnsLeft = TurnsBetweenBackups;
    return true;
}
