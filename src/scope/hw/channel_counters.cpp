/*
 * Drives the per-channel counters through FPGA registers and keeps no state of its own. A read
 * takes the status word first, and fetches the two result words only once a count is finished.
 */
#include "scope/hw/channel_counters.h"

#include <bit>

#include "scope/hw/windows.h"

void Hw_CounterSetEnable(unsigned mask) { FpgaRegs.write(fpga::ChannelCounterEnable, mask); }

void Hw_CounterSetFlags(CounterFlag flags) {
    FpgaRegs.write(fpga::ChannelCounterControl,
                   FpgaRegs.read(fpga::ChannelCounterControl) | static_cast<std::uint8_t>(flags));
}

// `result` is written only for Counted; every other answer leaves the caller's values as they
// were.
CounterStatus Hw_CounterReadChannel(int channel, CounterResult& result) {
    const std::uint16_t status = FpgaRegs.read(fpga::ChannelCounterStatus);
    if (!(status & fpga::ChannelCounterReady)) return CounterStatus::NotReady;
    const bool started = (FpgaRegs.read(fpga::ChannelCounterControl) & fpga::ChannelCounterStart) != 0;
    if (!started || !(FpgaRegs.read(fpga::ChannelCounterEnable) >> channel & 1u)) return CounterStatus::NotCounted;
    // Tested before the done bit, so a channel with both set reports Overflow.
    if (status >> (fpga::ChannelCounterOverflowShift + channel) & 1u) return CounterStatus::Overflow;
    if (!(status >> (fpga::ChannelCounterDoneShift + channel) & 1u)) return CounterStatus::Counting;
    result = {.hertz = std::bit_cast<float>(FpgaRegs.read(fpga::ChannelCounterHertz[channel])),
              .edges = FpgaRegs.read(fpga::ChannelCounterEdges[channel])};
    return CounterStatus::Counted;
}
