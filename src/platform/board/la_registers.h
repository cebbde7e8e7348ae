// The logic-analyzer module: its registers in PeriphRegs, its probe's serial buses, and the digital-display block of
// the display controller. docs/board.md says how they work together.
#pragma once

#include <array>
#include <cstdint>

#include "platform/board/registers.h"

namespace platform::la {

inline constexpr int DigitalChannels = 16;
inline constexpr int Pods = 4;  // of four channels each
inline constexpr int ChannelsPerPod = DigitalChannels / Pods;

// ---- PeriphRegs: delays. Channel 2i in the low half of fine register i, channel 2i + 1 in the high half.
constexpr Register<std::uint32_t> FineDelay(int pair) { return {0x0C0 + 4 * static_cast<std::uint32_t>(pair)}; }
inline constexpr int FineDelayPairs = DigitalChannels / 2;
inline constexpr BitField FineDelayLow{0, 16}, FineDelayHigh{16, 16};
inline constexpr int MostFineDelay = 31;
inline constexpr auto CoarseDelay = WordRegister(0x0E0 / 4);  // signed
inline constexpr int LeastCoarseDelay = -256, MostCoarseDelay = 255;
// One step of either delay, and what an uncalibrated module of a version other than 0 lags by, in steps.
inline constexpr double DelayStepSeconds = 1e-9;
inline constexpr int ModuleOwnSkewSteps = 14;

// Bit 4 of the acquisition-mode twin (periph::ModuleChannelEnable) switches the digital capture on.
inline constexpr std::uint32_t DigitalCaptureOn = 0x10;
inline constexpr auto MemoryPosition = HalfRegister(0x140 / 2);
inline constexpr auto CaptureReadFlag = ByteRegister(0x21C);

// ---- PeriphRegs: readout through the data port, two samples a read, the earlier one in the low half.
inline constexpr auto ReadEnable = WordRegister(0x800 / 4);
inline constexpr auto ReadStep = WordRegister(0x804 / 4);
inline constexpr auto ReadStart = WordRegister(0x81C / 4);  // an address of the analog banks' ring, in samples
inline constexpr std::array BitAssignment{WordRegister(0x824 / 4), WordRegister(0x828 / 4)};
inline constexpr int BitsPerAssignment = 4;
inline constexpr auto ModuleStart = WordRegister(0x82C / 4);
inline constexpr auto DataPort = WordRegister(0x4000 / 4);
inline constexpr int SamplesPerRead = 2;
inline constexpr int MostWordsPerBurst = 500'000;

// The probe: bit 7 once one is plugged, bit 8 for sixteen channels (periph::ModuleChannels, at 0x1040).
inline constexpr std::uint32_t ProbePlugged = periph::FirstDigitalGroup;
inline constexpr std::uint32_t ProbeWide = periph::SecondDigitalGroup;

// ---- PeriphRegs: the probe's two serial buses (pods 1-2, pods 3-4).
inline constexpr auto ProbeBusControl = WordRegister(0x1000 / 4);
inline constexpr auto ProbeBusCount = WordRegister(0x1004 / 4);
inline constexpr auto ProbeBusData = WordRegister(0x1008 / 4);
inline constexpr std::array<std::uint32_t, 2> ProbeBusStart{0x1ABCD, 0x1ABCF};
inline constexpr std::uint32_t ProbeBusBusy = 0x1, ProbeBusError = 0x2;
inline constexpr std::uint32_t ProbeEnable = 0x10000;  // written alone
inline constexpr std::uint8_t ProbeMemoryWrite = 0xA2, ProbeMemoryRead = 0xA3;
inline constexpr std::uint8_t ThresholdDacAddress = 0x18;
inline constexpr std::array<std::uint8_t, 2> ThresholdDacSelector{0x01, 0x02};  // first and second pod of a bus
inline constexpr std::uint8_t ThresholdDacCommand = 0x20;
inline constexpr int ProbeMemoryWords = 25;  // of 16 bits, on each bus
// Threshold converter codes: 2048 is 0 V, 102.4 codes a volt.
inline constexpr int ThresholdZeroCode = 2048;
inline constexpr double ThresholdCodesPerVolt = 102.4;
inline constexpr int LeastThresholdCode = 1024, MostThresholdCode = 3072;

// ---- PeriphRegs: the digital trigger, used while bit 2 of fpga::TrigFlags (TrigFlag::BusFromModule) is set.
inline constexpr auto TrigSelect = WordRegister(0x2000 / 4);
inline constexpr std::uint32_t TrigSelectBase = 0x3205;  // + source code; Dn is source code 11 + n
inline constexpr std::uint32_t TrigSelectLogic = 0x3211;
inline constexpr int FirstDigitalSourceCode = 11;
inline constexpr auto TrigMode = WordRegister(0x2050 / 4);
enum class DigitalTrigMode : std::uint32_t { Edge = 0, PulseWidth = 4, Timeout = 8, Logic = 9 };
inline constexpr auto TrigSlope = WordRegister(0x2054 / 4);  // 0 rising, 1 falling, 2 either, 3 none
inline constexpr auto TrigTimeCondition = WordRegister(0x2070 / 4);
inline constexpr BitField TimeConditionCode{0, 2};
inline constexpr std::uint32_t TimeConditionOn = 0x4, TimeConditionNegative = 0x8;
// Codes of TimeConditionCode: longer than, shorter than, equal to and unequal to the time within its tolerance.
enum class TimeCompare : std::uint32_t { Shorter = 0, Longer = 1, Equal = 2, Unequal = 3 };
inline constexpr auto TrigTimeMode = WordRegister(0x2074 / 4);
inline constexpr auto TrigTime = WordRegister(0x2078 / 4);       // ns
inline constexpr auto TrigTolerance = WordRegister(0x207C / 4);  // ns
inline constexpr auto TrigHoldoffMode = WordRegister(0x2090 / 4);
inline constexpr auto TrigHoldoff = WordRegister(0x2094 / 4);           // ns
inline constexpr auto TrigTimeoutCondition = WordRegister(0x20A0 / 4);  // 0 high for the time, 1 low, other either
inline constexpr auto TrigTimeoutMode = WordRegister(0x20A4 / 4);
inline constexpr auto TrigTimeout = WordRegister(0x20A8 / 4);  // ns
inline constexpr auto TrigPattern = WordRegister(0x20B0 / 4);  // two bits a channel
inline constexpr BitField PatternCodeField{0, 2};
enum class PatternCode : std::uint32_t { Low = 0, High = 1, Any = 3 };
inline constexpr auto TrigClock = WordRegister(0x20B4 / 4);
inline constexpr BitField TrigClockChannel{0, 5};  // 16: none
inline constexpr std::uint32_t NoClockChannel = 16;
inline constexpr std::uint32_t TrigPatternGoesFalse = 0x80000000;
inline constexpr std::uint32_t TriggerBlockEnd = 0x20B8;

// The module's twin of the main FPGA's bus-trigger engine, for buses on the probe's lines: each register lies
// BusEngineTwinOffset bytes below the main one's (its source word is TrigSelect, shared with the digital trigger).
// The source word names the lines by D number and marks the protocol: UART, CAN and LIN add BusLineMark, I2C ORs
// BusI2cMark in, SPI carries no mark.
inline constexpr std::uint32_t BusEngineTwinOffset = 14336 * 4;
inline constexpr std::uint32_t BusEngineEnd = 0x21C0;
inline constexpr std::uint32_t BusLineMark = 0x3210, BusI2cMark = 0x3200;

// ---- DispCtrlRegs: the digital-display block.
inline constexpr std::uint32_t DisplayBlockFirst = 0x3000, DisplayBlockLast = 0x30D4;
inline constexpr auto TableLoad = WordRegister(0x3000 / 4);  // a table code, then the same with TableLoadStart
enum class TableCode : std::uint32_t { Main = 0, Zoom = 2 };
inline constexpr std::uint32_t TableLoadStart = 1;
inline constexpr auto TableData = WordRegister(0x3004 / 4);  // two samples, the earlier one in the low half
inline constexpr auto TableBusy = WordRegister(0x3008 / 4);
inline constexpr auto ZoomAreas = WordRegister(0x300C / 4);
inline constexpr auto EnableMask = WordRegister(0x3010 / 4);     // by sample bit
inline constexpr auto HighlightMask = WordRegister(0x3014 / 4);  // by sample bit
// First and last shown sample, samples per point (whole part and sixteenths), first and last column.
struct DigitalWindowRegisters {
    Register<std::uint32_t> firstSample, lastSample, stepWhole, stepSixteenths, firstColumn, lastColumn;
};
inline constexpr DigitalWindowRegisters MainDigitalWindow{WordRegister(0x3020 / 4), WordRegister(0x3024 / 4),
                                                          WordRegister(0x3028 / 4), WordRegister(0x302C / 4),
                                                          WordRegister(0x3030 / 4), WordRegister(0x3034 / 4)};
inline constexpr DigitalWindowRegisters ZoomDigitalWindow{WordRegister(0x3038 / 4), WordRegister(0x303C / 4),
                                                          WordRegister(0x3040 / 4), WordRegister(0x3044 / 4),
                                                          WordRegister(0x3048 / 4), WordRegister(0x304C / 4)};
inline constexpr auto MainRowHeight = WordRegister(0x3050 / 4);
constexpr Register<std::uint32_t> MainRowPosition(int bit) { return {0x3054 + 4 * static_cast<std::uint32_t>(bit)}; }
inline constexpr auto ZoomRowHeight = WordRegister(0x3094 / 4);
constexpr Register<std::uint32_t> ZoomRowPosition(int bit) { return {0x3098 + 4 * static_cast<std::uint32_t>(bit)}; }
inline constexpr std::uint32_t HiddenRow = 430;  // a row position that hides the bit
inline constexpr int MostTableSamples = 2'048'000;
// The colour, as 0xRRGGBB, of waveform slots 4 and 5, which show the analog views A1 and A2 while one is on.
inline constexpr auto AnalogViewColour = WordRegister(0x70 / 4);
inline constexpr std::uint32_t AnalogViewOnColour = 0x990099, AnalogViewOffColour = 0xFFFFFF;
inline constexpr std::array<int, 2> AnalogViewSlots{4, 5};

}  // namespace platform::la
