// The sample records' buffers: a snapshot shares the buffer of its live record, and giving the buffers back leaves
// no record pointing at one.
#include <gtest/gtest.h>

#include <vector>

#include "base/casts.h"
#include "scope/core/sample_snapshot.h"

namespace {

struct Pair {
    SampleRecord* live;
    SampleRecord* snapshot;
};

std::vector<Pair> BufferOwners() {
    std::vector<Pair> owners;
    for (int channel = 0; channel < MaxChannels; ++channel) {
        owners.push_back({&AcqSampleRecords[channel], &SampleSnapshot[channel]});
        owners.push_back({&AcqSegmentSampleRecords[channel], &SampleSnapshot[FirstSegmentSnapshot + channel]});
    }
    owners.push_back({&AcqSampleRecords[Index(TraceSource::Math)], &SampleSnapshot[Index(TraceSource::Math)]});
    return owners;
}

TEST(SampleBuffers, SnapshotsShareTheBuffersUntilTheyAreGivenBack) {
    Sys_AllocSampleBuffers();
    for (const auto& [live, snapshot] : BufferOwners()) {
        ASSERT_EQ(live->samples.size(), SampleCapacity);
        EXPECT_EQ(snapshot->samples.data(), live->samples.data());
        live->samples.back() = 1;  // the whole buffer is there
    }

    Sys_FreeSampleBuffers();
    for (const auto& [live, snapshot] : BufferOwners()) {
        EXPECT_TRUE(live->samples.empty());
        EXPECT_TRUE(snapshot->samples.empty());
    }
    Sys_FreeSampleBuffers();  // nothing left to free twice
    EXPECT_TRUE(AcqSampleRecords[0].samples.empty());
}

}  // namespace
