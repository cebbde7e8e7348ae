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

// Whether the records of a stopped acquisition are averages, which exist only in the display records: in average
// acquisition, outside stored segments and roll mode.
bool Acq_HoldsAverages();
// Saves the record of each channel that holds one (and has not been redrawn since, which reads it from memory).
void Acq_SaveChannelCopies();
void Acq_DropChannelCopies();
bool Acq_HasSavedCopy(int channel);

// Stands in for a readout from memory. Where the copy is thinner or shorter than that, its nearest sample is repeated.
// The copy read from memory sample `first` of the whole record on, every `step` samples of memory.
void Acq_RedecimateSavedCopy(int channel, std::int64_t first, int step, std::span<Code> out);
// Rebuilds the readout of `readout` (the main or the zoom window's) for the channels of `mask` from their saved copies,
// as the board would have read it: `length` samples, every `step` samples of memory from sample `start` on, at the end
// of each channel's readout buffer, with the buffer's points before them cleared.
void Acq_RebuildFromSavedCopies(const ReadoutBuffer& readout, unsigned mask, int step, std::int64_t start, int length);
