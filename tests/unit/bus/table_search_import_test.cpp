// The event table's text, the bus search's matching and the import of the external decoder's results, on packets
// that the decoders made from encoded traffic or on packets and files written here.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <mutex>

#include "scope/bus/bus_decode.h"
#include "scope/bus/bus_decoders.h"
#include "scope/bus/bus_search.h"
#include "scope/bus/decode_view.h"
#include "scope/bus/decoder_import.h"
#include "scope/bus/event_table.h"
#include "scope/storage/setup/bus_settings.h"
#include "unit/bus/traffic.h"
#include "unit/temporary_root.h"

namespace {

using traffic::Analog;
using traffic::Track;

// The record runs ten samples past the track's last moment, so the final level is followed by more
// samples of itself. The threshold 128 is midway between Analog's default codes 78 and 178, and
// because the first sample is at time 0, an edge at t seconds falls near sample t * rate.
LineEdges EdgesOf(const Track& track, const Analog& analog) {
    LineEdges line;
    const auto samples = traffic::Sample(track, analog, static_cast<int>(track.now * analog.rate) + 10);
    Bus_AnalogEdges(std::span<const std::int16_t>(samples), 128, line);
    return line;
}

// The width decides both the mask and the number of hex digits: 9 bits need three digits, 29 need
// eight, and 0xFF in 4 bits loses its upper half and reads F. Zero bits are a case of their own, a
// single 0 in hex but no text in binary. The 32-bit case holds the full word, where a mask made by
// shifting a 32-bit one by the width would be undefined.
TEST(ValueText, FormatsEachWidthInEachFormat) {
    const struct {
        int bits;
        std::uint32_t value;
        BusDisplayFormat format;
        std::string_view text;
    } cases[] = {
        {9, 0x141, BusDisplayFormat::Hex, "141"},
        {9, 0x141, BusDisplayFormat::Binary, "101000001"},
        {8, 0x41, BusDisplayFormat::Ascii, "A"},
        {11, 0x2A5, BusDisplayFormat::Hex, "2A5"},
        {29, 0x1ABCDEF0, BusDisplayFormat::Hex, "1ABCDEF0"},
        {4, 0xFF, BusDisplayFormat::Hex, "F"},
        {0, 0, BusDisplayFormat::Hex, "0"},
        {0, 0, BusDisplayFormat::Binary, ""},
        {32, 0xFFFFFFFF, BusDisplayFormat::Hex, "FFFFFFFF"},
    };
    for (const auto& c : cases) EXPECT_EQ(Bus_FormatValue(c.bits, c.value, c.format), c.text) << c.text;
}

// Both lines send bytes with two one bits, so even parity adds a 0 and odd parity a 1. The decoder
// expects even parity on both, which makes the odd-parity Rx frame, and only that one, a parity
// error. The second Tx byte, 0x7E, has six ones and passes as well.
TEST(EventTable, UartRowsListBothLinesAndTheirErrorsAsTheCsvHas) {
    const double bitTime = 1e-6;
    const traffic::UartLine uart{.bitTime = bitTime, .parity = 2};
    const traffic::UartLine wrong{.bitTime = bitTime, .parity = 1};
    Track tx(true), rx(true);
    tx.hold(true, 20 * bitTime);
    // Rx starts one bit after Tx, so the two 11-bit frames overlap in time and come out as one
    // row.
    rx.hold(true, 21 * bitTime);
    traffic::UartFrame(tx, uart, 0x41);
    traffic::UartFrame(rx, wrong, 0x0A);
    tx.hold(true, 3 * bitTime);
    traffic::UartFrame(tx, uart, 0x7E);
    tx.hold(true, 3 * bitTime);
    // Tx ends after 20 + 11 + 3 + 11 + 3 = 48 bits and Rx after 21 + 11 = 32. Holding Rx idle for
    // the 16 bits between them gives both lines records of the same length, as EdgesOf takes the
    // length from the track's end.
    rx.hold(true, tx.now - rx.now);
    const Analog analog{.rate = 10e6};
    const LineEdges txLine = EdgesOf(tx, analog), rxLine = EdgesOf(rx, analog);
    BusDecodeResult result;
    // Ten samples per bit follow from 1 us bits at 10 MSa/s; a change to either the bit time or
    // the rate has to be carried over here.
    Bus_DecodeUart(&txLine, &rxLine, {.samplesPerBit = 10, .parity = UartParity::Even}, result);
    result.sampleRate = analog.rate;
    result.triggerSample = 250;
    const BusTableLayout layout{};
    // The header starts the string and Bus_TableRowsText appends to it, so the comparison below
    // covers the whole text at once.
    std::string text = Bus_TableHeaderText(BusType::Uart, layout);
    Bus_TableRowsText(result, layout, text);
    // The first row is timed by its Rx frame, 21 bits in, at sample 210: 4 us before the trigger point at sample 250.
    // The second Tx frame starts 20 + 11 + 3 bits in; Rx has no second frame, so that row keeps the Tx frame's time.
    EXPECT_EQ(text,
              "Time,Tx,Rx,Errors,\r\n"
              "-4.000us,41,0A,Parity Error,\r\n"
              "9.000us,7E,      , ,\r\n");
}

// The packets are written by hand, so the text is tested without a decoder. Error and special
// cases are chosen by flags alone: a remote frame shows a phrase in place of data, and a missing
// acknowledge puts an x where the first row has a blank.
TEST(EventTable, CanAndLinRowsGroupTheirDataBytesInPairs) {
    BusDecodeResult can;
    can.type = BusType::Can;
    can.sampleRate = 1e6;
    // The data of all packets lie in this one list; a packet names its part by the index of its
    // first word and a count. Here the index 0 and the count 3 give 12, 34 and 56, which the table
    // writes as the pair 1234 and the odd byte 56.
    can.words = {0x12, 0x34, 0x56};
    can.packets.push_back({.flags = PacketFlag::Begun | PacketFlag::Fields,
                           .identifier = 0x123,
                           .dlc = 3,
                           .crc = 0x1F2E,
                           .data = 0,
                           .dataCount = 3});
    can.packets.push_back(
        {.flags = PacketFlag::Begun | PacketFlag::Fields | PacketFlag::RemoteFrame | PacketFlag::MissingAck,
         .identifier = 0x1ABCDEF0,
         .extended = true,
         .dlc = 2});
    std::string text;
    Bus_TableRowsText(can, {}, text);
    // Each field in a row ends with a comma, the last one too, so the text before each comma is a
    // field and whatever follows the last comma is dropped. That is how the line end of the second
    // row disappears without being cut off first.
    const auto fields = [](std::string_view line) {
        std::vector<std::string> out;
        for (std::size_t at = 0; (at = line.find(',')) != std::string_view::npos; line.remove_prefix(at + 1))
            out.emplace_back(line.substr(0, at));
        return out;
    };
    const std::size_t split = text.find("\r\n");
    const auto first = fields(std::string_view(text).substr(0, split));
    const auto second = fields(std::string_view(text).substr(split + 2));
    ASSERT_EQ(first.size(), 6u);
    ASSERT_EQ(second.size(), 6u);
    EXPECT_EQ(first[1], "123");
    EXPECT_EQ(first[3], "1234 56");
    EXPECT_EQ(first[4], "1F2E");
    EXPECT_EQ(first[5], " ");
    EXPECT_EQ(second[1], "1ABCDEF0");
    EXPECT_EQ(second[3], "Remote Frame");
    EXPECT_EQ(second[5], "x");

    BusDecodeResult lin;
    lin.type = BusType::Lin;
    lin.sampleRate = 1e6;
    // Bit 7 of the identifier 0x90 is a parity bit: the identifier cell shows only 10, and the
    // parity cell shows the 2 from parityBits. The packet has no data, so those cells are blank.
    lin.packets.push_back(
        {.flags = PacketFlag::Begun | PacketFlag::Fields | PacketFlag::LinSyncError | PacketFlag::LinParityError,
         .identifier = 0x80 | 0x10,
         .parityBits = 2});
    lin.packets.push_back({.flags = PacketFlag::Begun | PacketFlag::LinWakeUp});
    text.clear();
    // The parity cell is present only when the layout asks for it. The searches below begin at a
    // comma to leave the row's time out of the comparison, and the two errors are joined by a
    // comma inside what is one cell.
    Bus_TableRowsText(lin, {.linParityColumn = true}, text);
    EXPECT_NE(text.find(",10,2,  , ,Sync Error,Parity Error,\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find(",Wakeup, ,  , , ,\r\n"), std::string::npos) << text;
}

// The flag RepeatedStart gives the x in front of the address. With the R/W bit left out, the
// address moves down by one bit: 0xA1 >> 1 = 0x50. The data do not depend on that choice.
TEST(EventTable, I2cRowsListEveryDataByteAndTheAddressWithOrWithoutItsRwBit) {
    BusDecodeResult result;
    result.type = BusType::I2c;
    result.sampleRate = 1e6;
    result.words = {1, 2, 3, 4, 5};
    result.packets.push_back({.flags = PacketFlag::Begun | PacketFlag::Fields | PacketFlag::RepeatedStart,
                              .address = 0xA1,
                              .addressBits = 8,
                              .data = 0,
                              .dataCount = 5});
    std::string text;
    Bus_TableRowsText(result, {}, text);
    EXPECT_NE(text.find(",x,A1,0102030405, ,"), std::string::npos) << text;
    // Rows are appended, so without this the search could still meet the text of the first layout.
    text.clear();
    Bus_TableRowsText(result, {.i2cExcludeRw = true}, text);
    EXPECT_NE(text.find(",x,50,0102030405, ,"), std::string::npos) << text;
}

// ---- Search

TEST(EventTable, ScreenCellsArePaddedToTheirColumnsWhileTheTextKeepsThePlainValues) {
    // The returned length is that of the text before it was cut or padded, 30 for the text cut to
    // 20 characters and 2 for the one padded to 6. An empty text stays empty and gets no padding.
    const struct {
        std::string text;
        int width;
        std::string padded;
        int length;
    } pads[] = {{std::string(30, 'a'), 20, std::string(20, 'a'), 30}, {"", 9, "", 0}, {"41", 6, "41    ", 2}};
    // Each case is copied, because Bus_PadField changes the string it is given and the table is
    // const.
    for (auto c : pads) {
        EXPECT_EQ(Bus_PadField(c.text, c.width), c.length);
        EXPECT_EQ(c.text, c.padded);
    }

    // I2C: five data bytes; on screen the first four as one value and four dots, in the text all of them.
    BusDecodeResult i2c;
    i2c.type = BusType::I2c;
    i2c.sampleRate = 1e6;
    i2c.words = {1, 2, 3, 4, 5};
    const BusPacket bytes{
        .flags = PacketFlag::Begun | PacketFlag::Fields, .address = 0xA0, .addressBits = 8, .data = 0, .dataCount = 5};
    const BusTableRow row = Bus_TableRowCells(i2c, bytes, {});
    ASSERT_EQ(row.size(), 5u);
    EXPECT_EQ(row[3].text, "0102030405");
    // Eight digits and four dots make 12 characters, and one space fills the cell to 13.
    EXPECT_EQ(row[3].screen, "01020304.... ");
    EXPECT_EQ(row[3].x, 319);
    EXPECT_EQ(row[2].screen, "A0       ");
    // An address without data: the digit 0, and nothing in binary.
    const BusPacket bare{.flags = PacketFlag::Begun | PacketFlag::Fields, .address = 0xA0, .addressBits = 8};
    EXPECT_EQ(Bus_TableRowCells(i2c, bare, {})[3].screen, "0            ");
    // A value of no bits has no binary text, and an empty text is not padded, so the cell is empty
    // and not a run of spaces.
    EXPECT_EQ(Bus_TableRowCells(i2c, bare, {.format = BusDisplayFormat::Binary})[3].screen, "");

    // SPI: a long word list is cut to 16 characters and marked; an absent line is blank on screen.
    BusDecodeResult spi;
    spi.type = BusType::Spi;
    spi.sampleRate = 1e6;
    spi.words = {0x12345678, 0x9ABCDEF0, 0x0F};
    const BusPacket words{.flags = PacketFlag::Begun | PacketFlag::Fields, .data = 0, .dataCount = 3};
    // At 32 bits a word takes eight digits, so 0x0F is written 0000000F and the three words make
    // 24 digits. The screen keeps the first 16, which are two whole words, and then the dots.
    const BusTableRow spiRow = Bus_TableRowCells(spi, words, {.spiMiso = false, .spiWordBits = 32});
    EXPECT_EQ(spiRow[1].text, "123456789ABCDEF00000000F");
    EXPECT_EQ(spiRow[1].screen, "123456789ABCDEF0...");
    EXPECT_EQ(spiRow[2].text, "  ");
    EXPECT_EQ(spiRow[2].screen, "      ");

    // LIN without the parity column: the later columns move left, the headings with them; errors are cut to 14.
    BusDecodeResult lin;
    lin.type = BusType::Lin;
    lin.sampleRate = 1e6;
    const BusPacket errors{
        .flags = PacketFlag::Begun | PacketFlag::Fields | PacketFlag::LinSyncError | PacketFlag::LinParityError,
        .identifier = 0x10};
    const BusTableRow linRow = Bus_TableRowCells(lin, errors, {});
    ASSERT_EQ(linRow.size(), 5u);
    EXPECT_EQ(linRow.back().text, "Sync Error,Parity Error");
    // The cut counts the comma between the errors: ten characters of Sync Error, the comma and
    // three more make 14.
    EXPECT_EQ(linRow.back().screen, "Sync Error,Par");
    EXPECT_EQ(linRow.back().x, 433);
    // The parity column takes 60 display points: without it the last two headings stand at 353 and
    // 433, with it at 413 and 493. The cell checked above has the same 433, so headings and cells
    // have to move together.
    EXPECT_EQ(Bus_TableHeadingColumns(BusType::Lin, {}), (std::vector<int>{15, 103, 193, 353, 433}));
    EXPECT_EQ(Bus_TableHeadingColumns(BusType::Lin, {.linParityColumn = true}),
              (std::vector<int>{15, 103, 193, 253, 413, 493}));
}

// Makes a decoded record from frames given by their fields. The line is taken as CAN-H, where
// recessive is low, so the track starts low. At 10 MSa/s a bit of 2 us is 20 samples, the value
// given to the decoder.
BusDecodeResult CanTraffic(const std::vector<traffic::CanFrame>& frames) {
    const double bitTime = 2e-6;
    Track line(false);
    // Fifteen recessive bits come before the first frame, more than the eleven that CAN asks of an
    // idle bus.
    line.hold(false, 15 * bitTime);
    for (const auto& f : frames) {
        traffic::CanBits(line, traffic::CanWire(f), bitTime, true);
        line.hold(false, 5 * bitTime);
    }
    BusDecodeResult result;
    Bus_DecodeCan(EdgesOf(line, {.rate = 10e6}), {.samplesPerBit = 20}, result);
    return result;
}

// The frames differ from the wanted one in one respect at a time: the identifier's last bit, the
// data's last bit, the 29-bit format with the same number, a remote frame without data, and a
// frame that nobody acknowledged.
TEST(BusSearch, MarksExactlyTheFramesThatMeetTheConditionAndNotANearMiss) {
    const BusDecodeResult result = CanTraffic({{.id = 0x123, .data = {0x10, 0x20}},
                                               {.id = 0x122, .data = {0x10, 0x20}},
                                               {.id = 0x123, .data = {0x10, 0x21}},
                                               {.id = 0x0123, .extended = true, .data = {0x10}},
                                               {.id = 0x123, .remote = true, .dlc = 2},
                                               {.id = 0x7FF, .data = {0}, .acked = false}});
    // The helper below indexes the packets by the frames' order, so the test must stop here if a
    // frame was lost or split.
    ASSERT_EQ(result.packets.size(), 6u);
    BusConditionRecord serial;
    LinConditionRecord lin;
    CanConditionRecord can = DefaultCanSearch;
    // The conditions refer to the three records and do not copy them: the changes made to `can`
    // below take effect in the next match although this object is const.
    const BusSearchConditions conditions{serial, can, lin};
    const auto starts = [&](std::initializer_list<int> indexes) {
        std::vector<int> out;
        for (const int i : indexes) out.push_back(result.packets[static_cast<std::size_t>(i)].start);
        return out;
    };
    can.condition[0] = CanCondition::Identifier;
    can.identifier.value[0][0] = 0x123;
    // The identifier alone decides, so the frame with other data and the remote frame are found
    // too. Frame 3 has the same number but the extended format, and is left out.
    EXPECT_EQ(Bus_MatchEvents(result, 0, conditions), starts({0, 2, 4}));
    can.condition[0] = CanCondition::IdentifierAndData;
    can.dataSize[0] = 2;
    can.data.value[0][0] = 0x1020;
    // A set mask bit makes a bit free, so an empty mask compares each bit. 0x1021 then misses
    // 0x1020 by its last bit, and the remote frame cannot match since it carries no data, though
    // its DLC is 2 as well.
    can.data.mask[0] = {};
    EXPECT_EQ(Bus_MatchEvents(result, 0, conditions), starts({0}));
    can.qualifier[0] = DataQualifier::Greater;
    // The qualifier applies to the data as one number: 0x1021 is greater than 0x1020, while frame
    // 0 is equal and drops out. The identifier must still be equal, which keeps frame 1 out.
    EXPECT_EQ(Bus_MatchEvents(result, 0, conditions), starts({2}));
    can.condition[0] = CanCondition::MissingAck;
    // Frame 5 has the identifier 0x7FF, so this match shows that the identifier and data still set
    // in the record play no part under this condition.
    EXPECT_EQ(Bus_MatchEvents(result, 0, conditions), starts({5}));
    can.condition[0] = CanCondition::FrameType;
    can.frameType[0] = 1;  // remote
    EXPECT_EQ(Bus_MatchEvents(result, 0, conditions), starts({4}));
}

// One frame meets both parts of the rule, and each of the others fails in one way: a first byte of
// 1 with a zero after it, the identifier 0x3D instead of 0x3C, and no data at all.
TEST(BusSearch, ASleepFrameIsAMasterRequestWhoseFirstByteIsZero) {
    BusDecodeResult result;
    result.type = BusType::Lin;
    result.words = {0x00, 0x01, 0x00, 0x00};
    const Flags<PacketFlag> fields = PacketFlag::Begun | PacketFlag::Fields;
    // The last packet's data index is 4, one past the end of the four words. With a count of 0
    // that is a valid empty range, but the match must look at the count before it reads a first
    // byte.
    result.packets = {{.flags = fields, .start = 100, .identifier = 0x3C, .data = 0, .dataCount = 1},
                      {.flags = fields, .start = 200, .identifier = 0x3C, .data = 1, .dataCount = 2},
                      {.flags = fields, .start = 300, .identifier = 0x3D, .data = 3, .dataCount = 1},
                      {.flags = fields, .start = 400, .identifier = 0x3C, .data = 4, .dataCount = 0}};
    BusConditionRecord serial;
    CanConditionRecord can = DefaultCanSearch;
    LinConditionRecord lin;
    lin.condition[0] = LinCondition::Sleep;
    EXPECT_EQ(Bus_MatchEvents(result, 0, {serial, can, lin}), std::vector<int>{100});
}

TEST(BusSearch, PatternsOfSeveralItemsReadTheFirstItemAsTheMostSignificant) {
    BusPattern<3> pattern;
    pattern.value[1][0] = 0x414243;  // "ABC"
    // Three items of 8 bits fill the low 24 bits of the first word, 0x41 at the top of them. The
    // masks free the rest: the first word's upper byte and both other words.
    pattern.mask[1] = {0, ~0u, ~0u};
    pattern.mask[1][0] = 0xFF000000;
    const std::vector<std::uint32_t> abc{0x41, 0x42, 0x43}, abd{0x41, 0x42, 0x44};
    EXPECT_TRUE(Bus_PatternMatches(pattern, 1, abc, 8));
    EXPECT_FALSE(Bus_PatternMatches(pattern, 1, abd, 8));
    pattern.mask[1][0] |= 0xFF;  // the last character is free
    EXPECT_TRUE(Bus_PatternMatches(pattern, 1, abd, 8));
    EXPECT_TRUE(Bus_PatternMatches(pattern, 0, abd, 8));  // the other bus's pattern leaves every bit free
}

// ---- Import

TEST(DecoderImport, TakesTheAnnotationsJoinsExtendedIdentifiersAndSkipsWhatIsMalformed) {
    // Six of the twelve entries become segments. The extended identifier is merged into the one
    // before it and Full ID is passed over. Four more are dropped: no end, an end before the
    // start, an end far beyond the limit of 1000, and content without a text. Keys in capitals are
    // accepted.
    const std::string_view json = R"([
        {"ss": 10, "es": 10, "content": [0, "SOF"]},
        {"ss": 11, "es": 40, "content": [0, "ID: 0x12"]},
        {"ss": 41, "es": 80, "content": [0, "Extended ID: 0x48D15"]},
        {"ss": 81, "es": 90, "content": [0, "Full ID: 0x1234"]},
        {"SS": 91, "ES": 99, "CONTENT": [0, "DLC: 8"]},
        {"ss": 100, "es": 120, "content": [0, "DB 0: 0x0123456789ABCDEF0123456789"]},
        {"ss": 121, "content": [0, "DB 1: 0x01"]},
        {"ss": 130, "es": 125, "content": [0, "DB 2: 0x02"]},
        {"ss": 140, "es": 5000000, "content": [0, "DB 3: 0x03"]},
        {"ss": 150, "es": 160, "content": [0]},
        {"ss": 170, "es": 180, "content": [0, "CRC-17 no colon"]},
        {"ss": 190, "es": 190, "content": [0, "EOF"]}
    ])";
    BusDecodeResult result;
    ASSERT_TRUE(Bus_ParseDecodeJson(json, 1000, result));
    const auto& s = result.segments[0];
    ASSERT_EQ(s.size(), 6u);
    EXPECT_EQ(s[0].kind, BusSegmentKind::Start);
    EXPECT_EQ(s[1].kind, BusSegmentKind::AnnotationIdentifier);
    // The join stretches the identifier from 40 to the extension's end at 80 and replaces its
    // text, so the 0x12 of the base part is gone.
    EXPECT_EQ(s[1].end, 80);
    // A segment holds an index into the result's texts and not the text itself.
    EXPECT_EQ(result.texts[static_cast<std::size_t>(s[1].text)], "0x48D15");
    EXPECT_EQ(s[2].kind, BusSegmentKind::AnnotationDlc);
    EXPECT_EQ(result.texts[static_cast<std::size_t>(s[2].text)], "8");
    EXPECT_EQ(result.texts[static_cast<std::size_t>(s[3].text)].size(), MaxAnnotationText);
    EXPECT_EQ(s[4].kind, BusSegmentKind::AnnotationCrc);
    // An annotation without a colon has no value part but is still kept, with an empty text.
    EXPECT_EQ(result.texts[static_cast<std::size_t>(s[4].text)], "");
    EXPECT_EQ(s[5].kind, BusSegmentKind::End);

    EXPECT_FALSE(Bus_ParseDecodeJson(R"({"ss": 1})", 1000, result));
    EXPECT_FALSE(Bus_ParseDecodeJson("[{\"ss\": 1,", 1000, result));
    // A failed parse also empties the result, which held six segments until now. Keeping the last
    // results is therefore the work of Bus_ImportDecoderResults, tested below.
    EXPECT_TRUE(result.segments[0].empty());
    ASSERT_TRUE(Bus_ParseDecodeJson(R"([{"ss": 1, "es": 2, "content": [0, "Extended ID: 7"]}])", 1000, result));
    EXPECT_TRUE(result.segments[0].empty());  // a join with nothing before it
    ASSERT_TRUE(Bus_ParseDecodeJson(
        R"([{"ss": 30, "es": 30, "content": [0, "ID: 1"]}, {"ss": 29, "es": 29, "content": [0, "Extended ID: 7"]}])",
        1000, result));
    ASSERT_EQ(result.segments[0].size(), 1u);
    EXPECT_EQ(result.segments[0][0].end, 30);  // an extension that lies before its identifier does not reverse it
}

// A results file that is missing or not an array of annotations leaves the bus with what it imported last and the
// hand-over state as it was; a good one replaces them and, with B2 on, marks the results as taken.
TEST(DecoderImport, AFileThatCannotBeTakenKeepsTheLastResultsAndTheState) {
    const TemporaryRoot root;
    // The settings and the results of the first bus are global, so they are saved here and put
    // back at the end for the tests that follow.
    const auto settings = BusDecodeSettings;
    const BusDecodeResult kept = BusResults[0];
    BusDecodeSettings.on = {1, 1};
    BusDecodeResult last;
    last.type = BusType::CanFd;
    last.segments[0] = {{.start = 1, .end = 2, .kind = BusSegmentKind::AnnotationData}};
    {
        const std::scoped_lock lock(EventTableLock);
        BusResults[0] = last;
    }
    const std::string file = root.path(std::string(DecoderResultsPath));
    std::filesystem::create_directories(std::filesystem::path(file).parent_path());
    // The null entry stands for no file and has to come first, as the later entries create the
    // file. The cast gives the list one element type; a bare nullptr beside string literals would
    // not compile.
    for (const char* text : {static_cast<const char*>(nullptr), "{\"ss\": 1}", "[{\"ss\": 1,"}) {
        // The stream is a temporary, closed at the end of this statement, so the text is in the
        // file before the import opens it.
        if (text) std::ofstream(file) << text;
        DecoderApp = DecoderAppState::NewResults;
        BusDecodeResult result;
        result.length = 1000;
        Bus_ImportDecoderResults(0, result);
        // The one segment is the one stored in BusResults above: the import handed the last
        // results to a result that started empty.
        ASSERT_EQ(result.segments[0].size(), 1u) << (text ? text : "no file");
        EXPECT_EQ(result.segments[0][0].kind, BusSegmentKind::AnnotationData);
        EXPECT_EQ(DecoderApp, DecoderAppState::NewResults);
    }
    // Opening the stream again truncates the file, so nothing of the broken text remains.
    std::ofstream(file) << R"([{"ss": 5, "es": 5, "content": [0, "SOF"]}, {"ss": 9, "es": 9, "content": [0, "EOF"]}])";
    BusDecodeResult result;
    result.length = 1000;
    Bus_ImportDecoderResults(0, result);
    ASSERT_EQ(result.segments[0].size(), 2u);
    EXPECT_EQ(result.segments[0][1].kind, BusSegmentKind::End);
    EXPECT_EQ(DecoderApp, DecoderAppState::Imported);

    DecoderApp = DecoderAppState::Off;
    BusDecodeSettings = settings;
    const std::scoped_lock lock(EventTableLock);
    BusResults[0] = kept;
}

}  // namespace

