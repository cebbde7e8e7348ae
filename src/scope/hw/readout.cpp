/*
 * Reads stored records out of the acquisition memory into the stream buffers. The register images
 * say which record is read: BorrowedImages points them at one record and puts the applied values
 * back when it is destroyed, and Hw_ReadChannelMemory takes position, segment size and step from
 * them. Contiguous buffers are filled by the copy engine, ordinary ones by the processor. The lock
 * is recursive because the segment functions hold it while they call Hw_ReadChannelMemory, which
 * takes it again.
 */
#include "scope/hw/readout.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>

#include "platform/log.h"
#include "scope/acq/code.h"
#include "scope/acq/rate_tables.h"
#include "scope/acq/sample_ops.h"
#include "scope/acq/segmented_state.h"
#include "scope/core/physical_memory.h"
#include "scope/display/ref_substitution.h"
#include "scope/hw/acq_images.h"
#include "scope/hw/presence.h"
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
    if (!read) return;
    // The overview is recognised by its address, so a copy of that buffer object would get the
    // ordinary digital read.
    if (&destination == &AcqOverviewStream) {
        La_ReadAuxDigitalRecord();
    } else {
        La_ReadDigitalData(destination, AcqRecordPoints);
    }
}

}  // namespace

// Sets the images up for one record of a stream, for as long as it exists.
class BorrowedImages {
public:
    BorrowedImages(const StreamObject& stream, const SegmentRecord& record, unsigned channels) {
        setMemoryLayout(stream.recordLength / static_cast<int>(fpga::BlockSize), stream.memoryMode);
        // The flag is turned only for the case worked out in layoutTurned_, and the destructor
        // turns it back by the same test.
        if (layoutTurned_) Hw_SetSegmentedFlagImage(!segmented_);
        Hw_SetImageSlot14(record.base);
        Hw_SetImageSlot15(record.readoutStart);
        Hw_SetImageSlot16(record.length);
        Hw_SetImageSlot17(channels);
        Acq_SetDecimation(record.decimationCode);
        ApplyReadoutImages();
    }
    // A copy would put the images back a second time, perhaps over those of a later readout.
    BorrowedImages(const BorrowedImages&) = delete;

    ~BorrowedImages() {
        setMemoryLayout(appliedBlocks_, memoryMode_);
        if (layoutTurned_) Hw_SetSegmentedFlagImage(segmented_);
        Hw_SetImageSlot14(base_);
        Hw_SetImageSlot15(start_);
        Hw_SetImageSlot16(points_);
        Hw_SetImageSlot17(channels_);
        // The decimation is not among the saved members: it comes back from AcqReadoutDecimation,
        // which has to hold the applied index still.
        Acq_SetDecimation(AcqReadoutDecimation.index);
        ApplyReadoutImages();
    }

private:
    static void setMemoryLayout(int blocks, int mode) {
        Fpga_WriteStreamBlockSize(blocks);
        if (mode != Images.memoryMode) Fpga_WriteMemoryModeFlag(mode);
    }

    // Declared first, so that the lock is held before the members below copy the images, and is
    // released only after the destructor has put them back.
    std::scoped_lock<std::recursive_mutex> lock_{ReadoutLock};
    int appliedBlocks_ = Images.appliedBlocks;
    int memoryMode_ = Images.memoryMode;
    int base_ = Images.readoutBase;
    int start_ = Images.positionOffset;
    int points_ = AcqRecordPoints;
    unsigned channels_ = Images.readoutChannels;
    // The segmented layout holds for a stream while segments are on view; an applied column that is none of the
    // streams' has it the other way, and the readout turns it over for its time.
    bool segmented_ = Images.segmented;
    // Worked out once, so that both ends of the borrowing agree even if the view or the applied
    // column changes in between.
    bool layoutTurned_ = AcqSegState.viewFlag && Images.appliedColumn >= RecordColumnCount;
};

StreamImages::StreamImages(const StreamObject& stream, const SegmentRecord& record, unsigned channels)
    : images_(std::make_unique<BorrowedImages>(stream, record, channels)) {}

// Defined here because the unique_ptr can delete BorrowedImages only where that class is complete.
StreamImages::~StreamImages() = default;

bool ReadoutBuffer::lists(int channel) const {
    const auto listed = listedChannels();
    return std::find(listed.rbegin(), listed.rend(), channel) != listed.rend();
}

unsigned ReadoutBuffer::channelMask() const {
    unsigned mask = 0;
    for (const std::uint8_t channel : listedChannels()) mask |= ChannelBit(channel);
    return mask;
}

// Rebuilds the list in ascending order: a mask with channels 1 and 3 gives 1, 3 and a count of 2,
// with the remaining entries Unlisted.
void ReadoutBuffer::listChannels(unsigned mask) {
    channelList.fill(Unlisted);
    channelCount = 0;
    for (int channel = 0; channel < MaxChannels; ++channel) {
        if (HasChannel(mask, channel)) channelList[channelCount++] = static_cast<std::uint8_t>(channel);
    }
}

