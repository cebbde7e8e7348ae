// Redraws the stored record after a change of the settings that no new acquisition has followed.
#pragma once

#include <cstdint>
#include <optional>

#include "scope/acq/display_record.h"
#include "scope/acq/placement.h"
#include "scope/hw/display_images.h"
#include "scope/hw/readout.h"

// Whether the stored record is to be drawn again now: a request is pending, the engine is armed, and no calibration
// is using the windows. The requests wait for a turn that allows them.
bool Acq_RedisplayDue();

// Reads what the windows need of the channels in AcqChannelRedisplay, and fits it to the settings in force. The
// channels whose records are left redrawn keep their requests, for the refresh to hand to the display. Returns 1: the
// refresh runs on it.
int Acq_PostProcessRecords();

// The re-read step of it: reads again what each window of those channels needs of its stored record, and drops the
// channels whose record is no longer stored.
void Acq_RereadChannelWindows();

// Reads what a window needs of the stored records of `channels`, which share one placement, at the window's timebase
// and position: looks the segment of `record`, the first of them, up, works out which of its samples the window needs
// and stores where they lie in each record, and programs one readout into `destination` for the records whose samples
// do not stand for them, or of all of them where `requested`, the channels that the re-read requests keep, names one.
// Returns the channels that the readout brings: the caller then takes their samples from `destination`. An average is
// rebuilt from its saved copies instead. Empty when the segment is no longer stored: each record is then given a
// readout step of 0, with nothing to overlap, and is neither read nor fitted.
std::optional<unsigned> Acq_PlaceReadout(const WindowPlan& window, DisplayRecord& record, unsigned channels,
                                         unsigned requested, ReadoutBuffer& destination);
// The same of roll records, whose data may fill only the end of their span.
std::optional<unsigned> Acq_PlaceReadoutKind16(const WindowPlan& window, DisplayRecord& record, unsigned channels,
                                               unsigned requested, ReadoutBuffer& destination);

// Takes the re-read requests that concern the window that `readout` feeds: true when it must be read again, and then
// `channels` keeps the channels that are to be read, of those that it held. A request of a channel's average is
// taken one a call; a request of the zoom window's stays for it. Zoomed, every window is read again.
bool Acq_TakeRereadRequests(const ReadoutBuffer& readout, unsigned& channels);

// Whether the samples that a record holds cannot stand for its main window: the readout is decimated, the record of
// `recordPoints` is not the `readLength` that the window reads, it spans more than the window's points, the zoom
// window is shown, digital channels or their analog views are on, or every display offset was rewritten (that
// request is taken). The first argument, the caller's whole-segment flag, does not count.
bool Acq_NeedsMainReread(bool wholeSegment, std::int64_t recordPoints, std::int64_t readLength,
                         std::int64_t spanPoints);

// Draws the result and clears AcqChannelRedisplay.
void Acq_RefreshChannelDisplays();
// The twin for the spectrum and application views: their waveform area, and the lower window left empty.
void Acq_RefreshAppViewDisplays();

// Where a channel's record lies in acquisition memory; with segmented memory, the selected segment.
std::optional<SegmentRecord> Acq_StoredSegment(const DisplayRecord& record);
// The same for the record of ring slot `slot` (a channel) in the stream of record column `column`.
std::optional<SegmentRecord> Acq_StoredSegmentAt(int column, int slot);

// While one exists, readouts of these channels come with the gain and the ground level of their stored records.
class AcquiredScaling {
public:
    explicit AcquiredScaling(unsigned channels);

private:
    SavedChannelScaling saved_;
};
