// The power-supply option: a two-wire bus master in the FPGA and the two regulators on that bus, one per output.
#pragma once

#include <cstdint>

#include "platform/board/registers.h"

namespace platform::supply {

// 16-bit registers of PeriphRegs.
inline constexpr auto BusGo = HalfRegister(1280);
inline constexpr auto BusControl = HalfRegister(1282);  // BusSelect bits, or one of the steps
inline constexpr auto BusTransmit = HalfRegister(1284);
inline constexpr auto BusReceive = HalfRegister(1288);
inline constexpr auto BusStatus = HalfRegister(1290);
inline constexpr std::uint16_t StatusBusy = 0x1;
inline constexpr std::uint16_t StatusSettling = 0x2;  // after each transmit step
inline constexpr std::uint16_t BusGoValue = 1;

// BusControl: the fixed bits, the bit that picks output 2's regulator, and the steps in the low nibble.
inline constexpr std::uint16_t SelectFixed = 0xE0;
inline constexpr std::uint16_t SelectSecond = 0x10;
inline constexpr std::uint16_t StepMask = 0x0F;
enum class Step : std::uint16_t {
    Transmit = 0,
    StartTransmit = 1,
    TransmitStop = 2,
    RestartTransmit = 5,
    ReceiveLast = 6,  // then STOP
    Receive = 12,
};

// The regulators answer at one address and advance their register pointer after each byte.
inline constexpr std::uint8_t WriteAddress = 0xC0;
inline constexpr std::uint8_t ReadAddress = 0xC1;
inline constexpr std::uint8_t VoutLow = 0;   // code & 7
inline constexpr std::uint8_t VoutHigh = 1;  // code >> 3
inline constexpr std::uint8_t VoutGo = 2;
inline constexpr std::uint8_t CurrentLimit = 3;
inline constexpr std::uint8_t Control1 = 4;
inline constexpr std::uint8_t Control2 = 5;
inline constexpr std::uint8_t Interrupt = 10;
inline constexpr std::uint8_t OutputOnBit = 0x80;     // of Control1
inline constexpr std::uint8_t OvercurrentBit = 0x20;  // of Interrupt
inline constexpr std::uint8_t ClearInterrupts = 0xFF;
inline constexpr double VoltsPerCode = 0.01;
inline constexpr int VoutLowBits = 3;
inline constexpr std::uint16_t VoutLowMask = 0x7;

}  // namespace platform::supply
