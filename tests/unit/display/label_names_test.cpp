/*
 * Checks how analog labels travel between the table in memory and a file of fixed-size records,
 * and which flag decides whether a label is shown. The fixture gives each file test an empty table
 * and a fresh folder, since the table is global and would carry texts from one test to the next.
 * The flag test needs no files and stands outside the fixture.
 */
#include "scope/display/label_names.h"

#include <gtest/gtest.h>

#include "base/casts.h"
#include "scope/storage/save_settings.h"
#include "scope/storage/setup/la_settings.h"
#include "unit/temporary_root.h"

namespace {

class LabelFile : public testing::Test {
protected:
    static constexpr std::string_view Path = "/home/dso/wave/LabelName.txt";

    LabelFile() {
        // Members are constructed before this body runs, so root_ already exists when the folder
        // is made.
        platform::MakeFolders("/home/dso/wave");
        AnalogLabelTable = {};
    }
    ~LabelFile() override { AnalogLabelTable = {}; }

    TemporaryRoot root_;
};

TEST_F(LabelFile, HoldsTheWholeTableInRecordsOf24Bytes) {
    ASSERT_TRUE(Label_WriteAnalog(1, "ENABLE"));
    // The shorter text goes over a longer one: leftovers of ENABLE would show as a B after CLK.
    ASSERT_TRUE(Label_WriteAnalog(1, "CLK"));

    const auto bytes = platform::ReadFile(Path).value();
    // 29 records of 24 bytes, though only label 1 was written.
    ASSERT_EQ(bytes.size(), 696u);
    EXPECT_EQ(AsText(std::span(bytes).subspan(24, 4)), std::string_view("CLK\0", 4));
    // Record 1 starts at byte 24 and its length follows 20 bytes of text, so at 44, low byte
    // first.
    EXPECT_EQ(AsText(std::span(bytes).subspan(44, 4)), std::string_view("\3\0\0\0", 4));

    // Emptied so that CLK can only come back from the file.
    AnalogLabelTable = {};
    EXPECT_EQ(Label_ReadLabelNames(), 0) << "closed without fault";
    EXPECT_EQ(AnalogLabelTable[1].text(), "CLK");
}

TEST_F(LabelFile, DamagedRecordsStayInsideTheirField) {
    AnalogLabelTable[3].assign("KEPT");
    std::string file(24, 'X');                                                       // no terminator, absurd length
    file += std::string("OLD") + std::string(21, '\0');                              // a text, but length 0
    file += std::string("AB") + std::string(18, '\0') + std::string("\7\0\0\0", 4);  // a length that is not true
    ASSERT_TRUE(platform::WriteFile(Path, AsBytes(file)));

    Label_ReadLabelNames();
    // The text field holds 20 bytes, and the last is kept for the terminator.
    EXPECT_EQ(AnalogLabelTable[0].text(), std::string(19, 'X'));
    EXPECT_FALSE(AnalogLabelTable[0].empty());
    // Emptiness goes by the stored length, not by the text.
    EXPECT_TRUE(AnalogLabelTable[1].empty());
    EXPECT_EQ(AnalogLabelTable[2].text(), "AB");
    EXPECT_EQ(AnalogLabelTable[2].length, 7) << "the file's length, as it stands";
    EXPECT_EQ(AnalogLabelTable[3].text(), "KEPT");  // beyond the end of the short file
}

TEST_F(LabelFile, FailedWriteIsReportedAndTheLabelStaysInMemory) {
    platform::RemoveTree("/home/dso/wave");
    constexpr std::uint8_t InTheWay[] = {0};  // a file where the label folder belongs
    ASSERT_TRUE(platform::WriteFile("/home/dso/wave", InTheWay));
    EXPECT_FALSE(Label_WriteAnalog(MathLabel, "SUM"));
    Label_ReadLabelNames();
    EXPECT_EQ(AnalogLabelTable[MathLabel].text(), "SUM");
}

// Each label that can stand beside a trace has one shown flag, in the settings block that it travels with.
TEST(LabelShownFlags, EachLabelHasTheFlagOfTheBlockItTravelsWith) {
    struct Case {
        int label;
        const std::uint8_t* flag;
    };
    const SaveRecallRecord& save = SaveRecallSettings;
    const LaSettingsRecord& la = LaSettingsBlock;
    for (const Case& c :
         {Case{ShownLabel::OfTrace(TraceSource::Ch1), &save.labelShown[0]},
          Case{ShownLabel::OfTrace(TraceSource::Ref4), &save.labelShown[7]},
          Case{ShownLabel::OfTrace(TraceSource::Math), &save.mathLabelShown},
          Case{ShownLabel::FirstDigital, &la.labelShown[0]}, Case{ShownLabel::FirstDigital + 15, &la.labelShown[15]},
          Case{ShownLabel::Bus, &la.busLabelShown}, Case{ShownLabel::FirstAnalogView + 1, &la.viewLabelShown[1]}})
        EXPECT_EQ(&LabelShownFlags(c.label), c.flag) << c.label;
    // 8 channels and references, math, 16 digital channels, the bus and 2 analog views.
    EXPECT_EQ(ShownLabel::Count, 28);
}

}  // namespace
