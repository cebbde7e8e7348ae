// Finds where, between two samples, a record crosses the trigger level, so that an interpolated trace stands still.
#pragma once

#include <cstdint>
#include <span>

#include "base/flags.h"

// `direction` is positive for a rising crossing, negative for a falling one and 0 for either. The result is the index
// of the sample before the crossing, or -1. A sample at the level begins its pair here, and ends it in the second form,
// which looks at `count` pairs from `start` on.
int Hw_FindCrossing(int level, int direction, std::span<const std::int16_t> samples);
int Hw_FindCrossingFrom(std::span<const std::int16_t> samples, int level, int direction, int start, int count);

enum class TriggerPointState : std::uint16_t {
    NewFitWanted = 0x01,  // set for each new record; the fit then clears it
    Enabled = 0x02,
    Ready = 0x04,
    NoValidFit = 0x08,
    SkipSearch = 0x10,  // the trigger source is not among the acquired channels
};

// The search for the crossing of a record, and what it found. The caller fills in the record and its level before
// each fit; the results stay until the next one.
struct TriggerPoint {
    Flags<TriggerPointState> state;
    int level = 0;
    std::int16_t fill = 0;  // stands for the samples beyond the record's ends
    int fraction = 0;       // from the crossing to the next sample, in 1/4096 sample
    int gridOffset = 0;     // the same in display points
    int index = 0;          // of that sample, counted from the expected one
    int position = 0;       // the same in display points
    std::span<const std::int16_t> samples;
    int points = 1;      // this many display points ...
    int step = 1;        // ... to this many samples
    int expected = 0;    // the sample after the trigger, were there no shift
    int shift = 0;       // display points by which the trigger lies before `expected`
    int direction = 0;   // 1 rising, -1 falling, 0 either
    int firstPhase = 0;  // where between its samples the first fit found the crossing

    bool found() const { return !state.test(TriggerPointState::NoValidFit); }
};

// Of the newest record; only the acquisition thread uses it.
inline TriggerPoint AcqTriggerRefinement;

// Clears it and enables it, for the first record.
inline void Hw_InitTrigPoint() { AcqTriggerRefinement = {.state = TriggerPointState::Enabled}; }

// A fit that is not wanted refines the index and position of the one before. A point that is not enabled is left.
void Hw_InterpolateTriggerPoint(TriggerPoint& point);
