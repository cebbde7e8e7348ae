// The settings pass and its steps. All run on the acquisition thread, while the requesters wait.
#pragma once

#include "scope/acq/held_run.h"
#include "scope/acq/requests.h"
#include "scope/trigger/trigger_settings.h"

// Serves everything that has been requested.
void Acq_SettingsPass();
// Whether a pass has been asked to end the thread; the request stays until the thread has ended.
bool Acq_ThreadEnding();

// ---- Front end, trigger and display

// Each step serves its own request word, which it takes.
void Acq_ApplyFrontEnd();  // AcqFrontEndPending
void Acq_ApplyTempCompensation();
void Acq_WriteTriggerRegisters();  // AcqTriggerRequest
void Acq_ResetChannelRecords();
void Acq_ApplyDisplayRequests();  // AcqDisplayRequest
void Acq_CopyChannelSamples();
void Acq_PulseChannelControl();  // AcqChannelPulseMask
void Acq_WriteRateDivider();

// ---- Layout, timebase and record

// The channels' plans from the live horizontal records: a split window's whole, elsewhere the main plan with each
// channel's own position.
void Acq_TakeSamplingPlans();
// The display controller's code of the layout in force, from AcqDisplayCtrlMode.
std::uint32_t Acq_DisplayLayoutCode();
// Enters the layout of AcqWindowModeRequest. True when it has entered the layout whose channels take turns.
bool Acq_ApplyWindowMode();
void Acq_ApplyTimebase();  // AcqTimebaseRequest
void Acq_ReplanRecord();

// Brings the readout configuration up to date from the planned one: memory length, readout length and point count.
// A stopped record keeps its own until the acquisition runs again.
void Hw_UpdateReadoutConfig();

// The capture has just been halted. A rolling trace takes in the samples since its last fetch.
void Acq_TakeLastRollSamples();
// With the board drawing its records by itself (nothing to process, the first record's geometry taken): gets hold of
// the last record that it took.
void Acq_RedisplayStoppedRecord();

// ---- Run state

void Acq_ApplyRunState();
void Acq_ApplyChannelRunState();
void Acq_ApplySegmentedMode();
void Acq_ApplyRunControl();  // of a script, if it has asked for any
bool Acq_RunControlPending();
void Acq_ResetRollBuffers();

// ---- Filters, measurements and analysis

void Acq_ApplyChannelFilters();
void Acq_SwitchFiltersOff();
void Acq_UpdateMeasGate();
void Acq_ApplyMathSettings();
void Acq_ApplyAnalysisSource();
void Acq_ApplySpectrumSettings();
void Acq_LoadRequestedSegment();

// ---- Calibration captures

void Acq_StartCalMeasure();
bool Acq_CalMeasureActive();

// ---- Starting the capture

// No record is fetched until the next start; the board stops capturing.
void Acq_StopCapture();
// No record is fetched until the next start; the board's capture starts over from an empty memory.
void Acq_RestartCapture();
// Every channel's record is to be fetched, and the first one is read as a new geometry; the board arms.
void Acq_StartCapture();

// `enteredTurns`: the pass has just entered the layout whose channels take turns; the step does the same either way.
void Acq_RearmStep(bool enteredTurns);
// Where the interpolating stages look for the trigger point in each channel's samples: the level and direction of
// the trigger source, or in the alternate layout of each channel's own. A source that is not an acquired channel
// leaves the images as they are and has the search skipped.
void Acq_ApplyTriggerComparators();
// The board's slope byte of the trigger type: 0 rising, 1 falling, 2 either (by Slope, or by Polarity).
int Acq_TriggerSlopeSetting(const TriggerSettings& settings);
// After a restart: starts the capture of every channel, or in the alternate layout the turn of the cursor's channel,
// or of the next one whose record is still to be taken.
void Acq_SelectFetchChannels();
void Acq_ApplyClockPreset();

// In the alternate layout: moves the turn on from AcqChannelCursor to the next channel, wrapping, whose record is
// still to be taken. False, with nothing to fetch, when every channel is off or done.
bool Acq_StepFetchChannel();
// Starts the capture of the cursor's channel, or of the next one when its record is not to be taken.
void Acq_StartChannelTurn();
// In the split layouts: samples at the timebase and position of the channel's window.
void Acq_ApplyWindowSampling(int channel);
