// The strip at the left of the spectrum view: a tag at the reference level, with a legend of the traces that are on.
#pragma once

void Ovl_DrawSpectrumLevelStrip();
// Paints the tag and its legend into the strip's pixmap, at the row of the reference level.
void Ovl_PaintSpectrumLevelMarker();
// The same at a given row of the strip, within the rows of the position markers.
void Ovl_PaintSpectrumMarker(int row);

int Ovl_CountSpectrumTraces();