namespace {

// The main buffer's memory is contiguous, for the copy engine; the overview's is ordinary memory.
void* AllocateReadoutMemory(Flags<ReadoutMemory> memory, std::size_t bytes) {
    return memory.test(ReadoutMemory::Contiguous) ? Sys_PhysAlloc(bytes) : Sys_AlignedAlloc(bytes);
}

// The choice must follow the same flag as the allocation, so a buffer's memory flags may not
// change while it owns memory.
void ReleaseReadoutMemory(Flags<ReadoutMemory> memory, void* base) {
    if (memory.test(ReadoutMemory::Contiguous)) {
        Sys_PhysFree(base);
    } else {
        std::free(base);
    }
}

// Each channel's area of `capacity` samples starts `offset` into its share of the base.
void PlaceChannelAreas(ReadoutBuffer& buffer, std::size_t share, std::size_t offset, std::size_t capacity) {
    const auto bytes = static_cast<std::uint8_t*>(buffer.base);
    for (int channel = 0; channel < MaxChannels; ++channel) {
        // With a share S and an offset of S / 2, channel 1 starts at S + S / 2.
        buffer.data[channel] = std::span(bytes + channel * share + offset, capacity);
        // Hw_ReadChannelMemory takes a physical address of 0 to mean that the copy engine cannot
        // be used, and reads that channel by the processor.
        if (buffer.memory.test(ReadoutMemory::Contiguous))
            buffer.physical[channel] = Sys_VirtToPhys(buffer.data[channel].data());
    }
}

}  // namespace

void Hw_CreateReadoutBuffers() {
    constexpr auto Mapped = ReadoutMemory::Contiguous | ReadoutMemory::OwnReferences;
    constexpr std::size_t MainShare = SampleCapacity, OverviewShare = OverviewCapacity;

    AcqMainStream.memory = Mapped;
    AcqMainStream.base = AllocateReadoutMemory(Mapped, MaxChannels * MainShare);
    AcqOverviewStream.memory = ReadoutMemory::OwnReferences;
    AcqOverviewStream.base = AllocateReadoutMemory(AcqOverviewStream.memory, MaxChannels * OverviewShare);
    if (!AcqMainStream.base || !AcqOverviewStream.base) platform::Fatal("no memory for the readout buffers");
    AcqZoomStream.memory = Mapped;
    AcqZoomStream.base = AcqMainStream.base;

    PlaceChannelAreas(AcqMainStream, MainShare, 0, MainShare);
    // The zoom areas are the upper halves of the main ones. A main record longer than half a share
    // runs into them, and a zoom readout overwrites that part.
    PlaceChannelAreas(AcqZoomStream, MainShare, MainShare / 2, MainShare / 2);
    PlaceChannelAreas(AcqOverviewStream, OverviewShare, 0, OverviewShare);
}

// Null is ignored. The main buffer owns the memory for both, so once it is released the zoom
// buffer's areas must not be used either.
void Hw_FreeReadoutBuffer(ReadoutBuffer* buffer) {
    if (!buffer) return;
    // The zoom buffer's memory stays with the main buffer, whose areas it shares.
    if (buffer != &AcqZoomStream) ReleaseReadoutMemory(buffer->memory, buffer->base);
    *buffer = {};
}

// Resets the one shared record and returns it; nothing is allocated, and a second call restarts
// the cursor that the first caller holds.
SegmentCursor& Hw_CreateSegmentCursor() {
    AcqSegmentLoadRecord = {};
    AcqSegmentLoadRecord.destination = &AcqMainStream;
    return AcqSegmentLoadRecord;
}

// A mode that the decimation table does not have reads nothing.
int Hw_ReadoutStep() {
    const int mode = Images.appliedDecimationMode;
    const int factor = mode >= 0 && mode < std::ssize(DecimationModeFactor) ? DecimationModeFactor[mode] : 0;
    // For example, mode 3 (a factor of 5) with an applied factor of 10 steps 50.
    return factor * Images.appliedDecimationFactor;
}

// The images must already describe the record. The caller gives the length alone, and the rest of
// the position comes from them.
void Hw_ReadChannelMemory(ReadoutBuffer& buffer, unsigned channels, int length) {
    const std::scoped_lock lock(ReadoutLock);
    Hw_PayBeforeReadout(buffer, channels);
    // A negative length reads nothing, and one beyond the channel's area is cut to the area's
    // size.
    buffer.length = std::clamp<int>(Acq_RoundUpTo4(std::max(length, 0)), 0, buffer.data[0].size());
    buffer.listChannels(channels);
    buffer.widened = {};
    FpgaRegs.write(fpga::ReadoutStart, 1);

    // At least 1, since it divides the base below. With 4 blocks to a segment, a base of 12 is
    // segment 3.
    const int blocks = std::max(Images.appliedBlocks, 1);
    RingRead ring{.segment = Images.readoutBase / blocks,
                  .segmentSize = blocks * static_cast<int>(fpga::BlockSize),
                  .start = Images.positionOffset,
                  .step = Hw_ReadoutStep()};
    for (const int channel : buffer.listedChannels()) {
        ring.bank = channel;
        // The processor reads when the memory is ordinary or has no physical address. Otherwise a
        // reference substitute is tried first, and the copy engine runs only if there is none.
        if (!buffer.memory.test(ReadoutMemory::Contiguous) || buffer.physical[channel] == 0) {
            Hw_ReadAcqRing(buffer.samples(channel), ring);
        } else if (!Disp_ReadRefSubstitute(buffer.samples(channel), channel)) {
            Hw_CopyAcqRingDma(buffer.physical[channel], buffer.length, ring);
        }
    }
}

