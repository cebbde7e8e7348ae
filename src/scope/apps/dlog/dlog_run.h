// A recording of the data log: the start check, start and stop, and the sampling that the acquisition thread does
// once the interval is due. The log is written on the acquisition thread and read on the UI thread: a sample is
// written first and its count published after it.
#pragma once

#include <cstdint>

#include "platform/board/panel.h"
#include "scope/apps/dlog/sample_log.h"
#include "scope/seams/dlog_hooks.h"

// The record of the running or last recording. Allocated once, for the whole process.
DlogLog& Dlog_Record();

// The samples that the UI thread may read.
std::uint32_t Dlog_PublishedCount();
// A record read from a file takes the place of the one in memory. UI thread, while no recording runs.
void Dlog_InstallRecord(const DlogLog& log);
// No record at all, as the default setup leaves it: the log is reset and no sample is left to read.
void Dlog_ClearRecord();

inline constexpr float DlogShortestInterval = 0.2f;               // s
inline constexpr std::int16_t DlogShortestSelectIntervalMs = 50;  // sampled by the Select key
inline constexpr float DlogShortestSelectInterval = DlogShortestSelectIntervalMs / 1000.0f;  // s

enum class DlogSampleMode : std::uint8_t { Timestamp, Triggered, UserSelect };

// The unit of each item's values, from its source, when a recording starts; of entry n of the measurement list.
void Dlog_ComputeItemUnits();
std::uint8_t Dlog_MeasurementUnit(int entry);

// The trend's start time, s. The acquisition thread scrolls it while recording and the knobs step it.
double Dlog_TimeOffset();
void Dlog_SetTimeOffset(double seconds);

// The refusal shown, or none when the recording may start.
bool Dlog_CheckStartConditions();
// What a start gives the live set before it becomes the record's: no zoom or shift, and the record's own ranges.
void Dlog_ResetItemScales();
void Dlog_ResetViewChoices();
void Dlog_StartRecording();
void Dlog_StopRecording();
void Dlog_StartStopKey();

// UI thread, every turn: the end of a recording that the acquisition thread asked for.
void Dlog_ServiceStopRequest();

void Dlog_NoteRecordForSampling();  // acquisition thread, after a fetched record

// The math source of a logged point: the math trace's first point in the unit of its scale. Each reading lets the next
// conversion of a formula bring its scale up to date.
DlogReading Dlog_ReadMath();
