// Priorities of the memory interconnect, which the FPGA shares with the processor, and the processor's clock.
#pragma once

#include <optional>

// How heavily the FPGA loads the memory; it chooses the settings of the interconnect's regulator.
enum class BusLoad { Plain, LongRecord, Math, Zoom };

// Set while four channels run at the highest rates.
inline bool Hw_LowRateFlag = false;

void Hw_InitPsTuning();

// Works out the load of the planned acquisition, for Hw_RunPsHooks.
void Hw_SetAcqModeCode(int enabledChannels, bool zoomed);
// A settings pass sets the regulator for the load that was worked out, at its start and again at its end; while the
// capture is stopped the regulator is off.
void Hw_RunPsHooks();
// No load switches the regulator off.
void Hw_SetPortQos(std::optional<BusLoad> load);

enum class PsClock { MHz660, MHz880, MHz1000 };
bool Hw_ProgramPsClock(PsClock clock);
