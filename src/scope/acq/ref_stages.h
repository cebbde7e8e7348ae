// The stages that put the shown reference waveforms on the screen, on the acquisition thread, whenever
// AcqRefRedisplay asks for it. The selected reference is drawn last, so that it lies on top.
#pragma once

void Acq_RefDisplayNormal();
void Acq_RefDisplayZoom();
void Acq_RefDisplayAppView();

struct WaveformRecord;

// A roll record that had not filled the screen holds nothing before its last dot: those samples become gaps. False
// for any other record, which stays as it is.
bool Acq_BlankUnfilledRoll(WaveformRecord& record);

// Wipes the traces of every reference whose devices are open.
void Acq_ClearRefDisplays();
