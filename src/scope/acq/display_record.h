// The acquisition engine's working record of a source: its latest samples, the settings that they were taken with,
// and where they lie in the window. Written by the acquisition thread, and for references by a waveform recall.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <span>
#include <string_view>

#include "base/flags.h"
#include "platform/board/display_registers.h"
#include "scope/acq/code.h"
#include "scope/acq/requests.h"
#include "scope/acq/source.h"
#include "scope/hw/streams.h"
#include "scope/vertical/channel_settings.h"

// How a window and the data of a stored record overlap. A record is wide when it spans at least the window.
enum class Overlap : std::int32_t {
    None = 0,
    WindowInside = 0x10,      // wide record
    WindowWellInside = 0x11,  // the same, and the readout holds more than the window shows
    WindowOverStart = 0x20,   // wide record; the window starts before it
    WindowOverEnd = 0x30,     // wide record; the window ends after it
    RecordInside = 0x40,      // narrow record
    RecordOverLeft = 0x50,    // narrow record that starts before the window; of a roll record, one that ends after it
    RecordOverLeftWhole = 0x51,  // the same of a roll record whose stored segment is read whole
    RecordOverRight = 0x60,  // narrow record that ends after the window; of a roll record, one that starts before it
    RollDataInside = 0x70,   // wide roll record; the window covers all of its data
    RollWindowOverEnd = 0xE0,
    RollWindowOverStart = 0xF0,
    RollWindowOverStartWhole = 0xF1,  // the same, with the stored segment read whole
};

// Without the variant in the low digit.
constexpr Overlap OverlapGroup(Overlap overlap) { return static_cast<Overlap>(static_cast<int>(overlap) & 0xF0); }

// Data and window on one axis of display points.
struct WindowResult {
    Overlap overlap = Overlap::None;
    int dataFirst = 0;
    int dataLast = 0;
    int windowFirst = 0;
    int windowLast = 0;
    int spanPoints = 0;     // the width of the whole record
    int recordSamples = 0;  // its samples at the decimation of the readout
    int overshoot = 0;      // points from the centre of the readout to the centre of the window
};

// Interpolated display points: `num` of them for every `den` samples, the first `phase` / `num` of a sample early.
struct InterpolationGrid {
    int phase = 0;
    int num = 1;
    int den = 1;
};

enum class RecordFlag : std::uint16_t {
    HoldsData = 0x1,  // of the settings in force; a roll record has filled the screen
    OfCh1 = 0x10,     // the channel whose settings the header notes, one bit each
    OfCh2 = 0x20,
    OfCh3 = 0x40,
    OfCh4 = 0x80,
    // No trigger places the samples: the input is coupled to ground and the display controller draws its flat line,
    // or the record rolls.
    Untriggered = 0x1000,
};

constexpr RecordFlag RecordOfChannel(int channel) {
    return static_cast<RecordFlag>(static_cast<unsigned>(RecordFlag::OfCh1) << channel);
}

inline constexpr int EquivalentTimeClass = 0;
inline constexpr int RealTimeClass = 1;

struct DisplayRecord {
    TraceSource source = TraceSource::Ch1;
    int updateCount = 0;            // 0: the record is empty
    std::uint32_t acquisition = 0;  // the number of the record among those taken of its source (see AcqTakenRecords)
    Flags<RecordFlag> flags;
    AcqLayout layoutCode = AcqLayout::None;

    // The horizontal settings of the acquisition.
    int recordLength = 0;  // valid samples; those of a roll record are at the end of the readout
    int lengthIndex = 0;   // a RecordLength
    // The stream that holds the record (AcqCurrentStream at the header refresh), which is its column of the rate
    // tables.
    int column = 0;
    int timebaseIndex = 0;
    int horizontalPosition = 0;  // display points
    float exactPosition = 0;
    int rateIndex = 0;
    float sampleRate = 0;
    std::string_view rateText;
    std::string_view freqText;
    int preDecimation = 1;
    float samplesPerPoint = 0;  // after the pre-decimation; below 1 when interpolated
    int triggerSample = 0;      // index in `samples`
    int triggerFraction = 0;    // 1/4096 of a sample, by which the trigger came earlier
    int centredStart = 0;       // the first sample of a window around the middle of the record
    // How the points between samples were made: 0 equivalent time, 1 real time (none were), n > 1 sin(x)/x with
    // about n display points a sample.
    int interpolationClass = RealTimeClass;