namespace {

// How much of an annotation's text its frame shows: nothing below 16 display points, else what an estimate of the
// characters' width leaves of the span beyond 16.
TEST(DecoderImport, AnAnnotationShowsAsMuchOfItsTextAsItsSpanLeaves) {
    struct Case {
        int length, span, shown;
    };
    // From 16 points on at least one character is reported, even for an empty text. The pair 58
    // and 57 holds the edge for four characters, where one point less costs the last of them.
    for (const Case& c : {Case{10, 15, 0}, Case{10, 40, 2}, Case{3, 60, 3}, Case{8, 16, 1}, Case{20, 200, 16},
                          Case{4, 58, 4}, Case{4, 57, 3}, Case{0, 100, 1}}) {
        EXPECT_EQ(Bus_AnnotationFit(c.length, c.span), c.shown) << c.length << " characters in " << c.span;
    }
}

TEST(CursorValue, NamesTheElementUnderTheCursorOnEachLine) {
    BusDecodeResult i2c;
    i2c.type = BusType::I2c;
    // Both ends belong to an element: the start condition from 10 to 10 is found at sample 10. The
    // gap from 41 to 44 belongs to none, which the lookup at 42 checks.
    i2c.segments[0] = {{.start = 10, .end = 10},
                       {.start = 12, .end = 40, .kind = BusSegmentKind::I2cAddress, .value = 0x50},
                       {.start = 45, .end = 80, .kind = BusSegmentKind::I2cData, .value = 0x100}};
    EXPECT_EQ(Bus_ElementText(i2c, 0, 10), "Start");
    EXPECT_EQ(Bus_ElementText(i2c, 0, 30), "Addr:0x50");
    EXPECT_EQ(Bus_ElementText(i2c, 0, 60), "Data:0x100");  // three digits for 0x100
    EXPECT_EQ(Bus_ElementText(i2c, 0, 42), std::nullopt);
    EXPECT_EQ(Bus_ElementText(i2c, 0, 500), std::nullopt);

    BusDecodeResult can;
    can.type = BusType::Can;
    can.segments[0] = {{.start = 5, .end = 30, .kind = BusSegmentKind::CanIdentifier, .value = 0x1ABCDEF0},
                       {.start = 31, .end = 31, .kind = BusSegmentKind::Error}};
    EXPECT_EQ(Bus_ElementText(can, 0, 20), "Id:1ABCDEF0");
    EXPECT_EQ(Bus_ElementText(can, 0, 31), "Missing Ack");
    // A CAN FD frame without its acknowledge reads the same; an I2C one has no such text.
    for (const auto& [type, text] : {std::pair{BusType::CanFd, std::optional<std::string>("Missing Ack")},
                                     std::pair{BusType::I2c, std::optional<std::string>()}}) {
        BusDecodeResult missing = can;
        missing.type = type;
        EXPECT_EQ(Bus_ElementText(missing, 0, 31), text) << static_cast<int>(type);
    }
    EXPECT_EQ(Bus_CursorValueText(i2c, {0, 1}, 30), "Addr:0x50");
    EXPECT_EQ(Bus_CursorValueText(i2c, {0, 1}, std::nullopt), "---");

    // The fields of an imported CAN FD decode read with the value text that the decoder gave them.
    constexpr std::string_view Decoded = R"json([
        {"ss": 0, "es": 4, "content": [0, "Start of frame"]},
        {"ss": 5, "es": 30, "content": [1, "ID: 291 (0x123)"]},
        {"ss": 31, "es": 34, "content": [2, "DLC: 8"]},
        {"ss": 35, "es": 60, "content": [3, "DB 0: 0xAB"]},
        {"ss": 61, "es": 80, "content": [4, "CRC-17 sequence: 0x1F2E3"]}])json";
    BusDecodeResult fd;
    ASSERT_TRUE(Bus_ParseDecodeJson(Decoded, 100, fd));
    // The label comes from the segment's kind and the rest from the decoder's text after the
    // colon, unchanged, so the identifier keeps its decimal and hex forms. Sample 90 lies after
    // the last field.
    const std::pair<int, const char*> fields[] = {
        {20, "Id:291 (0x123)"}, {32, "DLC:8"}, {40, "Data:0xAB"}, {70, "CRC:0x1F2E3"}, {90, "---"}};
    for (const auto& [sample, text] : fields) EXPECT_EQ(Bus_CursorValueText(fd, {0, 1}, sample), text) << sample;
}

