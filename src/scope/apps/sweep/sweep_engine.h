// The sweep engines of the frequency response and of the impedance: per point they set the generator, have the range
// search set the scales and the timebase, ask the acquisition thread to arm the tone measurement, and store its result
// when it is ready. The stepper and the collector of each run once a turn of the UI thread.
#pragma once

#include "scope/apps/sweep/sweep_points.h"
#include "scope/seams/sweep_hooks.h"
#include "scope/vertical/filter_settings.h"

void Fra_SweepStart();
void Imp_SweepStart();
void Fra_SweepStepService();
void Fra_SweepCollectService();
void Imp_SweepStepService();
void Imp_SweepCollectService();

// The exponent of the measurement being armed: 2^n acquisitions are averaged.
int Fra_CycleExponent();
int Fra_CycleExponentForTimebase(int timebaseIndex);

// At a run's end: with the noise filter on, the acquisition takes the user's filters back.
void Fra_ReleaseNoiseFilter(bool option);

// The channels and the generator of a sweep at their starting state; both sources take CH1's defaults.
void Fra_ResetSweepInstrument(int channelA, int channelB);

FraPointSource Fra_PointSourceOfSettings();
