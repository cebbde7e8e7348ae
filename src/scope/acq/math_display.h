// The display steps of the math waveform, which follow the math stage on the acquisition thread, and the published
// record of source 8.
#pragma once

#include "platform/board/display_registers.h"

struct FftSpan;

void Acq_MathDisplayNormal();
void Acq_MathDisplayZoom();
// The FFT view, and the spectrum view, which draws its own traces.
void Acq_MathDisplayAppView();
void Acq_BuildMathRecord();
void Acq_BuildMathRecordZoom();

// Which bins of a spectrum of `bins` fall on the window's columns, for the view of a span record.
WindowGeometry Acq_PlanFftDisplayMapping(const FftSpan& span, int bins);
// The point of the spectrum, at the span's spacing, that display point 1 shows; below 0 when the view starts below
// 0 Hz, whose display points stay blank.
int Acq_FftFirstShownPoint(const FftSpan& span);
