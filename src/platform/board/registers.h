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
inline constexpr ChannelHalves ChannelDelay{208};          // ns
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

// ---- Phase stepper of the converter clock

inline constexpr auto StepCommand = ByteRegister(1030);
inline constexpr BitField StepCode{0, 3};
inline constexpr BitField StepDirection{3, 1};
inline constexpr std::uint8_t StepStrobe = 0x10;
inline constexpr std::uint8_t StepTogglePhase = 0x40;
inline constexpr auto StepStatus = HalfRegister(516);
inline constexpr std::uint16_t StepReady = 0x5;
inline constexpr std::uint16_t StepPhase = 0x2;

// ---- Outputs

inline constexpr auto PassFailOutput = HalfRegister(768);
inline constexpr auto ProbeCompDivider = WordRegister(49091);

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
inline constexpr auto TrigBusControl = WordRegister(16448);

}  // namespace fpga

// The layout of AcqMemory.
namespace acq_memory {

inline constexpr std::uint32_t BankSize = 0x2000000;  // one bank for each channel
inline constexpr std::uint32_t Headers = 0x7E00000;   // a segment's header is at its base in blocks x HeaderSize
inline constexpr std::uint32_t HeaderSize = 64;

// Words of a header.
inline constexpr int CentreWord = 0;    // ring address of the last sample of the record's first half
inline constexpr int IntervalWord = 2;  // since the previous trigger, in units of IntervalTick
inline constexpr int StartWord = 3;     // ring address of the record's first sample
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
enum class Option : std::uint32_t { Module = 1, Generator = 2, Multimeter = 4, PowerSupply = 8 };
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
