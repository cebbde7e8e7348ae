#include "scope/hw/readout.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "platform/log.h"
#include "scope/acq/code.h"
#include "scope/acq/rate_tables.h"
#include "scope/acq/sample_ops.h"
#include "scope/acq/segmented_state.h"
#include "scope/core/physical_memory.h"
#include "scope/display/ref_substitution.h"
#include "scope/hw/acq_images.h"
#include "scope/hw/readout_transfer.h"
#include "scope/seams/la_hooks.h"

namespace {

AcqRegisterImages& Images = AcqCtrlImages;

constexpr int OverviewCapacity = 1'000'000;
constexpr std::array DecimationModeFactor{1, 2, 4, 5};

// A readout borrows the images, so two must not interleave.
std::recursive_mutex ReadoutLock;

void ApplyReadoutImages() {
    Hw_ApplyDecimationMode();
    Hw_ApplyDecimationFactor();
    Hw_WriteImageSlot17();
}

bool DigitalChannelsShown() { return La_AnyDigitalChannelOn() || La_AnyAnalogViewOn(); }

void PlaceDigitalReadout(const SegmentRecord& record, const ReadoutBuffer& destination, bool read) {
    if (!DigitalChannelsShown()) return;
    La_PlaceReadout(record, destination);
    if (read) La_ReadDigitalData(destination, AcqRecordPoints);
}

}  // namespace

// Sets the images up for one record of a stream, for as long as it exists.
class BorrowedImages {
public:
    BorrowedImages(const StreamObject& stream, const SegmentRecord& record, unsigned channels) {
        setMemoryLayout(stream.recordLength / static_cast<int>(fpga::BlockSize), stream.memoryMode);
        Hw_SetImageSlot14(record.base);
        Hw_SetImageSlot15(record.readoutStart);
        Hw_SetImageSlot16(record.length);
        Hw_SetImageSlot17(channels);
        Acq_SetDecimation(record.decimationCode);
        ApplyReadoutImages();
    }
    BorrowedImages(const BorrowedImages&) = delete;

    ~BorrowedImages() {
        setMemoryLayout(appliedBlocks_, memoryMode_);
        Hw_SetImageSlot14(base_);
        Hw_SetImageSlot15(start_);
        Hw_SetImageSlot16(points_);
        Hw_SetImageSlot17(channels_);
        Acq_SetDecimation(AcqReadoutDecimation.index);
        ApplyReadoutImages();
    }

private:
    // The planned size is the planner's, and may be ahead of what is applied: it is lent for the write and given back.
    static void setMemoryLayout(int blocks, int mode) {
        if (blocks != Images.appliedBlocks) {
            const int planned = Images.plannedBlocks;
            Hw_SetMemBlockSizeImage(blocks);
            Fpga_WriteMemBlockSize();
            Hw_SetMemBlockSizeImage(planned);
        }
        if (mode != Images.memoryMode) Fpga_WriteMemoryModeFlag(mode);
    }

    std::scoped_lock<std::recursive_mutex> lock_{ReadoutLock};
    int appliedBlocks_ = Images.appliedBlocks;
    int memoryMode_ = Images.memoryMode;
    int base_ = Images.readoutBase;
    int start_ = Images.readoutStart;
    int points_ = AcqRecordPoints;
    unsigned channels_ = Images.readoutChannels;
};

StreamImages::StreamImages(const StreamObject& stream, const SegmentRecord& record, unsigned channels)
    : images_(std::make_unique<BorrowedImages>(stream, record, channels)) {}

StreamImages::~StreamImages() = default;

void Hw_CreateReadoutBuffers() {
    constexpr std::size_t BlockSize = std::size_t{MaxChannels} * SampleCapacity;
    void* const mapped = Sys_PhysAlloc(BlockSize);
    if (!mapped) platform::Fatal("no physical memory for the readout buffers");
    const std::span<std::uint8_t> block(static_cast<std::uint8_t*>(mapped), BlockSize);
    static std::vector<std::uint8_t> overview(std::size_t{MaxChannels} * OverviewCapacity);

    for (int channel = 0; channel < MaxChannels; ++channel) {
        const int first = channel * SampleCapacity, half = SampleCapacity / 2;
        AcqMainStream.data[channel] = block.subspan(first, SampleCapacity);
        AcqMainStream.physical[channel] = Sys_VirtToPhys(AcqMainStream.data[channel].data());
        AcqZoomStream.data[channel] = block.subspan(first + half, half);
        AcqZoomStream.physical[channel] = Sys_VirtToPhys(AcqZoomStream.data[channel].data());
        AcqOverviewStream.data[channel] = std::span(overview).subspan(channel * OverviewCapacity, OverviewCapacity);
    }
}

SegmentCursor& Hw_CreateSegmentCursor() {
    AcqSegmentLoadRecord = {};
    AcqSegmentLoadRecord.destination = &AcqMainStream;
    return AcqSegmentLoadRecord;
}

