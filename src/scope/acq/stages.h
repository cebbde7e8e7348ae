// The stages that a record passes on the acquisition thread, and the table of those in use.
#pragma once

#include <array>
#include <cstdint>

#include "scope/acq/code.h"
#include "scope/horizontal/horizontal_record.h"
#include "scope/hw/readout.h"
#include "scope/hw/streams.h"

inline void Acq_NoStage() {}

// ---- Fetch stages: read a finished record, run the channel stages on it and start the next capture.

// What a fetch stage hands the acquisition thread: how many channel stages (and the digital record) brought something
// new, or one of the codes below.
using FetchResult = int;
inline constexpr FetchResult NothingFetched = 0;
inline constexpr FetchResult SegmentShown = 1;  // a segment fetch has put its segment into the display records
inline constexpr FetchResult SegmentCaptureGoesOn = 260;  // one more segment is stored; nothing new to show
inline constexpr FetchResult NoNewRollSamples = 261;      // the roll record stays as it was
inline constexpr FetchResult RollSamplesPending = 262;    // too few new samples: they wait for the next fetch

// Whether the finishing stage runs after the fetch.
constexpr bool Acq_FetchFinishes(FetchResult result) {
    return result != NothingFetched && result != NoNewRollSamples && result != RollSamplesPending;
}
// Whether the display records hold a record that the others who follow the acquisition have not seen yet.
constexpr bool Acq_FetchBringsRecord(FetchResult result) {
    return Acq_FetchFinishes(result) && result != SegmentCaptureGoesOn;
}

FetchResult Acq_FetchNormal();
FetchResult Acq_FetchZoom();       // the main and the zoom window from one capture
FetchResult Acq_FetchSegmented();  // the channel-turn layout: one channel's record per capture, in turn
FetchResult Acq_FetchRoll();
// With segmented memory on, the normal and the zoom fetch hand over to one of these.
FetchResult Acq_FetchSegmentCapture();    // each segment shown as it comes
FetchResult Acq_FetchSegmentProcessed();  // only the segment on screen shown, until a set number is stored
FetchResult Acq_FetchSegmentReadout();    // the board takes a set number of segments by itself

// How many of the samples that the board has written since the last roll fetch the next one takes: all that are
// waiting, up to `room` and to what one fetch may take. `dataSeen`: an earlier fetch has taken samples.
struct RollTake {
    int samples = 0;
    FetchResult result = NothingFetched;  // when it takes none
};
RollTake Acq_RollSamplesToTake(int waiting, int room, bool dataSeen);
// Widens `fresh` into a roll ring from `place` on; what does not fit before the ring's end goes on at its start.
void Acq_AppendToRing(std::span<Code> ring, int place, std::span<const std::uint8_t> fresh);

// ---- Channel stages: from the readout buffer into the channel's display record.

// What a channel stage hands its fetch stage, which adds them up: whether the display record took new samples.
using StageCount = std::uint16_t;
inline constexpr StageCount StageUnchanged = 0;
inline constexpr StageCount StageUpdated = 1;

StageCount Acq_ChannelStage(int channel, const HorizontalRecord& plan);
StageCount Acq_ChannelStageAveraged(int channel, const HorizontalRecord& plan);
StageCount Acq_ChannelStageFiltered(int channel, const HorizontalRecord& plan);
StageCount Acq_InterpolateChannel(int channel, const HorizontalRecord& plan);
StageCount Acq_InterpolateChannelAveraged(int channel, const HorizontalRecord& plan);
StageCount Acq_RollChannelStage(int channel, const HorizontalRecord& plan);
StageCount Acq_ZoomChannelStage(int channel, const HorizontalRecord& plan);
StageCount Acq_ZoomChannelStageAveraged(int channel, const HorizontalRecord& plan);
StageCount Acq_InterpolateZoomChannel(int channel, const HorizontalRecord& plan);
StageCount Acq_InterpolateZoomChannelAveraged(int channel, const HorizontalRecord& plan);

// ---- Finishing stages: from the display records onto the screen.

// What a finishing stage takes (the fetch's result) and hands back to the thread.
using StageWord = std::uint64_t;
inline constexpr StageWord FreeRunStarted = 3;  // the board draws the following records by itself: see Acq_MakeWord64
inline constexpr StageWord RecordWritten = 11;  // a new record went into the waveform devices' buffers
using FinishStage = StageWord (*)(StageWord fetched);

// The finishing stage that a stage installs in its own place, until the next selection of the pipeline, when the
// records that follow have nothing left to show: while the board draws them by itself, or while a view hides the
// waveform area. What it is handed goes back unchanged.
StageWord Acq_MakeWord64(StageWord word);
void Acq_ReplaceFinishStage();
// Gives the records back to the stages: the board stops drawing by itself and the replaced stage returns to its slot.
void Acq_EndFreeRun();

StageWord Acq_FinishDisplay(StageWord fetched);
StageWord Acq_FinishInterpolatedDisplay(StageWord fetched);
StageWord Acq_FinishZoomDisplay(StageWord fetched);
StageWord Acq_FinishChannelTurnDisplay(StageWord fetched);
StageWord Acq_FinishRollDisplay(StageWord fetched);
// The spectrum and FFT views, which show the channels only in the waveform window above them, when it is there.
StageWord Acq_FinishAppViewDisplay(StageWord fetched);
StageWord Acq_FinishAppViewInterpolated(StageWord fetched);
StageWord Acq_FinishAppViewRoll(StageWord fetched);

// A stage takes the channel's applied horizontal record.
using ChannelStage = StageCount (*)(int channel, const HorizontalRecord& plan);
// One stage for each channel, by channel number.
using ChannelStages = std::array<ChannelStage, MaxChannels>;

constexpr ChannelStages AllChannels(ChannelStage stage) { return {stage, stage, stage, stage}; }

// The stage slots of the pipeline, each chosen by Acq_SelectPipeline for the settings in force and written on the
// acquisition thread only.
using FetchStage = FetchResult (*)();
// The math, math display and reference display stages work on the records in place.
using RecordStage = void (*)();
inline FetchStage AcqFetchStage = Acq_FetchNormal;
inline ChannelStages AcqChannelStages = AllChannels(Acq_ChannelStage);
inline ChannelStages AcqZoomChannelStages = AllChannels(Acq_ZoomChannelStage);
inline FinishStage AcqFinishStage = Acq_FinishDisplay;
inline RecordStage AcqMathStage = Acq_NoStage;
inline RecordStage AcqMathDisplayStage = Acq_NoStage;
inline RecordStage AcqRefDisplayStage = Acq_NoStage;

// The slots of the acquisition itself go back to the plain record's: fetch, channel stages and finishing stage.
void Acq_ResetAcquisitionStages();

// Runs the math stage and its display stage when math has work, and drops the requests that the run served.
void Acq_RunMathStages();

// The acquisition thread's first step, before any settings pass: it becomes the one that serves the passes, and the
// engine starts from its default stages with no record.
void Acq_InstallDefaultPipeline();

// Chooses the stages, and AcqNeedsProcessing, for the settings in force.
void Acq_SelectPipeline();
