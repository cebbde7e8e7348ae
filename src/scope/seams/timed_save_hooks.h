// The names by which the base reaches timed saving.
#pragma once

// Keeps the stored interval and duration within their limits, then to whole half seconds with the menus' fields.
void Dlog_ClampTimeSettings();
void Dlog_SplitTimeSettings();

// A run started by the key: every key but the first bottom key is refused.
bool Dlog_IsTimedSaveBusy();
// While a run goes on, only queries and DATALOG:STATe are carried out.
bool Dlog_HoldsRemoteControl();
// Acquisition thread: a record was fetched.
void Dlog_NoteAcquisition();
