// Bringing the sampling hardware into its working state: converters, FPGA defaults and partial bitstreams.
#pragma once

#include <atomic>
#include <cstdint>
#include <string_view>

#include "base/soft_timer.h"

// ---- Converters

// Runs for the two seconds that the clock takes to settle.
inline SoftTimer ConverterTestTimer;

void Hw_InitConverters();
// Afterwards the offsets and trims of all channels are applied again, unless a calibration is running.
// The clock mode that the converters were last given: 1 interleaves the cores of each converter.
inline std::atomic<std::uint8_t> AdcClockModeFlag{0};
void Hw_SetConverterClockMode(std::uint8_t mode);
// The answer of the last converter written, negative when it failed.
int Hw_SetConverterChannelBits(unsigned channels);
// Of core 0..3; a value above 511 is written as 511. The converter's answer, negative when it failed.
int Hw_WriteAdcOffsetTrim(int core, unsigned value);
int Hw_WriteAdcGainTrim(int core, unsigned value);

// ---- The phase stepper of the converter clock

bool Hw_WaitStepReady();
bool Hw_StepCommand(bool backwards, int code);
bool Hw_StepSetPhase(bool phase);

// ---- FPGA

void Fpga_WriteStartupDefaults();

// BitstreamRefused when the file is the one loaded last, or cannot be read or loaded.
inline constexpr int BitstreamLoaded = 0, BitstreamRefused = -1;
int Hw_LoadPartialBitstream(std::string_view path);

// What this FPGA build's trigger latency differs by from the newest one's, in units of 10 ps.
inline std::int16_t FpgaRevisionCorrection = 0;
void Key_FpgaRevisionCorrection(std::uint16_t revision);
