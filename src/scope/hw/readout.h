// Reading segments out of capture memory into the readout buffers.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>

#include "base/flags.h"
#include "platform/board/board.h"
#include "scope/hw/streams.h"

struct SegmentedState;

// A readout never holds more samples of a channel than a waveform device's segment buffer takes.
inline constexpr int MaxReadoutSamples = 1'024'000;

// How a readout buffer's memory is laid out.
enum class ReadoutMemory : std::uint8_t {
    Contiguous = 0x1,     // physically contiguous: the copy engine fills each channel's area by its physical address
    OwnReferences = 0x2,  // each channel's area has a reference of its own
};

struct ReadoutBuffer {
    static constexpr std::uint8_t Unlisted = 0xFF;

    // The channels that were read or converted last, in ascending order; entries past the count are Unlisted.
    std::array<std::uint8_t, MaxChannels> channelList{Unlisted, Unlisted, Unlisted, Unlisted};
    std::uint8_t channelCount = 0;
    Flags<ReadoutMemory> memory;
    int length = 0;  // valid samples of each listed channel, at most MaxReadoutSamples
    std::array<std::span<std::uint8_t>, MaxChannels> destination;  // the buffers of the channels' waveform devices
    std::array<std::span<std::uint8_t>, MaxChannels> data;
    std::array<platform::PhysicalAddress, MaxChannels> physical{};  // 0 where the copy engine cannot reach the data
    void* base = nullptr;  // the memory of the channels' areas; the zoom buffer's is the main buffer's
    // The 16-bit samples that a channel's bytes were widened into, as long as neither has changed: narrowing those
    // back would write the same bytes, and is left out. Null where that is not known.
    std::array<const std::int16_t*, MaxChannels> widened{};
    // The 16-bit samples that a channel's bytes are still owed to, widened: a record that nobody has read yet holds
    // only its bytes. They are widened before the bytes change, or when a reader asks. Empty where nothing is owed.
    std::array<std::span<std::int16_t>, MaxChannels> owed{};
    unsigned carried = 0;  // channels whose next readout replaces the record that is owed, which then owes it anew

    std::span<std::uint8_t> samples(int channel) const { return data[channel].first(length); }
    std::span<const std::uint8_t> listedChannels() const { return std::span(channelList).first(channelCount); }
    // Searched from the last entry, the one listed most recently.
    bool lists(int channel) const;
    unsigned channelMask() const;
    // Lists the channels of the mask, 0 to 3, and counts them.
    void listChannels(unsigned mask);
};

inline ReadoutBuffer AcqMainStream;      // 1,024,000 samples for each channel
inline ReadoutBuffer AcqZoomStream;      // the second halves of the same
inline ReadoutBuffer AcqOverviewStream;  // 1,000,000 samples

// Without the memory for them the instrument stops with a message.
void Hw_CreateReadoutBuffers();
// Releases the buffer's memory, where it owns it, and empties it; for a program that is about to replace itself. Null
// is ignored.
void Hw_FreeReadoutBuffer(ReadoutBuffer* buffer);

// Memory samples from one sample of a readout to the next, as the applied decimation says.
int Hw_ReadoutStep();

// Reads `length` samples of the channels, as the readout images and the applied decimation say.
void Hw_ReadChannelMemory(ReadoutBuffer& buffer, unsigned channels, int length);
// Returns the number of samples copied; 0 when the channel was not read.
int Hw_CopyStreamBuffer(const ReadoutBuffer& buffer, int channel, std::span<std::uint8_t> destination);

// The logic-analyzer module's data port. Its bursts, and the readouts that the processor copies out of capture memory
// (the overview's), take turns with it.
inline std::mutex LaPortLock;

// Read one record as it describes itself, and leave the images as they were. The second is for the overview.
void Hw_SetupSegmentReadout(int column, const SegmentRecord& record, unsigned channels, ReadoutBuffer& destination);
void Hw_SetupSegmentReadout2(int column, const SegmentRecord& record, unsigned channels, ReadoutBuffer& destination);

class BorrowedImages;

// Sets the readout images up for the records of a stream, as the first one describes them, for as long as it exists;
// then the live acquisition's come back.
class StreamImages {
public:
    StreamImages(const StreamObject& stream, const SegmentRecord& record, unsigned channels);
    StreamImages(const StreamImages&) = delete;
    ~StreamImages();

private:
    std::unique_ptr<BorrowedImages> images_;
};

// Points the readout images at a segment and, given a destination, reads it with the length and channels in force.
SegmentRecord* Hw_ReadSegment(int column, int segment, ReadoutBuffer* destination, int slot = 0);
// Points only the logic-analyzer module's readout at the segment.
SegmentRecord* Hw_LoadSegmentForDigital(int column, int segment, const ReadoutBuffer* destination, int slot = 0);

// What a segment readout does for the digital channels.
enum class DigitalReadMode {
    Seek = -2,  // nothing, and the module's segment stays selected
    None = -1,
    Place = 0,  // points their readout at the segment
    Read = 1,   // and reads it
    PlaceForLoad = 2,
};
inline std::atomic<DigitalReadMode> SegmentReadMode{DigitalReadMode::Place};

// Fetches stored segments on behalf of another thread, which fills in the request and waits for a settings pass.
struct SegmentCursor {
    bool follow = false;  // read nothing: only find out whether the time stamps are ready
    unsigned channels = 0;
    int segment = 0;  // 0 is the oldest

    bool busy = false;  // afterwards: it could not be done
    SegmentRecord* record = nullptr;
    ReadoutBuffer* destination = &AcqMainStream;
};
inline SegmentCursor AcqSegmentLoadRecord;
// Makes the program's cursor a new one, with the main readout buffer as its destination.
SegmentCursor& Hw_CreateSegmentCursor();

// Returns the cursor's busy flag: true when it could not be done.
bool Hw_SeekSegmentCursor(SegmentCursor& cursor, const SegmentedState& state);
