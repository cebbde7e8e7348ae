#include "scope/core/sample_snapshot.h"

#include <algorithm>
#include <cstdlib>

#include "base/casts.h"
#include "platform/log.h"
#include "scope/acq/engine_state.h"
#include "scope/acq/segmented_state.h"
#include "scope/core/model.h"
#include "scope/core/physical_memory.h"

namespace {

// For the life of the process.
void ShareNewBuffer(SampleRecord& live, SampleRecord& snapshot) {
    auto* codes = static_cast<Code*>(Sys_AlignedAlloc(SampleCapacity * sizeof(Code)));
    if (!codes) platform::Fatal("there is no memory for the sample records");
    live.samples = snapshot.samples = {codes, SampleCapacity};
}

// Returns whether the channel has something to measure.
bool CopyChannel(int channel, Flags<Snapshot> request) {
    const SampleRecord& live = AcqSampleRecords[channel];
    SampleRecord& snapshot = MeasSnapshot[channel];
    if (request.test(Snapshot::AcquiredChannels | Snapshot::AllChannels)) {
        if (request.test(Snapshot::AcquiredChannels) && live.sequence == 0) return false;
        Sys_CopySampleRecord(snapshot, live);
        return true;
    }
    if (!request.test(Snapshot::ChangedChannels)) return false;
    if (live.sequence != snapshot.sequence) Sys_CopySampleRecord(snapshot, live);
    return snapshot.sequence != 0;
}

// The records that own a buffer of their own, each with the snapshot that shares it.
template <class Action>
void ForBufferOwners(Action action) {
    for (int channel = 0; channel < MaxChannels; ++channel) {
        action(AcqSampleRecords[channel], MeasSnapshot[channel]);
        action(AcqSegmentSampleRecords[channel], MeasSnapshot[FirstSegmentSnapshot + channel]);
    }
    const int math = Index(TraceSource::Math);
    action(AcqSampleRecords[math], MeasSnapshot[math]);
}

bool CopySegments() {
    bool anyData = false;
    for (int channel = 0; channel < MaxChannels; ++channel) {
        const SampleRecord& live = AcqSegmentSampleRecords[channel];
        if (!live.shown) continue;
        Sys_CopySampleRecord(MeasSnapshot[FirstSegmentSnapshot + channel], live);
        anyData |= live.sequence != 0;
    }
    return anyData;
}

}  // namespace

void Sys_AllocSampleBuffers() { ForBufferOwners(ShareNewBuffer); }

void Sys_FreeSampleBuffers() {
    ForBufferOwners([](SampleRecord& live, SampleRecord& snapshot) {
        std::free(live.samples.data());
        live.samples = snapshot.samples = {};
    });
}

void Sys_CopySampleRecord(SampleRecord& destination, const SampleRecord& source) {
    const std::span<Code> own = destination.samples;
    if (own.data() != source.samples.data()) {
        std::copy_n(source.samples.begin(), std::min(own.size(), source.samples.size()), own.begin());
    }
    destination = source;
    destination.samples = own;
}

SnapshotNews Sys_TakeSnapshot() {
    const std::scoped_lock lock(AcqSampleMutex);
    SnapshotNews news{.served = AcqSnapshotRequest.load()};
    for (int channel = 0; channel < Sys_AnalogChannelCount; ++channel) {
        if (CopyChannel(channel, news.served)) news.sources |= ChannelBit(channel);
    }
    if (news.served.test(Snapshot::Math)) {
        Sys_CopySampleRecord(MeasSnapshot[Index(TraceSource::Math)], AcqSampleRecords[Index(TraceSource::Math)]);
        news.sources |= SourceBit(TraceSource::Math);
    }
    news.segments = news.served.test(Snapshot::Segments) && CopySegments();
    if (news.served.test(Snapshot::RestartStatistics)) news.statisticsWeighting = Meas_ResultHolder.weighting;
    return news;
}

void Sys_ReleaseSnapshot(const SnapshotNews& news) {
    const std::scoped_lock lock(AcqSampleMutex);
    if (news.segments) AcqSegState.statistics.clear(SegmentStatistics::SegmentReady);
    AcqSnapshotRequest.clear(news.served);
}
