// The overview: a long record thinned to a million samples in AcqOverviewStream, for search, bus decoding and the FFT.
#pragma once

#include "scope/acq/sample_record.h"
#include "scope/hw/streams.h"

// Where the samples of the overview lie in the record, written with them.
inline MemoryPlace AcqOverviewPlace;

// With a fresh record: reads its overview if somebody has asked for one, about once a second.
void Acq_ServeOverviewRequest(const SegmentRecord& record, unsigned channels);

// Reads the overview of the stored record, as it was acquired. Acquisition thread only.
void Acq_SyncChannelFrontEnd(unsigned channels);

// Whether search or decoding is on and has not seen the stored record yet; its overview is then due.
bool Acq_CheckDigitalReread();

// Reads the overview if it is due.
void Acq_RereadDigitalSegment();
