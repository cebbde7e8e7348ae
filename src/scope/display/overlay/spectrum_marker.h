// The strip at the left of the spectrum view: a tag at the reference level, with a legend of the traces that are on.
#pragma once

void Ovl_DrawSpectrumLevelStrip();
// Paints the tag and its legend into the strip's pixmap.
void Ovl_PaintSpectrumLevelMarker();

int Ovl_CountSpectrumTraces();
