// The board's address map and the registers of its capture side. docs/board.md says how they work together.
#pragma once

#include <cstdint>

#include "platform/board/board.h"

namespace platform {

inline constexpr RegisterWindow FpgaRegs{0x78800000, 0x40000};
inline constexpr RegisterWindow PeriphRegs{0x78820000, 40960};  // lies inside FpgaRegs
inline constexpr RegisterWindow AcqMemory{0x10000000, 0x10000000};
inline constexpr RegisterWindow PsRegs{0xF8000000, 0xA00000};
inline constexpr RegisterWindow DispCtrlRegs{0x88800000, 0x10000};

// One 32-bit register for each of the four channels, of which only the low half is used.
struct ChannelHalves {
    std::uint32_t offset;
    constexpr Register<std::uint16_t> operator[](int channel) const {
        return {offset + 4 * static_cast<std::uint32_t>(channel)};
    }
};

// A run of bits in a register.
struct BitField {
    int shift;
    int width;

    constexpr std::uint32_t mask() const { return ((1u << width) - 1) << shift; }
    constexpr std::uint32_t get(std::uint32_t word) const { return (word & mask()) >> shift; }
    constexpr std::int32_t getSigned(std::uint32_t word) const {
        return static_cast<std::int32_t>(get(word) << (32 - width)) >> (32 - width);
    }
    template <class Word, class Value>
    constexpr void set(Word& word, Value value) const {
        word = (word & ~mask()) | (static_cast<std::uint32_t>(value) << shift & mask());
    }
};

// Registers of FpgaRegs. The logic-analyzer module has twins of the capture registers at the same places of PeriphRegs.
namespace fpga {

// ---- Identity

inline constexpr auto Revision = HalfRegister(512);
inline constexpr auto Straps = HalfRegister(98192);
enum class Strap : std::uint16_t { FourChannels = 0x01, StandardBoard = 0x02, PeripheralBlock = 0x20 };

inline constexpr auto Reset = WordRegister(96);  // pulsed: 1, then 0

// ---- Sample clock: rate = ClockRates[mode] / divider

inline constexpr auto ClockDivider = WordRegister(64);
inline constexpr auto ClockMode = HalfRegister(130);
inline constexpr BitField ClockSelect{0, 2};
inline constexpr BitField ClockInterleave{2, 1};
inline constexpr double ClockRates[] = {1e9, 500e6, 250e6, 200e6};

// ---- Capture

inline constexpr auto Control = HalfRegister(146);
enum class ControlBit : std::uint16_t {
    PeakDetect = 0x0001,
    Roll = 0x0002,
    FullRate = 0x0004,  // the divider is bypassed
    Stepped = 0x0008,   // one capture for each Arm; while it is clear the board runs freely and draws what it captures
    HighResolution = 0x0010,
    CalibrationCapture = 0x0040,
    Stop = 0x2000,
    Arm = 0x4000,
    Restart = 0x8000,  // pulsed
};

inline constexpr auto Status = HalfRegister(148);
enum class StatusBit : std::uint16_t {
    Auto = 0x0001,       // the last record was taken without a trigger
    Waiting = 0x0002,    // for a trigger
    Triggered = 0x0004,  // a trigger came a moment ago
    Busy = 0x0008,
    RecordReady = 0x8000,
};

inline constexpr auto ChannelEnable = HalfRegister(122);
inline constexpr auto ChannelInhibit = ByteRegister(248);  // channels whose memory a capture leaves alone
inline constexpr auto PreTrigger = WordRegister(66);       // minus the samples before the trigger
inline constexpr auto PostTrigger = WordRegister(67);      // minus the samples after it
inline constexpr int MinTriggerMargin = 4;                 // the least that either may count
inline constexpr ChannelHalves ChannelRegPtrs{208};        // the delay of each channel, in ns
inline constexpr auto CommonDelay = WordRegister(56);      // ns; cancels the latency of the trigger path
inline constexpr BitField DelayField{0, 11};               // two's complement

// ---- Capture memory. Sizes and bases count blocks of 1024 samples.

inline constexpr std::uint32_t BlockSize = 1024;
inline constexpr auto RingBlocks = HalfRegister(200);       // of one segment, minus 1
inline constexpr auto SegmentSelect = HalfRegister(160);    // the next Arm fills the segment after this one
inline constexpr auto LastSegmentBase = WordRegister(101);  // after which the first segment follows
inline constexpr auto BurstLength = HalfRegister(256);      // segments that one Arm fills, minus 1
inline constexpr int MaxSegments = 30720;
inline constexpr auto SegmentsHeld = HalfRegister(204);
inline constexpr auto NewestSegmentBase = HalfRegister(206);
inline constexpr auto WritePosition = WordRegister(84);  // in roll mode
inline constexpr BitField RingAddress{0, 26};

// The memory writer, set up once.
inline constexpr auto WriterMode = ByteRegister(1280);
inline constexpr auto WriterEnable = WordRegister(322);
inline constexpr auto WriterBurst = WordRegister(323);

inline constexpr auto MemoryHold = ByteRegister(540);  // 1 while the program reads: no record is stored meanwhile
inline constexpr auto MemoryMode = ByteRegister(276);
inline constexpr auto MemorySpan = WordRegister(72);
inline constexpr auto ReadoutChannels = ByteRegister(536);
inline constexpr auto ReadoutStart = ByteRegister(560);
inline constexpr auto DisplayUpdate = ByteRegister(548);  // 1 while the waveform devices' buffers change
inline constexpr auto ZoomOffset = WordRegister(70);      // samples from the record's centre to the zoom window's

// Self-tests of the memory and the data path, which the program leaves switched off.
inline constexpr auto TestPattern = WordRegister(268);
inline constexpr auto MemoryTest = WordRegister(320);
inline constexpr auto MemoryTestResult = WordRegister(324);

// ---- Frequency counter, on the trigger source

inline constexpr auto CounterEdges = WordRegister(259);
inline constexpr auto CounterGate = WordRegister(260);    // ns
inline constexpr auto CounterPeriod = WordRegister(261);  // ns
inline constexpr BitField CounterEdgesField{0, 29};
inline constexpr BitField CounterTimeField{0, 30};

// ---- Channel counters: the frequency of each channel's signal, counted over the record that the capture takes

// One 32-bit register for each of the four channels.
struct ChannelWords {
    std::uint32_t offset;
    constexpr Register<std::uint32_t> operator[](int channel) const {
        return {offset + 4 * static_cast<std::uint32_t>(channel)};
    }
};

inline constexpr auto ChannelCounterEnable = ByteRegister(1048);   // bit n counts channel n
inline constexpr auto ChannelCounterControl = ByteRegister(1049);  // written with the flags ORed in
inline constexpr std::uint8_t ChannelCounterStart = 0x01;          // counts the enabled channels, or counts them again
inline constexpr auto ChannelCounterStatus = HalfRegister(525);
inline constexpr int ChannelCounterDoneShift = 0;      // bit 0 + n: channel n is counted
inline constexpr int ChannelCounterOverflowShift = 4;  // bit 4 + n: its signal is too fast for the record's samples
inline constexpr std::uint16_t ChannelCounterReady = 0x8000;
inline constexpr ChannelWords ChannelCounterHertz{1052};  // float
inline constexpr ChannelWords ChannelCounterEdges{1076};  // rising edges in the record

// ---- Phase stepper of the converter clock

inline constexpr auto StepCommand = ByteRegister(1030);
inline constexpr BitField StepCode{0, 3};
inline constexpr std::uint32_t StepClockPhase = 2;  // the code that steps the converter clock's phase
inline constexpr BitField StepDirection{3, 1};
inline constexpr std::uint8_t StepStrobe = 0x10;
inline constexpr std::uint8_t StepRestart = 0x20;  // the clock phase goes back to its start
inline constexpr std::uint8_t StepTogglePhase = 0x40;
inline constexpr auto StepStatus = HalfRegister(516);
inline constexpr std::uint16_t StepReady = 0x5;
inline constexpr std::uint16_t StepPhase = 0x2;

// ---- Outputs

inline constexpr auto PassFailOutput = HalfRegister(768);
inline constexpr auto Beeper = HalfRegister(769);  // bit 0 sounds the beeper
inline constexpr auto ProbeCompDivider = WordRegister(49091);
inline constexpr auto ProbeCompDuty = WordRegister(49092);  // percent of the period that the terminal is high

// ---- Trigger

inline constexpr auto TrigFlags = HalfRegister(150);
enum class TrigFlag : std::uint16_t { AutoSweep = 0x01, BusFromModule = 0x04, Autoset = 0x08, Force = 0x10 };

inline constexpr auto TrigSelect = WordRegister(16384);
inline constexpr BitField TrigSourceA{0, 3};  // 0..3 a channel, or one of the next two
inline constexpr BitField TrigSourceB{4, 3};
inline constexpr int TrigSourceExt = 4;
inline constexpr int TrigSourceLine = 5;
inline constexpr BitField TrigVideoPositive{16, 4};

inline constexpr auto TrigVideoReset = WordRegister(16385);
inline constexpr ChannelHalves TrigLevel{0x10010};  // converter codes
inline constexpr ChannelHalves TrigSecondLevel{0x10020};
inline constexpr ChannelHalves TrigHysteresis{0x10030};

inline constexpr auto TrigFilterChannel = WordRegister(16400);
inline constexpr auto TrigFilterCoefficient = WordRegister(16401);  // the corner frequency
inline constexpr std::uint32_t AcCouplingCoefficient = 17;
inline constexpr std::uint32_t RejectCoefficient = 117857;
inline constexpr auto TrigFilterCentre = HalfRegister(32804);  // the code around which the high-pass output swings
inline constexpr auto TrigFilterMode = WordRegister(16403);
enum class TrigFilter : std::uint32_t { None, LowPass, HighPass };

inline constexpr auto TrigType = WordRegister(16404);
enum class TrigMode : std::uint32_t { Edge, Delay, PulseWidth = 4, RiseFall, Runt, Video, Timeout };

inline constexpr auto TrigSlope = WordRegister(16405);
inline constexpr auto TrigDelaySlope = WordRegister(16406);
// Also the polarity of a pulse (Rising is positive) and of a runt (Falling is positive).
enum class TrigEdge : std::uint32_t { Rising, Falling, Either };

inline constexpr auto TrigVideoFormat = WordRegister(16408);
inline constexpr BitField VideoStandardField{0, 3};
enum class VideoSystem : std::uint32_t { Ntsc, Pal, Edtv480p, Edtv576p, Hdtv720p, Hdtv1080i, Hdtv1080p };
inline constexpr BitField VideoModeField{3, 3};
enum class VideoMode : std::uint32_t { OneLine, AllLines, AllFields };
inline constexpr auto TrigVideoLine = WordRegister(16409);  // counted from 1 through both fields

inline constexpr auto TrigCondition = WordRegister(16412);
inline constexpr BitField ComparisonField{0, 2};
enum class Comparison : std::uint32_t { Less, More, Inside, Outside };
inline constexpr BitField TimeQualifiedField{2, 1};

// A time counts ns, or CoarseTimeUnit ns while its range register is 1.
inline constexpr int CoarseTimeUnit = 4;
inline constexpr auto TrigPulseRange = WordRegister(16413);
inline constexpr auto TrigPulseTime = WordRegister(16414);
inline constexpr auto TrigPulseWindow = WordRegister(16415);
inline constexpr auto TrigDelayMode = WordRegister(16417);
inline constexpr std::uint32_t DelayByTime = 1;
inline constexpr std::uint32_t DelayCoarse = 2;
inline constexpr auto TrigDelayCount = WordRegister(16418);  // time or events
inline constexpr auto TrigHoldoffRange = WordRegister(16420);
inline constexpr auto TrigHoldoff = WordRegister(16421);
inline constexpr auto TrigTimeoutLevel = WordRegister(16424);
enum class TimeoutLevel : std::uint32_t { High, Low, Either };
inline constexpr auto TrigTimeoutRange = WordRegister(16425);
inline constexpr auto TrigTimeout = WordRegister(16426);

// ---- The bus-trigger engine. It watches the channels at their TrigLevel codes, and fires on a decoded frame.

inline constexpr auto TrigBusControl = WordRegister(16448);
inline constexpr std::uint32_t BusEngineOn = 0x80000000;
inline constexpr BitField BusProtocolField{0, 2};
enum class BusProtocol : std::uint32_t { Spi, I2c, Uart, CanOrLin };

// TrigSelect, while the engine is on: the lines, by channel.
inline constexpr BitField BusLineField{0, 4};  // UART data; CAN and LIN take 8 bits
inline constexpr BitField BusWideLineField{0, 8};
inline constexpr BitField BusIdleHighField{16, 1};  // UART: mark high. LIN: recessive high. CAN: dominant low
inline constexpr BitField I2cSclField{0, 4};
inline constexpr BitField I2cSdaField{4, 4};
inline constexpr BitField SpiSelectField{0, 4};
inline constexpr BitField SpiClockField{4, 4};
inline constexpr BitField SpiMosiField{8, 4};
inline constexpr BitField SpiMisoField{12, 4};
inline constexpr BitField SpiSelectHighField{16, 1};
inline constexpr BitField SpiRisingClockField{17, 1};

inline constexpr auto BusSpiFormat = HalfRegister(32900);
inline constexpr BitField SpiConditionField{0, 2};
inline constexpr BitField SpiCountField{2, 5};     // words compared, less one
inline constexpr BitField SpiWordBitsField{7, 5};  // less one
inline constexpr BitField SpiLsbFirstField{12, 1};
enum class SpiMatch : std::uint32_t { Select, Mosi, Miso, MosiAndMiso };

inline constexpr auto BusI2cFormat = HalfRegister(32902);
inline constexpr BitField I2cConditionField{0, 3};
inline constexpr BitField I2cTenBitField{3, 1};
inline constexpr BitField I2cCountField{4, 4};  // bytes compared, less one
enum class I2cMatch : std::uint32_t { Start, RepeatedStart, Stop, MissingAck, Address, Data, AddressAndData };
inline constexpr auto BusI2cAddress = HalfRegister(32904);  // address << 1 | read
inline constexpr auto BusI2cAddressMask = HalfRegister(32906);

inline constexpr auto BusUartFormat = HalfRegister(32912);
inline constexpr BitField UartMatchField{0, 2};
inline constexpr BitField UartCountField{2, 5};     // characters compared, less one
inline constexpr BitField UartDataBitsField{7, 4};  // less one
inline constexpr BitField UartParityField{11, 2};
enum class UartMatch : std::uint32_t { Start, EndOfPacket, Data, ParityError };
enum class UartParity : std::uint32_t { None, Odd = 2, Even = 3 };
inline constexpr auto BusUartBitTime = WordRegister(16458);  // in BusTimeUnit

// CAN and LIN.
inline constexpr auto BusFrameFormat = HalfRegister(32920);
inline constexpr BitField FrameConditionField{0, 3};
inline constexpr BitField FrameTypeField{3, 2};  // CAN frame type; LIN error type
inline constexpr BitField FrameIsLinField{5, 1};
inline constexpr BitField CanExtendedField{6, 1};
enum class CanMatch : std::uint32_t {
    StartOfFrame,
    FrameType,
    Identifier,
    Data,
    IdentifierAndData,
    EndOfFrame,
    MissingAck,
    StuffError
};
enum class CanFrameKind : std::uint32_t { Data, Remote, Error, Overload };
enum class LinMatch : std::uint32_t { Sync, Identifier, Data, IdentifierAndData, WakeUp, Sleep, Error };
enum class LinErrorKind : std::uint32_t { Sync, Parity, Checksum };
inline constexpr auto BusFrameDataSize = HalfRegister(32922);  // bytes
inline constexpr auto BusFrameId = WordRegister(16462);
inline constexpr auto BusFrameIdMask = WordRegister(16463);  // a set bit is not compared
inline constexpr auto BusCanDirection = HalfRegister(32928);
enum class CanDirectionCode : std::uint32_t { Remote, Data, Either };
inline constexpr auto BusFrameBitTime = WordRegister(16465);      // in BusTimeUnit
inline constexpr auto BusFrameSamplePoint = WordRegister(16466);  // from the start of a bit, in BusTimeUnit
inline constexpr auto BusFrameQualifier = HalfRegister(32934);
enum class DataComparison : std::uint32_t { Equal, Unequal, Less, Greater, LessOrEqual, GreaterOrEqual };
inline constexpr auto BusLinStandard = HalfRegister(32936);
enum class LinChecksumKind : std::uint32_t { Classic, Enhanced, Either };

inline constexpr double BusTimeUnit = 4e-9;
inline constexpr int BusPatternWords = 4;
inline constexpr auto BusPatternWord = WordRegister(16480);  // [0..3]
inline constexpr auto BusSecondPatternWord = WordRegister(16484);
inline constexpr auto BusMaskWord = WordRegister(16488);  // a set bit is not compared
inline constexpr auto BusSecondMaskWord = WordRegister(16492);

}  // namespace fpga

// The layout of AcqMemory.
namespace acq_memory {

inline constexpr std::uint32_t BankSize = 0x2000000;       // one bank for each channel
inline constexpr std::uint32_t AcqSegHeaders = 0x7E00000;  // a segment's header is at its base in blocks x HeaderSize
inline constexpr std::uint32_t HeaderSize = 64;

// Words of a header.
inline constexpr int CentreWord = 0;      // ring address of the last sample of the record's first half
inline constexpr int ShortFieldWord = 1;  // its low 12 bits hold a field that the instrument does not use
inline constexpr int IntervalWord = 2;    // since the previous trigger, in units of IntervalTick
inline constexpr int StartWord = 3;       // ring address of the record's first sample
inline constexpr int LastWord = 15;       // a field that the instrument does not use
inline constexpr double IntervalTick = 4e-9;

}  // namespace acq_memory

// Registers of DispCtrlRegs that lie between capture memory and whatever reads it.
namespace readout {

// sample = 128 +- (code - 128) x gain + 2 x offset
inline constexpr auto Gain = WordRegister(52);  // one for each channel
inline constexpr std::uint32_t UnityGain = 1 << 14;
inline constexpr std::uint32_t MaxGain = 0x1BFFF;
inline constexpr ChannelHalves Offset{224};
inline constexpr BitField OffsetField{0, 10};  // two's complement
inline constexpr auto InvertMask = HalfRegister(120);

// The copy engine: from a ring of capture memory to physical memory.
inline constexpr auto CopyStart = WordRegister(8192);
inline constexpr auto CopyDestination = WordRegister(8193);
inline constexpr auto CopyBusy = WordRegister(8194);
inline constexpr auto CopyLength = WordRegister(8195);
inline constexpr BitField CopyLengthField{0, 24};
inline constexpr auto CopyBank = WordRegister(8196);
inline constexpr auto CopySegmentBase = WordRegister(8197);
inline constexpr auto CopyRingBlocks = WordRegister(8198);  // minus 1
inline constexpr auto CopyFirst = WordRegister(8199);
inline constexpr auto CopyStep = WordRegister(8200);

}  // namespace readout

// Registers of PeriphRegs.
namespace periph {

inline constexpr auto ModuleSweep = WordRegister(75);
inline constexpr auto ModuleChannelEnable = HalfRegister(132);
inline constexpr auto ModuleVersion = WordRegister(256);
inline constexpr auto ModuleIdentity = WordRegister(257);
inline constexpr std::uint16_t LogicAnalyzerIdentity = 0xA5A5;
inline constexpr auto OptionStraps = WordRegister(258);  // a clear bit means that the option is fitted
enum class Option : std::uint32_t {
    Module = 1,
    Generator = 2,
    Multimeter = 4,
    PowerSupply = 8,
    FunctionOutput1 = 16,  // the outputs of the simple function generator module
    FunctionOutput2 = 32,
};
inline constexpr auto ModuleChannels = WordRegister(1040);
inline constexpr std::uint32_t FirstDigitalGroup = 0x80;
inline constexpr std::uint32_t SecondDigitalGroup = 0x100;
inline constexpr auto ModuleBusControl = WordRegister(2112);

}  // namespace periph

// The one register of PsRegs that answers; the others are the processor's own and are named where they are set.
namespace ps {

inline constexpr Register<std::uint32_t> PllStatus{0x10C};
inline constexpr std::uint32_t PllLocked = 1;

}  // namespace ps

}  // namespace platform