    // The vertical settings of the acquisition.
    int scaleIndex = 0;
    int finePercent = 0;
    float voltsPerDiv = 0;  // at the input
    int position = 0;
    int probeIndex = 0;
    int unitIndex = 0;                // a ProbeType for a channel
    std::uint8_t bandwidthLimit = 0;  // the flag byte of the channel settings beside invert: 0 full bandwidth
    bool invert = false;

    // Of an interpolated acquisition.
    InterpolationGrid grid;
    int pointShift = 0;  // display points from the middle sample to the middle of the window

    // The record under the settings now in force. They differ from the above once a stored record has been redrawn,
    // which AcqWorkBufferMask tells.
    float timeRatio = 1;        // time per division of the window over that of the acquisition
    float shownRatio = 0;       // samples per display point
    int wholeRatio = 0;         // its whole part; 0: the record is shown through `points`
    float expansion = 1;        // display points per sample
    float firstExpansion = 1;   // its part up to 500, which the interpolator can do
    float secondExpansion = 1;  // the rest
    int shownShift = 0;         // as pointShift
    // Of a record shown through `points`: the first sample that its expansion uses, and the phase of the expansion in
    // display points.
    std::int64_t decimationStart = 0;
    std::int64_t decimationPhase = 0;
    SegmentRecord readout{};  // what was read from acquisition memory
    WindowResult result;
    InterpolationGrid shownGrid;  // of the last sparse interpolation of the points shown
    WindowGeometry window{};

    std::array<Code, PointCapacity> points{};
    std::span<std::uint8_t> raw;  // channels only: the samples as they came from acquisition memory
    std::span<Code> samples;      // a zoom record has the second half of its source's buffer

    bool hasData() const { return updateCount > 0; }
};

// The records taken of each channel since power-on, so that a reader can tell a new acquisition from a record that is
// only published again, as a stopped one is when it is drawn for a new scale. The count wraps.
inline std::array<std::atomic<std::uint32_t>, MaxChannels> AcqTakenRecords{};

// By TraceSource: the channels, the references and math.
inline std::array<DisplayRecord, 9> AcqDisplayRecords;
inline std::array<DisplayRecord, 9> AcqZoomDisplayRecords;

// A redrawn record under the vertical settings now in force: the main window's samples, then the zoom window's.
// While the trace rolls, the ring of the newest samples.
inline std::array<std::span<Code>, MaxChannels> AcqChannelWorkBuffers;

// Bit n: source n shows a redrawn record. A channel's samples are then those of its work buffer.
inline std::atomic<unsigned> AcqWorkBufferMask{AllChannelsMask << MaxChannels};  // the references always do

// A record's samples, for a reader: a channel's record may hold only the bytes of its readout until it is read.
std::span<Code> Acq_SamplesOf(const DisplayRecord& record);

// Allocates the buffers of all display records. Once, at start-up, after the readout buffers.
void Acq_AllocChannelBuffers();
// Gives those buffers back and leaves the records without samples; before the readout buffers go. Only while no thread
// acquires or draws.
void Acq_FreeChannelBuffers();

// Whether the source is shown, and measured, through its display points; with zoom, those of its zoom record.
bool Math_SourceUsesDisplayRecord(TraceSource source);

// Whether the source's record is a roll record, which fills from its end: only the last `recordLength` samples of
// its readout are valid.
bool Math_SourceIsRollRecord(TraceSource source);
// Whether only the end of the source's record holds samples: a roll record where its samples stand in that form, as a
// reference, while the trace rolls, or once the record is redrawn into the work buffer.
bool Math_SourceIsTailRecord(TraceSource source);

// Runs the channel's digital filter, if it is on, over samples that were taken like those of its record.
void Acq_FilterChannelSamples(int channel, std::span<Code> samples);

// Has the acquisition thread copy the channel's whole readout into `out`, and returns the number of samples.
int Acq_ReadOutChannel(int channel, std::span<Code> out);
