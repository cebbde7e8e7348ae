// The life of the acquisition engine.
#pragma once

// Puts the capture hardware into its idle state and creates the streams. Once, after the FPGA windows are mapped.
void Acq_InitAcquisitionMemory();

// A step of the default setup: the record length becomes Save_DefaultRecordLength.
void Acq_SetDefaultRecordLength();

// The body of the acquisition thread. It serves settings passes from the start, and acquires once the UI is ready.
void AcqThread();

// Wipes the channels' traces off the screen.
void Acq_ClearChannelDisplays();

// Drives the rear-panel output, at the polarity that the user chose. Any thread may call it.
void Acq_SetPassFailOutput(bool active);
