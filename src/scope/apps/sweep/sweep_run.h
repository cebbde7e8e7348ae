// Run control of the two sweep applications: the start checks, the Start/Stop key, what a run start and a run end
// do, and the state that the menus, files and remote commands read.
#pragma once

#include <cstdint>

#include "platform/board/panel.h"
#include "scope/seams/sweep_hooks.h"
#include "scope/ui/menu_ids.h"

enum class SweepRecordState : std::uint8_t { None, Measured, Loaded };
enum class SweepSaveResult : std::uint8_t { Failed = 0, Saved = 1, Nothing = 2 };

struct SweepRunState {
    SweepRecordState record = SweepRecordState::None;
    SweepSaveResult saved = SweepSaveResult::Nothing;
    bool startRequested = false;      // by a remote command, served in the next turn of its view
    bool autoscaleRequested = false;  // after a remote recall, served in the full-screen view
    bool dataPrepared = false;        // the plot data of the view were prepared since the last run start
};
inline SweepRunState FraRun;
inline SweepRunState ImpRun;

// Key 1 of the setup page of both applications.
inline constexpr int SweepStartStopKey = 1;

// True to go on; otherwise the refusal is shown.
bool Fra_CheckStart();
bool Imp_CheckStart();
// The Start/Stop key: starts after the checks, or stops.
void Fra_StartStopKey();
void Imp_StartStopKey();
// The sweep engine's end of a run, from whatever menu is open.
void Fra_EndRun();
void Imp_EndRun();
void Fra_RunControl(bool start);
void Imp_RunControl(bool start);
void Fra_PrepareRun();
void Imp_PrepareRun();
// The engine stored a point: the plot follows.
void Fra_NotePointStored();
void Imp_NotePointStored();

void Fra_DisableConflictingFeatures();
// The bottom keys that the applications handle themselves: key 1 of the setup page is Start/Stop, whatever menu is
// open. False for another key.
bool Fra_BottomKeyAction(BottomMenu menu, int key);
bool Imp_BottomKeyAction(BottomMenu menu, int key);

void Fra_InitBuffers();
void Imp_InitBuffers();

// Once a turn: the remote start, then both sweep engines.
void Fra_ServiceRuns();
