// Redraws the stored record after a change of the settings that no new acquisition has followed.
#pragma once

#include <optional>

#include "scope/acq/display_record.h"
#include "scope/hw/display_images.h"
#include "scope/hw/readout.h"

// Reads what the windows need of the channels in AcqChannelRedisplay, and fits it to the settings in force.
void Acq_PostProcessRecords();

// The re-read step of it: reads again what each window of those channels needs of its stored record, and drops the
// channels whose record is no longer stored.
void Acq_RereadChannelWindows();

// Takes the re-read requests that concern the window that `readout` feeds: true when it must be read again, and then
// `channels` keeps the channels that are to be read, of those that it held. A request of a channel's average is
// taken one a call; a request of the zoom window's stays for it. Zoomed, every window is read again.
bool Acq_TakeRereadRequests(const ReadoutBuffer& readout, unsigned& channels);

// Draws the result and clears AcqChannelRedisplay.
void Acq_RefreshChannelDisplays();

// Where a channel's record lies in acquisition memory; with segmented memory, the selected segment.
std::optional<SegmentRecord> Acq_StoredSegment(const DisplayRecord& record);

// While one exists, readouts of these channels come with the gain and the ground level of their stored records.
class AcquiredScaling {
public:
    explicit AcquiredScaling(unsigned channels);

private:
    SavedChannelScaling saved_;
};
