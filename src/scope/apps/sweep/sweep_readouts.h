// What the user reads off the sweep plots: the information strip of the last point under the Bode strip view, the
// cursor readouts under the full-screen plots, and the axis title tags. Also the key filter of the strip views and
// the per-turn view service that serves the remote start.
#pragma once

#include <array>
#include <string>

#include "platform/board/panel.h"
#include "scope/seams/sweep_hooks.h"

void Fra_DrawInfoStrip();
// The readout beside the full-screen complex plane: per cursor the frequency, real and imaginary part, magnitude and
// phase of the point under it, and cursor 2 minus cursor 1 with its sign.
struct ComplexCursorValues {
    std::array<float, 5> values{};
    std::array<std::string, 5> texts{};  // each padded to 10 characters
};
void Fra_DrawComplexReadoutValues();
void Fra_SetComplexCursorValues(int cursor, int point);
void Fra_SetComplexCursorDifference();
// Cursor 0 or 1, or -1 for the difference.
const ComplexCursorValues& Fra_ComplexCursorValues(int cursor);
// The differences of the two cursors' values on each axis, in small boxes by the axes, while a full-screen impedance,
// complex-plane or gain-over-phase view shows its cursors.
void Sweep_DrawDifferenceBoxes();
// Before the plot is drawn again: the boxes come off it and its grid goes back where they stood, since a window keeps
// no copy of what it covers. The plot drawn next fills that place, and the boxes come back where they belong now.
void Sweep_LiftDifferenceBoxes(DrawableId plot);
void Sweep_CloseDifferenceBoxes();
// After the plot was drawn: the readouts and tags that belong to the view, and none of the others.
void Sweep_DrawReadouts();

// Every turn: the strip shows while no bottom menu covers it; a remote start or autoscale waits for its view.
void Fra_ViewService();
