// Publishes the display records as sample records, for the measurement thread. Acquisition thread only.
#pragma once

#include "scope/acq/display_record.h"
#include "scope/acq/sample_record.h"

// Publishes what has changed, the digital record first. The measurement thread must be idle: AcqSnapshotRequest is
// empty.
void Acq_ProcessChannelRecords();
// The same in the zoom window state, where every record has a main and a zoom window.
void Acq_PublishChannelRecordsZoom();

// A grounded channel's samples: all at its ground level.
void Acq_FillSamples(std::span<Code> out, int position);

// The time-per-division index that applies to a source: a channel's own in the split view, else the main one; a
// reference's as it was saved.
int Acq_SourceTimebaseIndex(TraceSource source);

// Takes the place of Acq_ProcessChannelRecords while a script holds the run state.
void Acq_PublishSequenceRecords();

// Fills in what a sample record says about the settings, from those that `source` was acquired with.
void Acq_DescribeAcquisition(SampleRecord& record, const DisplayRecord& source);
