// Buses on the logic analyzer's digital channels: serial traffic on one bit of the logic words, the parallel bus over
// a counter, the parallel bit assignment's check, and the colours the rows give their elements.
#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <thread>

#include "scope/bus/bus_decode.h"
#include "scope/bus/bus_search.h"
#include "scope/bus/decode_view.h"
#include "scope/bus/event_table.h"
#include "scope/bus/parallel_bus.h"
#include "scope/bus/parallel_rows.h"
#include "scope/hw/presence.h"
#include "scope/storage/setup/la_trigger_settings.h"
#include "scope/vertical/channel_settings.h"
#include "unit/bus/traffic.h"

namespace {

constexpr double DigitalRate = 10e6;
constexpr int FirstDigitalSource = 4;
constexpr std::size_t ClockSource = 20;

// Keeps the bus settings as a test found them.
class BusSettingsKept : public ::testing::Test {
protected:
    void TearDown() override {
        BusDecodeSettings = decode_;
        BusUartParams = uart_;
        ParallelBusSettings = parallel_;
        ParallelBusEdit = edit_;
    }

private:
    BusDecodeRecord decode_ = BusDecodeSettings;
    BusUartRecord uart_ = BusUartParams;
    ParallelBusRecord parallel_ = ParallelBusSettings;
    ParallelBusRecord edit_ = ParallelBusEdit;
};

// Bit `bit` of each word follows the track; the other bits carry random noise.
std::vector<std::uint16_t> WordsOf(const traffic::Track& track, int bit, int count) {
    std::mt19937 random(7);
    std::vector<std::uint16_t> words(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const auto noise = static_cast<std::uint16_t>(random() & ~(1u << bit));
        words[static_cast<std::size_t>(i)] = static_cast<std::uint16_t>(noise | (track.at(i / DigitalRate) << bit));
    }
    return words;
}

BusSampleSource DigitalSource(std::span<const std::uint16_t> words) {
    return {.digital = words, .digitalRate = DigitalRate, .digitalTrigger = 0};
}

using DigitalBus = BusSettingsKept;
using AnalogBus = BusSettingsKept;

TEST_F(AnalogBus, ARecordStillFillingIsDecodedFromItsFirstValidSample) {
    // A frame left over before the valid samples, then the two of the record.
    constexpr double Rate = 10e6, BitTime = 1 / 115200.0;
    traffic::Track tx(true);
    tx.hold(true, 20e-6);
    const traffic::UartLine line{.bitTime = BitTime, .idleHigh = true};
    traffic::UartFrame(tx, line, 0x55);
    tx.hold(true, 120e-6);
    // The valid samples begin with the line resting long enough to tell the next start bit.
    const int first = static_cast<int>((tx.now - 90e-6) * Rate);
    for (const unsigned value : {0x41u, 0x42u}) {
        traffic::UartFrame(tx, line, value);
        tx.hold(true, 15e-6);
    }
    const std::vector<std::int16_t> samples = traffic::Sample(tx, {.rate = Rate}, static_cast<int>(tx.now * Rate));

    const bool shown = Channels[0].display;
    Channels[0].display = true;
    BusDecodeSettings.sourceKind[0] = BusSourceKind::Analog;
    BusDecodeSettings.protocol[0].type = BusType::Uart;
    BusUartParams.tx[0] = OptionalBusLine::Ch1;
    BusUartParams.rx[0] = OptionalBusLine::Off;
    BusUartParams.inverted[0] = 1;
    BusUartParams.bitRate[0] = 115200;
    BusUartParams.dataBitsCode[0] = 1;
    BusUartParams.parity[0] = 0;
    BusSampleSource source{.length = static_cast<int>(samples.size()), .sampleRate = Rate};
    source.live[0] = samples;
    source.threshold[0] = 128;
    source.first[0] = first;
    BusDecodeResult result;
    Bus_DecodeDispatch(BusDecodeSettings.protocol[0].type, 0, source, result);
    Channels[0].display = shown;

    ASSERT_EQ(result.packets.size(), 2u);
    EXPECT_EQ(result.packets[0].lineValue[0], 0x41u);
    EXPECT_EQ(result.packets[1].lineValue[0], 0x42u);
    // The frames stand where they are in the whole record.
    EXPECT_GE(result.packets[0].start, first);
}

TEST_F(DigitalBus, UartOnADigitalChannelDecodesAtTheLogicRecordsRate) {
    // 115200 bit/s on D5 with the other fifteen bits toggling at random; no analog sample at all.
    const std::vector<unsigned> sent{0x41, 0x00, 0xFF, 0x5A, 0x0D};
    traffic::Track tx(true);
    tx.hold(true, 100e-6);
    const traffic::UartLine line{.bitTime = 1 / 115200.0 * 1.01, .idleHigh = true};
    for (const unsigned value : sent) {
        traffic::UartFrame(tx, line, value);
        tx.hold(true, 15e-6);
    }
    constexpr int Channel = 5;
    const auto words = WordsOf(tx, Channel, static_cast<int>(tx.now * DigitalRate) + 100);

    BusDecodeSettings.sourceKind[0] = BusSourceKind::Digital;
    BusDecodeSettings.protocol[0].type = BusType::Uart;
    BusUartParams.tx[0] = static_cast<OptionalBusLine>(static_cast<int>(OptionalBusLine::D0) + Channel);
    BusUartParams.rx[0] = OptionalBusLine::Off;
    BusUartParams.inverted[0] = 1;
    BusUartParams.bitRate[0] = 115200;
    BusUartParams.dataBitsCode[0] = 1;
    BusUartParams.parity[0] = 0;
    BusDecodeResult result;
    Bus_DecodeDispatch(BusDecodeSettings.protocol[0].type, 0, DigitalSource(words), result);

    EXPECT_EQ(result.length, static_cast<int>(words.size()));
    EXPECT_EQ(result.sampleRate, DigitalRate);
    ASSERT_EQ(result.packets.size(), sent.size());
    for (std::size_t k = 0; k < sent.size(); ++k) EXPECT_EQ(result.packets[k].lineValue[0], sent[k]) << k;

    // With no digital record the bus gives nothing.
    BusDecodeSettings.sourceKind[0] = BusSourceKind::Digital;
    Bus_DecodeDispatch(BusDecodeSettings.protocol[0].type, 0, DigitalSource({}), result);
    EXPECT_TRUE(result.packets.empty());
}

TEST_F(DigitalBus, SpiGivesNothingWhenTheSelectOrTheClockAlsoFeedsADataLine) {
    traffic::SpiBus bus;
    bus.idle(2e-6);
    bus.frame({0xA5, 0x3C}, {0x00, 0xFF});
    bus.idle(2e-6);
    const int count = static_cast<int>(bus.sclk.now * DigitalRate) + 10;
    std::vector<std::uint16_t> words(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const double t = i / DigitalRate;
        words[static_cast<std::size_t>(i)] =
            static_cast<std::uint16_t>(bus.sclk.at(t) | bus.ss.at(t) << 1 | bus.mosi.at(t) << 2 | bus.miso.at(t) << 3);
    }
    const auto digital = [](int channel) { return static_cast<BusLine>(static_cast<int>(BusLine::D0) + channel); };
    const auto switchable = [](int channel) {
        return static_cast<OptionalBusLine>(static_cast<int>(OptionalBusLine::D0) + channel);
    };
    const BusSpiRecord kept = BusSpiParams;
    BusDecodeSettings.sourceKind[0] = BusSourceKind::Digital;
    BusDecodeSettings.protocol[0].type = BusType::Spi;
    BusSpiParams.sclk[0] = digital(0);
    BusSpiParams.ss[0] = digital(1);
    BusSpiParams.miso[0] = OptionalBusLine::Off;
    BusSpiParams.wordSizeCode[0] = 7;
    BusSpiParams.risingClock[0] = 1;
    BusSpiParams.ssActiveHigh[0] = 0;
    BusSpiParams.lsbFirst[0] = 0;
    struct Case {
        int mosi;
        bool decoded;
    };
    for (const Case c : {Case{2, true}, Case{1, false}, Case{0, false}}) {
        BusSpiParams.mosi[0] = switchable(c.mosi);
        BusDecodeResult result;
        Bus_DecodeDispatch(BusDecodeSettings.protocol[0].type, 0, DigitalSource(words), result);
        ASSERT_EQ(result.packets.size(), c.decoded ? 1u : 0u) << c.mosi;
        if (c.decoded) {
            EXPECT_EQ(result.word(result.packets[0], 1), 0x3Cu);
        }
    }
    BusSpiParams = kept;
}

// A counter on D0-D7 and a clock on D8 that rises half a period after each count.
std::vector<std::uint16_t> Counter(int counts, int samplesPerCount) {
    std::vector<std::uint16_t> words;
    for (int n = 0; n < counts; ++n) {
        for (int i = 0; i < samplesPerCount; ++i) {
            const bool clock = i >= samplesPerCount / 2;
            words.push_back(static_cast<std::uint16_t>((n & 0xFF) | (clock ? 1u << 8 : 0u)));
        }
    }
    return words;
}

struct ParallelCase {
    const char* name;
    int edge;  // 0 rise, 1 fall, 2 either, 3 none
    int width;
    std::vector<std::uint32_t> values;  // of the first counts
};

using ParallelBusDecode = BusSettingsKept;

TEST_F(ParallelBusDecode, ACounterOnD0ToD7ReadsByEachClock) {
    const std::vector<ParallelCase> cases{
        // On a rising clock each count is read once, from 0 on.
        {"rise", 0, 8, {0, 1, 2, 3, 4, 5}},
        // A falling edge comes at the end of a count, as the next one is set: the next count is read.
        {"fall", 1, 8, {1, 2, 3, 4, 5, 6}},
        // Either edge: the first word, then each rise and fall.
        {"either", 2, 8, {0, 0, 1, 1, 2, 2}},
        // No clock: a value at every change of the data bits, only the bus's four.
        {"none, four bits", 3, 4, {0, 1, 2, 3, 4, 5}},
    };
    const auto words = Counter(300, 10);
    for (const ParallelCase& c : cases) {
        SCOPED_TRACE(c.name);
        BusDecodeSettings.protocol[1].type = BusType::Parallel;
        BusDecodeSettings.sourceKind[1] = BusSourceKind::Analog;  // the parallel bus reads digital channels anyway
        for (int bit = 0; bit < 16; ++bit)
            ParallelBusSettings.lines[1][static_cast<std::size_t>(bit)] = FirstDigitalSource + bit;
        ParallelBusSettings.lines[1][ClockSource] = FirstDigitalSource + 8;
        ParallelBusSettings.width[1] = static_cast<std::uint8_t>(c.width);
        ParallelBusSettings.clockEdge[1] = static_cast<std::uint8_t>(c.edge);
        BusDecodeResult result;
        Bus_DecodeDispatch(BusDecodeSettings.protocol[1].type, 1, DigitalSource(words), result);
        ASSERT_GE(result.packets.size(), c.values.size());
        for (std::size_t k = 0; k < c.values.size(); ++k) {
            EXPECT_EQ(result.packets[k].lineValue[0], c.values[k]) << k;
            EXPECT_EQ(result.segments[0][k].value, c.values[k]) << k;
        }
        // Each element lasts until the next value is taken.
        for (std::size_t k = 0; k + 1 < result.segments[0].size(); ++k)
            EXPECT_EQ(result.segments[0][k].end, result.segments[0][k + 1].start);
        if (c.edge == 0) {
            ASSERT_EQ(result.packets.size(), 300u);
            EXPECT_EQ(result.packets.back().lineValue[0], 299u & 0xFF);  // the counter wraps in eight bits
        }
    }
}

TEST_F(ParallelBusDecode, AWideBusListsEveryBitOfItsValues) {
    // Twelve bits without a clock: 0x000, 0xABC, 0xFFF.
    BusDecodeSettings.protocol[0].type = BusType::Parallel;
    for (int bit = 0; bit < 16; ++bit)
        ParallelBusSettings.lines[0][static_cast<std::size_t>(bit)] = FirstDigitalSource + bit;
    ParallelBusSettings.width[0] = 12;
    ParallelBusSettings.clockEdge[0] = 3;
    ParallelBusSettings.format[0] = BusDisplayFormat::Hex;
    std::vector<std::uint16_t> words(30, 0xF000);
    std::fill(words.begin() + 10, words.end(), 0xFABC);
    std::fill(words.begin() + 20, words.end(), 0xFFFF);
    BusDecodeResult result;
    Bus_DecodeDispatch(BusDecodeSettings.protocol[0].type, 0, DigitalSource(words), result);
    std::string text;
    Bus_TableRowsText(result, Bus_TableLayoutOf(0), text);
    EXPECT_NE(text.find(",000,\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find(",ABC,\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find(",FFF,\r\n"), std::string::npos) << text;
    // Under a cursor: the value in the digits of twelve bits.
    EXPECT_EQ(Bus_ElementText(result, 0, 15), "ABC");
    EXPECT_EQ(Bus_ElementText(result, 0, 5), "000");
}

TEST_F(ParallelBusDecode, TooManyValuesOverflowAndAClockOnAnAnalogChannelGivesNothing) {
    BusDecodeSettings.protocol[0].type = BusType::Parallel;
    for (int bit = 0; bit < 16; ++bit)
        ParallelBusSettings.lines[0][static_cast<std::size_t>(bit)] = FirstDigitalSource + bit;
    ParallelBusSettings.lines[0][ClockSource] = FirstDigitalSource + 8;
    ParallelBusSettings.width[0] = 8;
    ParallelBusSettings.clockEdge[0] = 0;
    const auto words = Counter(static_cast<int>(MostParallelValues) + 10, 4);
    BusDecodeResult result;
    Bus_DecodeDispatch(BusDecodeSettings.protocol[0].type, 0, DigitalSource(words), result);
    EXPECT_TRUE(result.overflow);
    EXPECT_TRUE(result.packets.empty());

    ParallelBusSettings.lines[0][ClockSource] = 2;  // CH3
    Bus_DecodeDispatch(BusDecodeSettings.protocol[0].type, 0, DigitalSource(Counter(20, 10)), result);
    EXPECT_FALSE(result.overflow);
    EXPECT_TRUE(result.packets.empty());
    // Without a clock every data bit must be a digital channel.
    ParallelBusSettings.clockEdge[0] = 3;
    ParallelBusSettings.lines[0][3] = 1;
    Bus_DecodeDispatch(BusDecodeSettings.protocol[0].type, 0, DigitalSource(Counter(20, 10)), result);
    EXPECT_TRUE(result.packets.empty());
}

using ParallelAssignment = BusSettingsKept;

TEST_F(ParallelAssignment, TheBusGivenIsCheckedAndRepeatsBeyondTheWidthAreMoved) {
    ParallelBusRecord record = ParallelBusSettings;
    for (auto& lines : record.lines) {
        for (int bit = 0; bit < 16; ++bit) lines[static_cast<std::size_t>(bit)] = FirstDigitalSource + bit;
    }
    record.width = {3, 3};
    // B2 has two bits on D1; B1 has its three on D0-D2 and bit 3, outside its width, on D1 too.
    record.lines[1][2] = FirstDigitalSource + 1;
    record.lines[0][3] = FirstDigitalSource + 1;
    EXPECT_TRUE(La_ParallelAssignmentValid(0, record));
    EXPECT_FALSE(La_ParallelAssignmentValid(1, record));

    const int channels = LaChannelCount;
    LaChannelCount = 16;
    La_FixDuplicateBitSources(0, record);
    LaChannelCount = channels;
    EXPECT_EQ(record.lines[0][3], FirstDigitalSource + 3);  // the lowest channel that bits 0-2 leave free
    std::array<bool, 16> used{};
    for (int bit = 0; bit < 16; ++bit) used[record.lines[0][static_cast<std::size_t>(bit)] - FirstDigitalSource] = true;
    EXPECT_TRUE(std::all_of(used.begin(), used.end(), [](bool u) { return u; }));  // a permutation

    // A refused edit of one bus leaves the stored settings as they were.
    const ParallelBusRecord stored = ParallelBusSettings;
    ParallelBusEdit = record;
    EXPECT_FALSE(La_ApplyParallelBitAssignment(1));
    EXPECT_TRUE(ParallelBusNotSaved);
    EXPECT_EQ(ParallelBusSettings.lines[1], stored.lines[1]);
}

TEST_F(ParallelAssignment, WidthAndClockEdgeKeepTheirLimitsAndChooseTheSignal) {
    const int channels = LaChannelCount;
    LaChannelCount = 8;
    ParallelBusSettings.width[0] = 1;
    ParallelBusSettings.clockEdge[0] = 3;
    ParallelBusSettings.clockPresent[0] = 0;
    for (int bit = 0; bit < 16; ++bit)
        ParallelBusSettings.lines[0][static_cast<std::size_t>(bit)] = FirstDigitalSource + bit;
    ParallelBusEdit = ParallelBusSettings;
    La_SetParallelWidth(-1, 0);
    EXPECT_EQ(ParallelBusSettings.width[0], 1);
    La_SetParallelWidth(15, 0);  // 16 bits cannot be reached on an eight-channel probe
    EXPECT_EQ(ParallelBusSettings.width[0], 8);
    EXPECT_EQ(ParallelBusSettings.selectedSignal[0], 7);  // the highest bit, without a clock
    // From no clock the edge steps on to rising, which selects the clock.
    La_SetParallelClockEdge((ParallelBusEdit.clockEdge[0] + 1) % ParallelEdgeCount, 0);
    EXPECT_EQ(ParallelBusSettings.clockEdge[0], 0);
    EXPECT_EQ(ParallelBusSettings.clockPresent[0], 1);
    EXPECT_EQ(ParallelBusSettings.selectedSignal[0], ParallelClockSignal);
    LaChannelCount = channels;
}

TEST_F(ParallelAssignment, ASourceSetByCommandIsExchangedWithTheBitThatHadIt) {
    const int channels = LaChannelCount;
    LaChannelCount = 16;
    for (int bit = 0; bit < 16; ++bit)
        ParallelBusEdit.lines[0][static_cast<std::size_t>(bit)] = FirstDigitalSource + bit;
    EXPECT_TRUE(La_ExchangeParallelBitSource(0, 0, FirstDigitalSource + 3));
    EXPECT_EQ(ParallelBusEdit.lines[0][0], FirstDigitalSource + 3);
    EXPECT_EQ(ParallelBusEdit.lines[0][3], FirstDigitalSource + 0);
    // An analog channel that no bit has changes nothing.
    EXPECT_FALSE(La_ExchangeParallelBitSource(0, 1, 2));
    EXPECT_EQ(ParallelBusEdit.lines[0][1], FirstDigitalSource + 1);
    LaChannelCount = channels;

    La_SetDefaultParallelBitAssignment();
    EXPECT_TRUE(La_IsIdentityBitAssignment());
}

// The acquisition reads the assignment with every record while the menus change it: it sees one assignment or the
// other, never a mix of the two.
TEST_F(ParallelAssignment, AReaderOnAnotherThreadSeesOnlyWholeAssignments) {
    for (int bit = 0; bit < 16; ++bit)
        ParallelBusSettings.lines[0][static_cast<std::size_t>(bit)] = FirstDigitalSource + 15 - bit;
    std::array<std::uint32_t, MaxDigitalChannels> identity{}, reversed{};
    for (std::uint32_t bit = 0; bit < 16; ++bit) {
        identity[bit] = bit;
        reversed[bit] = 15 - bit;
    }
    std::atomic<bool> done{false};
    std::atomic<int> mixed{0};
    std::thread reader([&] {
        while (!done) {
            const auto seen = La_BitAssignment();
            if (seen != identity && seen != reversed) ++mixed;
        }
    });
    for (int change = 0; change < 20'000; ++change) {
        La_LoadParallelBitAssignment(0);
        La_SetDefaultParallelBitAssignment();
    }
    done = true;
    reader.join();
    EXPECT_EQ(mixed, 0);
}

TEST_F(ParallelBusDecode, TheSearchMarksTheValuesThatThePatternMatches) {
    // A counter without a clock on four bits: 0..15 and round again.
    BusDecodeSettings.protocol[0].type = BusType::Parallel;
    for (int bit = 0; bit < 16; ++bit)
        ParallelBusSettings.lines[0][static_cast<std::size_t>(bit)] = FirstDigitalSource + bit;
    ParallelBusSettings.width[0] = 4;
    ParallelBusSettings.clockEdge[0] = 3;
    BusDecodeResult result;
    Bus_DecodeDispatch(BusDecodeSettings.protocol[0].type, 0, DigitalSource(Counter(40, 10)), result);
    ASSERT_EQ(result.packets.size(), 40u);
    BusConditionRecord serial;
    CanConditionRecord can;
    LinConditionRecord lin;
    // 1X01: 9 and 13, never 8 or 12, which miss one bit.
    serial.parallel.value[0][0] = 0b1001;
    serial.parallel.mask[0][0] = 0b0100;
    std::vector<int> expected;
    for (const BusPacket& p : result.packets)
        if (p.lineValue[0] == 9 || p.lineValue[0] == 13) expected.push_back(p.start);
    EXPECT_EQ(expected.size(), 4u);
    EXPECT_EQ(Bus_MatchEvents(result, 0, {serial, can, lin}), expected);
}

TEST(ParallelRow, CrossingsAtEachChangeAndAWhiteBlockWhereChangesCrowd) {
    // Without a clock the first value starts the record and draws no crossing.
    EXPECT_EQ(Bus_ParallelRowShape({0, 100, 200}, false).crossings, (std::vector<int>{100, 200}));
    // With a rising or falling clock the first value begins at an edge.
    EXPECT_EQ(Bus_ParallelRowShape({50, 100}, true).crossings, (std::vector<int>{50, 100}));
    // Six changes on one column: the first draws its crossing, the next two nothing, then white blocks three columns
    // to the left.
    const ParallelRowShape dense = Bus_ParallelRowShape({300, 300, 300, 300, 300, 300}, true);
    EXPECT_EQ(dense.crossings, (std::vector<int>{300}));
    EXPECT_EQ(dense.denseBlocks, (std::vector<int>{297, 297, 297}));
    // Changes off the row draw nothing.
    EXPECT_TRUE(Bus_ParallelRowShape({-5, 800}, true).crossings.empty());
}

// Display points from the centre: -500 is the left edge, 500 the right one.
TEST(ParallelRow, TextSpansReachTheDrawableEndsOnlyForAStoppedSegment) {
    struct Case {
        float xs, xe;
        bool first, last, stoppedSegments;
        BusTraceSpan drawable;
        int start, end;
    };
    const Case cases[]{
        // Running: within the screen, three short of the next crossing.
        {-600, -100, true, false, false, {}, -500, -103},
        {100, 700, false, true, false, {}, 100, 497},
        // Stopped segments, drawable over the whole row: the first from the left edge, the last to the right one.
        {-450, -100, true, false, true, {}, -500, -100},
        {100, 700, false, true, true, {}, 100, 500},
        // A record that covers only columns 150 to 600: the ends of that range.
        {-450, -100, true, false, true, {150, 600}, -300, -100},
        {100, 700, false, true, true, {150, 600}, 100, 300},
        // A middle value of a stopped segment is drawn as when running.
        {-100, 100, false, false, true, {}, -100, 97},
    };
    for (const Case& c : cases) {
        const ParallelTextSpan span = Bus_ParallelTextSpan(c.xs, c.xe, c.first, c.last, c.drawable, c.stoppedSegments);
        EXPECT_EQ(span.start, c.start) << c.xs << " " << c.xe;
        EXPECT_EQ(span.end, c.end) << c.xs << " " << c.xe;
    }
}

TEST(DecodeRowColours, AnnotationsTakeTheirKindsColourAndGlitchedDataIsRed) {
    EXPECT_EQ(Bus_ElementColour(BusSegmentKind::AnnotationIdentifier, 0), Rgb(255, 255, 0));
    EXPECT_EQ(Bus_ElementColour(BusSegmentKind::AnnotationDlc, 1), Rgb(153, 0, 153));
    EXPECT_EQ(Bus_ElementColour(BusSegmentKind::AnnotationData, 0), Rgb(0, 255, 255));
    EXPECT_EQ(Bus_ElementColour(BusSegmentKind::AnnotationCrc, 1), Rgb(255, 128, 0));
    EXPECT_EQ(Bus_ElementColour(BusSegmentKind::UartGlitchData, 0), Rgb(128, 0, 0));
    EXPECT_NE(Bus_ElementColour(BusSegmentKind::UartData, 0), Bus_ElementColour(BusSegmentKind::UartData, 1));
}

}  // namespace

namespace {

TEST(EventTablePage, TheCursorMovesInThePageAndThePageTurnsAtItsEnds) {
    struct Case {
        TablePage from;
        int rows, steps;
        TablePage to;
    };
    const std::vector<Case> cases{
        {{0, 0}, 100, 5, {5, 0}},      // within the page
        {{16, 0}, 100, 1, {16, 1}},    // past the last row the page turns by one
        {{10, 0}, 100, 20, {16, 14}},  // a fast turn keeps the selected packet at the bottom row
        {{16, 83}, 100, 1, {16, 83}},  // at the last packet nothing moves
        {{0, 40}, 100, -3, {0, 37}},   // up past the top row
        {{2, 0}, 100, -10, {0, 0}},    // at the first packet it stops
        {{3, 0}, 5, 10, {4, 0}},       // a short table stops at its last packet
        {{0, 90}, 50, 1, {16, 33}},    // a page left beyond a shorter table comes back to its end
        {{4, 0}, 20, 0, {4, 0}},       // no step, no move
    };
    for (const Case& c : cases) {
        const TablePage page = Bus_ScrollPage(c.from, c.rows, c.steps);
        EXPECT_EQ(page.cursor, c.to.cursor) << c.from.top << "+" << c.from.cursor << " by " << c.steps;
        EXPECT_EQ(page.top, c.to.top) << c.from.top << "+" << c.from.cursor << " by " << c.steps;
    }
}

TEST(EventTablePage, AShorterTableBringsTheStoredPageBackWithinIt) {
    struct Case {
        TablePage from;
        int rows;
        TablePage to;
    };
    for (const Case& c : {Case{{10, 0}, 5, {4, 0}},      // the cursor past the last packet goes to it
                          Case{{10, 23}, 30, {10, 13}},  // the last page stays full
                          Case{{3, 20}, 5, {3, 0}},      // a page beyond a short table goes back to its start
                          Case{{6, 2}, 0, {0, 0}}}) {    // an empty table
        const TablePage page = Bus_ClampPage(c.from, c.rows);
        EXPECT_EQ(page.cursor, c.to.cursor) << c.rows;
        EXPECT_EQ(page.top, c.to.top) << c.rows;
    }
}

TEST(EventTableByteView, APacketShowsItsAddressAndAtMost256Bytes) {
    BusDecodeResult result;
    for (int i = 0; i < 300; ++i) result.words.push_back(static_cast<std::uint32_t>(i));
    BusPacket packet{.address = 0x50, .data = 4, .dataCount = 300};
    packet.flags.raise(PacketFlag::Fields);
    EXPECT_EQ(Bus_PacketAddressHex(packet), "50");
    const auto bytes = Bus_PacketBytesHex(result, packet);
    ASSERT_EQ(bytes.size(), 256u);  // past the words a packet names, nothing is read
    EXPECT_EQ(bytes[0], "04");
    EXPECT_EQ(bytes[16], "14");
    EXPECT_EQ(bytes[255], "03");  // 259 in a byte
}

}  // namespace
