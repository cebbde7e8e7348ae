// What a decode pass of one bus yields: the elements of each decode line, which the rows draw, and the packets, which
// the event table lists and the bus search matches.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "base/flags.h"
#include "scope/storage/setup/bus_settings.h"

// Bounds of one pass. A pass that would go beyond them ends with the overflow state and no results.
inline constexpr int MaxBusSegments = 5000;    // of one line
inline constexpr int MaxUartPacketEnds = 200;  // end marks of the packet view
inline constexpr int MaxI2cBytes = 256;        // data bytes of one I2C packet, the byte view's room
inline constexpr int MaxSpiWords = 1000;       // words of one SPI frame on each line
inline constexpr int MaxCanBytes = 8;
inline constexpr int MaxLinBytes = 8;

// The elements of a decode line. The codes are those of the search events.
enum class BusSegmentKind : std::uint8_t {
    Start = 0,
    SpiWord = 1,
    UartData = 2,
    I2cAddress = 3,
    I2cData = 4,
    CanIdentifier = 5,
    CanDlc = 6,
    CanData = 8,
    CanCrc = 9,
    CanOverload = 11,
    CanErrorFrame = 12,
    CanStuffError = 13,
    LinBreak = 14,
    LinSync = 15,
    LinIdentifier = 16,
    LinParity = 17,
    LinData = 18,
    LinChecksum = 19,
    LinWakeUp = 20,
    End = 22,
    Error = 25,           // parity error, a start on a glitch, a missing acknowledge
    UartGlitchData = 26,  // data cut short at a glitch
    LinHeaderTime = 27,
    UartParityOk = 31,
    I2cRepeatedStart = 34,
    ParallelValue = 99,  // a value of the parallel bus; its search events carry no kind
    // The results of the external decoder.
    AnnotationIdentifier = 100,
    AnnotationDlc,
    AnnotationData,
    AnnotationCrc,
};

// What is wrong with a LIN field, which its frame shows in the error colour.
enum class LinFieldError : std::uint8_t {
    None = 0,
    Sync = 1,      // the sync byte is not 55 hex
    Parity = 2,    // the identifier's parity bits do not match it
    Checksum = 3,  // the checksum does not match the data
    HeaderTime = 4,
    ResponseTime = 5,             // the response took longer than its bytes may
    ChecksumAndResponseTime = 8,  // both of the last two
};

struct BusSegment {
    int start = 0;  // sample index
    int end = 0;    // equal to start for a mark
    BusSegmentKind kind = BusSegmentKind::Start;
    std::uint8_t bits = 8;  // width of the value
    LinFieldError error = LinFieldError::None;
    std::uint32_t value = 0;
    std::int32_t text = -1;  // an annotation's text in BusDecodeResult::texts
};

enum class PacketFlag : std::uint32_t {
    Begun = 0x1,
    Fields = 0x2,
    ParityError = 0x4,
    MissingAck = 0x8,
    RepeatedStart = 0x10,
    Glitch = 0x40,  // UART; for CAN an error frame
    RemoteFrame = 0x200,
    Overload = 0x400,
    StuffError = 0x800,
    LinSyncError = 0x1000,
    LinParityError = 0x2000,
    LinChecksumError = 0x4000,
    LinWakeUp = 0x8000,
    LinHeaderTimeError = 0x10000,
    LinFrameTimeError = 0x20000,
};
inline constexpr PacketFlag CanErrorFrame = PacketFlag::Glitch;

// One row of the event table. A protocol fills only its own fields.
struct BusPacket {
    Flags<PacketFlag> flags;
    int start = 0;  // sample index
    int end = 0;
    std::array<std::uint32_t, 2> lineValue{};  // UART: the data of Tx and Rx
    std::array<bool, 2> lineHas{};
    std::uint8_t valueBits = 8;  // parallel: the bus width
    std::uint32_t address = 0;   // I2C
    std::uint8_t addressBits = 8;
    bool read = false;             // I2C: the R/W bit of the address
    std::uint32_t identifier = 0;  // CAN; LIN protected identifier
    bool extended = false;
    std::uint8_t dlc = 0;
    std::uint16_t crc = 0;
    std::uint8_t parityBits = 0;  // LIN
    std::uint8_t checksum = 0;    // LIN
    int data = 0;                 // first of the packet's data words in BusDecodeResult::words
    int dataCount = 0;
    int miso = 0;  // SPI: the MISO words
    int misoCount = 0;
};

struct BusDecodeResult {
    BusType type = BusType::Uart;
    int length = 0;            // samples of the decoded record
    double sampleRate = 0;     // Sa/s of the decoded samples
    double triggerSample = 0;  // index of the trigger point, time zero
    int lines = 1;             // decode lines in use
    bool overflow = false;
    std::array<std::vector<BusSegment>, 2> segments;
    std::vector<BusPacket> packets;
    std::vector<std::uint32_t> words;  // data of the packets
    std::vector<std::string> texts;    // texts of imported annotations

    void clear() {
        overflow = false;
        for (auto& line : segments) line.clear();
        packets.clear();
        words.clear();
        texts.clear();
    }
    std::uint32_t word(const BusPacket& packet, int index) const {
        return words[static_cast<std::size_t>(packet.data + index)];
    }
};
