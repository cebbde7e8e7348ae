// The digital save snapshot: a copy of the main record that the savers and the data queries read while the
// acquisition goes on, and the time stamp that their headers carry.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "scope/la/la_record.h"
#include "scope/seams/la_hooks.h"

// The measurement snapshot: the main record, and the zoom record while the zoom screen is shown, as the acquisition
// thread last copied them, for the measurement thread to scan while new records are read. Only `length` samples of
// each are valid.
struct DigitalMeasurementSnapshot {
    DigitalRecord main, zoom;
    bool zoomed = false;
    bool restarted = false;  // the main record was read with other settings than the one copied before it
};
inline DigitalMeasurementSnapshot LaMeasurementSnapshot;
inline std::mutex LaSnapshotMutex;
