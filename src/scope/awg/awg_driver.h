// The driver of the built-in generator: the sequences in which it writes an output's registers, and the apply
// operations that run the sequences a change needs.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "scope/awg/awg_words.h"

// What the driver last wrote for one output.
struct AwgDriverState {
    AwgCarrierWords carrier;
    std::uint32_t firstAddressRead = 0;  // the table address read back after the first and the last word
    std::uint32_t lastAddressRead = 0;
    std::uint8_t running = 0;
    std::uint32_t highCount = 0;
    std::uint32_t phaseWord = 0;
    AwgModWords modulation;
    std::uint64_t deviation = 0;
    std::uint32_t modPhaseWord = 0;
};
inline std::array<AwgDriverState, AwgOutputCount> AwgDriver;

// The arbitrary points of each output, codes 0..16383; the editor's point count says how many are used.
inline std::array<std::array<std::uint16_t, AwgLargestTable>, AwgOutputCount> AwgArbPoints{};
std::span<const std::uint16_t> Awg_ArbPointsOf(int output);
// Every point at the middle code: a flat line until a shape or file fills the table.
void Awg_ClearArbTable(int output);

// The register steps. Those without an output write the register that both outputs share.
void Awg_SetRun(int output, bool run);
void Awg_Restart();  // both outputs start together, at their phase words
void Awg_WriteEnableRegister();
void Awg_WriteFilterSelect();
void Awg_WriteModeCodes();
void Awg_WriteFilterAndMode();
void Awg_WriteEdgeControl(int output);
void Awg_LoadCarrierTable(int output, std::span<const std::uint16_t> table);
void Awg_LoadModTable(int output, std::span<const std::uint16_t> table);
void Awg_WriteCarrierIncrement(int output);
// The divider and both increment words of an output written as 0: the output stands still.
void Awg_ClearCarrierIncrement(int output);
void Awg_WriteRangeBits();
void Awg_WriteAmplitudeCode(int output);
void Awg_WriteOffsetCode(int output);
void Awg_WriteModFlags();  // with the noise dividers
void Awg_WriteModulation(int output);
void Awg_WriteDeviation(int output);  // with the period tables of a square
void Awg_ProgramCarrier(int output);
void Awg_ProgramModulation(int output);
void Awg_WriteAmDepth(int output);
void Awg_WritePhase(int output);
void Awg_WritePhases();
void Awg_WriteModPhase(int output);
void Awg_WriteModPhases();
void Awg_ApplyOutputLevels(int output);

// The apply operations, on the current output or on both when the outputs are tied: a frequency-like change reaches
// both when they are coupled or tracked, a level change when the amplitudes are coupled or tracked, a shape change
// when they are tracked.
void Awg_ApplyReset();  // the defaults where the utility menu asks for them, then both outputs in full
void Awg_ApplyAll();
void Awg_ApplyModulation();
void Awg_ApplyAmDepth();
void Awg_ApplyModPhase();
void Awg_ApplyModDuty();
void Awg_ApplyModSymmetry();
void Awg_ApplyModRate();
void Awg_ApplyLevels();
void Awg_ApplyPhase();
void Awg_ApplyPhaseSync();
void Awg_ApplyDuty();
void Awg_ApplySymmetry();
void Awg_ApplyOutputEnables();
// At start-up: the arbitrary points of both outputs.
void Awg_AllocWaveBuffers();

// The set-ups of the output calibration. The output's load is high impedance, so its fields are source values.
// A flat DC output at `offset` volts in a range type's hardware range, with the offset DAC at its nominal code.
void Awg_ProgramCalDc(int output, int rangeType, bool setB, float offset);
// The amplitude DAC at the nominal code of the range type's reference amplitude (0.14, 1.4 or 4 Vpp) for that offset.
void Awg_WriteCalDcAmplitude(int output, int rangeType, float offset);
// The offset DAC at the nominal code of the output's offset field plus `correction`.
void Awg_WriteCalDcOffset(int output, int correction, int rangeType, bool setB);
// A 1 kHz square wave of `amplitude` Vpp in an amplitude case, with the amplitude DAC at its nominal code.
void Awg_ProgramCalSquare(int output, float amplitude, int amplitudeCase);
// The amplitude DAC at the nominal code of the output's amplitude field plus `correction`.
void Awg_WriteCalAmplitudeCode(int output, int correction, int amplitudeCase);
