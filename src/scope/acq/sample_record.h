// The published description of an acquired source, and the hand-over of it to the measurement thread.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <span>

#include "base/flags.h"
#include "scope/acq/code.h"
#include "scope/acq/requests.h"
#include "scope/acq/source.h"
#include "scope/horizontal/horizontal_settings.h"

enum class SampleFlag : std::uint16_t {
    ZoomFollows = 0x01,  // the zoom window's samples start at samples[recordLength]
    UsesPoints = 0x02,   // what a window shows are the display points: math, or a channel whose display interpolates
    MathUnit = 0x04,     // the unit is mathUnitIndex
    OwnScale = 0x08,     // the scale is voltsPerDiv, not a value of the 1-2-5 series
    Invalid = 0x10,      // math only: its source has no data
    Refreshed = 0x20,    // taken with new settings, so statistics start over
};

// The part of a record that lies in a window.
struct RecordView {
    int start = 0;        // the sample shown at firstPoint
    int span = 0;         // samples
    int firstPoint = -1;  // display points; with 0 points the record is off the screen, wherever this says it starts
    int points = 0;
    float samplesPerPoint = 0;  // below 1 when the display interpolates
    float samplesPerDiv = 0;
};

// Where samples lie in acquisition memory: memory samples from the record's centre to the first of them, and from one
// to the next.
struct MemoryPlace {
    std::int64_t first = 0;
    int step = 1;

    // The index of the sample nearest to a memory offset from the centre.
    double indexOf(std::int64_t offset) const { return static_cast<double>(offset - first) / step; }
    std::int64_t offsetOf(double index) const { return first + static_cast<std::int64_t>(index * step); }
};

struct SampleRecord {
    bool shown = false;
    std::uint8_t vScaleIndex = 0;
    std::int8_t vFinePercent = 0;
    std::uint8_t probeIndex = 0;
    std::uint8_t unitIndex = 0;  // a ProbeType for a channel
    std::uint8_t timebaseIndex = 0;
    AcqLayout layoutCode = AcqLayout::None;  // Roll: the valid samples are the last `recordLength` of the readout
    std::uint8_t reserved = 0;               // 0 for a channel; the math record takes its source's
    std::uint8_t rateIndex = 0;
    TraceSource source = TraceSource::Ch1;
    std::uint8_t sourceKind = 0;     // the channel again, or the math operation
    std::uint8_t mathUnitIndex = 0;  // of UnitTexts
    DisplayMode windowState = DisplayMode::Normal;
    std::int16_t position = 0;  // codes
    int viewStart = 0;          // the sample shown at viewFirstPoint
    int count = 0;              // samples, or display points, copied for the main window
    int recordLength = 0;
    int viewSpan = 0;  // samples that the covered display points span
    std::uint16_t sourceBit = 0;
    std::int16_t viewPoints = 0;       // display points covered; 0 when the record is off the screen
    std::int16_t viewFirstPoint = -1;  // -1 when the record is off the screen
    // The same for the zoom window, only while windowState is Zoom.
    std::int16_t zoomFirstPoint = -1;
    std::int16_t zoomPoints = 0;
    int zoomSpan = 0;
    int zoomStart = 0;
    Flags<SampleFlag> flags;
    float sampleRate = 0;           // Sa/s; for an FFT the Hz between two points
    int sequence = 0;               // changes with every acquisition; 0 before the first
    std::uint32_t acquisition = 0;  // the number of the record taken (see AcqTakenRecords)
    float samplesPerDiv = 0;
    float samplesPerPoint = 0;  // below 1 when the display interpolates
    float zoomSamplesPerDiv = 0;
    float zoomSamplesPerPoint = 0;
    float voltsPerDiv = 0;  // at the probe tip
    MemoryPlace place;      // of `samples`, for a channel
    int triggerSample = 0;  // index in `samples` of the trigger point, for a channel
    std::array<Code, PointCapacity> points{};
    std::span<Code> samples;  // SampleCapacity codes, given at start-up; empty for the references
};

// By TraceSource: the channels, four unused places, and math.
inline std::array<SampleRecord, 9> AcqSampleRecords;

// One stored segment at a time, for the segment statistics.
inline std::array<SampleRecord, MaxChannels> AcqSegmentSampleRecords;

// What the measurement thread is to copy. Of the first three it serves only the first that is raised.
enum class Snapshot : std::uint16_t {
    AcquiredChannels = 0x01,  // those whose sequence is not 0
    AllChannels = 0x02,
    ChangedChannels = 0x04,  // those whose sequence differs from the snapshot's
    Segments = 0x08,
    Math = 0x10,
    RestartStatistics = 0x20,
};

// Guards the descriptions. The samples are shared with the snapshots, so nothing is published while a request stands;
// the measurement thread clears the word when it has finished measuring.
inline std::mutex AcqSampleMutex;
inline FlagWord<Snapshot> AcqSnapshotRequest;

// The main loop raises this about five times a second to have the newest acquisition published.
inline std::atomic<bool> AcqNewData{false};

// The part of the record in the main or in the zoom window, for the readers that serve either.
RecordView Acq_MainView(const SampleRecord& record);
RecordView Acq_ZoomView(const SampleRecord& record);
void Acq_SetMainView(SampleRecord& record, const RecordView& view);
void Acq_SetZoomView(SampleRecord& record, const RecordView& view);

// Units per division at the probe tip.
float Acq_RecordVoltsPerDiv(const SampleRecord& record);
