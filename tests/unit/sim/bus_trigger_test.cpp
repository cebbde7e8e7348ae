// The board's bus-trigger engine: programmed through its registers, over traffic from the bench's transmitters, it
// fires once a period on the frame that matches and never on a near miss.
#include "sim/capture/bus_trigger.h"

#include <gtest/gtest.h>

#include <functional>

#include "base/casts.h"
#include "platform/board/registers.h"
#include "sim/bench/bus_signals.h"

namespace {

namespace fpga = platform::fpga;
using Program = std::function<void(sim::RegisterFile&)>;

// Halfway between 0 and 3.3 V.
constexpr double LogicMiddle = 1.65;

// One row sends traffic through one register program and gives the number of events expected. The
// bitstream is set apart from the protocol in the program, so a row can make them disagree. Rows
// at logic levels leave out the last member.
struct Case {
    const char* name;
    std::vector<std::string_view> traffic;  // on CH1 unless it says otherwise
    sim::BusBitstream bitstream;
    Program program;
    std::size_t events;  // each period
    double level = LogicMiddle;
};

// Seconds per bit in the engine's time units, with the fraction cut off.
std::uint32_t BitTime(double rate) { return static_cast<std::uint32_t>(1 / rate / fpga::BusTimeUnit); }

// A one in a mask bit means that bit isn't compared, so 0xFFFFFF00 compares the low byte and Ones
// ignores the whole word.
void Patterns(sim::RegisterFile& registers, std::array<std::uint32_t, 4> value, std::array<std::uint32_t, 4> mask) {
    for (int i = 0; i < 4; ++i) {
        registers.set(fpga::BusPatternWord[i], value[i]);
        registers.set(fpga::BusMaskWord[i], mask[i]);
    }
}
constexpr std::uint32_t Ones = ~0u;

// UART at 9600 bit/s, 8 bits, idle high; `match` and `count` of the format word, and one pattern word.
Program Uart(fpga::UartMatch match, int count = 1, std::uint32_t pattern = 0, std::uint32_t mask = Ones,
             fpga::UartParity parity = fpga::UartParity::None) {
    // Captured by value, because the program runs after the arguments of this call are gone.
    return [=](sim::RegisterFile& registers) {
        registers.set(fpga::TrigBusControl, fpga::BusEngineOn | Index(fpga::BusProtocol::Uart));
        registers.set(fpga::TrigSelect, fpga::BusIdleHighField.mask());
        // Lengths and counts are stored less one. Eight bits and two characters give 7 << 7 | 1 <<
        // 2 = 0x384, before the parity code from bit 11 and the match code in the lowest two bits
        // are joined in.
        registers.set(fpga::BusUartFormat, Index(parity) << 11 | 7 << 7 | (count - 1) << 2 | Index(match));
        registers.set(fpga::BusUartBitTime, BitTime(9600));
        Patterns(registers, {pattern, 0, 0, 0}, {mask, Ones, Ones, Ones});
    };
}

// The first character sent is the most significant unit bit: 0x41 goes on the wire as 10000010.
constexpr std::uint32_t Reversed(std::uint32_t byte) {
    std::uint32_t result = 0;
    // Bit 0 goes to bit 7 and so on: 0x43 becomes 0xC2, while 0x42 reads the same both ways. Doing
    // it twice gives the byte back.
    for (int bit = 0; bit < 8; ++bit) result |= (byte >> bit & 1) << (7 - bit);
    return result;
}

// The address is given as it goes on the wire, with the direction in bit 0: 0x50 << 1 | 1 is a
// read from 0x50. A mask of 1 accepts both directions, and the default 0xFFFF accepts any address.
Program I2c(fpga::I2cMatch match, std::uint32_t address = 0, std::uint32_t addressMask = 0xFFFF, int count = 1,
            std::uint32_t data = 0, std::uint32_t dataMask = Ones, bool tenBit = false) {
    return [=](sim::RegisterFile& registers) {
        registers.set(fpga::TrigBusControl, fpga::BusEngineOn | Index(fpga::BusProtocol::I2c));
        registers.set(fpga::TrigSelect, 1 << 4);  // SCL CH1, SDA CH2
        // The byte count less one starts at bit 4, the ten-bit flag is bit 3 and the match code
        // sits below it.
        registers.set(fpga::BusI2cFormat, (count - 1) << 4 | (tenBit ? 8 : 0) | Index(match));
        registers.set(fpga::BusI2cAddress, address);
        registers.set(fpga::BusI2cAddressMask, addressMask);
        // The last byte compared is in the lowest bits, so 0x0011 with a count of 2 stands for 00
        // followed by 11.
        Patterns(registers, {data, 0, 0, 0}, {dataMask, Ones, Ones, Ones});
    };
}

// SPI with clock on CH1, select CH2, MOSI CH3, MISO CH4; data taken on the rising edge, select active low.
Program Spi(fpga::SpiMatch match, int bits, int count, std::array<std::uint32_t, 4> mosi,
            std::array<std::uint32_t, 4> mask, bool lsbFirst = false) {
    return [=](sim::RegisterFile& registers) {
        registers.set(fpga::TrigBusControl, fpga::BusEngineOn | Index(fpga::BusProtocol::Spi));
        // Four bits choose the channel for each signal, counted from 0. From the lowest up they
        // are select on CH2, clock on CH1, MOSI on CH3 and MISO on CH4; note that select comes
        // before the clock.
        registers.set(fpga::TrigSelect, 1 | 0 << 4 | 2 << 8 | 3 << 12 | fpga::SpiRisingClockField.mask());
        // Two 12-bit words give 11 << 7 | 1 << 2 = 0x584, before the match code. The words stand
        // in the pattern as one number, the last in the lowest bits.
        registers.set(fpga::BusSpiFormat, (lsbFirst ? 1 << 12 : 0) | (bits - 1) << 7 | (count - 1) << 2 | Index(match));
        Patterns(registers, mosi, mask);
    };
}

// CAN on CAN_H at 500 kbit/s, sampled at 75 %.
Program Can(fpga::CanMatch match, std::uint32_t id = 0, std::uint32_t idMask = Ones, bool extended = false,
            int size = 1, std::uint32_t data = 0, std::uint32_t dataMask = 0,
            fpga::CanFrameKind kind = fpga::CanFrameKind::Data,
            fpga::CanDirectionCode direction = fpga::CanDirectionCode::Either, std::uint32_t high = 0) {
    return [=](sim::RegisterFile& registers) {
        registers.set(fpga::TrigBusControl, fpga::BusEngineOn | Index(fpga::BusProtocol::CanOrLin));
        // Source CH1 without the idle-high flag, as CAN_H is at its lower level when recessive.
        // The UART and LIN programs set that flag.
        registers.set(fpga::TrigSelect, 0);
        // The extended flag is bit 6, the frame kind starts at bit 3 and the match code is below
        // it.
        registers.set(fpga::BusFrameFormat, (extended ? 64 : 0) | Index(kind) << 3 | Index(match));
        registers.set(fpga::BusFrameDataSize, size);
        registers.set(fpga::BusFrameId, id);
        registers.set(fpga::BusFrameIdMask, idMask);
        registers.set(fpga::BusCanDirection, Index(direction));
        // 500 units make up the 2 µs bit of 500 kbit/s, and the sample point at 375 is 75 % of the
        // way through it.
        registers.set(fpga::BusFrameBitTime, 500);
        registers.set(fpga::BusFrameSamplePoint, 375);
        registers.set(fpga::BusFrameQualifier, 0);
        // The last four bytes go in word 0 and any before them in the low end of word 1. For 11 22
        // 33 44 55 66 that is 0x33445566 and 0x1122. Up to four bytes word 1 is ignored; above
        // that its low half is compared, which suits six bytes.
        Patterns(registers, {data, high, 0, 0}, {dataMask, size > 4 ? 0xFFFF0000 : Ones, Ones, Ones});
    };
}

// LIN at 19200 bit/s, recessive high, enhanced checksums.
Program Lin(fpga::LinMatch match, std::uint32_t id = 0, std::uint32_t idMask = Ones, int size = 1,
            std::uint32_t data = 0, std::uint32_t dataMask = 0, fpga::LinErrorKind error = {},
            fpga::DataComparison comparison = fpga::DataComparison::Equal, std::uint32_t first = 0,
            std::uint32_t firstMask = Ones) {
    return [=](sim::RegisterFile& registers) {
        registers.set(fpga::TrigBusControl, fpga::BusEngineOn | Index(fpga::BusProtocol::CanOrLin));
        registers.set(fpga::TrigSelect, fpga::BusIdleHighField.mask());
        // LIN has the same protocol code as CAN above and writes the same format register. Here 32
        // is added to the word, which the CAN program doesn't do.
        registers.set(fpga::BusFrameFormat, 32 | Index(error) << 3 | Index(match));
        registers.set(fpga::BusFrameDataSize, size);
        registers.set(fpga::BusFrameId, id);
        registers.set(fpga::BusFrameIdMask, idMask);
        registers.set(fpga::BusFrameBitTime, BitTime(19200));
        // Samples in the middle of the bit, where a clock that is off by the 2 % used below does
        // the least harm.
        registers.set(fpga::BusFrameSamplePoint, BitTime(19200) / 2);
        registers.set(fpga::BusFrameQualifier, Index(comparison));
        registers.set(fpga::BusLinStandard, Index(fpga::LinChecksumKind::Enhanced));
        // Unlike CAN, the bytes are aligned to the top of a word. Up to four go in word 1, so a
        // single 5A is 0x5A000000 with mask 0x00FFFFFF. With six, word 0 takes the first two as
        // 0x01020000 and word 1 the last four.
        Patterns(registers, {first, data, 0, 0}, {firstMask, dataMask, Ones, Ones});
    };
}

using Bit = sim::BusBitstream;
using fpga::CanMatch, fpga::I2cMatch, fpga::LinMatch, fpga::SpiMatch, fpga::UartMatch;

// The sender runs 2 % fast while the engine is programmed for exactly 9600, so matching has to
// bear the difference. 42 comes twice, once before 0A and once after it, which gives the sequence
// rows something to tell apart.
const std::vector<std::string_view> UartText{"uart", "rate=9600", "bytes=41,42,0A,42,43", "clock=+2%"};
// One character of the three has its parity bit flipped, so the parity row expects one event.
const std::vector<std::string_view> UartParityText{"uart", "rate=9600", "parity=even", "bytes=41,42,43", "badparity=1"};
// A semicolon ends a transfer and a plus joins two by a repeated start, which makes four starts,
// one repeated start and four stops. Three bytes go without acknowledge: BB, the last one read,
// the address 51, and 02.
const std::vector<std::string_view> I2cText{"i2c", "rate=400000", "sda=CH2",
                                            "frames=50w:00,11+50r:AA,BB;51w!;123w:7E;22w:01,02!"};
// Two frames of two 12-bit words. 456 ends the first frame and 789 opens the second, so a pattern
// of those two must not match: a sequence doesn't carry over a change of select.
const std::vector<std::string_view> SpiText{"spi",
                                            "rate=1000000",
                                            "ss=CH2",
                                            "mosi=CH3",
                                            "miso=CH4",
                                            "width=12",
                                            "words=123,456;789,ABC",
                                            "misowords=FED,CBA;987,654"};
// Six frames, of which the CRC, stuff and acknowledge faults are each sent a second time: nine
// starts of frame, three error frames, six ends of frame. Two go without acknowledge, the one with
// that fault and the one with the bad CRC, which receivers don't acknowledge.
const std::vector<std::string_view> CanText{"can", "rate=500000", "clock=-1%",
                                            "frames=123:11,22,33;1ABCDEF0x:01;124r#2;7FF:55!crc;555:00!stuff;"
                                            "321:AA!ack"};
// Seven entries but six sync fields, since a wake-up is a bare pulse. Frame 3C with a first byte
// of 00 is LIN's go-to-sleep command. 10 and 22 both begin with 01 02, so the row for identifier
// and data must use the identifier to expect one event.
const std::vector<std::string_view> LinText{
    "lin", "rate=19200", "clock=+2%",
    "frames=10:01,02;11:5A;3C:00,FF;wake;20:01!checksum;21:02!parity;22:01,02,03,04,05,06"};
// Both frames begin with 11 22, but the second ends there and can't satisfy a six-byte pattern.
const std::vector<std::string_view> CanSixText{"can", "frames=100:11,22,33,44,55,66;101:11,22"};
// The midpoints of a 12 V LIN line and of CAN_H, which moves between 2.5 V recessive and 3.5 V
// dominant.
constexpr double LinMiddle = 6, CanMiddle = 3;

// Most matches have a near miss beside them, often one bit away, so an engine that ignored the
// pattern would fail. Masked rows count several values: 0x40 with its two low bits ignored takes
// 41, 42, 42 and 43 but not 0A, which makes four. The EEPROM row ignores three address bits and
// the direction, so A0, A1 and A2 make three. With the SPI bitstream loaded, the UART program must
// give no events.
const std::vector<Case> Cases{
    {"UART start bits", UartText, Bit::Uart, Uart(UartMatch::Start), 5},
    {"UART one character", UartText, Bit::Uart, Uart(UartMatch::Data, 1, Reversed(0x42), 0xFFFFFF00), 2},
    {"UART two characters", UartText, Bit::Uart,
     Uart(UartMatch::Data, 2, Reversed(0x43) << 8 | Reversed(0x42), 0xFFFF0000), 0},
    {"UART two characters in order", UartText, Bit::Uart,
     Uart(UartMatch::Data, 2, Reversed(0x0A) << 8 | Reversed(0x42), 0xFFFF0000), 1},
    {"UART near miss", UartText, Bit::Uart, Uart(UartMatch::Data, 1, Reversed(0x44), 0xFFFFFF00), 0},
    {"UART masked bits", UartText, Bit::Uart, Uart(UartMatch::Data, 1, Reversed(0x40), 0xFFFFFF00 | Reversed(0x03)), 4},
    {"UART end of packet", UartText, Bit::Uart, Uart(UartMatch::EndOfPacket, 1, Reversed(0x0A), 0xFFFFFF00), 1},
    {"UART parity error", UartParityText, Bit::Uart, Uart(UartMatch::ParityError, 1, 0, Ones, fpga::UartParity::Even),
     1},
    {"UART without its bitstream", UartText, Bit::Spi, Uart(UartMatch::Start), 0},

    {"I2C starts", I2cText, Bit::I2c, I2c(I2cMatch::Start), 4},
    {"I2C repeated start", I2cText, Bit::I2c, I2c(I2cMatch::RepeatedStart), 1},
    {"I2C stops", I2cText, Bit::I2c, I2c(I2cMatch::Stop), 4},
    {"I2C missing acknowledge", I2cText, Bit::I2c, I2c(I2cMatch::MissingAck), 3},
    {"I2C address, either direction", I2cText, Bit::I2c, I2c(I2cMatch::Address, 0x50 << 1, 1), 2},
    {"I2C address, reads", I2cText, Bit::I2c, I2c(I2cMatch::Address, 0x50 << 1 | 1, 0), 1},
    {"I2C address near miss", I2cText, Bit::I2c, I2c(I2cMatch::Address, 0x52 << 1, 1), 0},
    {"I2C EEPROM family", I2cText, Bit::I2c, I2c(I2cMatch::Address, 0x50 << 1, 0x07 << 1 | 1), 3},
    {"I2C data", I2cText, Bit::I2c, I2c(I2cMatch::Data, 0, 0xFFFF, 2, 0x0011, 0xFFFF0000), 1},
    {"I2C data near miss", I2cText, Bit::I2c, I2c(I2cMatch::Data, 0, 0xFFFF, 2, 0x0012, 0xFFFF0000), 0},
    {"I2C address and data", I2cText, Bit::I2c, I2c(I2cMatch::AddressAndData, 0x50 << 1 | 1, 0, 1, 0xAA, 0xFFFFFF00),
     1},
    {"I2C address and data, wrong address", I2cText, Bit::I2c,
     I2c(I2cMatch::AddressAndData, 0x51 << 1 | 1, 0, 1, 0xAA, 0xFFFFFF00), 0},
    {"I2C ten-bit address", I2cText, Bit::I2c, I2c(I2cMatch::Address, 0x123 << 1, 0, 1, 0, Ones, true), 1},

    {"SPI select", SpiText, Bit::Spi, Spi(SpiMatch::Select, 12, 1, {}, {}), 2},
    {"SPI one word", SpiText, Bit::Spi, Spi(SpiMatch::Mosi, 12, 1, {0x456}, {0xFFFFF000, Ones, Ones, Ones}), 1},
    {"SPI two words", SpiText, Bit::Spi,
     Spi(SpiMatch::Mosi, 12, 2, {0x789 << 12 | 0xABC}, {0xFF000000, Ones, Ones, Ones}), 1},
    {"SPI two words near miss", SpiText, Bit::Spi,
     Spi(SpiMatch::Mosi, 12, 2, {0x788 << 12 | 0xABC}, {0xFF000000, Ones, Ones, Ones}), 0},
    {"SPI MISO", SpiText, Bit::Spi, Spi(SpiMatch::Miso, 12, 1, {0x654}, {0xFFFFF000, Ones, Ones, Ones}), 1},
    {"SPI words across frames", SpiText, Bit::Spi,
     Spi(SpiMatch::Mosi, 12, 2, {0x456 << 12 | 0x789}, {0xFF000000, Ones, Ones, Ones}), 0},

    // The three frames that meet an error are sent again after the error frame.
    {"CAN start of frame", CanText, Bit::Can, Can(CanMatch::StartOfFrame), 9, CanMiddle},
    {"CAN standard identifier", CanText, Bit::Can, Can(CanMatch::Identifier, 0x123, 0x1FFFF800), 1, CanMiddle},
    {"CAN identifier near miss", CanText, Bit::Can, Can(CanMatch::Identifier, 0x122, 0x1FFFF800), 0, CanMiddle},
    {"CAN extended identifier", CanText, Bit::Can, Can(CanMatch::Identifier, 0x1ABCDEF0, 0, true), 1, CanMiddle},
    {"CAN extended id as standard", CanText, Bit::Can, Can(CanMatch::Identifier, 0x1ABCDEF0 >> 18, 0x1FFFF800), 0,
     CanMiddle},
    {"CAN data", CanText, Bit::Can, Can(CanMatch::Data, 0, 0, false, 2, 0x1122), 1, CanMiddle},
    {"CAN data near miss", CanText, Bit::Can, Can(CanMatch::Data, 0, 0, false, 2, 0x1123), 0, CanMiddle},
    {"CAN six bytes", CanSixText, Bit::Can, Can(CanMatch::Data, 0, 0, false, 6, 0x33445566, 0, {}, {}, 0x1122), 1,
     CanMiddle},
    {"CAN six bytes near miss", CanSixText, Bit::Can,
     Can(CanMatch::Data, 0, 0, false, 6, 0x33445567, 0, {}, {}, 0x1122), 0, CanMiddle},
    {"CAN identifier and data", CanText, Bit::Can, Can(CanMatch::IdentifierAndData, 0x123, 0x1FFFF800, false, 1, 0x11),
     1, CanMiddle},
    {"CAN remote frames", CanText, Bit::Can,
     Can(CanMatch::FrameType, 0, 0x1FFFFFFF, false, 1, 0, 0, fpga::CanFrameKind::Remote), 1, CanMiddle},
    {"CAN error frames", CanText, Bit::Can,
     Can(CanMatch::FrameType, 0, Ones, false, 1, 0, 0, fpga::CanFrameKind::Error), 3, CanMiddle},
    {"CAN missing acknowledge", CanText, Bit::Can, Can(CanMatch::MissingAck), 2, CanMiddle},
    {"CAN stuff error", CanText, Bit::Can, Can(CanMatch::StuffError), 1, CanMiddle},
    {"CAN end of frame", CanText, Bit::Can, Can(CanMatch::EndOfFrame), 6, CanMiddle},

    {"LIN sync fields", LinText, Bit::Lin, Lin(LinMatch::Sync), 6, LinMiddle},
    {"LIN identifier", LinText, Bit::Lin, Lin(LinMatch::Identifier, 0x11, 0xFFFFFFC0), 1, LinMiddle},
    {"LIN identifier near miss", LinText, Bit::Lin, Lin(LinMatch::Identifier, 0x12, 0xFFFFFFC0), 0, LinMiddle},
    {"LIN data", LinText, Bit::Lin, Lin(LinMatch::Data, 0, Ones, 1, 0x5A000000, 0x00FFFFFF), 1, LinMiddle},
    {"LIN data near miss", LinText, Bit::Lin, Lin(LinMatch::Data, 0, Ones, 1, 0x5B000000, 0x00FFFFFF), 0, LinMiddle},
    {"LIN data greater", LinText, Bit::Lin,
     Lin(LinMatch::Data, 0, Ones, 1, 0x10000000, 0x00FFFFFF, {}, fpga::DataComparison::Greater), 1, LinMiddle},
    {"LIN identifier and data", LinText, Bit::Lin,
     Lin(LinMatch::IdentifierAndData, 0x10, 0xFFFFFFC0, 2, 0x01020000, 0x0000FFFF), 1, LinMiddle},
    {"LIN six bytes", LinText, Bit::Lin, Lin(LinMatch::Data, 0, Ones, 6, 0x03040506, 0, {}, {}, 0x01020000, 0x0000FFFF),
     1, LinMiddle},
    {"LIN six bytes near miss", LinText, Bit::Lin,
     Lin(LinMatch::Data, 0, Ones, 6, 0x03040507, 0, {}, {}, 0x01020000, 0x0000FFFF), 0, LinMiddle},
    {"LIN wake-up", LinText, Bit::Lin, Lin(LinMatch::WakeUp), 1, LinMiddle},
    {"LIN go to sleep", LinText, Bit::Lin, Lin(LinMatch::Sleep), 1, LinMiddle},
    {"LIN checksum error", LinText, Bit::Lin, Lin(LinMatch::Error, 0, Ones, 1, 0, 0, fpga::LinErrorKind::Checksum), 1,
     LinMiddle},
    {"LIN parity error", LinText, Bit::Lin, Lin(LinMatch::Error, 0, Ones, 1, 0, 0, fpga::LinErrorKind::Parity), 1,
     LinMiddle},
};

TEST(SimBusTrigger, FiresOnTheMatchingFrameAndNotOnANearMiss) {
    const auto lookup = [](std::string_view name) -> std::optional<int> {
        if (name.size() == 3 && name.starts_with("CH") && name[2] >= '1' && name[2] <= '4') return name[2] - '1';
        return std::nullopt;
    };
    for (const Case& test : Cases) {
        // The first line of the bus goes to input 0, which is CH1; the others go where the traffic
        // text names them.
        const auto parsed = sim::ParseBusSignal(0, test.traffic, lookup);
        ASSERT_TRUE(std::holds_alternative<std::vector<sim::BusConnection>>(parsed)) << test.name;
        sim::BusInputs inputs;
        // Every input gets a flat shape first, so those the bus doesn't use hold a valid pointer
        // and have no edges. The bus lines then replace theirs.
        for (sim::BusInput& input : inputs) input = {std::make_shared<const sim::Shape>(sim::ConstantShape(0)), 0, 0};
        for (const sim::BusConnection& connection : std::get<std::vector<sim::BusConnection>>(parsed)) {
            inputs[static_cast<std::size_t>(connection.input)] = {connection.source.shape, test.level, 0.1};
        }
        // New registers for each row, so no setting is left over from the one before.
        sim::RegisterFile registers(platform::FpgaRegs.size);
        test.program(registers);
        const auto events = sim::BusTriggerEvents(registers, inputs, test.bitstream);
        // An engine that is on gives a result even when nothing matched. Rows expecting 0
        // therefore pass on an empty list, not on an absent result, and the next line may
        // dereference it.
        ASSERT_TRUE(events) << test.name;
        EXPECT_EQ(events->times.size(), test.events) << test.name;
    }
}

// A line far faster than the clock line, as any two signals on the bench may be: the engine takes a bounded share.
TEST(SimBusTrigger, ALineMuchFasterThanTheClockLineIsCut) {
    // Two knots at half the period make a step with no width, from 0 to 3.3 V.
    const auto square = [](double period) {
        return std::make_shared<const sim::Shape>(
            sim::Shape{{{0, 0}, {period / 2, 0}, {period / 2, 3.3}, {period, 3.3}}});
    };
    sim::BusInputs inputs{{{square(1), LogicMiddle, 0.1},
                           {square(1e-8), LogicMiddle, 0.1},
                           {square(1e-8), LogicMiddle, 0.1},
                           {square(1e-8), LogicMiddle, 0.1}}};
    sim::RegisterFile registers(platform::FpgaRegs.size);
    Spi(SpiMatch::Mosi, 8, 1, {0xA5}, {0xFFFFFF00, Ones, Ones, Ones})(registers);
    // Asks just that the engine comes back with a result. The number of events isn't checked, as
    // it depends on where the lines are cut.
    ASSERT_TRUE(sim::BusTriggerEvents(registers, inputs, Bit::Spi));
}

TEST(SimBusTrigger, IsOffUntilItsControlWordEnablesIt) {
    sim::RegisterFile registers(platform::FpgaRegs.size);
    Uart(UartMatch::Start)(registers);
    // Writes the control word again without the enable bit. The protocol and the rest of the UART
    // program stay in place, so the enable bit alone makes the difference.
    registers.set(fpga::TrigBusControl, Index(fpga::BusProtocol::Uart));
    sim::BusInputs inputs;
    for (sim::BusInput& input : inputs) input = {std::make_shared<const sim::Shape>(sim::ConstantShape(0)), 0, 0};
    // Off is reported as no result at all, which is distinct from the empty list of an engine that
    // ran and found nothing.
    EXPECT_FALSE(sim::BusTriggerEvents(registers, inputs, Bit::Uart));
}

}  // namespace
