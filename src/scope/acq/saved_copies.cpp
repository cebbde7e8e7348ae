#include "scope/acq/saved_copies.h"

#include <vector>

#include "base/casts.h"
#include "scope/acq/engine_state.h"
#include "scope/acq/rate_tables.h"
#include "scope/acq/segmented_state.h"

namespace {

struct SavedCopy {
    std::vector<Code> samples;
    int step = 1;
    int first = 0;  // counted from the first sample of the whole record
};

std::array<SavedCopy, MaxChannels> AcqSavedCopy;

}  // namespace

void Acq_SaveChannelCopies() {
    Acq_DropChannelCopies();
    if (!IsAveraging() || AcqSegState.viewFlag || AcqMainTimebase.roll) return;
    // A record that has been redrawn since its acquisition was read from memory, and is no average any more.
    for (int channel : ChannelsIn(Acq_ChannelsWithData() & ~AcqWorkBufferMask)) {
        const DisplayRecord& record = AcqDisplayRecords[channel];
        const auto samples = Acq_SamplesOf(record).first(record.recordLength);
        SavedCopy& copy = AcqSavedCopy[channel];
        copy.samples.assign(samples.begin(), samples.end());
        copy.step = record.preDecimation;
        copy.first = (Acq_ColumnMemoryLength(record.column) - record.recordLength * copy.step) / 2;
    }
}

void Acq_DropChannelCopies() {
    for (SavedCopy& copy : AcqSavedCopy) copy.samples.clear();
}

bool Acq_HasSavedCopy(int channel) { return !AcqSavedCopy[channel].samples.empty(); }

void Acq_RedecimateSavedCopy(int channel, std::int64_t first, int step, std::span<Code> out) {
    const SavedCopy& copy = AcqSavedCopy[channel];
    std::int64_t address = first - copy.first;
    for (Code& sample : out) {
        sample = ClampedAt(copy.samples, address / copy.step);
        address += step;
    }
}

void Acq_RebuildFromSavedCopies(int channel, const ReadoutPlacement& placement, std::span<Code> out) {
    Acq_RedecimateSavedCopy(channel, placement.first, placement.step, out);
}
