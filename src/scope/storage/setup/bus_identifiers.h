// The widths of the protocols' identifiers and addresses, and the LIN identifiers with a meaning of their own. The
// decoders, the event table, the trigger and search conditions and their commands all cut to these.
#pragma once

#include <cstdint>

inline constexpr int CanStandardIdBits = 11;
inline constexpr int CanExtendedIdBits = 29;
inline constexpr int I2cSevenBitAddressBits = 7;
inline constexpr int I2cTenBitAddressBits = 10;
// An I2C address as the decoder keeps it, with its R/W bit below it.
inline constexpr int I2cSevenBitAddressWithRw = I2cSevenBitAddressBits + 1;
inline constexpr int I2cTenBitAddressWithRw = I2cTenBitAddressBits + 1;
inline constexpr int LinIdBits = 6;
inline constexpr int LinProtectedIdBits = 8;  // the identifier and its two parity bits

// The mask of the lowest `bits` bits, for `bits` below 32.
constexpr std::uint32_t Bus_LowBitsMask(int bits) { return (std::uint32_t{1} << bits) - 1; }

inline constexpr std::uint32_t CanStandardIdMask = Bus_LowBitsMask(CanStandardIdBits);
inline constexpr std::uint32_t CanExtendedIdMask = Bus_LowBitsMask(CanExtendedIdBits);
inline constexpr std::uint32_t I2cSevenBitAddressMask = Bus_LowBitsMask(I2cSevenBitAddressBits);
inline constexpr std::uint32_t I2cTenBitAddressMask = Bus_LowBitsMask(I2cTenBitAddressBits);
inline constexpr std::uint32_t LinIdMask = Bus_LowBitsMask(LinIdBits);
inline constexpr std::uint32_t LinProtectedIdMask = Bus_LowBitsMask(LinProtectedIdBits);

// The diagnostic frames, always with the classic checksum; a master request whose first data byte is 0 is the sleep
// command.
inline constexpr std::uint8_t LinDiagnosticRequest = 0x3C;
inline constexpr std::uint8_t LinDiagnosticResponse = 0x3D;
inline constexpr std::uint8_t LinSleepCommand = 0x00;