TEST(CursorValue, FindsTheLastEventThatStartsAtOrBeforeThePosition) {
    std::vector<BusSegment> events{{.start = 10}, {.start = 20}, {.start = 30}};
    // The pair {5, 0} is the exception to the rule: a position before the first start gives index
    // 0, not -1, which is left for an empty list. A caller has to check for itself that the
    // element found covers the position.
    constexpr std::array<std::pair<int, int>, 6> Cases{{{25, 1}, {5, 0}, {35, 2}, {20, 1}, {30, 2}, {10, 0}}};
    for (const auto& [t, found] : Cases) {
        EXPECT_EQ(Cursor_FindBusEventIndex(events, t), found) << t;
    }
    EXPECT_EQ(Cursor_FindBusEventIndex(std::span(events).first(1), 99), 0);
    EXPECT_EQ(Cursor_FindBusEventIndex(std::span(events).first(2), 20), 1);
    EXPECT_EQ(Cursor_FindBusEventIndex({}, 10), -1);

    // The same search on another key: the events' ends.
    const auto end = [](const BusSegment& event) { return event.end; };
    const std::vector<BusSegment> spans{{.start = 0, .end = 4}, {.start = 1, .end = 8}, {.start = 2, .end = 90}};
    // The ends are 4, 8 and 90, so at 50 the last one reached is 8, at index 1, although the third
    // span has begun by then.
    EXPECT_EQ(Cursor_FindBusEventAt(spans, 50, end), 1);
    EXPECT_EQ(Cursor_FindBusEventAt(spans, 95, end), 2);
    EXPECT_EQ(Cursor_FindBusEventAt(spans, 3, end), 0);
}

