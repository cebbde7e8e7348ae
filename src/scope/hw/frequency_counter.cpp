#include "scope/hw/frequency_counter.h"

#include "scope/hw/windows.h"
#include "scope/trigger/trigger_settings.h"

namespace {

constexpr std::uint64_t NanosecondsPerSecond = 1'000'000'000;

// The logic-analyzer module counts the digital channels.
std::uint64_t Hw_ReadCounterReg(platform::Register<std::uint32_t> reg, platform::BitField field) {
    return field.get((IsDigital(Trigger.source) ? PeriphRegs : FpgaRegs).read(reg));
}

}  // namespace

float Hw_ReadFrequency(CounterMethod method) {
    return method == CounterMethod::Period ? Hw_ReadFreqByPeriod() : Hw_ReadFreqByGate();
}

float Hw_ReadFreqByGate() {
    const std::uint64_t edges = Hw_ReadCounterReg(fpga::CounterEdges, fpga::CounterEdgesField);
    const std::uint64_t gate = Hw_ReadCounterReg(fpga::CounterGate, fpga::CounterTimeField);
    // 129 / 2^32 edges a nanosecond are about 30 Hz.
    if (gate == 0 || edges << 32 <= gate * 129) return Hw_ReadFreqByPeriod();
    return static_cast<float>(NanosecondsPerSecond * edges) / static_cast<float>(gate);
}

float Hw_ReadFreqByPeriod() {
    const std::uint64_t period = Hw_ReadCounterReg(fpga::CounterPeriod, fpga::CounterTimeField);
    return period == 0 ? 0 : static_cast<float>(NanosecondsPerSecond) / static_cast<float>(period);
}
