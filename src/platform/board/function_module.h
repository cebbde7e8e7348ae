// The simple function generator module: a bank of 16-bit registers for each of its two outputs, and the serial
// devices behind /dev/fg (a synthesiser, a level device and a four-channel level converter). docs/board.md says how
// the module acts on them.
#pragma once

#include <array>
#include <cstdint>

#include "platform/board/board.h"

namespace platform::fgen {

inline constexpr int OutputCount = 2;
inline constexpr PhysicalAddress FirstBank = 0x20380000;
inline constexpr std::uint32_t BankStride = 0x20;
inline constexpr RegisterWindow ModuleRegs{FirstBank, OutputCount* BankStride};
constexpr RegisterWindow BankOf(int output) {
    return {FirstBank + static_cast<std::uint32_t>(output) * BankStride, BankStride};
}

inline constexpr Register<std::uint16_t> DeviceSelect{4};
enum class SerialDevice : std::uint16_t { Level = 0, Synthesiser = 1, Converter = 2 };
inline constexpr Register<std::uint16_t> Control{6};
inline constexpr std::uint16_t SquareBit = 0x1;    // the synthesiser's triangle, cut by the duty threshold
inline constexpr std::uint16_t LowRangeBit = 0x2;  // one tenth of the normal output
inline constexpr Register<std::uint16_t> FrequencyRange{12};
inline constexpr std::array<int, 4> RangeMultipliers{1, 2, 4, 6};  // the synthesiser runs this much faster
inline constexpr Register<std::uint16_t> FlashAddress{16};
inline constexpr Register<std::uint16_t> FlashData{18};
inline constexpr Register<std::uint16_t> FlashCommand{20};
enum class FlashOp : std::uint16_t { Erase = 0xFFFE, Program = 0xFFFB, Read = 0xFFFD, Idle = 0xFFFF };
inline constexpr Register<std::uint16_t> FlashStatus{22};
inline constexpr std::uint16_t FlashDone = 0x1;       // of an erase or a program
inline constexpr std::uint16_t FlashReadReady = 0x2;  // the data register holds the addressed word
inline constexpr int FlashSectorWords = 256;
inline constexpr int FlashSectors = 2;

// Synthesiser words, 16 bits each.
inline constexpr std::uint16_t SynthControl = 0x2000;  // plus a SynthMode
inline constexpr std::uint16_t SynthControlReset = 0x2100;
enum class SynthMode : std::uint16_t { Sine = 0, Triangle = 2 };
inline constexpr std::uint16_t SynthFrequency = 0x4000;  // plus 14 bits of the tuning word, low part first
inline constexpr std::uint16_t SynthPhase = 0xC000;
inline constexpr std::uint16_t SynthWordMask = 0xF000;
inline constexpr int TuningHalfBits = 14;
inline constexpr int TuningBits = 28;

// Level converter words, 24 bits: ConverterWrite + channel + code << ConverterCodeShift.
inline constexpr std::uint32_t ConverterWrite = 0x180000;
inline constexpr std::uint32_t ConverterChannelMask = 0x30000;
enum ConverterChannel : std::uint32_t {
    SquareReference = 0x00000,
    SineReference = 0x10000,
    Offset = 0x20000,
    DutyThreshold = 0x30000
};
inline constexpr int ConverterCodeShift = 4;
inline constexpr int ConverterCodes = 4096;
inline constexpr double ConverterReference = 3.3;  // V at full scale

}  // namespace platform::fgen