// Elements that start on the same sample: the one that covers the sample is named, whichever the search met.
TEST(CursorValue, NamesTheElementThatCoversTheSampleAmongThoseStartingTogether) {
    BusDecodeResult i2c;
    i2c.type = BusType::I2c;
    i2c.segments[0] = {{.start = 5, .end = 8, .kind = BusSegmentKind::I2cData, .value = 1},
                       {.start = 10, .end = 10},
                       {.start = 10, .end = 10},
                       {.start = 10, .end = 30, .kind = BusSegmentKind::I2cAddress, .value = 0x50},
                       {.start = 40, .end = 50, .kind = BusSegmentKind::I2cData, .value = 2}};
    // Three elements start at 10, but the two of zero length end there, so only the address from
    // 10 to 30 covers sample 20.
    EXPECT_EQ(Bus_ElementText(i2c, 0, 20), "Addr:0x50");
    EXPECT_EQ(Bus_ElementText(i2c, 0, 45), "Data:0x2");
}

// A parallel value reads four dashes where there is none, and in roll mode always.
TEST(CursorValue, AParallelBusReadsFourDashesWithoutAValueAndWhileRolling) {
    BusDecodeResult parallel;
    parallel.type = BusType::Parallel;
    parallel.segments[0] = {{.start = 10, .end = 20, .kind = BusSegmentKind::ParallelValue, .bits = 5, .value = 0x1F}};
    const std::uint8_t savedRoll = MainTimebase.roll;
    // Roll mode is global state, so the test sets it before the first reading and restores it
    // afterwards.
    MainTimebase.roll = 0;
    EXPECT_EQ(Bus_CursorValueText(parallel, {0, 1}, 15), "1F");
    EXPECT_EQ(Bus_CursorValueText(parallel, {0, 1}, 30), "----");
    EXPECT_EQ(Bus_CursorValueText(parallel, {0, 1}, std::nullopt), "----");
    MainTimebase.roll = 1;
    // Sample 15 read 1F a moment ago; only the roll setting has changed.
    EXPECT_EQ(Bus_CursorValueText(parallel, {0, 1}, 15), "----");
    MainTimebase.roll = savedRoll;
}

