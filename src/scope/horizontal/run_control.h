// The RUN/STOP, SINGLE and FORCE actions, and the LEDs that show the instrument's modes.
#pragma once

#include <atomic>
#include <optional>

#include "scope/horizontal/run_state.h"

enum class RunRequest { Run, Stop, Toggle };

// Held by the acquisition thread while it stops after a single shot.
inline std::atomic<bool> AcqRunUpdateBusy{false};

// Makes the next Hor_RunStop leave the segment state and the menus alone.
inline bool QuietStopFlag = false;

// Set by the key handler around Hor_SingleShot.
inline bool SingleKeyActive = false;

// A stopped acquisition was started; the segment keys then reset their counters.
inline bool SegRestartPending = false;

void Hor_RunStop(RunRequest request);
void Hor_SingleShot();
void Hor_ForceTrigger();

// For autoset and calibration: only the state and a settings pass, no LEDs and no menus.
void Hor_StartAndWait();
void Hor_HaltAndWait();

// Starts the count of captured segments again, on the screen too.
void Hor_ResetSegmentCounter();

// Lights RUN or STOP; neither when there is no state to show.
void Hor_SetRunStopLeds(std::optional<RunMode> state);

void Hor_SetZoomLed(bool on);
void Hor_SetEditLed(bool on);
void Hor_SetAutosetBusyLed(bool on);
void Hor_SetAutorangeLed(bool on);
void Hor_SetHardcopyLeds();
// For the re-apply of a whole setup.
void Hor_RefreshHardcopyLeds();
