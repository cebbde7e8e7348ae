// Priorities of the memory interconnect, which the FPGA shares with the processor, and the processor's clock.
#pragma once

#include <cstdint>
#include <optional>

// How heavily the FPGA loads the memory; it chooses the settings of the interconnect's regulator.
enum class BusLoad { Plain, LongRecord, Math, Zoom };

// Set while four channels run at the highest rates.
inline bool Hw_LowRateFlag = false;

void Hw_InitPsTuning();

// Works out the load of the planned acquisition, for Hw_RunPsHooks.
void Hw_SetAcqModeCode(int enabledChannels, bool zoomed);
// What a settings pass sets the regulator to: off while it reprograms the hardware, and at its end the load that was
// worked out, which is off too while the capture is stopped.
enum class AcqHookValue : std::uint8_t { Neutral, Planned };
void Hw_RunPsHooks(AcqHookValue value);
// No load switches the regulator off.
void Hw_SetPortQos(std::optional<BusLoad> load);

enum class PsClock { MHz660, MHz880, MHz1000 };
bool Hw_ProgramPsClock(PsClock clock);
