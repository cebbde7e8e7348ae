// The frequency and level labels on the FFT plot, and the box with its centre frequency.
#pragma once

void Panel_PaintFftScaleLabels();
void Panel_PaintFftCenterBox();
