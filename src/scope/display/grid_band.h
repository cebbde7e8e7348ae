// Repairs after the information strip moved over or off the bottom rows of the grid.
#pragma once

// Makes the rows see-through, as a new strip finds them.
void Disp_ClearGridBand();

// Composes those rows off screen.
void Disp_RedrawGridBand();

// Draws the window's frame and copies the composed rows into the window.
void Disp_RedrawAreaFrame();

// The notches between the strip's boxes, which let the grid through where the strip covers it.
void Disp_DrawStripSeparators();
