// The actions behind RUN/STOP, TIME/DIV, ZOOM and HARDCOPY, shared by the keys, the menus and the remote commands.
#pragma once

// +1 goes to the next faster timebase. The entry of the knob, the VARIABLE knob and the remote commands.
void Key_TimebaseKnob(int steps);

// The step itself, and the step within the limit of segmented memory.
void Key_TimebaseStep(int steps);
void Key_TimebaseStepSegmented(int steps);

void Key_ToggleRunStop();
void Key_ZoomAction();

// Prints or saves, as HardcopySettings says.
void Sys_HardcopyAction();
