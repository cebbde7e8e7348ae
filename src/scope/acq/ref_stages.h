// The stages that put the shown reference waveforms on the screen, on the acquisition thread, whenever
// AcqRefRedisplay asks for it. The selected reference is drawn last, so that it lies on top.
#pragma once

#include "scope/hw/wave_window.h"

void Acq_RefDisplayNormal();
void Acq_RefDisplayZoom();
void Acq_RefDisplayAppView();

struct WaveformRecord;

// A roll record that had not filled the screen holds nothing before its last dot: those samples become gaps. False
// for any other record, which stays as it is.
bool Acq_BlankUnfilledRoll(WaveformRecord& record);

// Wipes the traces of every reference whose devices are open.
void Acq_ClearRefDisplays();
// The same for one analog channel; nothing for an index that is not one.
void Acq_ClearChannelDisplay(int channel);

// Programs the selected reference once more, so that it lies on top: in the zoom layout in both windows, otherwise in
// `window`. Nothing when it is not shown.
void Acq_ShowSelectedRef(WaveWindow window);
