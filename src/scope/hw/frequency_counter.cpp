/*
 * Turns the hardware counter's edge, gate and period registers into a frequency, reading them from
 * the logic-analyzer module when the trigger source is digital. The gate method falls back to the
 * period method at low rates.
 */
#include "scope/hw/frequency_counter.h"

#include <algorithm>
#include <array>

#include "scope/hw/windows.h"
#include "scope/trigger/trigger_settings.h"

namespace {

constexpr std::uint64_t NanosecondsPerSecond = 1'000'000'000;

// The logic-analyzer module counts the digital channels; of the counter's registers it has twins of these only.
std::uint32_t Hw_ReadCounterReg(platform::Register<std::uint32_t> reg) {
    if (!IsDigital(Trigger.source)) return FpgaRegs.read(reg);
    constexpr std::array ModuleTwins{fpga::CounterEdges, fpga::CounterGate, fpga::CounterPeriod};
    const bool twin = std::ranges::any_of(ModuleTwins, [&](auto other) { return other.offset == reg.offset; });
    return twin ? PeriphRegs.read(reg) : 0;
}

}  // namespace

float Hw_ReadFrequency(CounterMethod method) {
    return method == CounterMethod::Period ? Hw_ReadFreqByPeriod() : Hw_ReadFreqByGate();
}

// Over a gate of 1,000,000,000 ns, 30 edges fall below the limit and go to the period method,
// while 31 are counted here. Testing the gate for zero first also keeps the division below valid.
float Hw_ReadFreqByGate() {
    const std::uint64_t edges = fpga::CounterEdgesField.get(Hw_ReadCounterReg(fpga::CounterEdges));
    const std::uint64_t gate = fpga::CounterTimeField.get(Hw_ReadCounterReg(fpga::CounterGate));
    // 129 / 2^32 edges a nanosecond are about 30 Hz.
    if (gate == 0 || edges << 32 <= gate * 129) return Hw_ReadFreqByPeriod();
    return static_cast<float>(NanosecondsPerSecond * edges) / static_cast<float>(gate);
}

// A period of 1000 ns gives 1 MHz; a zero period means no signal and gives 0.
float Hw_ReadFreqByPeriod() {
    const std::uint64_t period = fpga::CounterTimeField.get(Hw_ReadCounterReg(fpga::CounterPeriod));
    return period == 0 ? 0 : static_cast<float>(NanosecondsPerSecond) / static_cast<float>(period);
}
