// What the fetch stages share.
#pragma once

#include <cstdint>

#include "scope/acq/engine_state.h"
#include "scope/acq/stages.h"
#include "scope/hw/streams.h"

// The stream of the record length in force, set up for records of this kind.
StreamObject& Acq_CurrentStream(StreamKind kind);

// The segment whose memory starts at `base`, in blocks; 0 while no record has been planned and no block is applied.
int Acq_SegmentOfBase(std::int32_t base);

// Notes in the stream which segment the board has finished last, and returns its record.
SegmentRecord Acq_LatchNewestSegment();

// Reads a segment for the main window, and for the zoom window when asked, and runs their channel stages. Returns how
// many of those stages, and the digital record, brought something new.
FetchResult Acq_ProcessSegment(const SegmentRecord& record, bool withZoom = IsZoomed());
// Reads a stored segment of the stream in force into the main window, as the board reads any stored segment, with the
// newest record standing for the stream's, and runs the stages as above. A segment that cannot be read runs none.
FetchResult Acq_ProcessStoredSegment(const SegmentRecord& newest, int segment, bool withZoom = IsZoomed());

// Starts the next capture, unless the board does that by itself or the run has ended.
void Acq_ContinueCapture();

// Stops the instrument, as the RUN/STOP key would.
void Acq_EndSingleShot();

// Tells math, the record bar and the others who follow the acquisition that the display records have changed.
void Acq_NoteNewRecord();

// Samples of memory from the trigger to the middle of the record.
std::int64_t Acq_RecordCentreOffset(int channel);

// Samples of memory from the middle of the record to the middle of the zoom window, and of its readout.
std::int64_t Acq_ZoomWindowOffset();
std::int64_t Acq_ZoomReadoutOffset();
