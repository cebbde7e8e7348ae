// The display steps of the math waveform, which follow the math stage on the acquisition thread, and the published
// record of source 8.
#pragma once

#include <span>

#include "platform/board/display_registers.h"
#include "scope/acq/code.h"
#include "scope/acq/display_record.h"

void Acq_MathDisplayNormal();
void Acq_MathDisplayZoom();
// The FFT view, and the spectrum view, which draws its own traces.
void Acq_MathDisplayAppView();
void Acq_BuildMathRecord();
void Acq_BuildMathRecordZoom();

// Which part of the math spectrum a window shows: how many of its cells (bins, or points of the zoom transform) fall on
// a display point, and the cell, at that spacing, that display point 1 shows; below 0 when the view starts before the
// data, whose display points stay blank.
struct FftView {
    float binsPerPoint = 1;
    int firstPoint = 0;
    int bins = 0;  // cells of the data
};

// The view of the main window, from the span record that the math stage handed over.
FftView Acq_FftMainView();
// The view of the zoom window: the part of the main view under the zoom box, magnified by the timebase zoom.
FftView Acq_FftZoomView();
// The point of the main FFT view, at its spacing from 0 Hz, at which the zoom window starts, for the zoom window's
// magnification (main seconds a division over zoom seconds a division).
float Acq_GetZoomFftStart(float magnification);
// Which cells of a view fall on the window's columns, when a display point covers one cell or more.
WindowGeometry Acq_PlanFftDisplayMapping(const FftView& view);
// Of a view whose display points each cover less than one cell: the points before the first that shows the spectrum,
// and how many show it, which is as far as the math stage's spread trace reaches.
int Acq_FftBlankPoints(const FftView& view);
int Acq_FftShownPoints(const FftView& view);

// What a window of the normal or the zoom layout shows of math. A trace made on display points is shown as the
// channels' points are: with the dotted display, only the points on a sample or a cell of the spectrum.
struct MathWindowTrace {
    const Code* samples = nullptr;
    WindowGeometry geometry;
    int count = 0;
    bool moves = false;  // copied shifted from a record of which only the newest part is valid: it moves every turn
};
MathWindowTrace Acq_PlaceMathTrace(bool zoomWindow);
