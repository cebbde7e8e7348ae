// What the user reads off the sweep plots: the information strip of the last point under the Bode strip view, the
// cursor readouts under the full-screen plots, and the axis title tags. Also the key filter of the strip views and
// the per-turn view service that serves the remote start.
#pragma once

#include "platform/board/panel.h"

void Fra_DrawInfoStrip();
void Fra_DrawBodeReadout();
void Fra_CloseBodeReadout();
void Imp_DrawReadout();
void Imp_CloseReadout();
void Fra_DrawAxisTitleTags();
void Fra_CloseAxisTitleTags();
void Imp_DrawAxisTitleTags();
void Imp_CloseAxisTitleTags();
// After the plot was drawn: the readouts and tags that belong to the view, and none of the others.
void Sweep_DrawReadouts();

// Every turn: the strip shows while no bottom menu covers it; a remote start or autoscale waits for its view.
void Fra_ViewService();
// While no bottom menu is open in a strip view, bottom keys 1, 2 and 7 start or stop, open the analysis page and
// open the setup page; while a run is on, every key but the soft keys is refused. True when the key was taken.
bool Fra_StripViewKeyFilter(Key key);
// The key code for the horizontal-scale push of the full-screen impedance view: the frequency axis starts again at
// its first decade.
void Imp_ResetFrequencyAxisStart();
