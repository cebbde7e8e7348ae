// The registers of the two-output waveform generator in PeriphRegs. Each output plays a table of 14-bit codes through a
// phase accumulator at GeneratorClock; docs/board.md says what the outputs make of them.
#pragma once

#include <array>
#include <cstdint>

#include "platform/board/board.h"

namespace platform::gen {

inline constexpr double GeneratorClock = 200e6;  // Hz, of both accumulators
inline constexpr int OutputCount = 2;

// Where a register has one for each output: output 1's, then output 2's.
using OutputRegisters = std::array<Register<std::uint32_t>, OutputCount>;
constexpr Register<std::uint32_t> At(std::uint32_t offset) { return {offset}; }
constexpr OutputRegisters Pair(std::uint32_t first, std::uint32_t second) { return {At(first), At(second)}; }

inline constexpr auto Run = At(0x8000);  // bit n: output n + 1 runs; a rising bit starts it at its start phase
inline constexpr auto CarrierIncrementHigh = Pair(0x8004, 0x800C);  // whole table points per clock
inline constexpr auto CarrierIncrementLow = Pair(0x8008, 0x8010);   // the fraction, in 2^-32
inline constexpr auto CarrierDivider = Pair(0x8014, 0x8018);        // always 0
inline constexpr auto ModIncrement = Pair(0x801C, 0x8020);          // modulation points per clock, in 2^-27
inline constexpr auto ModFlags = At(0x8024);
inline constexpr auto NoiseDivider = Pair(0x8028, 0x802C);    // the modulating noise changes at 10 MHz / (n + 1)
inline constexpr auto CarrierLength = Pair(0x8030, 0x8034);   // (points - 1) << CarrierLengthShift
inline constexpr auto CarrierAddress = Pair(0x8038, 0x8040);  // writing 0 restarts a load; reads the next address
inline constexpr auto CarrierData = Pair(0x803C, 0x8044);     // one code a write; the address advances
inline constexpr auto CarrierPhase = Pair(0x8048, 0x804C);    // start phase in points, in 2^-16
inline constexpr auto ModPhase = Pair(0x8050, 0x8054);
inline constexpr auto ModLength = Pair(0x8060, 0x8064);   // (points - 1) << ModLengthShift
inline constexpr auto ModAddress = Pair(0x8068, 0x8070);  // as the carrier's
inline constexpr auto ModData = Pair(0x806C, 0x8074);     // one 10-bit value a write
// Output 2's level DACs lie below output 1's.
inline constexpr auto OffsetCode = Pair(0x8098, 0x8090);
inline constexpr auto AmplitudeCode = Pair(0x809C, 0x8094);
inline constexpr auto Enable = At(0x80A0);            // bit n: output n + 1 drives its socket
inline constexpr auto SmallRange = At(0x80A4);        // bit n: output n + 1 on its small-amplitude range
inline constexpr auto LargeRange = At(0x80A8);        // bit n: output n + 1 on its large range
inline constexpr auto AmGain = Pair(0x80C0, 0x80C4);  // 18 bits, 16 of them fraction
inline constexpr auto AmBias = Pair(0x80C8, 0x80CC);
inline constexpr auto DeviationHigh = Pair(0x80D0, 0x80D8);
inline constexpr auto DeviationLow = Pair(0x80D4, 0x80DC);
inline constexpr auto PeriodAddress = Pair(0x80E0, 0x80EC);
inline constexpr auto PeriodDataWhole = Pair(0x80E4, 0x80F0);
inline constexpr auto PeriodDataFraction = Pair(0x80E8, 0x80F4);
inline constexpr auto FilterSelect = At(0x80F8);  // bit n: output n + 1 through its edge filter
inline constexpr auto ModeCodes = At(0x80FC);     // ModeField of each output
inline constexpr auto PointDurationWhole = Pair(0x8100, 0x8108);
inline constexpr auto PointDurationFraction = Pair(0x8104, 0x810C);
inline constexpr auto EdgeControl = Pair(0x8110, 0x8114);
inline constexpr std::uint32_t FirstRegister = 0x8000, LastRegister = 0x8114;

inline constexpr int CarrierLengthShift = 14;
inline constexpr int ModLengthShift = 10;
inline constexpr int LargestCarrierTable = 16384;
inline constexpr int LargestModTable = 1024;
inline constexpr int PeriodTableSize = 1024;
inline constexpr int PhaseFractionBits = 16;
inline constexpr int ModFractionBits = 27;
inline constexpr int IncrementFractionBits = 32;
inline constexpr int AmFractionBits = 16;
inline constexpr std::uint32_t AmMask = 0x3FFFF;  // the gain and bias are 18 bits wide

// The 14-bit codes of the output DAC, and the 10-bit values of the modulation table.
inline constexpr std::uint16_t LargestCode = 16383;
inline constexpr std::uint16_t MiddleCode = 8192;
inline constexpr std::uint16_t LargestModValue = 1023;
// Codes from the middle to the full amplitude of a waveform: the generated shapes span 820 .. 15563.
inline constexpr double CodesPerAmplitude = 14743;

// Bits of ModFlags.
constexpr std::uint32_t NoiseModulation(int output) { return 1u << output; }
constexpr std::uint32_t SmoothModulation(int output) { return 4u << output; }
inline constexpr double NoiseClock = 10e6;  // Hz

// What an output does with its tables, three bits of ModeCodes each.
enum class Mode : std::uint32_t { Table = 0, Am = 1, Fm = 2, Noise = 3, Fsk = 4 };
constexpr int ModeShift(int output) { return 3 * output; }
inline constexpr std::uint32_t ModeMask = 7;

// Bits of EdgeControl.
inline constexpr std::uint32_t EdgeGeneratorOn = 0x8000;
inline constexpr std::uint32_t EdgeDutyMode = 0x4000;
inline constexpr std::uint32_t EdgeHighCountMask = 0x3FFF;

constexpr std::uint32_t OutputBit(int output) { return 1u << output; }

}  // namespace platform::gen
