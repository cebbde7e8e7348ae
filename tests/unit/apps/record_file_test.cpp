/*
 * Checks the data log's record file byte by byte and through a round trip, then the CSV text, the
 * file names and the item names that go with it. A fixture fills a DlogRecordFile and a DlogLog
 * with three known samples. Dlog_EncodeRecordFile turns both into bytes, which the tests compare
 * at fixed offsets, spoil in one place or hand to Dlog_DecodeRecordFile, while Dlog_BuildCsv
 * writes the same log as text. Two tests change the global DlogSettings, so each keeps a copy and
 * puts it back.
 */
#include "scope/apps/dlog/record_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "scope/apps/dlog/dlog_csv.h"
#include "scope/apps/dlog/item_names.h"
#include "scope/storage/setup_blocks.h"
#include "scope/storage/setup_image.h"
#include "scope/storage/waveform_keys.h"

namespace {

struct RecordFixture : ::testing::Test {
    // On the heap because the log's arrays have room for thousands of points for each of eight
    // items, too much to put on the stack lightly.
    std::unique_ptr<DlogLog> log = std::make_unique<DlogLog>();
    DlogRecordFile file;

    void SetUp() override {
        AppView_ResetLog(*log);
        file.header.appName = DlogAppName;
        file.header.formatTag = WaveformFormatTag;
        file.header.firmware = "V2.06";
        // Months count from 0 and years from 1900, so this is 5 March 2024, 14:07:09.
        file.header.start = {.second = 9, .minute = 7, .hour = 14, .day = 5, .month = 2, .year = 124};
        file.header.stop = file.header.start;
        file.items.itemCount = 2;
        file.items.source = {0, 1, 0, 0, 0, 0, 0, 0};
        file.sampleMode = 1;
        file.timing.interval = {.hours = 0, .minutes = 0, .seconds = 1, .millis = 250};
        PerDlogItem<DlogReading> readings{};
        for (const float v : {2.0f, 4.0f, 6.0f}) {
            // The reading goes to all eight items, though only two are counted; item 1 is then
            // overwritten as not valid. Item 0 thus holds 2, 4, 6, and item 1 has no valid point,
            // which the flag bytes and the "?" in the CSV show.
            readings.fill({v, true});
            readings[1] = {0.1f, false};
            // The write index is read before the sample goes in, so the stamps are 0, 1250 and
            // 2500 ms, in step with the interval of 1 s 250 ms.
            ASSERT_TRUE(AppView_AppendSample(*log, log->run.writeIndex * 1250, readings));
        }
    }