int Hw_ReadoutStep() { return DecimationModeFactor[Images.appliedDecimationMode] * Images.appliedDecimationFactor; }

void Hw_ReadChannelMemory(ReadoutBuffer& buffer, unsigned channels, int length) {
    const std::scoped_lock lock(ReadoutLock);
    Hw_PayBeforeReadout(buffer, channels);
    buffer.length = std::clamp<int>(Acq_RoundUpTo4(std::max(length, 0)), 0, buffer.data[0].size());
    buffer.channels = channels & AllChannelsMask;
    buffer.widened = {};
    FpgaRegs.write(fpga::ReadoutStart, 1);

    const int blocks = std::max(Images.appliedBlocks, 1);
    RingRead ring{.segment = Images.readoutBase / blocks,
                  .segmentSize = blocks * static_cast<int>(fpga::BlockSize),
                  .start = Images.readoutStart,
                  .step = Hw_ReadoutStep()};
    for (int channel = 0; channel < MaxChannels; ++channel) {
        if (!HasChannel(channels, channel)) continue;
        ring.bank = channel;
        if (buffer.physical[channel] == 0) {
            Hw_ReadAcqRing(buffer.samples(channel), ring);
        } else if (!Disp_ReadRefSubstitute(buffer.samples(channel), channel)) {
            Hw_CopyAcqRingDma(buffer.physical[channel], buffer.length, ring);
        }
    }
}

int Hw_CopyStreamBuffer(const ReadoutBuffer& buffer, int channel, std::span<std::uint8_t> destination) {
    if (!HasChannel(buffer.channels, channel)) return 0;
    const int count = std::min<int>(buffer.length, destination.size());
    if (destination.data() != buffer.data[channel].data()) {
        std::copy_n(buffer.data[channel].begin(), count, destination.begin());
    }
    return count;
}

void Hw_SetupSegmentReadout(int column, const SegmentRecord& record, unsigned channels, ReadoutBuffer& destination) {
    const AcqMemoryHold hold;
    const BorrowedImages images(Hw_GetStreamObject(column), record, channels);
    const DigitalReadMode mode = SegmentReadMode;
    if (mode >= DigitalReadMode::Place) PlaceDigitalReadout(record, destination, mode == DigitalReadMode::Read);
    Hw_ReadChannelMemory(destination, channels, record.length);
}

void Hw_SetupSegmentReadout2(int column, const SegmentRecord& record, unsigned channels, ReadoutBuffer& destination) {
    const BorrowedImages images(Hw_GetStreamObject(column), record, channels);
    if (SegmentReadMode >= DigitalReadMode::Place) {
        PlaceDigitalReadout(record, destination, &destination == &AcqOverviewStream);
    }
    Hw_ReadChannelMemory(destination, channels, record.length);
}

SegmentRecord* Hw_ReadSegment(int column, int segment, ReadoutBuffer* destination, int slot) {
    const std::scoped_lock lock(ReadoutLock);
    SegmentRecord* record = Hw_LoadSegmentInfo(column, segment, slot);
    if (!record) return nullptr;
    Hw_SetImageSlot14(record->base);
    Hw_SetImageSlot15(record->readoutStart);
    if (destination) {
        const AcqMemoryHold hold;
        if (SegmentReadMode != DigitalReadMode::None) PlaceDigitalReadout(*record, *destination, true);
        Hw_ReadChannelMemory(*destination, Images.readoutChannels, AcqRecordPoints);
    }
    return record;
}

SegmentRecord* Hw_LoadSegmentForDigital(int column, int segment, const ReadoutBuffer* destination, int slot) {
    SegmentRecord* record = Hw_LoadSegmentInfo(column, segment, slot);
    if (record && destination) {
        const AcqMemoryHold hold;
        PlaceDigitalReadout(*record, *destination, false);
    }
    return record;
}

bool Hw_SeekSegmentCursor(SegmentCursor& cursor, const SegmentedState& state) {
    cursor.busy = true;
    const StreamObject* stream = state.stream;
    if (!stream || !state.viewFlag) return false;
    if (cursor.follow) {
        cursor.busy = !state.flags.test(SegmentFlag::TimeStampsValid);
        return !cursor.busy;
    }

    if (SegmentReadMode != DigitalReadMode::PlaceForLoad) SegmentReadMode = DigitalReadMode::Seek;
    if (auto* record = Hw_LoadSegmentInfo(stream->column, ConvSegmentedSegID(state, cursor.segment, *stream))) {
        Hw_SetupSegmentReadout(stream->column, *record, cursor.channels, *cursor.destination);
        cursor.record = record;
        cursor.busy = false;
    }
    SegmentReadMode = DigitalReadMode::Place;
    return !cursor.busy;
}
