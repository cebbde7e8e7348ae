// An average exists only in the display records, not in acquisition memory. When the acquisition stops it is saved,
// so that redraws have something to start from.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "scope/acq/code.h"
#include "scope/acq/source.h"
#include "scope/hw/readout.h"

// Each channel's saved copy, SampleCapacity codes given at start-up, and the samples that it holds (0: no copy).
inline std::array<std::span<Code>, MaxChannels> AcqSavedCopy;
inline std::array<std::int32_t, MaxChannels> AcqSavedCopyLength{};

// The decimation step, in samples of memory, last given for the main window's and for the zoom window's rebuild. A
// main step of 1 means that the main window shows the saved samples undecimated.
inline std::int32_t AcqMainStep = 1;
inline std::int32_t AcqZoomStep = 1;

// Whether the records of a stopped acquisition are averages, which exist only in the display records: in average
// acquisition, outside stored segments and roll mode.
bool Acq_HoldsAverages();
// Saves the first AcqRecordPoints samples of the main record of each channel that is on.
void Acq_SaveChannelCopies();
void Acq_DropChannelCopies();
bool Acq_HasSavedCopy(int channel);

// Rewrites the channel's main and zoom readouts from its saved copy, as the board would have read them: the main one
// every `mainStep` samples of memory from where the main window's last rebuild placed it, the zoom one every
// `zoomStep` samples from sample `start` of the whole record (its low 32 bits). A readout that is the one the copy
// was saved from is the copy itself; one past either end of the copy repeats its nearest sample.
void Acq_RedecimateSavedCopy(int channel, int mainStep, int zoomStep, std::int64_t start);

// Rebuilds the readout of `readout` (the main or the zoom window's) for the channels of `mask` from their saved
// copies, every `step` samples of memory from sample `start` of the whole record on (its low 32 bits). The samples go
// to the end of each channel's readout buffer, as many as its record holds, with the points before them cleared.
void Acq_RebuildFromSavedCopies(const ReadoutBuffer& readout, unsigned mask, int step, std::int64_t start);
