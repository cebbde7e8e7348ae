// The stages that put the shown reference waveforms on the screen, on the acquisition thread, whenever
// AcqRefRedisplay asks for it. The selected reference is drawn last, so that it lies on top.
#pragma once

void Acq_RefDisplayNormal();
void Acq_RefDisplayZoom();
void Acq_RefDisplayAppView();

// Wipes the traces of every reference whose devices are open.
void Acq_ClearRefDisplays();
