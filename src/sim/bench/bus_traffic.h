// Serial traffic as the wire carries it: the messages of UART, I2C, SPI, CAN and LIN turned into the logic levels of
// their lines over one period of a repeating list. These are pure functions, for the bench and for tests alike; a line
// becomes a voltage on an analog input, or a bit of the logic probe.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace sim::traffic {

// A logic line over one period: its level at the start and the moments at which it toggles, in seconds, in order and
// inside the period. It ends at the level it began with.
struct LogicLine {
    bool initial = true;
    std::vector<double> toggles;

    bool levelAt(double time) const;
};

struct Timeline {
    double period = 0;
    std::vector<LogicLine> lines;  // in the order that each protocol names below
};

// What is common to every transmitter: its nominal bit rate (or clock frequency), how far its own clock is off, and
// the idle time after the whole list before it repeats.
struct Pace {
    double rate = 9600;
    double clockError = 0;  // a fraction: +0.005 runs 0.5 % fast
    double gap = 0;         // seconds; 0 for the protocol's own least gap

    double bitTime() const { return 1 / (rate * (1 + clockError)); }
};

// ---- UART: one line, logic 1 (mark) while idle. Normal polarity drives mark high.

enum class Parity : std::uint8_t { None, Odd, Even };
struct UartFormat {
    Pace pace;
    int dataBits = 8;  // 5 to 9
    Parity parity = Parity::None;
    double stopBits = 1;    // 1, 1.5 or 2
    double idleBits = 0;    // between characters
    bool inverted = false;  // mark low
};
struct UartCharacter {
    std::uint16_t value = 0;
    bool badParity = false;
};
inline constexpr int UartLeastBits = 5;
inline constexpr int UartMostBits = 9;
Timeline EncodeUart(const UartFormat& format, std::span<const UartCharacter> characters);

// ---- I2C: lines SCL and SDA, both high while idle. The pace is that of SCL.

struct I2cTransfer {
    std::uint16_t address = 0;
    bool tenBit = false;
    bool read = false;
    std::vector<std::uint8_t> data;
    bool addressNack = false;    // nobody answers: the master stops after the address
    int nackAt = -1;             // a written byte that the slave refuses, after which the master stops
    bool repeatedStart = false;  // follows the transfer before it without a stop
};
enum I2cLine { I2cScl, I2cSda };
Timeline EncodeI2c(const Pace& pace, std::span<const I2cTransfer> transfers);

// ---- SPI: lines SCLK, SS, MOSI and MISO. The pace is that of SCLK.

struct SpiFormat {
    Pace pace;
    int wordBits = 8;  // 4 to 32
    bool lsbFirst = false;
    bool clockIdleHigh = false;     // CPOL
    bool sampleOnTrailing = false;  // CPHA: data is taken on the clock's second edge of each bit
    bool selectActiveHigh = false;
};
// The words sent while the select line is active once. MISO is all zeros where it has fewer words.
struct SpiFrame {
    std::vector<std::uint32_t> mosi;
    std::vector<std::uint32_t> miso;
};
inline constexpr int SpiLeastBits = 4;
inline constexpr int SpiMostBits = 32;
enum SpiLine { SpiClock, SpiSelect, SpiMosi, SpiMiso };
Timeline EncodeSpi(const SpiFormat& format, std::span<const SpiFrame> frames);

// ---- CAN: one line of the bus's logic, 1 recessive.

enum class CanFault : std::uint8_t { None, Stuff, Form, Crc, NoAck };
struct CanFrame {
    std::uint32_t id = 0;
    bool extended = false;
    bool remote = false;
    int dlc = 0;  // 0 to 15; more than 8 still carries 8 bytes
    std::vector<std::uint8_t> data;
    CanFault fault = CanFault::None;
};
inline constexpr std::uint32_t CanStandardIdMask = 0x7FF;
inline constexpr std::uint32_t CanExtendedIdMask = 0x1FFFFFFF;
inline constexpr int CanMostDataBytes = 8;
inline constexpr int CanMostDlc = 15;
// The frame's bits from the start of frame to the end of the CRC, before stuffing.
std::vector<bool> CanFrameBits(const CanFrame& frame);
std::uint16_t CanCrc(const std::vector<bool>& bits);
std::vector<bool> StuffCanBits(const std::vector<bool>& bits);
Timeline EncodeCan(const Pace& pace, std::span<const CanFrame> frames);

// ---- CAN FD: the same line. A frame carries up to 64 bytes, and with its bit-rate switch (BRS) the bits from after
// BRS to the end of the CRC go at the data rate.

struct CanFdFrame {
    std::uint32_t id = 0;
    bool extended = false;
    bool bitRateSwitch = true;
    bool errorPassive = false;       // ESI
    std::vector<std::uint8_t> data;  // padded with zeros to the next length that a DLC can give
};
inline constexpr int CanFdMostDataBytes = 64;
// The DLC of the shortest length that holds `bytes`, and the length of a DLC.
int CanFdDlcOf(int bytes);
int CanFdBytesOf(int dlc);
// A frame's bits from the start of frame to the end of the CRC as the line carries them, stuffed; those from
// `dataPhaseBegin` to the end go at the data rate when the frame switches.
struct CanFdBits {
    std::vector<bool> bits;
    std::size_t dataPhaseBegin = 0;
    int stuffCount = 0;  // dynamic stuff bits, before the CRC field
    std::uint32_t crc = 0;
};
CanFdBits CanFdFrameBits(const CanFdFrame& frame);
// CRC-17 for up to 16 data bytes, CRC-21 above, over the stuffed bits and the stuff count.
std::uint32_t CanFdCrc(const std::vector<bool>& bits, int crcBits);
Timeline EncodeCanFd(const Pace& pace, double dataRate, std::span<const CanFdFrame> frames);

// ---- LIN: one line, 1 recessive (high with normal polarity).

enum class LinFault : std::uint8_t { None, Parity, Checksum, Sync };
struct LinFrame {
    bool wakeUp = false;             // a wake-up pulse in place of a frame
    std::uint8_t id = 0;             // 0 to 63
    std::vector<std::uint8_t> data;  // none: a header that nobody answers
    bool enhanced = true;            // checksum over the protected id too (not for ids 60 and 61)
    LinFault fault = LinFault::None;
};
struct LinFormat {
    Pace pace;
    bool inverted = false;
};
inline constexpr std::uint8_t LinIdMask = 0x3F;
inline constexpr int LinMostDataBytes = 8;
std::uint8_t LinProtectedId(std::uint8_t id);
std::uint8_t LinChecksum(std::span<const std::uint8_t> data, std::optional<std::uint8_t> protectedId);
Timeline EncodeLin(const LinFormat& format, std::span<const LinFrame> frames);

}  // namespace sim::traffic
