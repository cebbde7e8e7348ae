// The event table: a window over the waveform area that lists what the search found, while its side menu is open.
#pragma once

// Closes the table once its side menu is left or the search is switched off (the close pass of each turn).
void Search_TrackEventTableWindow();
void Search_CloseEventTable();
// The table is drawn again at the next turn, if it is open.
void Search_RequestTableRedraw();
// Opens the table when its side menu is shown, and redraws it when asked (the popup pass).
void Search_PaintEventTable();

// The knob on the table's menus while the table is shown: each anticlockwise detent makes the next event the current
// one, each clockwise detent the previous one.
void Search_KnobMenu311(int count);

// The side menus of the table, in the FFT-peak menus of the math FFT and of the spectrum view.
void Search_RegisterEventTableMenus();
