// The settings backup follows the changes: not right after power-on, at once for a lone change, and a fixed number
// of turns apart for a run of them.
#include "scope/core/auto_save.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The turns, counted from power-on, at which a backup is written when the settings change in every turn of `changed`.
std::vector<int> BackupTurns(int turns, bool (*changed)(int turn), bool (*calibrating)(int turn)) {
    AutoSaveCountdown countdown;
    std::vector<int> backups;
    bool pending = false;
    for (int turn = 0; turn < turns; ++turn) {
        pending |= changed(turn);
        if (Sys_AutoSaveTurn(countdown, pending, calibrating(turn))) {
            backups.push_back(turn);
            pending = false;
        }
    }
    return backups;
}

bool Never(int) { return false; }
bool Always(int) { return true; }

TEST(AutoSave, NoBackupFollowsPowerOnAtOnceAndARunOfChangesIsBackedUpAtItsPace) {
    EXPECT_EQ(BackupTurns(1000, Always, Never), (std::vector{TurnsBeforeFirstBackup, 451, 852}));
    EXPECT_TRUE(BackupTurns(1000, Never, Never).empty());
}

TEST(AutoSave, ALoneChangeIsBackedUpInTheNextTurnOnceTheCountHasRunOut) {
    EXPECT_EQ(BackupTurns(
                  1000, [](int turn) { return turn == 700; }, Never),
              (std::vector{700}));
    // A change made while the count runs waits for its end.
    EXPECT_EQ(BackupTurns(
                  1000, [](int turn) { return turn == 10 || turn == 100; }, Never),
              (std::vector{TurnsBeforeFirstBackup, 451}));
}

TEST(AutoSave, AChangeDuringACalibrationWaitsForItsEnd) {
    EXPECT_EQ(BackupTurns(
                  1000, [](int turn) { return turn == 100; }, [](int turn) { return turn < 600; }),
              (std::vector{600}));
}

}  // namespace
