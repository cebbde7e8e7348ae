// The UI and command thread: the only one that draws, handles keys and commands, and changes settings.
#pragma once

#include <atomic>

// Raised by whoever changes a setting; the UI thread then writes the settings backup.
inline std::atomic<bool> SettingsChanged{false};

// While set, remote commands stay in their queue.
inline std::atomic<bool> RemoteOff{false};

// True while the handler of a remote command runs.
inline std::atomic<bool> RemoteBusy{false};

// The thread's body. `onReady` is called before the first turn.
[[noreturn]] void Sys_UiThread(void (*onReady)());

// Whether the caller is the UI thread, which alone may draw.
bool Sys_OnUiThread();

// Starts the next turn without a pause. For whoever has just queued a key or a command.
void Sys_WakeUiThread();

// The key step of a turn: the waiting panel event, else the next injected key, else a USB keyboard stroke.
void ServeOneKey();

// Counts down the delays of the UI thread's periodic jobs. The main loop calls it every 10 ms.
void Sys_TickUiCountdowns();
// After a default setup: the readouts are refreshed in the next turn, and the probes are sensed a full period later.
void Sys_RestartUiCountdowns();

// For the power switch: has the UI thread save what changed since the last auto-save, unless it is stuck in long work.
void Sys_SaveBeforePowerOff();
