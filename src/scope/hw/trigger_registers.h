// Programming the trigger. The writers (UI thread) encode one setting each into a shadow of the registers and raise the
// trigger request of `slot`: 0, or a channel where each has a trigger of its own. The settings pass copies the shadow
// to the FPGA. Only the levels go there at once.
#pragma once

#include <array>
#include <cstdint>

#include "base/flags.h"
#include "scope/hw/windows.h"
#include "scope/trigger/trigger_settings.h"

// The trigger's own registers, one word each, as the settings pass copies them. A time is a range flag (0: the count
// is in ns, 1: in CoarseTimeUnit) and a count, of which the FPGA takes the low 32 bits.
struct TriggerShadow {
    std::uint32_t moduleSweep = 0;  // bit 0 auto sweep, for the logic-analyzer module's trigger
    std::uint32_t sourceChannel = 0;
    std::uint32_t filterCoefficient = 0;
    // For the high-pass modes, the code at which the source channel's ground line lies, around which the filter's
    // output swings; 0 for the others.
    std::uint32_t acCentre = 0;
    fpga::TrigFilter filterMode{};
    fpga::TrigMode typeCode{};
    fpga::TrigEdge slopeCode{};
    fpga::TrigEdge delaySlope{};
    std::uint32_t videoFormat = 0;
    std::int32_t videoLine = 0;
    std::uint32_t timeCondition = 0;
    std::uint32_t pulseRange = 0;
    std::int64_t pulseCount = 0;
    std::int64_t pulseWindow = 0;
    std::uint32_t delayMode = 0;
    std::int64_t delayCount = 0;
    std::uint32_t holdoffRange = 0;
    std::int64_t holdoffCount = 0;
    fpga::TimeoutLevel timeoutCondition{};
    std::uint32_t timeoutRange = 0;
    std::int64_t timeoutCount = 0;
    // The bus trigger's threshold code of each analog channel, as last written to its comparator.
    std::array<std::uint8_t, MaxChannels> busThreshold{};
};

inline TriggerShadow TrigShadowRegs;
// The sources of both stages and the video polarity, or the bus trigger's lines.
inline std::uint32_t TrigSelectWord = 0;
inline FlagWord<fpga::TrigFlag> TrigFlagWord;

// ---- Writers. A setting with a value that means nothing leaves its field as it is.

void Trig_WriteTypeCode(int slot, const TriggerSettings& settings);
void Trig_WriteSweepMode(int slot, Sweep sweep);
void Trig_WriteSourceA(int slot, const TriggerSettings& settings);
void Trig_WriteSourceB(int slot, const TriggerSettings& settings);
// Also sets the sensitivities of the live settings from the noise reject. For the external input, whose coupling is
// its front end's, both return what Trig_ApplyExternalInput returns; else the first returns CouplingWritten and the
// second 0.
inline constexpr int CouplingWritten = 16;
int Trig_WriteCoupling(int slot, const TriggerSettings& settings);
// The coupling alone: the video trigger leaves the sensitivities as they are.
void Trig_WriteCouplingWithoutReject(int slot, const TriggerSettings& settings);
int Trig_ClearCouplingFilter(int slot, const TriggerSettings& settings);
void Trig_WriteSlope(int slot, const TriggerSettings& settings);
void Trig_WriteSlopeMode(int slot, const TriggerSettings& settings);  // of the delay stage
void Trig_WritePolarity(int slot, const TriggerSettings& settings);
void Trig_WriteWhen(int slot, const TriggerSettings& settings);
void Trig_WriteVideoStandard(int slot, const TriggerSettings& settings);
void Trig_WriteVideoField(int slot, const TriggerSettings& settings);
void Trig_WriteVideoLine(int slot, const TriggerSettings& settings);
void Trig_WriteTimeoutWhen(int slot, const TriggerSettings& settings);
void Trig_WriteEdgeModeAndSlope(int slot, const TriggerSettings& settings);
// These take the counts derived from the live settings, and return the count that they stored.
std::int64_t Trig_SetHoldoffRegs(int slot);
void Trig_WriteDelay();
std::int64_t Trig_WritePulseTime(int slot);
std::int64_t Trig_WriteTimeout(int slot);
// The flag that a search of the signals raises while it runs: auto sweep then takes what comes instead of waiting
// for a slow trigger. Waits until the flag is in the FPGA.
void Trig_SetAutosetFlag(int slot, bool on);
// Setup and hold has no registers of its own in the main FPGA: its bitstream is the edge one, and only the holdoff is
// copied for it. These change nothing and return their argument.
int Trig_WriteSetupTime(int value);
int Trig_WriteHoldTime(int value);
int Trig_SetupHoldHookA(int value);
int Trig_SetupHoldHookB(int value);

// ---- On the acquisition thread

// Copies the registers that the type of `settings` uses, and its sensitivities.
void Acq_WriteTriggerRegs(const TriggerSettings& settings);
void Fpga_ForceTrigger();
void Fpga_ClearBusTrigger();
// The capture fires from the logic-analyzer module's trigger while this is on.
void Fpga_SetModuleTrigger(bool on);

// ---- Levels

// Writes a level of the live settings. `channel` says whose only where the type has no single source, or the triggers
// alternate.
void Trig_WriteLevel(LevelKind kind, int channel);
// Writes both levels of a split window's own trigger to its source's comparators, whichever window is current.
void Trig_WriteWindowLevels(int window);
// The centre of the trigger filter for a source channel in the filter mode of the shadow: the code of the channel's
// ground line for the high-pass modes, else 0.
std::uint32_t Trig_FilterCentre(int channel);
// Tells the high-pass filter the code of its channel's ground line, from which the levels count, at once.
void Trig_WriteFilterCentre();
// The level DAC's code for 0 V at the external input, with the coupling and slope of `settings`.
int Trig_ExternalCalValue(const TriggerSettings& settings, int channel);
void Trig_WriteBusThreshold(int channel);
// Steps the alternating trigger on to a channel, without touching the shadow.
void Trig_SelectChannelDirect(int channel);
// The same for a split window, whose edge slope is its own: the shadow keeps that of the window last applied.
void Trig_SelectWindowTrigger(int channel, const TriggerSettings& settings);
