// The bit rates of the decoded buses: the standard rates of each protocol's list, and the knob steps of a rate of the
// user's own, which the knob changes faster the faster it turns. UI thread only.
#pragma once

#include <array>
#include <cstdint>

#include "base/text.h"
#include "scope/storage/setup/bus_settings.h"

// The fast rates of CAN FD after the bit-rate switch: the CAN rates and three more.
inline constexpr std::array<std::int32_t, 12> CanFdDataRates{0,      10000,  20000,   50000,   125000,  250000,
                                                             500000, 800000, 1000000, 2000000, 5000000, 10000000};
inline constexpr std::array<const char*, 12> CanFdDataRateLabels{N_("Custom"), "10K",  "20K", "50K", "125K", "250K",
                                                                 "500K",       "800K", "1M",  "2M",  "5M",   "10M"};
inline constexpr std::array<const char*, 9> CanBitRateLabels{N_("Custom"), "10K",  "20K",  "50K", "125K",
                                                             "250K",       "500K", "800K", "1M"};
inline constexpr std::array<const char*, 7> LinBitRateLabels{N_("Custom"), "1.2K",    "2.4K",   "4.8K",
                                                             "9.6K",       "10.417K", "19.200K"};
// The rate that "Custom" starts from.
inline constexpr std::int32_t UartCustomStart = 50, CanCustomStart = 10000, LinCustomStart = 1200;

// The effective step of a knob count (-16..16): for the custom rates, and for the SPI word size.
int Bus_RateStepOf(int count);
int Bus_WordSizeStepOf(int count);

// The SPI word size of `bus` by a knob count (turning up grows it), within 4..32 bits. The bus trigger then keeps only
// the words that still fit its pattern, and is programmed again.
void Bus_SpiWordSizeStep(int bus, int count);

// The user's UART rate of the current menu's bus lowered by `step`, kept to 50 bit/s .. 10 Mbit/s. Above 99999 bit/s it
// moves by hundreds and above 9999 by tens, from a rate first rounded down to them.
void Bus_UartBaudRateStep(int step);
// The nominal CAN rate (kind 1) of the current menu's bus: 10 bit/s a step, 800 bit/s .. 1 Mbit/s.
void Bus_CanBitRateStep(int step, int kind);
// The LIN rate (kind 1), 10 bit/s a step within 800 bit/s .. 100 kbit/s, or the standard (kind 2), one entry a step.
void Bus_LinBitRateStep(int step, int kind);

// A CAN setting of the current menu's bus by the knob: kind 1 the source, one channel a step; 2 the probe type, one
// entry a step; 4 the sample point, lowered by the step within 5..95 %.
void Bus_CanSettingStep(int step, int kind);

// The unified source code of an SPI line of the SPI menu's bus: SCLK 0, SS 1, MOSI 2, MISO 3; -1 for a line that is
// off, 0 for any other line.
int Bus_SpiLineSource(int line);
