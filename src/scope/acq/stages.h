// The stages that a record passes on the acquisition thread, and the table of those in use.
#pragma once

#include "scope/hw/readout.h"
#include "scope/hw/streams.h"

inline void Acq_NoStage() {}

// ---- Fetch stages: read a finished record, run the channel stages on it and start the next capture.
// They return whether there is something new to show.

bool Acq_FetchNormal();
bool Acq_FetchZoom();       // the main and the zoom window from one capture
bool Acq_FetchSegmented();  // the channel-turn layout: one channel's record per capture, in turn
bool Acq_FetchRoll();
bool Acq_FetchSegmentCapture();  // segmented memory, running until it is stopped
bool Acq_FetchSegmentReadout();  // segmented memory, taking a set number of segments

// ---- Channel stages: from the readout buffer into the channel's display record. False when nothing came of it.

bool Acq_ChannelStage(int channel);
bool Acq_ChannelStageAveraged(int channel);
bool Acq_ChannelStageFiltered(int channel);
bool Acq_InterpolateChannel(int channel);
bool Acq_InterpolateChannelAveraged(int channel);
bool Acq_RollChannelStage(int channel);
bool Acq_ZoomChannelStage(int channel);
bool Acq_ZoomChannelStageAveraged(int channel);
bool Acq_InterpolateZoomChannel(int channel);
bool Acq_InterpolateZoomChannelAveraged(int channel);

// ---- Finishing stages: from the display records onto the screen.

void Acq_FinishDisplay();
void Acq_FinishInterpolatedDisplay();
void Acq_FinishZoomDisplay();
void Acq_FinishChannelTurnDisplay();
void Acq_FinishRollDisplay();

struct Pipeline {
    bool (*fetch)() = Acq_FetchNormal;
    bool (*channel)(int) = Acq_ChannelStage;
    bool (*zoomChannel)(int) = Acq_ZoomChannelStage;
    void (*finish)() = Acq_FinishDisplay;
    void (*math)() = Acq_NoStage;
    void (*mathDisplay)() = Acq_NoStage;
    void (*refDisplay)() = Acq_NoStage;
};

inline Pipeline AcqStageCallbacks;

void Acq_InstallDefaultPipeline();

// Chooses the stages, and AcqNeedsProcessing, for the settings in force.
void Acq_SelectPipeline();
