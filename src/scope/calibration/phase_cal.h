// The converter phase calibration of the four-channel model, from the phase page of the factory menus.
#pragma once

// Prompts for the inputs to be removed, waits for the Test key and runs the calibration.
void Cal_AdcPhaseMenu();
// The modes that failed: bit 0 the 1 GS/s mode, bit 1 the 2.5 GS/s mode. Each mode that passed is stored.
unsigned Cal_AdcPhaseRun();

// The lowest and highest sample of the channel's last calibration frame, relative to the screen centre, in codes.
struct PhasePair {
    int lowest, highest;
};
PhasePair Cal_ReadPhasePair(int channel);
