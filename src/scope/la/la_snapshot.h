// The digital save snapshot: a copy of the main record that the savers and the data queries read while the
// acquisition goes on, and the time stamp that their headers carry.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "scope/la/la_record.h"

struct DigitalSaveSnapshot {
    // One word a sample, bit n the channel that the bit assignment puts there. Of a roll that has not yet filled the
    // screen only the samples acquired so far, the newest last.
    std::vector<std::uint16_t> samples;
    int triggerSample = 0;    // index of the first sample after the trigger
    double samplePeriod = 0;  // seconds from one sample to the next; 0 before the first acquisition
};

// Copies the last main record under the record lock; empty before the first one.
void La_GetSaveSnapshot(DigitalSaveSnapshot& snapshot);

// The instrument's clock as the file and transfer headers show it: "29-Dec-26 07:05:09". A clock outside the years
// the instrument keeps shows its first year.
std::string La_HeaderClockText();

// The measurement snapshot: the main record, and the zoom record while the zoom screen is shown, as the acquisition
// thread last copied them, for the measurement thread to scan while new records are read. Only `length` samples of
// each are valid.
struct DigitalMeasurementSnapshot {
    DigitalRecord main, zoom;
    bool zoomed = false;
};
inline DigitalMeasurementSnapshot LaMeasurementSnapshot;
inline std::mutex LaSnapshotMutex;

// Acquisition thread, after each record and after a stored record is mapped anew: copies the records when they differ
// from the snapshot's, by sequence or window. A snapshot that the measurement thread is scanning is left for the next
// record.
void La_CopyMeasurementSnapshot();