// The two-line buses name both lines, also one that is off, shows nothing here or has no record on the screen.
TEST(CursorValue, NamesBothLinesOfTheTwoLineBuses) {
    BusDecodeResult spi;
    spi.type = BusType::Spi;
    spi.lines = 1;
    spi.segments[1] = {{.start = 10, .end = 20, .kind = BusSegmentKind::SpiWord, .value = 0x1F}};
    BusDecodeResult uart;
    uart.type = BusType::Uart;
    uart.lines = 1;
    uart.segments[0] = {{.start = 10, .end = 20, .kind = BusSegmentKind::UartData, .value = 0x41}};
    struct Case {
        const BusDecodeResult& result;
        std::array<int, 2> rows;
        std::optional<int> sample;
        std::string_view text;
    };
    // The rows say which list of segments each line reads, and -1 means the line has none. The
    // same UART segment therefore reads as Tx with the rows {0, 1} and as Rx with {-1, 0}.
    for (const Case& c : {Case{spi, {0, 1}, 15, "MOSI:--- MISO:1F"}, Case{spi, {0, 1}, 30, "MOSI:--- MISO:---"},
                          Case{spi, {0, 1}, std::nullopt, "MOSI:--- MISO:---"}, Case{uart, {0, 1}, 15, "Tx:41 Rx:---"},
                          Case{uart, {-1, 0}, 15, "Tx:--- Rx:41"}, Case{uart, {0, 1}, std::nullopt, "Tx:--- Rx:---"}}) {
        EXPECT_EQ(Bus_CursorValueText(c.result, c.rows, c.sample), c.text) << c.text;
    }
    // Rx reads the first row when Tx has no source.
    BusUartParams.tx[0] = OptionalBusLine::Off;
    // These are the row pairs that Bus_CursorValueText takes, as in the cases above.
    EXPECT_EQ(Bus_CursorLineRows(0, BusType::Uart), (std::array<int, 2>{-1, 0}));
    BusUartParams.tx[0] = OptionalBusLine::Ch1;
    EXPECT_EQ(Bus_CursorLineRows(0, BusType::Uart), (std::array<int, 2>{0, 1}));
}

}  // namespace
