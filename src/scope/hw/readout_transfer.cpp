#include "scope/hw/readout_transfer.h"

#include <algorithm>
#include <mutex>

#include "base/bulk_copy.h"
#include "base/vector_clones.h"
#include "scope/acq/code.h"
#include "scope/acq/sample_ops.h"

namespace {

// Guards what is owed: a reader on another thread may pay while the acquisition thread owes anew.
std::mutex WideningLock;

// The zoom buffer's bytes are the second halves of the main buffer's, which alone is owed.
ReadoutBuffer& OwnerOfBytes(ReadoutBuffer& buffer) { return &buffer == &AcqZoomStream ? AcqMainStream : buffer; }

void PayOwed(ReadoutBuffer& owner, unsigned channels) {
    for (int channel = 0; channel < MaxChannels; ++channel) {
        std::span<std::int16_t>& owed = owner.owed[channel];
        if (!HasChannel(channels, channel) || owed.empty()) continue;
        Acq_WidenSamplesNeon(owed, owner.data[channel].first(owed.size()));
        owed = {};
    }
}

// `count`, or less where a channel of the mask has less room.
int WithinRoom(const ReadoutBuffer& buffer, unsigned channels, int count) {
    for (int channel = 0; channel < MaxChannels; ++channel) {
        if (HasChannel(channels, channel)) count = std::min(count, static_cast<int>(buffer.data[channel].size()));
    }
    return count;
}

// The main and the zoom buffer overlap.
void CopySamples(std::span<std::uint8_t> to, std::span<const std::uint8_t> from) {
    if (const std::size_t count = std::min(to.size(), from.size())) CopyPastTheCaches(to.data(), from.data(), count);
}

// A plain loop, so that the compiler narrows a vector of samples a step, 32 of them where the processor has 256-bit
// lanes. Words above the converter's range, which are also those of negative samples, give its top code.
DSO_VECTOR_CLONES void Narrow(const std::int16_t* from, std::uint8_t* to, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i)
        to[i] = static_cast<std::uint8_t>(std::min<std::uint16_t>(static_cast<std::uint16_t>(from[i]), MaxCode));
}

}  // namespace

int Hw_ConvertSamples16To8(ReadoutBuffer& buffer, unsigned channels,
                           const std::array<const std::int16_t*, MaxChannels>& samples, int count) {
    channels &= AllChannelsMask;
    // The list is kept as it was with its count, so that it never names channels whose bytes it does not hold.
    if (channels == 0 || count < 1) return 0;
    const int widenedLength = buffer.length;
    buffer.listChannels(channels);
    buffer.length = WithinRoom(buffer, channels, std::min(count, MaxReadoutSamples));
    for (const int channel : buffer.listedChannels()) {
        if (samples[channel] == buffer.widened[channel] && buffer.length <= widenedLength) continue;
        Hw_PayWidening(buffer, ChannelBit(channel));
        Narrow(samples[channel], buffer.data[channel].data(), static_cast<std::size_t>(buffer.length));
    }
    // What comes next may change either.
    buffer.widened = {};
    return buffer.length;
}

void Hw_CopySamplesToDevices(const ReadoutBuffer& buffer) {
    for (const int channel : buffer.listedChannels()) {
        CopySamples(buffer.destination[channel],
                    buffer.samples(channel).first(std::min(buffer.length, MaxReadoutSamples)));
    }
}

void Hw_NoteWidened(ReadoutBuffer& buffer, int channel, std::span<const std::int16_t> samples) {
    if (buffer.lists(channel))
        buffer.widened[channel] = std::ssize(samples) >= buffer.length ? samples.data() : nullptr;
}

void Hw_ForgetWidened(ReadoutBuffer& buffer) { buffer.widened = {}; }

// The zoom buffer's areas are the second halves of the main buffer's: each takes no more than it has room for, so
// that a channel's copy never runs into the next channel's area.
void Hw_CopyReadoutBuffer(ReadoutBuffer& to, ReadoutBuffer& from) {
    // The two may share memory.
    to.widened = from.widened = {};
    Hw_PayWidening(to, from.channelMask());
    to.channelList = from.channelList;
    to.channelCount = from.channelCount;
    to.length = WithinRoom(to, from.channelMask(), from.length);
    for (const int channel : from.listedChannels()) CopySamples(to.data[channel], from.samples(channel));
}

void Hw_OweWidening(ReadoutBuffer& buffer, int channel, std::span<std::int16_t> samples) {
    const std::size_t count = std::min<std::size_t>(samples.size(), static_cast<std::size_t>(buffer.length));
    {
        const std::scoped_lock lock(WideningLock);
        buffer.owed[channel] = samples.first(count);
        buffer.carried &= ~ChannelBit(channel);
    }
    Hw_NoteWidened(buffer, channel, samples);
}

void Hw_PayWidening(ReadoutBuffer& buffer, unsigned channels) {
    const std::scoped_lock lock(WideningLock);
    PayOwed(OwnerOfBytes(buffer), channels);
}

void Hw_PayBeforeReadout(ReadoutBuffer& buffer, unsigned channels) {
    ReadoutBuffer& owner = OwnerOfBytes(buffer);
    const std::scoped_lock lock(WideningLock);
    const unsigned carried = &owner == &buffer ? owner.carried & channels : 0;
    owner.carried &= ~carried;
    PayOwed(owner, channels & ~carried);
}

void Hw_CarryWidening(ReadoutBuffer& buffer, unsigned channels) {
    const std::scoped_lock lock(WideningLock);
    buffer.carried |= channels;
}

std::span<const std::uint8_t> Hw_OwedBytes(const ReadoutBuffer& buffer, int channel) {
    const std::scoped_lock lock(WideningLock);
    return buffer.data[channel].first(buffer.owed[channel].size());
}

std::size_t Hw_CopyChunked1K(std::span<std::uint8_t> window, std::span<const std::uint8_t> bytes) {
    constexpr std::size_t ChunkBytes = 1024;
    if (window.size() < std::min(bytes.size(), ChunkBytes)) return 0;
    for (std::size_t done = 0; done < bytes.size(); done += ChunkBytes) {
        const auto chunk = bytes.subspan(done, std::min(ChunkBytes, bytes.size() - done));
        std::ranges::copy(chunk, window.begin());
    }
    return bytes.size();
}
