// Priorities of the memory interconnect, which the FPGA shares with the processor, and the processor's clock.
#pragma once

#include <array>
#include <cstdint>

// How heavily the FPGA loads the memory; it chooses the record of the interconnect's regulator.
enum class BusLoad : std::uint8_t { Plain, LongRecord, Math, Zoom };

// The acquisition-mode code that the interconnect hooks take: 0 leaves the regulator off; PsRegulateFlag with a
// BusLoad in its low two bits switches it on with that load's record.
inline constexpr std::uint8_t PsRegulateFlag = 0x80;
inline constexpr std::uint8_t PsLoadBits = 0x3;

// What a hook programs: the regulator's settings for writes and for reads.
struct PortQosRecord {
    std::uint32_t writePriority, writeBurst, writeRate;
    std::uint32_t readPriority, readBurst, readRate;
};
static_assert(sizeof(PortQosRecord) == 24);

// The hooks that run at the start and at the end of every settings pass, with the mask of the hooks in use and the
// mode code of the planned acquisition. Hook 0 is Hw_SetPortQos; the others have no effect.
using PsHook = void (*)(std::uint8_t mode, const PortQosRecord& record);
inline constexpr int PsHookCount = 3;
struct PsHookTable {
    std::array<PsHook, PsHookCount> hooks{};
    std::uint32_t mask = 0;
    std::uint8_t mode = 0;
};
inline PsHookTable PsHooks;

// Set while four channels run at the highest rates.
inline bool Hw_LowRateFlag = false;

// Installs the hooks and sets the memory controller's port priorities and the FPGA ports' quality of service.
void Hw_InitPsTuning();

// Works out the mode code of the planned acquisition, for the hooks, from the number of analog channels that are on;
// the zoom layout in force gives the zoom load.
void Hw_SetAcqModeCode(int enabledChannels);
// Runs the hooks of `mask`, from hook 0 up, each with the record of its mode. While the capture is stopped the mode
// is 0 for hook 0 and those after it.
void Hw_RunPsHooks(std::uint32_t mask, std::uint8_t mode);
// Hook 0: the regulator on with the record, for a mode with PsRegulateFlag; off otherwise.
void Hw_SetPortQos(std::uint8_t mode, const PortQosRecord& record);

// Re-programs the processor's PLL: 0 660 MHz, 1 880 MHz, 2 1000 MHz; any other index is 0. False when it does not
// lock, and the processor then keeps running from the bypass.
bool Hw_ProgramPsClock(int index);
