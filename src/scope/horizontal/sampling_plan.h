// Turns the timebase, the record length and the number of channels into a sampling plan.
#pragma once

#include <cstdint>

#include "scope/horizontal/horizontal_record.h"

// Plans the zoom window for DisplayMode::Zoom, nothing for Split and Course, and otherwise the main window.
// It requests a settings pass and does not wait for it.
void Hor_PlanSampling(DisplayMode kind);

// Plans the split window of `channel` (0..3) at its own timebase, into its own horizontal record.
void Hor_PlanWindowSampling(int channel);

// Time per division of index `a` over that of index `b`.
float Hor_IndexRatio(int a, int b);

// 0 for the timebases counted in ns, 1 in us, 2 in ms, 3 in seconds.
int Hor_GetIndexGroup(int index);

// The fastest timebase of the XY display at a record column.
int Hor_GetMinScaleIndex(int column);

// Half of the record, in display points of the zoom window. The record is the column's whole memory: the readout as
// the slowest timebase thins it.
double Hor_HalfRecordInZoomPoints();

void Hor_SetRateFlags(HorizontalRecord& record, int rateIndex);

// The channels' rate and frequency texts go back to the first of their tables until the next plan.
void Hor_ResetRateTexts();

// Returns remainder x factor / divisor, and leaves what is left of that division in `remainder`.
std::int32_t Hor_ScaleWithRemainder(std::int32_t& remainder, int divisor, int factor);
