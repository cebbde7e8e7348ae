// The start-up buffers are taken once and can all be given back, each once, for a program that replaces itself; what
// is left points at no buffer that has gone.
#include <gtest/gtest.h>

#include "base/casts.h"
#include "scope/acq/display_record.h"
#include "scope/acq/sample_record.h"
#include "scope/core/physical_memory.h"
#include "scope/core/sample_snapshot.h"
#include "scope/core/startup.h"
#include "scope/hw/readout.h"
#include "scope/la/la_record.h"
#include "scope/math/fft_engine.h"
#include "scope/math/formula/formula_eval.h"
#include "sim/board.h"
#include "sim/physical_memory.h"

namespace {

class StartupBuffers : public testing::Test {
protected:
    StartupBuffers() {
        sim::AttachPhysicalMemory(board);
        platform::InstallBoard(board);
    }

    sim::Board board{4};
};

// Every record that has samples of its own, with the snapshot that reads them.
std::vector<std::pair<const SampleRecord*, const SampleRecord*>> SharedRecords() {
    std::vector<std::pair<const SampleRecord*, const SampleRecord*>> pairs;
    for (int channel = 0; channel < MaxChannels; ++channel) {
        pairs.emplace_back(&AcqSampleRecords[channel], &MeasSnapshot[channel]);
        pairs.emplace_back(&AcqSegmentSampleRecords[channel], &MeasSnapshot[FirstSegmentSnapshot + channel]);
    }
    const int math = Index(TraceSource::Math);
    pairs.emplace_back(&AcqSampleRecords[math], &MeasSnapshot[math]);
    return pairs;
}

TEST_F(StartupBuffers, AreGivenBackOnceEachAndLeaveNothingBehind) {
    // Twice over: a second round would fail on a block given back twice or on memory still closed.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        Sys_AllocStartupBuffers();
        Fft_InitEngineBuffers();
        Fft_FillSourceTable();  // as the FFT engine's start-up does
        for (const auto& [live, snapshot] : SharedRecords()) {
            ASSERT_FALSE(live->samples.empty());
            EXPECT_EQ(snapshot->samples.data(), live->samples.data());
        }
        ASSERT_NE(AcqMainStream.base, nullptr);
        ASSERT_FALSE(AcqDisplayRecords[0].samples.empty());
        ASSERT_FALSE(LaMainRecord.samples.empty());
        ASSERT_TRUE(MathWorkBuffers[0]);
        ASSERT_FALSE(MathSourceSamples[0].empty());
        // The formula's sources read the records' own arrays, the zoom-window records after the eight sources.
        EXPECT_EQ(MathSourcePointers[0].data(), AcqDisplayRecords[0].samples.data());
        EXPECT_EQ(MathSourcePointers[ZoomSourceOffset].data(), AcqZoomDisplayRecords[0].samples.data());

        Sys_FreeStartupBuffers();
        for (const auto& [live, snapshot] : SharedRecords()) {
            EXPECT_TRUE(live->samples.empty());
            EXPECT_TRUE(snapshot->samples.empty());
        }
        EXPECT_EQ(AcqMainStream.base, nullptr);
        EXPECT_EQ(AcqOverviewStream.base, nullptr);
        EXPECT_TRUE(AcqZoomStream.data[0].empty());
        for (int source = 0; source < std::ssize(AcqDisplayRecords); ++source) {
            EXPECT_TRUE(AcqDisplayRecords[source].samples.empty());
            EXPECT_TRUE(AcqZoomDisplayRecords[source].samples.empty());
            EXPECT_TRUE(AcqDisplayRecords[source].raw.empty());
        }
        for (const std::span<Code> samples : MathSourceSamples) EXPECT_TRUE(samples.empty());
        for (const std::span<const Code> samples : MathSourcePointers) EXPECT_TRUE(samples.empty());
        EXPECT_TRUE(LaMainRecord.samples.empty());
        for (const MathWorkBuffer& buffer : MathWorkBuffers) EXPECT_FALSE(buffer);
        EXPECT_EQ(FftInputBuffer, nullptr);
        EXPECT_EQ(FftOutputBuffer, nullptr);
        EXPECT_EQ(FftMainObject, nullptr);
        // The physical memory is closed: nothing more is handed out.
        testing::internal::CaptureStderr();
        EXPECT_EQ(Sys_PhysAlloc(4096), nullptr);
        testing::internal::GetCapturedStderr();
    }
}

}  // namespace
