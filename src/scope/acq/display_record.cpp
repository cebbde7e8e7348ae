#include "scope/acq/display_record.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>

#include "platform/log.h"
#include "scope/acq/channel_stages.h"
#include "scope/acq/engine_state.h"
#include "scope/acq/pass_steps.h"
#include "scope/acq/sample_ops.h"
#include "scope/acq/saved_copies.h"
#include "scope/acq/segmented_state.h"
#include "scope/core/model.h"
#include "scope/core/physical_memory.h"
#include "scope/core/search_request.h"
#include "scope/hw/readout.h"
#include "scope/hw/readout_transfer.h"

namespace {

// It lives as long as the process, and takes no room until it is written.
template <class Word>
std::span<Word> NewSampleBuffer() {
    auto* words = static_cast<Word*>(Sys_AlignedAlloc(SampleCapacity * sizeof(Word)));
    if (!words) platform::Fatal("out of memory for the sample buffers");
    return {words, SampleCapacity};
}

// The order that another thread has placed with Acq_ReadOutChannel.
struct ChannelReadout {
    std::mutex oneAtATime;
    int channel = 0;
    std::span<Code> out;
    int count = 0;
};
ChannelReadout Order;

}  // namespace

void Acq_AllocChannelBuffers() {
    for (auto& accumulator : AcqRecordAccumulators) accumulator = NewSampleBuffer<std::uint16_t>();
    for (auto& work : AcqChannelWorkBuffers) work = NewSampleBuffer<Code>();
    // The channels' records first, then the references'.
    for (int index = 0; index < std::ssize(AcqDisplayRecords); ++index) {
        DisplayRecord& main = AcqDisplayRecords[index];
        DisplayRecord& zoom = AcqZoomDisplayRecords[index];
        main.source = zoom.source = static_cast<TraceSource>(index);
        main.samples = NewSampleBuffer<Code>();
        zoom.samples = main.samples.subspan(SampleCapacity / 2);
    }
    for (int channel = 0; channel < MaxChannels; ++channel) {
        AcqDisplayRecords[channel].raw = AcqMainStream.data[channel];
        AcqZoomDisplayRecords[channel].raw = AcqZoomStream.data[channel];
    }
    for (auto& copy : AcqSavedCopy) copy = NewSampleBuffer<Code>();
}

void Acq_FreeChannelBuffers() {
    // The readout streams first; the zoom stream lies inside the main one, and goes before it.
    for (ReadoutBuffer* stream : {&AcqZoomStream, &AcqMainStream, &AcqOverviewStream}) Hw_FreeReadoutBuffer(stream);
    const auto release = [](auto& buffer) {
        std::free(buffer.data());
        buffer = {};
    };
    for (auto& accumulator : AcqRecordAccumulators) release(accumulator);
    for (auto& work : AcqChannelWorkBuffers) release(work);
    for (int index = 0; index < std::ssize(AcqDisplayRecords); ++index) {
        release(AcqDisplayRecords[index].samples);
        AcqZoomDisplayRecords[index].samples = {};
        AcqDisplayRecords[index].raw = AcqZoomDisplayRecords[index].raw = {};
    }
    for (auto& copy : AcqSavedCopy) release(copy);
}

std::span<Code> Acq_SamplesOf(const DisplayRecord& record) {
    // The zoom record's samples are the second half of the main record's.
    if (IsChannel(record.source)) Hw_PayWidening(AcqMainStream, ChannelBit(ChannelOf(record.source)));
    return record.samples;
}

unsigned Acq_FittedChannels() { return (1u << Sys_AnalogChannelCount) - 1; }

unsigned Acq_ShownChannels() {
    unsigned mask = 0;
    for (int channel : ChannelsIn(Acq_FittedChannels())) {
        if (AcqChannelState[channel].display) mask |= ChannelBit(channel);
    }
    return mask;
}

unsigned Acq_ChannelsWithData() {
    unsigned mask = 0;
    for (int channel : ChannelsIn(Acq_ShownChannels())) {
        if (AcqDisplayRecords[channel].hasData()) mask |= ChannelBit(channel);
    }
    return mask;
}

