// The digital record as CSV text: the blocks of lines and how the bar follows them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scope/acq/applied.h"
#include "scope/horizontal/run_state.h"
#include "scope/hw/presence.h"
#include "scope/la/la_record.h"
#include "scope/seams/la_hooks.h"
#include "scope/storage/files/drives.h"
#include "scope/storage/files/file_errors.h"
#include "scope/storage/waveform_files.h"
#include "sim/board.h"

namespace {

class DigitalCsv : public ::testing::Test {
protected:
    void SetUp() override {
        platform::InstallBoard(board_);
        saved_ = LaMainRecord;
        LaChannelCount = 8;
        RunState = RunMode::Running;
    }
    void TearDown() override {
        LaMainRecord = saved_;
        LaChannelCount = 0;
    }
    // A record of `points` samples, each with D0 and D1 high.
    static void Record(int points) {
        LaMainRecord = {};
        LaMainRecord.samples.assign(static_cast<std::size_t>(points), 0x0003);
        LaMainRecord.length = LaMainRecord.acquired = points;
        LaMainRecord.sequence = 1;
    }

    struct Written {
        std::string text;
        std::vector<int> bar;  // the permille given with each piece after the header
    };
    static Written Fast() {
        Written out;
        bool header = true;
        Save_WriteDigitalCsvFast([&](std::string_view text, int permille) {
            if (!std::exchange(header, false)) out.bar.push_back(permille);
            out.text += text;
            return true;
        });
        return out;
    }

private:
    sim::Board board_{4};
    DigitalRecord saved_;
};

// A thousand points are ten blocks of a hundred; the bar stands at the share of the blocks written before each.
TEST_F(DigitalCsv, TheBarMovesByTheBlocksWrittenBefore) {
    Record(1000);
    const Written out = Fast();
    const std::vector<int> tenths{0, 100, 200, 300, 400, 500, 600, 700, 800, 900};
    EXPECT_EQ(out.bar, tenths);
    EXPECT_NE(out.text.find("Waveform Data,\r\n0x3,\r\n"), std::string::npos);

    // Forty blocks of a thousand move it every fourth block only.
    Record(40'000);
    const std::vector<int> bar = Fast().bar;
    ASSERT_EQ(bar.size(), 40u);
    for (std::size_t i = 0; i < bar.size(); ++i)
        EXPECT_EQ(bar[i], i % 4 == 0 ? static_cast<int>(i * 25) : NoProgress) << i;
}

// A segment save moves the bar once a segment, after its last block, by the segments written: two segments of three
// blocks each give nothing, nothing, half, then nothing, nothing, all.
TEST_F(DigitalCsv, ASegmentSaveMovesTheBarOnceASegment) {
    Record(2500);
    LaMainRecord.placed = {.ring = 2500, .step = 1};
    LaMainRecord.placedLength = 2500;
    const float savedRate = AcqSourceHorizontal[0].sampleRate;
    AcqSourceHorizontal[0].sampleRate = 1e6f;
    std::vector<int> bar;
    bool header = true;
    const DigitalSegmentsOutcome outcome = Save_WriteDigitalSegments(
        0, 1, 2, [](int) { return std::optional<double>(0.0); },
        [&](std::string_view, int permille) {
            if (!std::exchange(header, false)) bar.push_back(permille);
            return true;
        });
    AcqSourceHorizontal[0].sampleRate = savedRate;
    EXPECT_EQ(outcome, DigitalSegmentsOutcome::Saved);
    EXPECT_EQ(bar, (std::vector<int>{NoProgress, NoProgress, 500, NoProgress, NoProgress, 1000}));
}

// The period is stated and the times are counted in single precision, as the instrument's digital files have always
// been: at 3 MSa/s point 4702 of 10,000 lies 298 points before the middle, -9.933338e-05 s, where double precision
// would give -9.933337e-05.
TEST_F(DigitalCsv, TimesCountBySinglePrecisionPeriod) {
    Record(10'000);
    const float savedRate = AcqSourceHorizontal[0].sampleRate;
    AcqSourceHorizontal[0].sampleRate = 3e6f;
    std::string text;
    Save_WriteDigitalCsvDetail(0, [&text](std::string_view piece, int) {
        text += piece;
        return true;
    });
    AcqSourceHorizontal[0].sampleRate = savedRate;
    EXPECT_NE(text.find("\r\nSampling Period,3.333E-07,\r\n"), std::string::npos);
    const std::size_t data = text.find("Waveform Data,\r\n");
    ASSERT_NE(data, std::string::npos);
    std::size_t line = data + 16;
    for (int k = 0; k < 4702; ++k) line = text.find("\r\n", line) + 2;
    EXPECT_EQ(text.substr(line, text.find("\r\n", line) - line), "-9.933338e-05,1,");
}

// The writers of the 10M record refuse the internal disk by themselves, before they read or write a line, and raise
// the flag that asks for another drive; the short ones write there.
TEST_F(DigitalCsv, TheLongWritersRefuseTheInternalDisk) {
    FmCurrentFolder = {};
    ASSERT_TRUE(Fm_OnInternalDisk(FmCurrentFolder));
    FileErrorFlags.clear();
    int pieces = 0;
    const auto count = [&pieces](std::string_view, int) { return ++pieces > 0; };
    EXPECT_FALSE(Save_WriteDigitalCsvDetailLong(0, count));
    EXPECT_FALSE(Save_WriteDigitalCsvFastLong(count));
    EXPECT_EQ(pieces, 0);
    EXPECT_TRUE(FileErrorFlags.test(FileError::NeedsOtherDrive));
    FileErrorFlags.clear();
    Record(100);
    EXPECT_TRUE(Save_WriteDigitalCsvFast(count));
    EXPECT_GT(pieces, 0);
    EXPECT_FALSE(FileErrorFlags.any());
}

}  // namespace
