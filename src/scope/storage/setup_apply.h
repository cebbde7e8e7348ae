// What follows the unpacking of a setup, before the hardware is programmed from it. UI thread, or before it starts.
#pragma once

enum class SetupOrigin { PowerOn, Calibration, Recall };

// Notes the settings that belong to the instrument and not to a setup: the language and the remote interfaces. Call it
// before unpacking; except at power-on, Setup_ApplyAll puts them back.
void Setup_KeepInstrumentSettings();

// Notes in the digital channel settings how many channels the attached logic probe has (0 without one), so that a
// setup saved now is refused where its digital channels would be missing.
void Setup_StampDigitalChannelCount();

// Brings every record into range, resets what must not outlast a recall and switches the outputs off.
// False when a recalled setup needs another logic-analyzer probe; the next UI turn then loads the default setup.
bool Setup_ApplyAll(SetupOrigin origin);

// Every turn of the UI thread.
void Setup_ServiceRefusedRecall();

// Reads the shown references back from their files, and hides those that were never saved.
void Ref_ReloadFiles();