void Sys_UpdateChannelRunMask() {
    const unsigned withNews = RedisplayedChannels(AcqChannelRedisplay);
    const unsigned held = AcqSegState.viewFlag ? AcqSegState.channelMask.load() : SearchHoldFlag ? AllChannelsMask : 0;
    for (int channel : ChannelsIn(Acq_ShownChannels())) {
        const unsigned bit = ChannelBit(channel);
        if (AcqDisplayRecords[channel].hasData() && (withNews & bit)) {
            AcqChannelUpdateMask |= bit;
        } else if (!(held & bit)) {
            AcqChannelUpdateMask &= ~bit;
        }
    }
}

void Acq_RestartRecords(unsigned channels) {
    AcqHeaderRefreshPending |= channels;
    AcqAverageStarted &= ~StageBitsOf(channels);
    // A stopped roll record goes on saying whether it has filled the screen.
    if (!IsAcquiring()) return;
    for (int channel : ChannelsIn(channels)) AcqDisplayRecords[channel].flags.clear();
}

void Acq_ForgetRecords() {
    for (int channel = 0; channel < MaxChannels; ++channel) {
        AcqDisplayRecords[channel].updateCount = AcqZoomDisplayRecords[channel].updateCount = 0;
        AcqDisplayRecords[channel].flags.clear();
    }
    AcqHeaderRefreshPending = AllChannelsMask;
    AcqAverageStarted = AcqChannelRedisplay = AcqChannelRescale = 0;
    AcqWorkBufferMask &= ~AllChannelsMask;
}

// A channel by the expansion of the record its window shows. A reference by whether its main record was interpolated
// onto its points, and in the zoom display by the expansion of its zoom record: a saved spectrum is drawn from its
// points in both windows without being an expansion of them.
bool Math_SourceUsesDisplayRecord(TraceSource source) {
    if (!IsChannel(source) && !IsReference(source)) return false;
    const auto index = static_cast<std::size_t>(source);
    if (IsZoomed()) return AcqZoomDisplayRecords[index].expansion > 1;
    if (IsChannel(source)) return AcqDisplayRecords[index].expansion > 1;
    return AcqDisplayRecords[index].wholeRatio == 0;
}

bool Math_SourceIsRollRecord(TraceSource source) {
    if (!IsChannel(source) && !IsReference(source)) return false;
    return AcqDisplayRecords[static_cast<int>(source)].layoutCode == AcqLayout::Roll;
}

bool Math_SourceIsTailRecord(TraceSource source) {
    if (!Math_SourceIsRollRecord(source)) return false;
    const int index = static_cast<int>(source);
    return IsReference(source) || AcqMainTimebase.roll || HasChannel(AcqWorkBufferMask, index);
}

void Acq_FilterChannelSamples(int channel, std::span<Code> samples) {
    const DisplayRecord& record = AcqDisplayRecords[channel];
    const float rate = record.sampleRate / static_cast<float>(record.preDecimation);
    Acq_FilterChannelPoints(channel, samples, rate, GroundCode(record.position));
}

int Acq_ReadOutChannel(int channel, std::span<Code> out) {
    std::scoped_lock lock(Order.oneAtATime);
    Order.channel = std::clamp(channel, 0, MaxChannels - 1);
    Order.out = out;
    Order.count = 0;
    Acq_PlainPassAndWait(AcqJob::CopySamples);
    Order.out = {};
    return Order.count;
}

void Acq_CopyChannelSamples() {
    const DisplayRecord& record = AcqDisplayRecords[Order.channel];
    const ChannelSettings& settings = AcqChannelState[Order.channel];
    auto samples = ReadoutOf(record);
    // A roll record that has not yet filled the screen holds its samples at the end of the readout. Only those are
    // copied: the samples from that point on for a whole record's length would run past the end of the buffer.
    if (record.layoutCode == AcqLayout::Roll && !record.flags.test(RecordFlag::HoldsData))
        samples = samples.last(std::min<std::size_t>(record.recordLength, samples.size()));
    const auto out = Order.out.first(std::min(Order.out.size(), samples.size()));
    if (settings.coupling == Coupling::Ground) {
        std::ranges::fill(out, static_cast<Code>(GroundCode(settings.position)));
    } else {
        Acq_CopySamples16(out, samples);
    }
    Order.count = static_cast<int>(out.size());
}
