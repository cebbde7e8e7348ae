// The multimeter chip behind its bridge in the FPGA, and the registers of the chip itself.
#pragma once

#include <cstdint>

#include "platform/board/registers.h"

namespace platform::meter {

// Words of PeriphRegs. A transfer moves 1 to 5 bytes from or to a run of the chip's byte registers.
inline constexpr auto BridgeControl = WordRegister(672);
inline constexpr auto BridgeCommand = WordRegister(673);    // register * 2, plus 1 for a read
inline constexpr auto BridgeWriteData = WordRegister(674);  // bytes 0-3, byte i in bits 8i..8i+7
inline constexpr auto BridgeWriteHigh = WordRegister(675);  // byte 4 in bits 0-7
inline constexpr auto BridgeReadData = WordRegister(676);
inline constexpr auto BridgeReadHigh = WordRegister(677);
inline constexpr auto BridgeLength = WordRegister(678);
inline constexpr auto BridgeStatus = WordRegister(679);
inline constexpr int BridgeWords = 8;

// Bits of BridgeControl, which is written whole.
inline constexpr std::uint32_t ControlGo = 0x01;
inline constexpr std::uint32_t ControlBeeper = 0x10;
inline constexpr std::uint32_t ControlSelect = 0x20;  // the V socket's low path (millivolts, ohms, diode)
// BridgeStatus: a transfer is under way while its low nibble reads this.
inline constexpr std::uint32_t StatusNibble = 0xF;
inline constexpr std::uint32_t StatusBusy = 1;
inline constexpr std::uint32_t CommandRead = 1;
inline constexpr int LongestTransfer = 5;

// Registers of the chip.
inline constexpr std::uint8_t MainResult = 0x00;      // 3 bytes, 24-bit two's complement
inline constexpr std::uint8_t FilteredResult = 0x06;  // 3 bytes, the DC part in the AC functions
inline constexpr std::uint8_t RmsAccumulator = 0x09;  // 5 bytes, the square of the RMS value
inline constexpr std::uint8_t CommitRegister = 0x1E;  // 2 bytes
inline constexpr std::uint8_t ImageRegister = 0x20;   // 20 bytes, written in runs of 5
inline constexpr std::uint8_t RestartRegister = 0x37;
inline constexpr int ResultBytes = 3;
inline constexpr int RmsBytes = 5;
inline constexpr int CommitBytes = 2;
inline constexpr int ImageBytes = 20;
inline constexpr int ImageRun = 5;
// The commit word in the order of its bytes: an image takes effect with it.
inline constexpr std::uint32_t CommitWord = 0x1500;
inline constexpr std::uint8_t RestartCode = 0x60;
// A 24-bit code above this is negative.
inline constexpr std::int32_t LargestCode = 8'388'606;
inline constexpr std::int64_t CodeSpan = 1 << 24;
inline constexpr std::uint64_t LargestRms = (std::uint64_t{1} << 40) - 1;

}  // namespace platform::meter
