#include "scope/la/la_snapshot.h"

#include <algorithm>
#include <array>
#include <mutex>
#include <tuple>

#include "scope/acq/applied.h"
#include "scope/acq/engine_state.h"
#include "scope/acq/requests.h"
#include "scope/horizontal/acquire_settings.h"
#include "scope/horizontal/run_state.h"
#include "scope/hw/acq_images.h"
#include "scope/hw/presence.h"
#include "scope/la/la_layout.h"
#include "scope/la/la_record.h"
#include "scope/seams/la_hooks.h"

double La_DigitalSampleRate() {
    const float rate = AcqSourceHorizontal[0].sampleRate;
    // The plan's rate is that of memory; the readout takes every factor-th sample of it.
    return rate > 0 ? static_cast<double>(rate) / AcqReadoutDecimation.factor : 0;
}

DigitalTakenSettings La_CurrentTakenSettings() {
    DigitalTakenSettings taken{.timebaseIndex = AcqMainTimebase.index,
                               .column = AcqCurrentStream(),
                               .position = AcqMainTimebase.position,
                               .displayMode = AcqMainTimebase.displayMode};
    for (int n = 0; n < MaxDigitalChannels; ++n) taken.thresholds[static_cast<std::size_t>(n)] = La_ThresholdVolts(n);
    return taken;
}

DigitalSaveSnapshot LaSaveSnapshot;

const DigitalSaveSnapshot& La_GetSaveSnapshot() {
    // A stopped record may still be read in again for a change of settings: a pass lets that work end first.
    if (Hor_IsStopped()) (void)Acq_RequestSnapshotAndWait();
    La_CopySnapshot();
    return LaSaveSnapshot;
}

const DigitalSaveSnapshot* La_RequestSnapshot() {
    if (!Hor_IsStopped()) return nullptr;
    (void)Acq_RequestSnapshotAndWait();
    return &LaSaveSnapshot;
}

void La_CopySnapshot() {
    DigitalSaveSnapshot& snapshot = LaSaveSnapshot;
    const double rate = La_DigitalSampleRate();
    const std::scoped_lock lock(LaRecordLock);
    const DigitalRecord& record = LaMainRecord;
    snapshot.samples.clear();
    // A roll that has not yet filled the screen holds data only in its last samples.
    const int acquired = std::clamp(record.acquired, 0, record.length);
    if (record.sequence != 0 && acquired > 0)
        snapshot.samples.assign(record.samples.begin() + (record.length - acquired),
                                record.samples.begin() + record.length);
    snapshot.roll = record.roll;
    snapshot.length = snapshot.samples.size();
    if (record.roll) snapshot.length = std::max<std::size_t>(snapshot.length, RecordPoints(Acquire.recordLength));
    snapshot.triggerSample = record.triggerSample;
    snapshot.samplePeriod = rate > 0 ? 1 / rate : 0;
    snapshot.taken = record.sequence != 0 ? record.taken : La_CurrentTakenSettings();
}

DigitalTakenSettings La_TakenSettings() {
    const std::scoped_lock lock(LaRecordLock);
    return LaMainRecord.sequence != 0 ? LaMainRecord.taken : La_CurrentTakenSettings();
}

namespace {

bool SameRecord(const DigitalRecord& copy, const DigitalRecord& record) {
    return copy.sequence == record.sequence && copy.window == record.window && copy.length == record.length;
}

// What describes a record's samples. Where the last readout was placed is the acquisition's own and stays out.
constexpr auto DescriptionFields = std::tuple{
    &DigitalRecord::length,      &DigitalRecord::acquired,      &DigitalRecord::roll,   &DigitalRecord::address,
    &DigitalRecord::step,        &DigitalRecord::triggerSample, &DigitalRecord::window, &DigitalRecord::sequence,
    &DigitalRecord::bitChannels, &DigitalRecord::taken};

// The description and the valid samples only: a record's buffer is far longer than most records.
void CopyRecord(DigitalRecord& copy, const DigitalRecord& record) {
    const auto length = static_cast<std::size_t>(std::max(record.length, 0));
    if (copy.samples.size() < length) copy.samples.resize(record.samples.size());
    std::copy_n(record.samples.begin(), length, copy.samples.begin());
    std::apply([&](auto... field) { ((copy.*field = record.*field), ...); }, DescriptionFields);
}

// The main record, and with `zoomed` the zoom record, when they differ from the snapshot's.
void CopyMeasurementSnapshot(bool zoomed) {
    if (!HwPresence.laModule || !La_AnyDigitalChannelOn()) return;
    const std::unique_lock snapshotLock(LaSnapshotMutex, std::try_to_lock);
    if (!snapshotLock.owns_lock()) return;
    const std::scoped_lock lock(LaRecordLock);
    DigitalMeasurementSnapshot& snapshot = LaMeasurementSnapshot;
    if (snapshot.zoomed == zoomed && SameRecord(snapshot.main, LaMainRecord) &&
        (!zoomed || SameRecord(snapshot.zoom, LaZoomRecord)))
        return;
    snapshot.restarted = snapshot.main.sequence != 0 && snapshot.main.taken != LaMainRecord.taken;
    CopyRecord(snapshot.main, LaMainRecord);
    if (zoomed) CopyRecord(snapshot.zoom, LaZoomRecord);
    snapshot.zoomed = zoomed;
}

}  // namespace

void La_CopyMeasurementSnapshot() { CopyMeasurementSnapshot(false); }
void La_CopyMeasurementSnapshotZoom() { CopyMeasurementSnapshot(true); }

bool La_DigitalRecordRestarted() {
    const std::scoped_lock lock(LaSnapshotMutex);
    return LaMeasurementSnapshot.restarted;
}
