// What the base instrument asks of the frequency-response and impedance sweeps, which define it: their measurement in
// the acquisition's turn, their windows in the redraw's passes, their commands and keys.
#pragma once

#include "platform/board/panel.h"
#include "platform/kit/types.h"
#include "scope/remote/commands/shapes.h"
#include "scope/vertical/filter_settings.h"

// Acquisition thread, in the analysis pass: hands the tone measurement its request. True when one was armed.
// The application of the view shown is measured.
bool Fra_ArmMeasurement(float sampleRate);
// Acquisition thread, after the pass took the user's filters: while the shown application runs with its noise filter
// on, every channel low-passes at twice the point frequency. The user's own filter settings are never changed.
void Fra_ApplyNoiseFilter(ChannelFilters& filters);

ScpiCommands Fra_Commands();

// While it holds, a remote set other than the stop is skipped.
bool Fra_IsSweepBusy();
// After a setup recall the Bode frequency axis starts over from 100 mHz at one division a decade, until a run or a
// record scales it again.
void Fra_ClearFrequencyAxis();

// While no bottom menu is open in a strip view, bottom keys 1, 2 and 7 start or stop, open the analysis page and
// open the setup page; while a run is on, every key but the soft keys is refused. True when the key was taken.
bool Fra_StripViewKeyFilter(Key key);
// The key code for the horizontal-scale push of the full-screen impedance view: the frequency axis starts again at
// its first decade.
void Imp_ResetFrequencyAxisStart();
void Fra_DrawBodeReadout();
void Fra_CloseBodeReadout();
// The cursor table of the complex-plane view; in any other view, or with the cursors off, it only closes.
void Fra_DrawComplexReadout();
void Fra_CloseComplexReadout();
void Fra_DrawAxisTitleTags();
void Fra_CloseAxisTitleTags();
void Imp_DrawReadout();
void Imp_CloseReadout();
void Imp_DrawAxisTitleTags();
void Imp_CloseAxisTitleTags();

void Fra_DrawBodeBackground();
void Imp_DrawPlotBackground();

// At a change of layout: every window of the sweeps goes.
void Fra_DestroyPopup();
// Draw or destroy the window on its request; once a redraw.
void Fra_InfoOpenService();
void Fra_InfoCloseService();
void Fra_PictureOpenService();
void Fra_PictureCloseService();
void Imp_InfoOpenService();
void Imp_InfoCloseService();
void Imp_PictureOpenService();
void Imp_PictureCloseService();

// The entry window: drawn in the pop-up pass while an entry menu is open, closed in the close pass when it is left.
void Fra_NumPadService();
bool Fra_NumPadMustClose();
void Imp_NumPadService();
bool Imp_NumPadMustClose();

// Draws the box over the impedance plot while it is shown; after it closed the plot is drawn again.
void Imp_ZoomWindowService();
void Imp_ZoomWindowClose();
