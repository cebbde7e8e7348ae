// The strip at the left of the spectrum view: a tag at the reference level, with a legend of the traces that are on.
#pragma once

void Ovl_DrawSpectrumLevelStrip();

int Ovl_CountSpectrumTraces();
