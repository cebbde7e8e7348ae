// The actions behind RUN/STOP, TIME/DIV, ZOOM and HARDCOPY, shared by the keys, the menus and the remote commands.
#pragma once

// +1 goes to the next faster timebase. Honours the limit of segmented memory.
void Key_TimebaseKnob(int steps);

// The same without that limit.
void Key_TimebaseStep(int steps);

void Key_ToggleRunStop();
void Key_ZoomAction();

// Prints or saves, as HardcopySettings says.
void Sys_HardcopyAction();
