// The measurement thread's own copies of the published sample records, so that it never sees one half written.
// A copy shares its samples with the live record; the acquisition leaves them alone until the snapshot is released.
#pragma once

#include <array>

#include "scope/acq/sample_record.h"

// By TraceSource like AcqSampleRecords, followed by the channels' segment records.
inline constexpr int FirstSegmentSnapshot = 9;
inline std::array<SampleRecord, FirstSegmentSnapshot + MaxChannels> MeasSnapshot;

// What a snapshot brought.
struct SnapshotNews {
    Flags<Snapshot> served;
    unsigned sources = 0;  // SourceBit of the channels and of math
    bool segments = false;
    std::uint32_t statisticsWeighting = 0;  // with RestartStatistics: the weighting that the acquisition asks for
};

// Gives the live records and their snapshots their sample buffers. Once, before the threads start.
void Sys_AllocSampleBuffers();
// Gives those buffers back, once each, and leaves every record and snapshot without samples, so that nothing reads
// a buffer that has gone. Only while neither the acquisition nor the measurement thread runs.
void Sys_FreeSampleBuffers();

// Copies a record; the destination keeps its own buffer.
void Sys_CopySampleRecord(SampleRecord& destination, const SampleRecord& source);

// Copies what AcqSnapshotRequest asks for.
SnapshotNews Sys_TakeSnapshot();

// After measuring: lets the acquisition publish again.
void Sys_ReleaseSnapshot(const SnapshotNews& news);
