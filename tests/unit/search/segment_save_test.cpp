// The range of a segment save stays within 1 <= start <= end <= the captured segments.
#include "scope/search/segment_save.h"

#include <gtest/gtest.h>

#include <vector>

#include "scope/search/segment_settings.h"
#include "scope/storage/save_settings.h"
#include "scope/storage/waveform_files.h"

namespace {

struct Range {
    int start, end;
};

Range Saved() { return {SaveRecallSettings.segmentSaveStart, SaveRecallSettings.segmentSaveEnd}; }

class SegmentSaveRange : public ::testing::Test {
protected:
    void SetUp() override {
        SegmentStatSettings.captured = 100;
        SaveRecallSettings.segmentSaveStart = 10;
        SaveRecallSettings.segmentSaveEnd = 20;
    }
};

TEST_F(SegmentSaveRange, NumbersAreClampedToTheOtherBound) {
    struct Case {
        SaveBound bound;
        int asked;
        Range kept;
    };
    const Case cases[] = {
        {SaveBound::Start, 0, {1, 20}}, {SaveBound::Start, 25, {20, 20}}, {SaveBound::Start, 15, {15, 20}},
        {SaveBound::End, 5, {10, 10}},  {SaveBound::End, 500, {10, 100}}, {SaveBound::End, 50, {10, 50}},
    };
    for (const Case& c : cases) {
        SetUp();
        Seg_SetSaveBound(c.bound, c.asked);
        EXPECT_EQ(Saved().start, c.kept.start) << c.asked;
        EXPECT_EQ(Saved().end, c.kept.end) << c.asked;
    }
}

TEST_F(SegmentSaveRange, PresetsAndStepsKeepTheRange) {
    Seg_SetSaveBoundPreset(SaveBound::End, true);
    EXPECT_EQ(Saved().end, 100);
    Seg_SetSaveBoundPreset(SaveBound::End, false);
    EXPECT_EQ(Saved().end, 10);
    Seg_StepSaveBound(SaveBound::Start, -50);
    EXPECT_EQ(Saved().start, 1);
    Seg_StepSaveBound(SaveBound::Start, 50);
    EXPECT_EQ(Saved().start, 10);
    Seg_SetSaveBoundPreset(SaveBound::Start, false);
    EXPECT_EQ(Saved().start, 1);
}

// Two segments 1 ms apart after 1000 s of capture, closer than the last digit of their six-digit readout texts: the
// file keeps them 1 ms apart. A segment of 1000 points at 1 us starts half a millisecond before its stamp.
TEST(SegmentSaveLines, EachSegmentsTimesStartFromItsWholeTimeStamp) {
    WaveformHeader header;
    header.horizontalScale = "100us";
    header.displayStep = 1;
    const CsvLines lines = Save_CsvLines(header, CsvForm::Detail, ",");
    const std::vector<std::uint8_t> codes(1000, 128);
    for (const auto& [stamp, firstTime] : {std::pair{1000.0005f, "1.000000e+03,"}, {1000.0015f, "1.000001e+03,"}}) {
        const std::string text = Seg_SegmentLines(header, lines, codes, 2, stamp);
        EXPECT_TRUE(text.starts_with(firstTime)) << text.substr(0, 40);
        EXPECT_NE(text.find(",2,\r\n"), std::string::npos) << "the first line carries the segment's number";
    }
}

// A segment of 1050 points, no whole number of blocks of 1000, keeps its last 50 points: one line each, as many as the
// header's memory length counts.
TEST(SegmentSaveLines, ASegmentBeyondItsLastWholeBlockKeepsEveryPoint) {
    WaveformHeader header;
    header.horizontalScale = "100us";
    header.displayStep = 1;
    for (const CsvForm form : {CsvForm::Detail, CsvForm::Fast}) {
        const CsvLines lines = Save_CsvLines(header, form, ",");
        std::vector<std::uint8_t> codes(1050, 128);
        codes.back() = 153;  // one division above the centre
        const std::string text = Seg_SegmentLines(header, lines, codes, 1, 0);
        std::size_t count = 0;
        for (std::size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 2)) ++count;
        EXPECT_EQ(count, codes.size());
        const std::string last = text.substr(text.rfind("\r\n", text.size() - 3) + 2);
        EXPECT_NE(last.find(lines.codeTexts[153]), std::string::npos) << last;
    }
}

}  // namespace