// Returns the number of samples at the destination, at most its size, and 0 for a channel that the
// last readout did not list.
int Hw_CopyStreamBuffer(const ReadoutBuffer& buffer, int channel, std::span<std::uint8_t> destination) {
    if (!buffer.lists(channel)) return 0;
    const int count = std::min<int>(buffer.length, destination.size());
    // The destination may be the buffer's own area; the samples are then in place and just the
    // count is returned.
    if (destination.data() != buffer.data[channel].data()) {
        std::copy_n(buffer.data[channel].begin(), count, destination.begin());
    }
    return count;
}

void Hw_SetupSegmentReadout(int column, const SegmentRecord& record, unsigned channels, ReadoutBuffer& destination) {
    // Declared before the images, so the memory is held until they have been put back.
    const AcqMemoryHold hold;
    const BorrowedImages images(Hw_GetStreamObject(column), record, channels);
    const DigitalReadMode mode = SegmentReadMode;
    // This relies on the order of the DigitalReadMode values: from Place upward the digital data
    // is placed, and with Read exactly it is read as well.
    if (mode >= DigitalReadMode::Place) PlaceDigitalReadout(record, destination, mode == DigitalReadMode::Read);
    Hw_ReadChannelMemory(destination, channels, record.length);
}

// Unlike Hw_SetupSegmentReadout, this takes no AcqMemoryHold, and reads digital data for the
// overview alone, whatever the mode from Place upward.
void Hw_SetupSegmentReadout2(int column, const SegmentRecord& record, unsigned channels, ReadoutBuffer& destination) {
    const BorrowedImages images(Hw_GetStreamObject(column), record, channels);
    if (SegmentReadMode >= DigitalReadMode::Place) {
        PlaceDigitalReadout(record, destination, &destination == &AcqOverviewStream);
    }
    std::unique_lock port(LaPortLock, std::defer_lock);
    // The port is locked only when the processor may read channels itself. ReadoutLock is already
    // held here, so code that needs both must take them in this order.
    if (channels != 0 && !destination.memory.test(ReadoutMemory::Contiguous)) port.lock();
    Hw_ReadChannelMemory(destination, channels, record.length);
}

// Nothing is borrowed here: the images stay on this segment after the return, and the layout,
// channels and length are those in force. Without a destination the call just moves the images.
// Null means that the segment could not be loaded.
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

// Only the module reads here: its memory alone is held, and the analog capture goes on storing.
SegmentRecord* Hw_LoadSegmentForDigital(int column, int segment, const ReadoutBuffer* destination, int slot) {
    SegmentRecord* record = Hw_LoadSegmentInfo(column, segment, slot);
    if (record && destination) {
        // Read once, because the presence flag may change during the call and a hold that was set
        // must be released.
        const bool module = HwPresence.laModule;
        if (module) PeriphRegs.write(fpga::MemoryHold, 1);
        PlaceDigitalReadout(*record, *destination, false);
        if (module) PeriphRegs.write(fpga::MemoryHold, 0);
    }
    return record;
}

// Returns true while the cursor still has something to wait for, and false once its segment is
// read or, when following, once the time stamps are valid.
bool Hw_SeekSegmentCursor(SegmentCursor& cursor, const SegmentedState& state) {
    cursor.busy = true;
    const StreamObject* stream = state.stream;
    if (!stream || !state.viewFlag) return cursor.busy;
    // A following cursor reads nothing itself.
    if (cursor.follow) {
        cursor.busy = !state.flags.test(SegmentFlag::TimeStampsValid);
        return cursor.busy;
    }

    // PlaceForLoad is kept because it was set for this load; any other mode becomes Seek while the
    // segment is read.
    if (SegmentReadMode != DigitalReadMode::PlaceForLoad) SegmentReadMode = DigitalReadMode::Seek;
    // If the segment cannot be loaded, the cursor stays busy and its record is left as it was.
    if (auto* record = Hw_LoadSegmentInfo(stream->column, ConvSegmentedSegID(state, cursor.segment, *stream))) {
        Hw_SetupSegmentReadout(stream->column, *record, cursor.channels, *cursor.destination);
        cursor.record = record;
        cursor.busy = false;
    }
    // Put back to Place whether or not the segment was loaded, so that PlaceForLoad serves for one
    // seek.
    SegmentReadMode = DigitalReadMode::Place;
    return cursor.busy;
}
