// Puts a stored record in a window whose timebase and position are not those of its acquisition.
// This is arithmetic on records only; it touches neither hardware nor settings.
#pragma once

#include <cstdint>
#include <span>

#include "scope/acq/display_record.h"
#include "scope/acq/sample_record.h"

// Where a readout of a stored record lies in memory.
MemoryPlace Acq_MemoryPlaceOf(const SegmentRecord& readout, int segmentSize);

// A window's timebase as the acquisition applies it.
struct AcqTimebaseState {
    int timebase = 0;  // index
    int position = 0;  // display points
};

// A window: its timebase, and the readout that feeds it.
struct WindowPlan {
    AcqTimebaseState state;
    int readoutLength = 0;   // samples
    int currentStream = -1;  // AcqCurrentStream: the column that the board is set to
};

// The samples of a stored record that a window needs.
struct ReadoutPlacement {
    int decimationCode = 0;
    int step = 1;
    int length = 0;  // less than the readout's only for a roll record, whose samples then go to the end of it
    int first = 0;   // counted from the first sample of a whole record
    // Of any record its overshoot: display points from the middle of the readout to the middle of the window. Of a
    // roll record also how the window lies over its data, on the axes of the record span.
    WindowResult result;
};

// Works out the samples of a stored record that a window needs. `heldSamples` are valid at the end of the record: all
// of them, unless it is a roll record that has not filled.
ReadoutPlacement Acq_PlanReadout(const WindowPlan& window, const DisplayRecord& record, int heldSamples);

// The same of a roll record, whose data may fill only the end of its span: it reads what the window shows of them, and
// classifies how the window lies over them.
ReadoutPlacement Acq_PlanReadoutKind16(const WindowPlan& window, const DisplayRecord& record, int heldSamples);

// Where a readout of `readoutLength` samples lies in a record of `recordLength` whose first `emptyTail` samples hold no
// data, for a window `offset` display points from the record's middle, at `num` points to `den` samples. Returns the
// readout's offset in samples from its place in the middle of the record. `offset` then holds the display points that
// were cut off, or, where none were, the remainder of the conversion in 1/num of a sample. `length` is the readout's
// length: the data alone where they are shorter than a readout and the window lies before them.
std::int64_t Acq_ClampFractionalOffset(std::int64_t& offset, int num, int den, int readoutLength,
                                       std::int64_t recordLength, std::int64_t emptyTail, std::int64_t& length);

// The most display points that the interpolator spreads one sample over; an expansion beyond it is split in two.
inline constexpr float MaxFirstExpansion = 500;

// The samples of the record's readout that a display point of a window at timebase index `timebase` covers, by the
// sample spacing of the record and the time a division of the window; 1 for a record without a ratio.
float Acq_WindowSamplesPerPoint(int timebase, const DisplayRecord& record);
// Works out the record's ratios for the window, from the step of its readout.
void Acq_PlanRecordExpansion(const WindowPlan& window, DisplayRecord& record);

// Works out its geometry and its WindowResult, from those ratios and the overshoot.
void Acq_PlanDisplayWindow(const WindowPlan& window, DisplayRecord& record);

// The same of a roll record, whose data may fill only the end of its span: as far as the samples of its stored segment
// reach. A record whose segment is gone is left as it is.
void Acq_PlanDisplayWindowKind16(const WindowPlan& window, DisplayRecord& record);

// The part of the record's samples, or of its display points, that its geometry shows.
RecordView Acq_ViewOfRecord(const DisplayRecord& record);

// What the publish knows of a channel's record when it places it in the main window.
struct ChannelWindowInput {
    int length = 0;   // samples in the record's buffer
    int held = 0;     // of a tail record, those at the end of it that hold data
    float ratio = 0;  // samples per display point
    bool throughPoints = false;
    bool tail = false;         // only the end of the record holds data, as in a roll record
    bool redrawn = false;      // the samples are those of the work buffer, which its window result places
    bool nothingRead = false;  // the readout of a redrawn record holds no samples
    WindowResult result;
    int offset = 0;           // display points from the record's acquisition position to the window's; 0 unless redrawn
    bool zoomScreen = false;  // the main window of the zoom screen, which always covers the whole record
};

// The samples or display points that the publish copies, and where the main window shows them: the first sample
// copied, the window's first point and the points it covers. A record narrower than the window lies about its middle,
// a tail record against its right edge; a redrawn one where its window result puts it.
struct ChannelWindow {
    int count = 0;
    RecordView view;
};
ChannelWindow Acq_PlaceChannelWindow(const ChannelWindowInput& record);

// What the publish knows of a channel's zoom record when it places it in the zoom window.
struct ZoomWindowInput {
    int length = 0;   // samples in the record's buffer
    float ratio = 0;  // samples per display point; a record shown through its display points has one a point
    bool throughPoints = false;
    bool redrawn = false;
    WindowResult result;
    WindowGeometry geometry;  // where the zoom window's readout lies, of a record that was not redrawn
    int offset = 0;           // as of the main window's record
};

// Where the zoom window shows a channel's zoom record: its first sample, the window's first point and the points it
// covers.
RecordView Acq_PlaceZoomWindow(const ZoomWindowInput& zoom);

// The display points that an interpolated record spreads over `den` of its samples: the three expansions of the 1-2-5
// series that are not whole, else the whole part of the expansion (0 points when there is none).
InterpolationGrid Acq_ExpansionGrid(float expansion);

// Where the interpolation of a window begins in `samples` samples: the sample whose place the first point follows, and
// the point's phase in 1/num of a sample. The window's middle lies `shift` display points after the middle sample, less
// `fraction` / 4096 of a sample. The phase is found by one floor division of den x points by num, so that it stays
// in 1/num of a sample also when den > 1: a remainder counted in display points would put the trace den times too
// near its sample.
struct InterpolationStart {
    std::int64_t firstSample = 0;
    int phase = 0;
};
InterpolationStart Acq_InterpolationStart(const InterpolationGrid& grid, int shift, int fraction, std::int64_t samples);

// Interpolates a window whose middle lies `shift` display points after the middle sample, less `fraction` / 4096 of a
// sample, and sets the phase of `grid`. A window that reaches past an end of the samples is padded with `fill` in
// `scratch`, which holds InterpScratchSamples. False, and no points, when the window misses the samples.
inline constexpr int InterpScratchSamples = 1024;
bool Acq_InterpolateWindow(std::span<const Code> samples, std::span<Code> scratch, Code fill, int shift, int fraction,
                           InterpolationGrid& grid, std::span<Code> points);
