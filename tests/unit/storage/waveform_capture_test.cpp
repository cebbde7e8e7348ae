#include "scope/storage/waveform_capture.h"

#include <gtest/gtest.h>

namespace {

// Only the channels and the math waveform can be captured. Any other source leaves the record as it was and unmarked,
// so that nothing takes it for a filled header.
TEST(WaveformCapture, ASourceBeyondTheMathWaveformLeavesTheRecordUnmarked) {
    WaveformRecord& record = SaveWorkRecord();
    record.validMark = 0;
    record.memoryLength = 123;
    for (const int source : {MathCaptureSource + 1, 8, -1}) {
        EXPECT_FALSE(Save_CaptureWaveform(source, record)) << source;
        EXPECT_EQ(record.validMark, 0) << source;
        EXPECT_EQ(record.memoryLength, 123) << source;
    }
}

// The references follow the working record: reference n is its successor n + 1.
TEST(WaveformCapture, TheReferencesFollowTheWorkingRecord) {
    for (int reference = 0; reference < MaxReferences; ++reference)
        EXPECT_EQ(&SaveWorkRecord() + 1 + reference, &RefRecords[static_cast<std::size_t>(reference)]) << reference;
}

}  // namespace
