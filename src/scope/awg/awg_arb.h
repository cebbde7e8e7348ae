// The arbitrary waveform of each output: its point codes (0 the low level, 16383 the high level), their conversion to
// and from volts, the shapes that fill them, and the editor's operations. Points count from 1; every range is kept
// inside the waveform's points before it is used.
#pragma once

#include <cstdint>

#include "scope/awg/awg_model.h"

float Awg_PointToVolts(int output, int point);
std::int32_t Awg_VoltsToCode(int output, float volts);

// Fills the new point count of points with the editor's new shape, and makes that the waveform's count.
void Awg_GenerateShape(int output);
// The editor's positions back to their start: line, diagonal, copy and paste at point 1, the scale at 1.0.
void Awg_ResetEditParams(int output);

// The levels of an output's codes 16383 and 0, in V, and the time a waveform's points take, in s.
double Awg_HighLevel(int output);
double Awg_LowLevel(int output);
double Awg_WavePeriod(int output);

// Whether a source of the load list (Arb1..Arb4, CH1..CH4, Ref1..Ref4) is there: a channel beyond the model's is not.
bool Awg_IsArbSourceAvailable(int source);

// The undo copy: taken when the editor is entered and before each operation; Undo puts it back.
void Awg_ArbEditSaveUndo(int output);
void Awg_ArbEditUndo(int output);
// The editor's view drawn again whole: its frame, readout, markers and wave.
void Awg_RequestPreviewRedraw();

// The editor's operations, each on the current table, keeping it as the undo copy first.
// One level written into `length` + 1 points from `start`.
void Awg_FillPoints(int output, int start, int length, float volts);
void Awg_ClearPoints(int output, int start, int length);
void Awg_ClearAllPoints(int output);
void Awg_DrawLine(int output, int firstPoint, float firstVolts, int lastPoint, float lastVolts);
// False, with message 201, when the ranges overlap.
bool Awg_CopyPoints(int output, int start, int length, int destination);
// Scales every point about the middle from the undo copy, by tenths 1..100.
void Awg_ScalePoints(int output, int tenths);
void Awg_SetPoint(int output, int point, float volts);
// Adds a copy of the point behind it, or removes it; the count stays within 2..16384.
void Awg_InsertPoint(int output, int point);
void Awg_DeletePoint(int output, int point);