    // Encodes afresh at each call, so a test may change the file record first, and bytes spoilt in
    // one case do not reach the next.
    std::vector<std::uint8_t> Bytes() const { return Dlog_EncodeRecordFile(file, *log); }
};

TEST_F(RecordFixture, SectionsLieAtTheirOffsetsAndTheFileIsAlwaysWhole) {
    const std::vector<std::uint8_t> bytes = Bytes();
    // Three samples still give the full size, since each section is written at full length: 2,122
    // bytes up to the values, 8 x 10,000 floats (320,000), 10,000 stamps of 4 bytes (40,000) and 8
    // x 10,000 flag bytes (80,000).
    ASSERT_EQ(bytes.size(), 442'122u);
    // The string is built up to the first zero byte, so this also proves that the name is
    // terminated.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data())), "CHAR Analysis APP");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data() + 20)), "5.0K");
    EXPECT_EQ(bytes[268 + 17], 2);   // the item count of the item set
    EXPECT_EQ(bytes[449], 1);        // the sample mode
    EXPECT_EQ(bytes[450 + 4], 250);  // the interval's milliseconds
    std::uint32_t count = 0;
    // Copied out rather than read through a pointer: 1130 + 136 = 1266 is no multiple of four, and
    // neither are the offsets of the float and the stamp below.
    std::memcpy(&count, bytes.data() + 1130 + 136, sizeof count);
    EXPECT_EQ(count, 3u);
    float second = 0;
    // Values lie item after item, so 4 bytes into the section is point 1 of item 0.
    std::memcpy(&second, bytes.data() + 2122 + 4, sizeof second);
    EXPECT_EQ(second, 4.0f);
    std::uint32_t stamp = 0;
    std::memcpy(&stamp, bytes.data() + 322'122 + 2 * 4, sizeof stamp);
    EXPECT_EQ(stamp, 2500u);
    EXPECT_EQ(bytes[362'122 + 10'000], 1);  // item 1, point 0: not valid
}

// The interval and duration go into the setup file and into a record file as the same 36 bytes, at the place each
// format has always had them.
TEST_F(RecordFixture, TheTimeBlockHasTheSameBytesInTheSetupFileAndInTheRecord) {
    const DlogSettingsRecord saved = DlogSettings;
    DlogSettings.timing.interval = {.hours = 1, .minutes = 2, .seconds = 3, .millis = 456};
    DlogSettings.timing.durationMinutes = 45;
    DlogSettings.timing.durationInfinite = 1;
    DlogSettings.timing.durationSec = 2700;
    file.timing = DlogSettings.timing;
    const SetupImage image = Setup_PackImage();
    // Put back before the first assertion, as a failing ASSERT leaves the test at once and would
    // otherwise leak these settings into later tests. The image and file.timing already hold their
    // own copies.
    DlogSettings = saved;

    // The block's place is found by adding up the sizes of the blocks before it, so a block added
    // ahead of it does not break the test. The match is by the address of the live data.
    std::size_t at = SetupHeaderSize;
    for (const SetupBlock& block : Setup_Blocks()) {
        if (block.live.data() == reinterpret_cast<const std::uint8_t*>(&DlogSettings)) break;
        at += block.live.size();
    }
    ASSERT_LT(at, image.size()) << "the data log's block is in the setup";
    constexpr std::size_t TimingInSettings = 380, TimingBytes = 36;
    const std::span setup = std::span(image).subspan(at + TimingInSettings, TimingBytes);
    const std::vector<std::uint8_t> bytes = Bytes();
    // The 36 bytes from 450 end at 486, where the expression text begins.
    const std::span record = std::span(bytes).subspan(450, TimingBytes);
    EXPECT_TRUE(std::ranges::equal(setup, record));
    EXPECT_EQ(setup[0], 1);                    // the interval's hours
    // Low byte first: 200 + 1 * 256 = 456.
    EXPECT_EQ(setup[4] | setup[5] << 8, 456);  // and milliseconds
    EXPECT_EQ(setup[14], 45);                  // the duration's minutes
    EXPECT_EQ(setup[16], 1);                   // infinite
    float seconds = 0;
    std::memcpy(&seconds, &setup[28], sizeof seconds);
    EXPECT_EQ(seconds, 2700.0f);
}

TEST_F(RecordFixture, ReadsBackWhatWasWritten) {
    DlogRecordFile read;
    const auto back = std::make_unique<DlogLog>();
    ASSERT_TRUE(Dlog_DecodeRecordFile(Bytes(), read, *back));
    EXPECT_EQ(read.items.itemCount, 2);
    EXPECT_EQ(read.timing.interval.millis, 250);
    EXPECT_EQ(back->run.sampleCount, 3u);
    // The mean of 2, 4 and 6.
    EXPECT_FLOAT_EQ(back->run.statMean[0], 4);
    EXPECT_EQ(Dlog_ItemValues(*back, 0)[2], 6.0f);
    EXPECT_EQ(back->samples.times[1], 1250u);
}

// Each case spoils one thing that a sound file cannot hold; the reader refuses it and fills nothing.
TEST_F(RecordFixture, RefusesFilesThatAreShortForeignOrOutOfRange) {
    struct Case {
        const char* what;
        std::size_t offset;
        std::vector<std::uint8_t> bytes;
    };
    // The numbers lie just past their limits: nine items where eight fit, month 12 where December
    // is 11, four valid samples out of three.
    const std::vector<Case> cases{
        {"another application's name", 16, {'Q'}},
        {"an unterminated model name", 40, std::vector<std::uint8_t>(20, 'M')},
        {"an item count above eight", 268 + 17, {9}},
        {"a source beyond the list", 268 + 3, {19}},
        {"a month beyond December", 100 + 16, {12}},
        {"a sample count beyond the arrays", 1130 + 136 + 1, {0x28}},  // 10,240 + 3
        {"more valid samples than samples", 1130 + 104, {4}},
        {"an unterminated expression", 486, std::vector<std::uint8_t>(300, 'x')},
        {"a unit beyond the table", 1130 + 80, {42}},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> bytes = Bytes();
        // Overwrites in place, so the length stays right and only the spoilt value can cause the
        // refusal.
        std::ranges::copy(c.bytes, bytes.begin() + static_cast<std::ptrdiff_t>(c.offset));
        DlogRecordFile read;
        const auto back = std::make_unique<DlogLog>();
        // A count that the file does not hold: if the reader wrote to the log before it had
        // checked everything, the 77 would be gone.
        back->run.sampleCount = 77;
        EXPECT_FALSE(Dlog_DecodeRecordFile(bytes, read, *back)) << c.what;
        EXPECT_EQ(back->run.sampleCount, 77u) << c.what;
    }
    std::vector<std::uint8_t> truncated = Bytes();
    truncated.pop_back();
    DlogRecordFile read;
    const auto back = std::make_unique<DlogLog>();
    EXPECT_FALSE(Dlog_DecodeRecordFile(truncated, read, *back));

    std::vector<std::uint8_t> otherFormat = Bytes();
    otherFormat[20] = '6';  // the format tag is not checked
    EXPECT_TRUE(Dlog_DecodeRecordFile(otherFormat, read, *back));
}

TEST(RecordTimes, ShowDayMonthYearAndTimeWithYearsOutsideTheRangeAs2022) {
    AppFileTime time{.second = 9, .minute = 7, .hour = 14, .day = 5, .month = 2, .year = 124};
    EXPECT_EQ(AppFile_TimeText(time), "05 Mar 2024 14:07:09");
    // Year 121 is 2021. The text function takes the time by reference and changes the year itself
    // to 122, not just the text.
    AppFileTime old{.second = 0, .minute = 59, .hour = 23, .day = 31, .month = 11, .year = 121};
    EXPECT_EQ(AppFile_TimeText(old), "31 Dec 2022 23:59:00");
    EXPECT_EQ(old.year, 122);  // kept so in the header
    EXPECT_EQ(Dlog_RecordFileName(7), "CHAR0007.ACP");
}

TEST_F(RecordFixture, CsvHoldsTheHeaderRowsTheNamesAndEveryPoint) {
    DlogRecordInfoRecord info;
    info.startText = "05 Mar 2024 14:07:09";
    info.stopText = "05 Mar 2024 14:07:13";
    info.sampleMode = 1;
    info.timing = file.timing;
    info.timing.durationMinutes = 30;
    // The heading row names all eight items whatever the item count, which is why items 2 to 5 get
    // sources here. An item with a measurement source takes its descriptor from its own index:
    // item 3, source 11, reads measure[3].
    file.items.source[2] = 5;  // an expression beyond the item count names no expression row
    file.items.source[3] = 11;
    file.items.measure[3] = {.item = 0, .group = 1, .source = 2, .secondSource = 0};
    file.items.source[4] = 12;
    file.items.measure[4] = {.item = 3, .group = 2, .source = 10, .secondSource = 0};
    file.items.source[5] = 13;
    file.items.measure[5] = {.item = 0, .group = 3, .source = 0, .secondSource = 1};
    const std::string csv = Dlog_BuildCsv(file.header, info, file.items, *log);
    const std::string expectedHead =
        "Format,5.0K,\r\n"
        "Firmware,V2.06,\r\n"
        "APP Name,CHAR Analysis APP,\r\n"
        "Start Time,05 Mar 2024 14:07:09,\r\n"
        "Stop Time,05 Mar 2024 14:07:13,\r\n"
        "Total Points,3,\r\n"
        "Condition,Trigger'd,\r\n"
        "Duration,00:30:00.000s,\r\n"
        "Interval,00:00:01.250s,\r\n"
        "Record Data,\r\n"
        "Time,CH1,CH2,Expression1,Pk-Pk(CH3),-Width(D1),FRR(CH1/CH2),CH1,CH1,\r\n";
    // Stops here on a mismatch, as the row below is cut out by the length of this head.
    ASSERT_EQ(csv.substr(0, expectedHead.size()), expectedHead);
    EXPECT_EQ(csv.substr(expectedHead.size(), csv.find("\r\n", expectedHead.size()) + 2 - expectedHead.size()),
              "0.000000e+00,2.000000000000e+00,?,2.000000000000e+00,2.000000000000e+00,2.000000000000e+00,"
              "2.000000000000e+00,2.000000000000e+00,2.000000000000e+00,\r\n");
    EXPECT_TRUE(
        csv.ends_with("2.500000e+03,6.000000000000e+00,?,6.000000000000e+00,6.000000000000e+00,"
                      "6.000000000000e+00,6.000000000000e+00,6.000000000000e+00,6.000000000000e+00,\r\n"));

    // "User Select" has no interval row; an expression among the items names its text.
    info.sampleMode = 2;
    // Item 2, the expression, now falls within the count and so gets its row.
    file.items.itemCount = 3;
    const std::string select = Dlog_BuildCsv(file.header, info, file.items, *log);
    EXPECT_EQ(select.find("Interval,"), std::string::npos);
    EXPECT_NE(select.find("Condition,User Select,\r\nDuration,00:30:00.000s,\r\nExpressionl,CH1+CH1,\r\n"),
              std::string::npos);
    EXPECT_EQ(select.find("Expression2,"), std::string::npos);
}

TEST(CsvNames, ValuesPrintTheFloatsOwnDigitsAndTheNameFollowsTheRecord) {
    const auto log = std::make_unique<DlogLog>();
    AppView_ResetLog(*log);
    PerDlogItem<DlogReading> readings{};
    readings.fill({0.1f, true});
    ASSERT_TRUE(AppView_AppendSample(*log, 0, readings));
    const std::string csv = Dlog_BuildCsv({}, {}, {}, *log);
    // The record passed in is empty, so the format text is too.
    EXPECT_NE(csv.find("Format,0,\r\n"), std::string::npos);  // an empty text is written as 0
    // The float nearest to 0.1 is 0.100000001490..., and twelve decimals show it.
    EXPECT_NE(csv.find(",1.000000014901e-01,"), std::string::npos);
    EXPECT_EQ(Dlog_CsvFileName("CHAR0003.ACP"), "CHAR0003.CSV");
}

TEST(ItemNames, MeasurementsNameTheirSourcesAndTheirMeasurement) {
    // The name in lists and files, and the side key's text: the pictures of the analog sources above the name.
    struct Case {
        DlogMeasDescriptor measure;
        const char* name;
        const char* keyText;
    };
    // The group picks the family and the item the place in it. Only group 3 names the second
    // source; the 25 in the first case leaves no trace. Item 3 of group 2 is FallTime for CH1 but
    // -Width for D3.
    const Case cases[]{
        {{.item = 0, .group = 2, .source = 0, .secondSource = 25}, "CH1 Frequency", "{ch1}\nFrequency"},
        {{.item = 0, .group = 3, .source = 0, .secondSource = 1}, "CH1\\CH2 FRR", "{ch1}{ch2}\nFRR"},
        {{.item = 8, .group = 3, .source = 8, .secondSource = 2}, "MATH\\CH3 Phase", "{math}{ch3}\nPhase"},
        {{.item = 13, .group = 1, .source = 5, .secondSource = 0}, "REF2 FOVShoot", "{ref2}\nFOVShoot"},
        {{.item = 3, .group = 2, .source = 12, .secondSource = 0}, "D3 -Width", "\n-Width"},  // no rise and fall time
        {{.item = 3, .group = 2, .source = 0, .secondSource = 0}, "CH1 FallTime", "{ch1}\nFallTime"},
        {{.item = 2, .group = 2, .source = 12, .secondSource = 0}, "D3 +Width", "\n+Width"},
        {{.item = 0, .group = 0, .source = 1, .secondSource = 0}, "CH2 ", "{ch2}\n"},  // no family: no name
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Dlog_MeasDescriptorName(c.measure), c.name);
        EXPECT_EQ(Dlog_MeasurementKeyText(c.measure), c.keyText);
    }
    // These are item sources, numbered differently from a descriptor's sources: 10 is DMM here but
    // D1 in a descriptor, and 5 is Exp1 here but REF2 there.
    EXPECT_EQ(Dlog_ShortSourceName(10), "DMM");
    EXPECT_EQ(Dlog_ShortSourceName(5), "Exp1");
}

TEST(ItemNames, LongTextsAreCutWithTwoDots) {
    std::string eighteen(18, 'a');
    EXPECT_EQ(Dlog_ShortenText(eighteen, 18), 18u);
    EXPECT_EQ(eighteen, std::string(18, 'a'));
    std::string nineteen(19, 'a');
    // The result is the length before the cut, so a caller can tell from it that the text was too
    // long.
    EXPECT_EQ(Dlog_ShortenText(nineteen, 18), 19u);
    EXPECT_EQ(nineteen, "aaaaaaaaaaaaaaa..");
}

TEST(ItemNames, ItemsFollowTheMeasurementListAndTheRecordKeepsItsOwn) {
    const DlogSettingsRecord saved = DlogSettings;
    // A reference into the global settings, so the calls below change what it shows.
    DlogItemSet& live = DlogSettings.liveSet;
    live.source = {11, 12, 13, 4, 0, 0, 0, 18};
    live.measure[1] = {.item = 0, .group = 1, .source = 0, .secondSource = 0};
    DlogSettings.recordSet = live;
    Dlog_OnMeasurementRemoved(1);  // Meas_2
    // Sources from 11 on are places in the measurement list. Removing place 1 (source 12) sets its
    // item back to source 0 and moves later ones down: 13 becomes 12 and 18 becomes 17, while 11
    // and the expression 4 stay.
    EXPECT_EQ(live.source, (PerDlogItem<std::uint8_t>{11, 0, 12, 4, 0, 0, 0, 17}));
    EXPECT_EQ(live.measure[1].item, 255);
    Dlog_ClearMeasurementItems();
    EXPECT_EQ(live.source, (PerDlogItem<std::uint8_t>{0, 0, 0, 4, 0, 0, 0, 0}));
    EXPECT_EQ(DlogSettings.recordSet.source[1], 12);
    DlogSettings = saved;
}

}  // namespace
