#include "scope/acq/saved_copies.h"

#include <algorithm>

#include "base/casts.h"
#include "scope/acq/engine_state.h"
#include "scope/acq/rate_tables.h"
#include "scope/acq/sample_ops.h"
#include "scope/acq/segmented_state.h"

namespace {

// Where in memory a saved copy was read: its samples lie `step` samples of memory apart, from sample `first` of the
// whole record on.
struct SavedCopyPlace {
    int step = 1;
    int first = 0;
};

std::array<SavedCopyPlace, MaxChannels> AcqSavedCopyPlaces;

std::size_t Size(int count) { return static_cast<std::size_t>(std::max(count, 0)); }

std::span<const Code> SavedSamples(int channel) {
    return std::span<const Code>(AcqSavedCopy[channel]).first(AcqSavedCopyLength[channel]);
}

}  // namespace

bool Acq_HoldsAverages() { return IsAveraging() && !AcqSegState.viewFlag && !AcqMainTimebase.roll; }

void Acq_SaveChannelCopies() {
    Acq_DropChannelCopies();
    // A record that has been redrawn since its acquisition was read from memory, and is no average any more.
    for (int channel : ChannelsIn(Acq_ChannelsWithData() & ~AcqWorkBufferMask)) {
        const DisplayRecord& record = AcqDisplayRecords[channel];
        const auto samples =
            Acq_SamplesOf(record).first(std::min<std::size_t>(record.recordLength, AcqSavedCopy[channel].size()));
        Acq_CopySamples16(AcqSavedCopy[channel], samples);
        AcqSavedCopyLength[channel] = static_cast<std::int32_t>(samples.size());
        SavedCopyPlace& place = AcqSavedCopyPlaces[channel];
        place.step = record.preDecimation;
        place.first = (Acq_ColumnMemoryLength(record.column) - record.recordLength * place.step) / 2;
    }
}

void Acq_DropChannelCopies() { AcqSavedCopyLength.fill(0); }

bool Acq_HasSavedCopy(int channel) { return AcqSavedCopyLength[channel] > 0; }

void Acq_RedecimateSavedCopy(int channel, std::int64_t first, int step, std::span<Code> out) {
    const SavedCopyPlace& place = AcqSavedCopyPlaces[channel];
    const std::span<const Code> copy = SavedSamples(channel);
    std::int64_t address = first - place.first;
    for (Code& sample : out) {
        sample = ClampedAt(copy, address / place.step);
        address += step;
    }
}

void Acq_RebuildFromSavedCopies(const ReadoutBuffer& readout, unsigned mask, int step, std::int64_t start, int length) {
    auto& records = &readout == &AcqZoomStream ? AcqZoomDisplayRecords : AcqDisplayRecords;
    for (int channel : ChannelsIn(mask)) {
        const std::span<Code> buffer = ReadoutOf(records[channel]);
        const std::size_t rebuilt = std::min(Size(length), buffer.size());
        std::ranges::fill(buffer.first(buffer.size() - rebuilt), 0);
        Acq_RedecimateSavedCopy(channel, start, step, buffer.last(rebuilt));
    }
}
