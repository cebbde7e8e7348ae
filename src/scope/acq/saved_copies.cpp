#include "scope/acq/saved_copies.h"

#include <algorithm>

#include "base/casts.h"
#include "scope/acq/engine_state.h"
#include "scope/acq/placement.h"
#include "scope/acq/rate_tables.h"
#include "scope/acq/sample_ops.h"
#include "scope/acq/segmented_state.h"
#include "scope/hw/streams.h"

namespace {

// Where in memory a saved copy lies: its samples are `step` samples of memory apart, and its first one is sample
// `first` of the whole record (negative where the copy starts with the cleared head of a short readout).
struct SavedCopyPlace {
    int step = 1;
    std::int64_t first = 0;
};

std::array<SavedCopyPlace, MaxChannels> AcqSavedCopyPlaces;

// Where the main window's last rebuild began, in samples of the whole record; the zoom rebuild rewrites the main
// readout from there.
std::int32_t AcqMainStart = 0;

std::int64_t FloorDivide(std::int64_t a, std::int64_t b) { return a / b - (a % b != 0 && (a < 0) != (b < 0) ? 1 : 0); }

std::span<const Code> SavedSamples(int channel) {
    return std::span<const Code>(AcqSavedCopy[channel]).first(static_cast<std::size_t>(AcqSavedCopyLength[channel]));
}

// The memory place of a record's readout buffer. An acquisition's samples fill the buffer from its start, about the
// middle of the record; those of a redrawn record lie at the buffer's end, where its readout placed them.
SavedCopyPlace PlaceOfRecord(const DisplayRecord& record, int channel, int points) {
    const int depth = Acq_ColumnMemoryLength(record.column);
    if (!(AcqWorkBufferMask & ChannelBit(channel)) || record.readout.step == 0) {
        const int step = std::max(record.preDecimation, 1);
        return {step, (depth - std::int64_t{record.recordLength} * step) / 2};
    }
    const MemoryPlace place = Acq_MemoryPlaceOf(record.readout, Hw_GetStreamObject(record.column).recordLength);
    // Offsets from the trigger address, which is the record's middle sample less one.
    const std::int64_t first = place.first + depth / 2 - 1;
    return {place.step, first - std::int64_t{points - record.recordLength} * place.step};
}

// The readout that starts `first` samples of memory into the record and takes every `step` one, as the copy holds it.
void ReadFromCopy(int channel, std::int64_t first, int step, std::span<Code> out) {
    const SavedCopyPlace& place = AcqSavedCopyPlaces[channel];
    const std::span<const Code> copy = SavedSamples(channel);
    // Without a copy there is nothing to take: the readout is left as it is.
    if (copy.empty()) return;
    // The readout that the copy was saved from is the copy itself.
    if (std::ssize(copy) == std::ssize(out) && step == place.step && first == place.first) {
        std::ranges::copy(copy, out.begin());
        return;
    }
    std::int64_t address = first - place.first;
    for (Code& sample : out) {
        sample = ClampedAt(copy, FloorDivide(address, place.step));
        address += step;
    }
}

// The buffer of a readout, and the samples at its end that its record holds, with the points before them cleared.
std::span<Code> HeldPart(const DisplayRecord& record) {
    const std::span<Code> buffer = ReadoutOf(record);
    const std::size_t held = std::min(static_cast<std::size_t>(std::max(record.recordLength, 0)), buffer.size());
    std::ranges::fill(buffer.first(buffer.size() - held), 0);
    return buffer.last(held);
}

void RebuildMain(int channel) {
    ReadFromCopy(channel, AcqMainStart, AcqMainStep, HeldPart(AcqDisplayRecords[channel]));
}

}  // namespace

bool Acq_HoldsAverages() { return IsAveraging() && !AcqSegState.viewFlag && !AcqMainTimebase.roll; }

void Acq_SaveChannelCopies() {
    Acq_DropChannelCopies();
    for (int channel : ChannelsIn(Acq_ShownChannels())) {
        const DisplayRecord& record = AcqDisplayRecords[channel];
        const auto samples = Acq_SamplesOf(record).first(
            std::min({static_cast<std::size_t>(AcqRecordPoints), record.samples.size(), AcqSavedCopy[channel].size()}));
        Acq_CopySamples16(AcqSavedCopy[channel], samples);
        AcqSavedCopyLength[channel] = static_cast<std::int32_t>(samples.size());
        AcqSavedCopyPlaces[channel] = PlaceOfRecord(record, channel, static_cast<int>(samples.size()));
    }
}

void Acq_DropChannelCopies() { AcqSavedCopyLength.fill(0); }

bool Acq_HasSavedCopy(int channel) { return AcqSavedCopyLength[channel] > 0; }

void Acq_RedecimateSavedCopy(int channel, int mainStep, int zoomStep, std::int64_t start) {
    ReadFromCopy(channel, AcqMainStart, mainStep, HeldPart(AcqDisplayRecords[channel]));
    ReadFromCopy(channel, static_cast<std::int32_t>(start), zoomStep, HeldPart(AcqZoomDisplayRecords[channel]));
}

void Acq_RebuildFromSavedCopies(const ReadoutBuffer& readout, unsigned mask, int step, std::int64_t start) {
    const auto first = static_cast<std::int32_t>(start);
    if (&readout != &AcqZoomStream) {
        AcqMainStep = step;
        AcqMainStart = first;
        // The zoom layout's main readout is rewritten by the zoom window's rebuild. The split windows and the
        // channels taken in turn have time bases of their own, which change while the acquisition is stopped: their
        // main readouts are rebuilt as the normal layout's is.
        if (AcqLayoutCode == AcqLayout::Zoom) return;
        for (int channel : ChannelsIn(mask)) RebuildMain(channel);
        return;
    }
    AcqZoomStep = step;
    for (int channel : ChannelsIn(mask)) {
        if (AcqMainStep != 1) {
            Acq_RedecimateSavedCopy(channel, AcqMainStep, AcqZoomStep, first);
            continue;
        }
        // An undecimated main window leaves its readout as it is. The zoom readout is the copy where it is the
        // readout that the copy was saved from; one of another part of a longer record is taken from under the zoom
        // window, since the copy would show the main window's span there. Without a copy it is the main readout.
        if (Acq_HasSavedCopy(channel)) {
            ReadFromCopy(channel, first, AcqZoomStep, HeldPart(AcqZoomDisplayRecords[channel]));
            continue;
        }
        const std::span<Code> zoom = ReadoutOf(AcqZoomDisplayRecords[channel]);
        const std::span<const Code> main = ReadoutOf(AcqDisplayRecords[channel]);
        const std::size_t count = std::min({static_cast<std::size_t>(AcqRecordPoints), zoom.size(), main.size()});
        std::ranges::copy(main.first(count), zoom.begin());
    }
}
